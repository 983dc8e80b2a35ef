// What a player meets over the board: the chest's hint on level 3 covers none of the gems the
// player plays around the chest.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Node.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/TreasureChest.h"
#include "ui/TutorialTip.h"

namespace boardcardsandtips {
namespace {

class BoardCardsAndTips : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The middle of a cell on the screen.
glm::ivec2 CellOnScreen(const Match::CMatchBoard& board, int x, int y) {
    const glm::vec2 p = board.GetZoomedOffset() + glm::vec2(76.0f * x, 76.0f * y) * board.GetScale();
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// A level started straight (its mode chosen by the selector's "Start"), in play.
std::shared_ptr<Match::CMatchBoard> StartLevel(E2E::GameSession& game, int level) {
    g_Setting().GetTestLevelName() = "level=" + std::to_string(level);
    if (!game.Start()) return nullptr;
    for (const char* seen : {"Tutorial_2", "Tutorial_5", "Tutorial_17", "Tutorial_24"})
        g_Setting().SetTutorialShowed(seen);
    if (!game.RunUntil([&] { return game.TopLayer() == "ModeSelector"; }, 12.0f)) return nullptr;
    if (!game.Run(0.5f)) return nullptr;
    game.Click({960, 620});
    auto board = E2E::LevelBoard();
    if (!board || !game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 12.0f)) return nullptr;
    return board;
}

void TheChestsHintCoversNoGemAroundTheChest() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    const auto board = StartLevel(game, 3);
    ASSERT_NE(board, nullptr);
    ASSERT_FALSE(Match::GetGameField().treasureChests.empty());
    auto tip = std::dynamic_pointer_cast<Core::CTutorialTip>(Core::GetLayer("tutorials_layer")->GetControl("boardTip"));
    ASSERT_NE(tip, nullptr);
    game.MoveTo({960, 1070});
    // The camera points the chest out once the view moves (the player's arrow key).
    game.PressKey(SDLK_DOWN);
    ASSERT_TRUE(game.RunUntil([&] { return tip->GetId() == "Tutorial_11" && tip->GetState() == 1; }, 10.0f, 100));
    // The bubble: its back picture around the panel's place.
    const glm::vec2 middle = tip->GetPanel()->GetPosition(), half = tip->GetBackSize() / 2.0f;
    const Core::BoundsRect panel{middle.x - half.x, middle.y - half.y, middle.x + half.x, middle.y + half.y};
    const E2E::Frame shown = game.ReadFrame();
    tip->SetVisible(false);
    ASSERT_TRUE(game.StepWithoutDrawing(1));
    const E2E::Frame without = game.ReadFrame();
    tip->SetVisible(true);
    EXPECT_GT(shown.MeanDifference(without, int(panel.minX) + 40, int(panel.minY) + 40, int(panel.Width()) - 80,
                                   int(panel.Height()) - 80),
              10.0)
        << "no bubble drawn";
    EXPECT_TRUE(panel.minX >= 0.0f && panel.minY >= 0.0f && panel.maxX <= 1920.0f && panel.maxY <= 1080.0f);
    // No gem in play lies under the bubble: it may reach over a cell's edge, never over the
    // middle of its gem.
    const glm::ivec2 size = board->GetMapSize();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const Match::Cell* cell = board->GetCell(x, y);
            if (!cell || !cell->visible || !cell->HasChip()) continue;
            const glm::ivec2 c = CellOnScreen(*board, x, y);
            const float w = std::min(panel.maxX, c.x + 16.0f) - std::max(panel.minX, c.x - 16.0f);
            const float h = std::min(panel.maxY, c.y + 16.0f) - std::max(panel.minY, c.y - 16.0f);
            EXPECT_FALSE(w > 0.0f && h > 0.0f) << "the bubble covers the gem at " << x << ", " << y;
        }
    game.Shutdown();
}

TEST_F(BoardCardsAndTips, TheChestsHintCoversNoGemAroundTheChest) {
    E2E_RUN_ISOLATED(TheChestsHintCoversNoGemAroundTheChest);
}

}  // namespace

}  // namespace boardcardsandtips
