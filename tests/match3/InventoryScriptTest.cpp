// The drawer as scripts see it: "MatchInventoryPanel" cast from a "Control", its five methods,
// and the null-handle exception of an empty handle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PanelTestSupport.h"
#include "core/LayerList.h"
#include "core/Message.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/MatchScriptInterface.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "media/TiledTestSupport.h"
#include "script/ScriptBinding.h"
#include "script/ScriptHost.h"
#include "script/ScriptInterface.h"
#include "script/ScriptTestSupport.h"
#include "ui/UiTestSupport.h"

namespace {

// Each test here feeds small script bodies to Eval and then checks the C++ drawer in `inventory`,
// so a script call and its effect on the panel are seen from both sides.
class InventoryScriptTest : public paneltest::PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // The registrar has to be set before RegisterScriptInterface runs, or the match types,
        // MatchInventoryPanel among them, would not be known to the snippets.
        Core::SetGameScriptRegistrar(&Match::RegisterMatchScriptInterface);
        // The whole interface, the panels' part included, registers without a refusal.
        ASSERT_TRUE(Core::RegisterScriptInterface());
        // Eval writes its modules to this relative path, and an ofstream does not create missing
        // directories.
        std::filesystem::create_directories("data/scripts");
        inventory->ResetSlots();
    }
    void TearDown() override {
        // The engine goes down first, then the global registrar is cleared so that it does not
        // carry over into the next test, and the base fixture comes last.
        Core::ShutdownScriptEngine();
        Core::SetGameScriptRegistrar(nullptr);
        PanelFixture::TearDown();
    }
    // Builds "bool test() { body }" and runs it; false when it ended in an exception.
    bool Eval(const std::string& body) {
        // Every call gets its own module name, "eval0", "eval1" and so on, so FindScriptFunction
        // cannot pick up the "test" of an earlier snippet.
        const std::string module = "eval" + std::to_string(counter_++);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the build reads the file.
        std::ofstream("data/scripts/" + module + ".script") << "bool test() {\n" << body << "\n}\n";
        // A build error is recorded as a failure of its own. A bare false would satisfy the
        // EXPECT_FALSE of the null-handle test.
        if (Core::BuildScriptModule(module, "data/scripts/" + module + ".script") != Core::ScriptBuildResult::Built) {
            ADD_FAILURE() << "does not build: " << body;
            return false;
        }
        // A body that returns false looks the same as one that raised an exception, so the
        // snippets end in "return true;".
        return Core::CallScriptFunctionBool(Core::FindScriptFunction(module, "test"));
    }
    static constexpr const char* kHandle =
        "MatchInventoryPanel p = MatchInventoryPanel(get_layer(\"match3_ui\").get_control(\"Inventory\"));";

    scripttest::LogCapture log;

private:
    int counter_ = 0;
};

TEST_F(InventoryScriptTest, ScriptsOpenCloseAndUseThroughTheHandle) {
    inventory->CollectItem(Icon("Key"), "Key");
    inventory->CollectItem(Icon("OB_Axe"), "OB_Axe");
    Run(2.5f);
    ASSERT_FALSE(inventory->IsOpen());
    EXPECT_TRUE(Eval(std::string(kHandle) + " p.open(); return true;"));
    EXPECT_TRUE(inventory->IsOpen());
    Run(0.6f);
    EXPECT_TRUE(Eval(std::string(kHandle) + " p.close(); return true;"));
    EXPECT_FALSE(inventory->IsOpen());
    // scrollToItem does nothing.
    const int first = inventory->GetList()->GetFirstElementId();
    EXPECT_TRUE(Eval(std::string(kHandle) + " p.scrollToItem(\"OB_Axe\"); return true;"));
    EXPECT_EQ(inventory->GetList()->GetFirstElementId(), first);
    EXPECT_FALSE(inventory->IsOpen());
    // Both items are used from one script while the drawer is closed; the four seconds let both
    // leave their slots before the search.
    EXPECT_TRUE(Eval(std::string(kHandle) + " p.useKey(\"Key\"); p.useItem(\"OB_Axe\"); return true;"));
    Run(4.0f);
    EXPECT_EQ(inventory->FindSlotWithItem("Key"), nullptr);
    EXPECT_EQ(inventory->FindSlotWithItem("OB_Axe"), nullptr);
}

