// The drawer as scripts see it: "MatchInventoryPanel" cast from a "Control", its five methods,
// and the null-handle exception of an empty handle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PanelTestSupport.h"
#include "match3/board/MatchScriptInterface.h"
#include "script/ScriptBinding.h"
#include "script/ScriptHost.h"
#include "script/ScriptInterface.h"
#include "script/ScriptTestSupport.h"

namespace {

class InventoryScriptTest : public paneltest::PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        Core::SetGameScriptRegistrar(&Match::RegisterMatchScriptInterface);
        // The whole interface, the panels' part included, registers without a refusal.
        ASSERT_TRUE(Core::RegisterScriptInterface());
        std::filesystem::create_directories("data/scripts");
        inventory->ResetSlots();
    }
    void TearDown() override {
        Core::ShutdownScriptEngine();
        Core::SetGameScriptRegistrar(nullptr);
        PanelFixture::TearDown();
    }
    // Builds "bool test() { body }" and runs it; false when it ended in an exception.
    bool Eval(const std::string& body) {
        const std::string module = "eval" + std::to_string(counter_++);
        std::ofstream("data/scripts/" + module + ".script") << "bool test() {\n" << body << "\n}\n";
        if (Core::BuildScriptModule(module, "data/scripts/" + module + ".script") != Core::ScriptBuildResult::Built) {
            ADD_FAILURE() << "does not build: " << body;
            return false;
        }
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
    EXPECT_TRUE(Eval(std::string(kHandle) + " p.useKey(\"Key\"); p.useItem(\"OB_Axe\"); return true;"));
    Run(4.0f);
    EXPECT_EQ(inventory->FindSlotWithItem("Key"), nullptr);
    EXPECT_EQ(inventory->FindSlotWithItem("OB_Axe"), nullptr);
}

TEST_F(InventoryScriptTest, AnEmptyHandleRaisesTheNullPointerException) {
    for (const char* call : {"p.open();", "p.close();", "p.scrollToItem(\"x\");", "p.useItem(\"x\");", "p.useKey(\"x\");"}) {
        log.lines.clear();
        // "Runes" is no drawer: the cast gives an empty handle.
        EXPECT_FALSE(Eval(std::string("MatchInventoryPanel p = MatchInventoryPanel(get_layer(\"match3_ui\").get_control(\"Runes\")); ") +
                          call + " return true;"))
            << call;
        EXPECT_TRUE(log.Contains("Desc: Attempting to call member function of a null pointer")) << call;
    }
}

}  // namespace
