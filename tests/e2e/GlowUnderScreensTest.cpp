// The pointer's glow in the running game is drawn over the board alone: with the pointer over
// level 1's hidden amber the glow shows around it on the board, and once the level's summary
// has opened over the board (the rune stones freed with the pointer still there) the pixels
// around the pointer are those of the summary without any glow.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Node.h"
#include "e2e/GameSession.h"
#include "e2e/RuneStones.h"
#include "e2e/Shots.h"
#include "e2e/VillageRoad.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "ui/TutorialTip.h"

namespace glowunderscreens {
namespace {

class GlowUnderScreens : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The layout point over the centre of the cell as the board stands now.
glm::ivec2 CellCentre(const Match::Cell& cell) {
    const auto board = E2E::LevelBoard();
    const glm::vec2 p =
        board->GetZoomedOffset() + board->GetScale() * glm::vec2(76.0f * static_cast<float>(cell.boardPos.x),
                                                                 76.0f * static_cast<float>(cell.boardPos.y));
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// How much the glow changes the frame around the pointer: the frame as drawn against the same
// state drawn again with the glow taken off the cursor for that one frame.
double GlowShare(E2E::GameSession& game, glm::ivec2 pointer) {
    const E2E::Frame with = game.ReadFrame();
    auto root = GetCursorRoot();
    auto glow = root->GetChild("Cursor glow");
    if (!glow) return 0.0;
    root->RemoveChild(glow);
    EXPECT_TRUE(game.DrawAgain());
    const E2E::Frame without = game.ReadFrame();
    root->attach_node(glow);
    return with.MeanDifference(without, pointer.x - 60, pointer.y - 60, 120, 120);
}

void TheSummaryHidesTheGlow() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    E2E::StartLevelSeeded(game, 1);
    auto board = E2E::LevelBoard();
    auto tip = std::dynamic_pointer_cast<Core::CTutorialTip>(Core::GetLayer("tutorials_layer")->GetControl("boardTip"));
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return !tip->IsShowed(); }, 12.0f)) << "the hint stays";
    const int amber = g_GameDatabase().GetItemNumber("Amber");
    const Match::Cell* item = nullptr;
    for (const auto& cell : Match::GetGameField().cells)
        if (cell->hiddenItem == amber) item = cell.get();
    ASSERT_NE(item, nullptr);
    const glm::ivec2 pointer = CellCentre(*item);
    game.MoveTo(pointer);
    ASSERT_TRUE(game.Run(0.2f));
    ASSERT_EQ(board->GetHoveredCell(), item);
    ASSERT_TRUE(game.Step());
    // Over the board the glow shows: the measure sees it.
    E2E::KeepShot(game.ReadFrame(), "glow_board.png");
    EXPECT_GT(GlowShare(game, pointer), 3.0) << "no glow drawn over the board";

    // The stones' rings break as matches would break them; the summary comes over the board.
    E2E::BreakEveryRuneRing(*board);
    ASSERT_TRUE(
        game.RunUntil([&] { return LayersController::HasLayer("LevelSatisticPopup") && g_Transitions.empty(); }, 6.0f));
    ASSERT_TRUE(game.Run(1.5f));
    ASSERT_TRUE(game.Step());
    E2E::KeepShot(game.ReadFrame(), "glow_summary.png");
    EXPECT_LT(GlowShare(game, pointer), 0.5) << "the glow is drawn over the summary";
}

}  // namespace

TEST_F(GlowUnderScreens, TheLevelSummaryHidesThePointersGlow) { E2E_RUN_ISOLATED(TheSummaryHidesTheGlow); }

}  // namespace glowunderscreens