TEST_F(InventoryScriptTest, AnItemUsedByScriptGoesToTheObstacleThatAsksForIt) {
    // A level on "match3_layer" whose board hears what the drawer hands over.
    LoadLayers(R"(<Layer name="match3_layer" group="match3"/>)");
    uitest::Xml xml(R"(<MatchLayerObject name="match3_object"/>)");
    auto object = std::make_shared<Match::MatchLayerObject>("match3_object", xml.root());
    Core::GetLayer("match3_layer")->AttachNode(object);
    const std::string map = tiledtest::WriteMap(
        "use.tmx", tiledtest::Map(6, 6,
                                  tiledtest::Tileset(1) +
                                      tiledtest::Layer("Main-0", tiledtest::Zlib(std::vector<std::uint32_t>(36, 1)))));
    // Whatever init_map prints is captured and dropped, which keeps it out of the test output.
    testing::internal::CaptureStdout();
    object->ReceiveMessage(Message("init_map", map));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(object->GetBoard(), nullptr);
    boardtest::Log heardLog;
    auto heard = std::make_shared<boardtest::RecordingStrategy>("values", heardLog);
    object->GetBoard()->AddStrategy(heard);

    auto& obstacles = Match::GetGameField().obstacles;
    // Obstacle 9 asks for an empty item name. It must not be taken as a match for "Sage", which no
    // record names and which is therefore handed to -1.
    for (const auto& [id, item] : std::vector<std::pair<int, std::string>>{{2, "Pickaxe"}, {7, "OB_Axe"}, {9, ""}}) {
        auto record = std::make_shared<ObstacleUnlockingData>();
        record->id = id;
        record->item = item;
        obstacles[id] = record;
    }
    struct Case {
        const char* item;
        int obstacle;
    };
    for (const Case& c : {Case{"OB_Axe", 7}, Case{"Pickaxe", 2}, Case{"Sage", -1}}) {
        heard->values.clear();
        inventory->CollectItem(Icon(c.item), c.item);
        Run(2.5f);
        EXPECT_TRUE(Eval(std::string(kHandle) + " p.useItem(\"" + c.item + "\"); return true;"));
        Run(3.0f);
        // No case expects -100, so a board that hears no BVT_ItemLeftInventory at all fails even
        // the "Sage" case, where -1 is the right answer.
        int handedTo = -100;
        for (const auto& v : heard->values)
            if (v.type == Match::BVT_ItemLeftInventory) handedTo = v.id;
        EXPECT_EQ(handedTo, c.obstacle) << c.item;
        EXPECT_EQ(inventory->FindSlotWithItem(c.item), nullptr) << c.item;
    }
    Core::GetLayer("match3_layer")->RemoveChild(object);
}

TEST_F(InventoryScriptTest, AnEmptyHandleRaisesTheNullPointerException) {
    for (const char* call :
         {"p.open();", "p.close();", "p.scrollToItem(\"x\");", "p.useItem(\"x\");", "p.useKey(\"x\");"}) {
        // The log is emptied for each call, so the message of an earlier call cannot pass for this
        // one's.
        log.lines.clear();
        // "Runes" is no drawer: the cast gives an empty handle.
        EXPECT_FALSE(
            Eval(std::string(
                     "MatchInventoryPanel p = MatchInventoryPanel(get_layer(\"match3_ui\").get_control(\"Runes\")); ") +
                 call + " return true;"))
            << call;
        EXPECT_TRUE(log.Contains("[fault] Desc: Attempting to call member function of a null pointer")) << call;
    }
}

}  // namespace
