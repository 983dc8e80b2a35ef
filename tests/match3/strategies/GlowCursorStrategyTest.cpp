// The glow cursor: the list of cells hiding items, the node it hangs on the cursor root with
// its two effects, the opacity by the distance from the hovered cell to the nearest visible
// item, an item dug out, the end of the level, the cursor switch, a level built again, and
// the script's "hideCursorGlow".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Setting.h"
#include "core/LayersController.h"
#include "core/Node.h"
#include "match3/CellActionTestSupport.h"
#include "match3/board/MatchScriptInterface.h"
#include "match3/strategies/BoardCards.h"
#include "match3/strategies/GlowCursorStrategy.h"
#include "media/Emitter.h"
#include "platform/particles/ParticleEmitter.h"
#include "script/ScriptHost.h"
#include "script/ScriptInterface.h"
#include "script/ScriptTestSupport.h"

namespace {

using Match::BVT_CursorChanged;
using Match::BVT_HoverCellChanged;
using Match::BVT_ItemFound;
using Match::BVT_UninitMap;
using Match::Cell;

int CountGlows() {
    int n = 0;
    for (const auto& child : GetCursorRoot()->GetChildren()) n += child->GetName() == "Cursor glow";
    return n;
}

class GlowCursorTest : public boardtest::CellActionFixture {
protected:
    void SetUp() override {
        CellActionFixture::SetUp();
        g_Setting().User().GetCustomCursor() = false;
        board->SetPause(Match::BPT_Strategys);  // the board's update only tracks the hovered cell
    }
    void TearDown() override {
        glow.reset();
        GetCursorRoot()->RemoveAllChildren();
        g_Setting().User().GetCustomCursor() = false;
        CellActionFixture::TearDown();
    }
    static Cell* Item(int x, int y, int item = 10) {
        Cell* cell = Match::GetGridCell(x, y);
        cell->cellType = Match::CT_Normal;
        cell->hiddenItem = item;
        return cell;
    }
    void Start() {
        glow = Match::MakeGlowCursorStrategy();
        board->AddStrategy(glow);
        glow->Init(*board, nullptr);
    }
    // The pointer over cell (x, y); the board reports the change to its strategies.
    void Hover(int x, int y) {
        board->SetMousePosition(76 * x, 76 * y);
        board->Update(0.0f);
    }
    float Opacity() const { return glow->GetGlowNode()->GetOpacity(); }

    std::shared_ptr<Match::CGlowCursorStrategy> glow;
};

TEST_F(GlowCursorTest, InitListsTheItemCellsColumnByColumnAndHangsTheGlowOnTheCursor) {
    Item(7, 2);
    Item(3, 9);
    Item(3, 4, 0);  // item number 0 is an item
    Item(12, 1)->cellType = Match::CT_TreasureChest;
    Start();
    const std::vector<Cell*> expected{Match::GetGridCell(3, 4), Match::GetGridCell(3, 9), Match::GetGridCell(7, 2)};
    EXPECT_EQ(glow->GetItemCells(), expected);

    auto node = GetCursorRoot()->GetChild("Cursor glow");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node, glow->GetGlowNode());
    EXPECT_FLOAT_EQ(node->GetZOrder(), -1.0f);
    ASSERT_EQ(node->GetChildren().size(), 2u);
    EXPECT_EQ(node->GetChildren()[0], glow->GetSunburst());
    EXPECT_EQ(node->GetChildren()[1], glow->GetGlow());
    EXPECT_EQ(glow->GetSunburst()->GetEmitter()->Desc().name, "CursorSunburst");
    EXPECT_EQ(glow->GetGlow()->GetEmitter()->Desc().name, "cursor_glow");
    EXPECT_TRUE(glow->GetSunburst()->IsLooped());
    EXPECT_EQ(glow->GetSunburst()->GetScale(), glm::vec2(0.3f));
    EXPECT_EQ(glow->GetGlow()->GetScale(), glm::vec2(0.3f));
}

