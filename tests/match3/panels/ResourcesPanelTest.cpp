// The counters (a view of the profile), the pack picture's timeline, the ribbons (kinds,
// targets, paths, removal, drawing order and opacity), the script's "initCounters", and the
// click and hover rules of the bar.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/MatchScriptInterface.h"
#include "match3/panels/ResourcesTestSupport.h"
#include "match3/strategies/RibbonMesh.h"
#include "platform/GpuFixture.h"
#include "script/ScriptBinding.h"
#include "script/ScriptHost.h"
#include "script/ScriptInterface.h"
#include "script/ScriptTestSupport.h"

namespace {

using resourcestest::ResourcesFixture;

// Names the suite and adds nothing to the fixture. A test starts with a fresh panel over a profile
// of gold 10, wood 20 and rock 30; one that needs the match object or the power-up panel adds it
// itself.
class ResourcesPanelTest : public ResourcesFixture {};

// The expected totals are the fixture's start plus the amount: 10 + 5 = 15, 20 - 25 = -5 and 30 +
// 0 = 30. A total below zero is clamped neither in the profile nor in the counter's text.
TEST_F(ResourcesPanelTest, AddResourceChangesTheProfileAndShowsTheNewTotalEvenBelowZero) {
    struct Case {
        KX::ResourceType type;
        int amount;
        const char* counter;
        int total;
    };
    for (const Case& c : {Case{KX::RT_Gold, 5, "RT_Gold", 15}, Case{KX::RT_Wood, -25, "RT_Wood", -5},
                          Case{KX::RT_Rock, 0, "RT_Rock", 30}}) {
        panel->AddResource(c.type, c.amount);
        EXPECT_EQ(g_Setting().User().Resource(c.type), c.total) << c.counter;
        EXPECT_EQ(Counter(*panel, c.counter), std::to_wstring(c.total)) << c.counter;
    }
    // The other counters were not touched.
    EXPECT_EQ(g_Setting().User().Resources, (std::vector<int32_t>{15, -5, 30}));
}

// Both panels are views of the one profile in g_Setting(), but each has its own labels.
// AddResource writes the label of the panel it is called on, so 10 + 40 = 50 shows in the village
// while the match panel keeps its old text.
TEST_F(ResourcesPanelTest, AddResourceOnTheVillagePanelShowsOnThatPanelAndTheMatchCounterWaitsForARefresh) {
    uitest::Xml xml(resourcestest::kVillagePanelXml);
    auto village = std::dynamic_pointer_cast<CResourcesPanel>(Core::CreateControl("ResourcePanel", xml.root()));
    ASSERT_NE(village, nullptr);
    Core::GetLayer("village_ui")->AttachNode(village);
    // Puts a known "10" into the match counter first, so that the later check can tell an outdated
    // text from one that was never written.
    panel->UpdateCounters();
    village->AddResource(KX::RT_Gold, 40);
    EXPECT_EQ(Counter(*village, "RT_Gold"), L"50");
    EXPECT_EQ(Counter(*panel, "RT_Gold"), L"10");
    panel->ReceiveMessage(Message("UpdateCounters", ""));
    EXPECT_EQ(Counter(*panel, "RT_Gold"), L"50");
}

TEST_F(ResourcesPanelTest, MissingCountersAndKindsAreSkipped) {
    panel->RemoveChild(panel->GetChild("RT_Wood"));
    panel->UpdateCounters();
    EXPECT_EQ(Counter(*panel, "RT_Gold"), L"10");
    EXPECT_EQ(Counter(*panel, "RT_Rock"), L"30");
    panel->AddResource(KX::RT_Wood, 7);  // no counter: the profile still changes
    EXPECT_EQ(g_Setting().User().Resource(KX::RT_Wood), 27);
    // The fixture lists the kinds in the order gold, wood, rock, so dropping the last one removes
    // rock. The rock label still exists, yet it must keep "30" while the profile goes to 33.
    // TearDown puts the database back.
    g_GameDatabase().ResourceInfos.pop_back();  // rock has no kind now
    panel->AddResource(KX::RT_Rock, 3);
    EXPECT_EQ(g_Setting().User().Resource(KX::RT_Rock), 33);
    EXPECT_EQ(Counter(*panel, "RT_Rock"), L"30");
    // The profile holds three resources, indices 0 to 2. Type 5 must neither change one of them
    // nor make the vector longer, which the comparison of the whole vector shows.
    panel->AddResource(static_cast<KX::ResourceType>(5), 3);  // outside the profile
    EXPECT_EQ(g_Setting().User().Resources, (std::vector<int32_t>{10, 27, 33}));
}

// The message must do the same refresh as a direct call of UpdateCounters, and handling it must
// not swallow the other commands, for which "hide" stands here.
TEST_F(ResourcesPanelTest, UpdateCountersRunsFromTheMessageAndHideStillHides) {
    panel->ReceiveMessage(Message("UpdateCounters", ""));
    EXPECT_EQ(Counter(*panel, "RT_Gold"), L"10");
    EXPECT_EQ(Counter(*panel, "RT_Wood"), L"20");
    EXPECT_EQ(Counter(*panel, "RT_Rock"), L"30");
    panel->ReceiveMessage(Message("hide", ""));
    EXPECT_FALSE(panel->IsVisible());
}

TEST_F(ResourcesPanelTest, ReportResourceGainOnlySetsTheGainOnTheBoard) {
    AddMatchObject();
    // (The level's start may already have written the counters; the report changes nothing.)
    const std::wstring shown = Counter(*panel, "RT_Wood");
    // The board hears the resource type as the id and the amount as the value, here (1, 75). The
    // report leaves the profile at 20, unlike AddResource, which changes it at once.
    panel->ReportResourceGain(KX::RT_Wood, 75);
    EXPECT_EQ(Heard(Match::BVT_AddResource), (std::vector<std::pair<int, float>>{{1, 75.0f}}));
    EXPECT_EQ(g_Setting().User().Resource(KX::RT_Wood), 20);
    EXPECT_EQ(Counter(*panel, "RT_Wood"), shown);
}

// The times add up over the Run calls: at 1.25 s the picture is still full size, at 1.4 s it is
// between full size and nothing, and at 1.55 s it is gone. The local pointer keeps the node alive,
// so its scale can still be read after it has left its parent.
TEST_F(ResourcesPanelTest, APackPictureWaitsShrinksAndLeavesTheTopNode) {
    auto pack = std::make_shared<Core::CNode>("RP_wood");
    top->attach_node(pack);
    panel->VanishPackPicture(pack);
    Run(1.25f);
    EXPECT_EQ(pack->GetScale(), glm::vec2(1.0f));
    Run(0.15f);  // 1.4 s: shrinking
    EXPECT_LT(pack->GetScale().x, 1.0f);
    EXPECT_GT(pack->GetScale().x, 0.0f);
    EXPECT_EQ(pack->GetParent(), top);
    Run(0.15f);  // 1.55 s
    EXPECT_EQ(pack->GetScale(), glm::vec2(0.0f));
    EXPECT_EQ(pack->GetParent(), nullptr);
    EXPECT_TRUE(top->GetChildren().empty());
}

TEST_F(ResourcesPanelTest, APictureOfNoPackAndAClearedChainStayWhereTheyAre) {
    auto other = std::make_shared<Core::CNode>("Pickaxe");
    top->attach_node(other);
    panel->FlyResourceToCounter(other, 10);
    auto pack = std::make_shared<Core::CNode>("RP_gold");
    top->attach_node(pack);
    panel->FlyResourceToCounter(pack, 10);
    Run(0.5f);
    // The chain runs on the panel's actions, so clearing them at 0.5 s ends it before the
    // shrinking and the removal. The pack is then still under the top node 2 s later.
    panel->ClearActions();
    Run(2.0f);
    EXPECT_EQ(other->GetParent(), top);
    EXPECT_EQ(other->GetScale(), glm::vec2(1.0f));
    EXPECT_EQ(pack->GetParent(), top);
}

// Kinds 1 to 3 end at the height of 30 and 200 apart, while kind 5 ends at (330, 1080). Kind 4 is
// left out because its target depends on the power-up buttons and has tests of its own.
TEST_F(ResourcesPanelTest, RibbonsOfKindsOneToThreeAndFiveEndAtTheirTargetsInTheirColours) {
    struct Case {
        int kind;
        glm::vec2 target;
        int red, green, blue;
    };
    for (const Case& c : {Case{1, {1130, 30}, 255, 216, 58}, Case{2, {1330, 30}, 146, 53, 2},
                          Case{3, {1530, 30}, 145, 145, 145}, Case{5, {330, 1080}, 128, 48, 249}}) {
        // Drops the ribbon of the case before, so that the size is 1 and front() is the ribbon of
        // this case.
        panel->ClearRibbons();
        panel->FlyChipToCounter({400.0f, 500.0f}, c.kind);
        ASSERT_EQ(panel->GetRibbons().size(), 1u) << c.kind;
        CDeformLoft& ribbon = *panel->GetRibbons().front();
        EXPECT_EQ(int(ribbon.color[0]), c.red) << c.kind;
        EXPECT_EQ(int(ribbon.color[1]), c.green) << c.kind;
        EXPECT_EQ(int(ribbon.color[2]), c.blue) << c.kind;
        EXPECT_EQ(ribbon.GetSegmentCount(), 20);
        EXPECT_FLOAT_EQ(ribbon.GetDuration(), 1.0f);
        EXPECT_FLOAT_EQ(ribbon.width, 30.0f);
        // Steps the ribbon itself and not the panel. It stops just short of the duration of 1.0 s,
        // and the panel gets no chance to take the ribbon off its list.
        EXPECT_FLOAT_EQ(ribbon.tail, 0.8f);
        // Just before its end the strip has shrunk into the target.
        ribbon.Update(0.999f);
        // Points 0 and 1 are the two edges of the strip at one cross-section, so their sum is
        // twice the middle. For kind 1 that is 2 x 1130 = 2260, and the tolerance of 4 allows the
        // middle to be 2 off.
        EXPECT_NEAR(ribbon.Point(10, 0).x + ribbon.Point(10, 1).x, 2.0f * c.target.x, 4.0f) << c.kind;
        EXPECT_NEAR(ribbon.Point(10, 0).y + ribbon.Point(10, 1).y, 2.0f * c.target.y, 4.0f) << c.kind;
    }
}

// The fixture's path source records the names asked for. Forty ribbons with a fixed seed are
// enough to meet all four names, and the count of 40 shows that a ribbon asks for one path only.
TEST_F(ResourcesPanelTest, EachRibbonDrawsItsOwnFlyPath) {
    Core::SeedRand(7);
    for (int i = 0; i < 40; ++i) panel->FlyChipToCounter({400.0f, 500.0f}, 1 + i % 3);
    const std::set<std::string> names(paths.begin(), paths.end());
    EXPECT_EQ(names, (std::set<std::string>{"chip_get_1", "chip_get_2", "chip_get_3", "chip_get_4"}));
    EXPECT_EQ(paths.size(), 40u);
}

// Only the buttons of types 2 and 6 can charge, so the ends may lie at 100 + 120 = 220 and 100 +
// 360 = 460 and nowhere else. The set must hold both, which shows that the choice is drawn anew
// for each ribbon.
TEST_F(ResourcesPanelTest, KindFourReachesEveryChargeableButtonAndNeverABusyOrFullOne) {
    auto powerUps = AddPowerUpPanel();
    powerUps->buttons[1]->chargeable = true;  // type 2 at (100 + 120, 900)
    powerUps->buttons[5]->chargeable = true;  // type 6 at (100 + 360, 900)
    Core::SeedRand(3);
    std::set<float> ends;
    for (int i = 0; i < 40; ++i) {
        panel->ClearRibbons();
        panel->FlyChipToCounter({800.0f, 500.0f}, 4);
        ASSERT_EQ(panel->GetRibbons().size(), 1u);
        CDeformLoft& ribbon = *panel->GetRibbons().front();
        EXPECT_EQ(int(ribbon.color[1]), 228);
        ribbon.Update(0.999f);
        const glm::vec2 end = (glm::vec2(ribbon.Point(10, 0).x, ribbon.Point(10, 0).y) +
                               glm::vec2(ribbon.Point(10, 1).x, ribbon.Point(10, 1).y)) *
                              0.5f;
        EXPECT_NEAR(end.y, 900.0f, 2.0f);
        // At 0.999 s the strip is not quite at its target. Rounding to tens folds the small
        // differences together, so that the set holds one entry for each button.
        ends.insert(std::round(end.x / 10.0f) * 10.0f);
    }
    EXPECT_EQ(ends, (std::set<float>{220.0f, 460.0f}));
}

// Kind 4 fails in two ways, first with no panel to ask and then with a panel whose buttons all
// refuse. The kinds 0 and 6 lie just outside the range 1 to 5. No path name is asked for in any of
// these cases.
TEST_F(ResourcesPanelTest, KindFourWithoutAChargeableButtonAndKindsOutsideTheTableMakeNoRibbon) {
    panel->FlyChipToCounter({0.0f, 0.0f}, 4);  // no power-up panel
    auto powerUps = AddPowerUpPanel();
    panel->FlyChipToCounter({0.0f, 0.0f}, 4);  // no button can charge
    for (int kind : {-1, 0, 6, 99}) panel->FlyChipToCounter({0.0f, 0.0f}, kind);
    EXPECT_TRUE(panel->GetRibbons().empty());
    EXPECT_TRUE(paths.empty());
}

// The first ribbon's age goes 0.5, 0.95, 1.01 and the second's 0.45, 0.51, 1.01. Each one leaves
// the list in the very update that takes it past 1.0 s; the red of 146 shows that kind 2 is the
// one left.
TEST_F(ResourcesPanelTest, ARibbonGoesInTheUpdateItFinishesOldestFirst) {
    panel->FlyChipToCounter({0.0f, 0.0f}, 1);
    panel->Update(0.5f);
    panel->FlyChipToCounter({0.0f, 0.0f}, 2);
    panel->Update(0.45f);
    EXPECT_EQ(panel->GetRibbons().size(), 2u);
    panel->Update(0.06f);  // the first passes 1.0 s
    ASSERT_EQ(panel->GetRibbons().size(), 1u);
    EXPECT_EQ(int(panel->GetRibbons().front()->color[0]), 146);
    panel->Update(0.5f);
    EXPECT_TRUE(panel->GetRibbons().empty());
}

TEST_F(ResourcesPanelTest, RibbonsDrawAfterTheChildrenWithThePanelsOpacityEvenWhileHidden) {
    ASSERT_TRUE(OpenTestDevice(64, 64));
    // The layout's units over the window, so that the ribbon is in view (the device culls
    // draws outside it).
    Core::SetProjectionTransform(glm::ortho(0.0f, 1920.0f, 1080.0f, 0.0f, -100.0f, 100.0f));
    panel->FlyChipToCounter({100.0f, 500.0f}, 1);
    panel->Update(0.3f);
    ASSERT_TRUE(Core::BeginRender(nullptr));
    panel->SetOpacity(0.5f);
    panel->Render();
    // The bar went first (its own blend and texture); the ribbon's 19 quads close the frame.
    EXPECT_EQ(Core::GetBlendMode(), 3);
    // A strip of 20 cross-sections has 19 quads between them, with 4 vertices each, so 76. The
    // bar's vertices are no longer in the batch by then.
    EXPECT_EQ(Core::GetBatchedVertexCount(), 19u * 4u);
    // The opacity becomes the alpha byte with the fraction cut off: 0.5 x 255 = 127.5 gives 127.
    EXPECT_EQ(int(panel->GetRibbons().front()->color[3]), 127);
    // Empties the batch, so that the count after the second Render covers that call alone. With
    // the panel hidden it is again 76: the ribbon draws and the bar does not.
    Core::FlushBatch();
    panel->SetVisible(false);
    panel->SetOpacity(1.0f);
    panel->Render();
    EXPECT_EQ(Core::GetBatchedVertexCount(), 19u * 4u);
    EXPECT_EQ(int(panel->GetRibbons().front()->color[3]), 255);
    Core::EndRender();
    Core::ShutdownRenderDevice();
}

TEST_F(ResourcesPanelTest, ClicksOnTheBarAreTakenEvenWhenDisabledHoverOnlyWhenEnabled) {
    AddMatchObject();
    // The bar picture covers x 500 to 1500 and y 0 to 100, so (900, 50) is on it and (900, 300)
    // lies below it.
    const glm::ivec2 onBar(900, 50), offBar(900, 300);
    struct Case {
        bool enabled;
        glm::ivec2 at;
        bool down, move;
    };
    for (const Case& c : {Case{true, onBar, true, true}, Case{false, onBar, true, false},
                          Case{true, offBar, false, false}, Case{false, offBar, false, false}}) {
        panel->SetEnable(c.enabled);
        object->messages.clear();
        EXPECT_EQ(panel->MouseDown(c.at, 1), c.down) << c.enabled << " " << c.at.y;
        // A click that is taken sends "ui_clicked" to the match object exactly once, also from a
        // disabled panel. The log is cleared for each case, so earlier clicks do not count.
        EXPECT_EQ(object->messages, c.down ? std::vector<std::string>{"ui_clicked"} : std::vector<std::string>{});
        EXPECT_EQ(panel->MouseMove(c.at), c.move) << c.enabled << " " << c.at.y;
    }
}

class ResourcesScriptTest : public ResourcesFixture {
protected:
    // The order matters: the base SetUp enters the test's own directory, in which "data/scripts"
    // is then made, and the registrar must be in place before RegisterScriptInterface runs.
    void SetUp() override {
        ResourcesFixture::SetUp();
        Core::SetGameScriptRegistrar(&Match::RegisterMatchScriptInterface);
        ASSERT_TRUE(Core::RegisterScriptInterface());
        std::filesystem::create_directories("data/scripts");
    }
    // Undoes SetUp backwards. The engine goes down while the panel and the layers still exist, and
    // the base comes last because it leaves the test's directory.
    void TearDown() override {
        Core::ShutdownScriptEngine();
        Core::SetGameScriptRegistrar(nullptr);
        ResourcesFixture::TearDown();
    }
    // Builds "bool test() { body }" and runs it; false when it ended in an exception.
    bool Eval(const std::string& body) {
        // A new module name for each call (eval0, eval1 and so on) keeps one test's scripts apart.
        const std::string module = "eval" + std::to_string(counter_++);
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the build reads it.
        std::ofstream("data/scripts/" + module + ".script") << "bool test() {\n" << body << "\n}\n";
        // A script that does not build is recorded as a failure of its own. The false alone would
        // let an EXPECT_FALSE pass on a mere typing error in the body.
        if (Core::BuildScriptModule(module, "data/scripts/" + module + ".script") != Core::ScriptBuildResult::Built) {
            ADD_FAILURE() << "does not build: " << body;
            return false;
        }
        return Core::CallScriptFunctionBool(Core::FindScriptFunction(module, "test"));
    }
    scripttest::LogCapture scriptLog;

private:
    int counter_ = 0;
};

TEST_F(ResourcesScriptTest, InitCountersRefreshesThroughTheHandleAndAnEmptyHandleRaises) {
    // Written straight into the profile, past the panel, so the counters can show 1 and 3 only if
    // initCounters refreshed them.
    g_Setting().User().Resources = {1, 2, 3};
    EXPECT_TRUE(
        Eval("ResourcesPanel p = ResourcesPanel(get_layer(\"match3_ui\").get_control(\"Resources\"));"
             " p.initCounters(); Control c = p; c.set_visible(false); return true;"));
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(Counter(*panel, "RT_Gold"), L"1");
    EXPECT_EQ(Counter(*panel, "RT_Rock"), L"3");
    // "TopEffectsNode" is no resources panel: the cast gives an empty handle.
    EXPECT_FALSE(
        Eval("ResourcesPanel p = ResourcesPanel(get_layer(\"match3_ui\").get_control(\"TopEffectsNode\"));"
             " p.initCounters(); return true;"));
    EXPECT_TRUE(scriptLog.Contains("[fault] Desc: Attempting to call member function of a null pointer"));
}

}  // namespace