TEST_F(GlowCursorTest, TheOpacityFollowsTheDistanceToTheNearestVisibleItem) {
    Item(20, 15);
    Item(30, 15);
    Start();
    struct Case {
        glm::ivec2 hovered;
        float opacity;
    };
    const std::vector<Case> cases = {
        {{20, 15}, 1.0f}, {{17, 15}, 1.0f},  // within 3 cells: full
        {{22, 13}, 1.0f},                    // 2.8 cells
        {{16, 15}, 0.8f}, {{17, 11}, 0.6f},  // 4 cells; 5 cells (3, 4)
        {{20, 21}, 0.4f}, {{20, 22}, 0.2f},  // 6 and 7 cells
        {{20, 23}, 0.0f}, {{12, 15}, 0.0f},  // 8 cells
        {{20, 24}, 0.0f},                    // 9 cells
        {{14, 9}, 0.0f},                     // (6, 6): inside the box, 8.5 cells away
        {{26, 15}, 0.8f},                    // 6 from one, 4 from the other: the nearest counts
    };
    for (const Case& c : cases) {
        Hover(c.hovered.x, c.hovered.y);
        EXPECT_NEAR(Opacity(), c.opacity, 1e-4f) << c.hovered.x << "," << c.hovered.y;
        EXPECT_NEAR(glow->GetSunburst()->GetOpacity(), c.opacity, 1e-4f);
        EXPECT_NEAR(glow->GetGlow()->GetOpacity(), c.opacity, 1e-4f);
    }
    // The pointer off the cells: no glow.
    Hover(20, 15);
    board->SetMousePosition(-200, -200);
    board->Update(0.0f);
    EXPECT_EQ(Opacity(), 0.0f);
}

TEST_F(GlowCursorTest, HiddenAndChestCellsNeverGlow) {
    Cell* hidden = Item(10, 10);
    hidden->visible = false;
    Item(10, 20)->cellType = Match::CT_TreasureChest;
    Start();
    Hover(10, 11);
    EXPECT_EQ(Opacity(), 0.0f);
    Hover(10, 19);
    EXPECT_EQ(Opacity(), 0.0f);
    // A cell that comes into view counts from the next recompute.
    hidden->visible = true;
    Hover(10, 12);
    EXPECT_EQ(Opacity(), 1.0f);
}

TEST_F(GlowCursorTest, AnItemDugOutNearThePointerDropsTheGlowAtOnce) {
    Item(5, 5);
    Item(5, 12);
    Start();
    Hover(5, 6);
    EXPECT_EQ(Opacity(), 1.0f);
    board->SetBoardValue(BVT_ItemFound, 10, 0.0f, {5, 5});
    EXPECT_EQ(glow->GetItemCells(), std::vector<Cell*>{Match::GetGridCell(5, 12)});
    EXPECT_NEAR(Opacity(), 0.4f, 1e-4f) << "the other item, 6 cells away";
    board->SetBoardValue(BVT_ItemFound, 10, 0.0f, {5, 12});
    EXPECT_EQ(Opacity(), 0.0f);
    EXPECT_TRUE(glow->GetItemCells().empty());
    board->SetBoardValue(BVT_ItemFound, 10, 0.0f, {7, 7});  // nothing listed there
    EXPECT_EQ(Opacity(), 0.0f);
}

TEST_F(GlowCursorTest, AnObstaclesCardOverTheBoardPutsTheGlowOutUntilItGoes) {
    LoadLayers(R"(<Layer name="ObstaclePopupLayer" group="ObstaclePopupLayer"/>)");
    Item(5, 5);
    Start();
    Hover(5, 6);
    ASSERT_EQ(Opacity(), 1.0f);
    push_layer("ObstaclePopupLayer");
    ASSERT_TRUE(LayersController::HasLayer("ObstaclePopupLayer"));
    ASSERT_TRUE(Match::BoardCardShown());
    glow->Update(*board, 0.016f);
    EXPECT_EQ(Opacity(), 0.0f);
    EXPECT_EQ(glow->GetGlow()->GetOpacity(), 0.0f);
    // The pointer on the card moves over cells beneath: still no glow.
    Hover(5, 5);
    EXPECT_EQ(Opacity(), 0.0f);
    pop_layer("ObstaclePopupLayer");
    glow->Update(*board, 0.016f);
    EXPECT_EQ(Opacity(), 1.0f);
}

TEST_F(GlowCursorTest, TheEndOfTheLevelTakesTheGlowOffTheCursorAndTheCursorSwitchRescales) {
    Item(5, 5);
    Start();
    g_Setting().User().GetCustomCursor() = true;
    board->SetBoardValue(BVT_CursorChanged, 0, 0.0f, {0, 0});
    EXPECT_EQ(glow->GetSunburst()->GetScale(), glm::vec2(1.0f));
    EXPECT_EQ(glow->GetGlow()->GetScale(), glm::vec2(1.0f));
    Hover(5, 6);
    EXPECT_EQ(Opacity(), 1.0f);

    board->SetBoardValue(BVT_UninitMap, 0, 0.0f, {0, 0});
    EXPECT_EQ(CountGlows(), 0);
    EXPECT_EQ(glow->GetGlowNode(), nullptr);
    // Worked out but shown nowhere; the held effects keep their values.
    Hover(5, 20);
    EXPECT_EQ(glow->Recompute(*board), 0.0f);
    EXPECT_EQ(glow->GetGlow()->GetOpacity(), 1.0f);
    g_Setting().User().GetCustomCursor() = false;
    board->SetBoardValue(BVT_CursorChanged, 0, 0.0f, {0, 0});
    EXPECT_EQ(glow->GetSunburst()->GetScale(), glm::vec2(0.3f));
    EXPECT_EQ(glow->GetGlow()->GetScale(), glm::vec2(0.3f));
}

TEST_F(GlowCursorTest, ALevelBuiltAgainLeavesOneGlowOnTheCursor) {
    Item(5, 5);
    g_Setting().User().GetCustomCursor() = true;
    Start();
    auto first = glow->GetGlowNode();
    EXPECT_EQ(glow->GetSunburst()->GetScale(), glm::vec2(1.0f));
    // "restart_map": a new board and strategy, no BVT_UninitMap for the old one.
    NewBoard();
    board->SetPause(Match::BPT_Strategys);
    Item(5, 5);
    Start();
    EXPECT_EQ(CountGlows(), 1);
    EXPECT_EQ(GetCursorRoot()->GetChild("Cursor glow"), glow->GetGlowNode());
    EXPECT_NE(glow->GetGlowNode(), first);
    Hover(5, 6);
    Match::hideCursorGlow();
    EXPECT_EQ(Opacity(), 0.0f) << "the shown glow is the one hidden";
    Hover(5, 7);
    EXPECT_EQ(Opacity(), 1.0f) << "the next recompute shows it again";
}

class HideCursorGlowScriptTest : public scripttest::ScriptFixture {
protected:
    void SetUp() override {
        Core::SetGameScriptRegistrar(&Match::RegisterMatchScriptInterface);
        ScriptFixture::SetUp();
        // A glow another test left on the cursor would be the one the script finds first.
        GetCursorRoot()->RemoveAllChildren();
    }
    void TearDown() override {
        GetCursorRoot()->RemoveAllChildren();
        ScriptFixture::TearDown();
        Core::SetGameScriptRegistrar(nullptr);
    }
};

TEST_F(HideCursorGlowScriptTest, AScriptHidesTheCursorsGlowAndNothingElse) {
    EXPECT_TRUE(Eval("hideCursorGlow(); return true;")) << "without a glow nothing happens";
    auto other = Core::CreateNode();
    other->SetName("CustomCursorNode");
    auto node = Core::CreateNode();
    node->SetName("Cursor glow");
    node->SetOpacity(0.7f);
    GetCursorRoot()->attach_node(other);
    GetCursorRoot()->attach_node(node);
    EXPECT_TRUE(Eval("hideCursorGlow(); return true;"));
    EXPECT_EQ(node->GetOpacity(), 0.0f);
    EXPECT_EQ(other->GetOpacity(), 1.0f);
}

}  // namespace
