// An obstacle's card opens wherever its picture can be pointed at: on level 6 the view stands
// where the player's drift down leaves it with the castle tower's middle under the counters'
// bar at the top of the screen and only its lower part below the bar; resting the pointer
// there opens the tower's card.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Setting.h"
#include "core/LayersController.h"
#include "e2e/GameSession.h"
#include "e2e/Shots.h"
#include "e2e/VillageRoad.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/ObstacleUnlockingData.h"

namespace obstacleatthetop {
namespace {

constexpr int kTower = 1;       // data/levels/level_6.tmx: obstacle 1, the castle tower
constexpr float kBarEnd = 110;  // the counters' bar covers the screen's top down to here

class ObstacleAtTheTop : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

glm::vec2 CellOnScreen(const Match::CMatchBoard& board, int x, int y) {
    return board.GetZoomedOffset() + glm::vec2(76.0f * x, 76.0f * y) * board.GetScale();
}

void TheTowerUnderTheBarOpensItsCard() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    g_Setting().GetTestLevelName() = "level=6";
    ASSERT_TRUE(game.Start());
    for (const char* seen : {"Tutorial_2", "Tutorial_5", "Tutorial_11", "Tutorial_17", "Tutorial_24"})
        g_Setting().SetTutorialShowed(seen);
    ASSERT_TRUE(game.RunUntil([&] { return game.TopLayer() == "ModeSelector"; }, 12.0f));
    ASSERT_TRUE(game.Run(0.5f));
    game.Click({960, 620});
    auto board = E2E::LevelBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 12.0f));
    auto found = Match::GetGameField().obstacles.find(kTower);
    ASSERT_NE(found, Match::GetGameField().obstacles.end());
    const ObstacleUnlockingData& tower = *found->second;
    ASSERT_FALSE(tower.opened);
    // The view as the player's drift down leaves it: the tower's middle row under the bar, its
    // lowest row below it.
    const float shift = kBarEnd - 40.0f - CellOnScreen(*board, tower.centreX, tower.centreY).y;
    const glm::vec2 offset = board->GetOffset();
    board->SetOffset(offset.x, offset.y + shift);
    ASSERT_TRUE(game.Run(1.0f));
    const glm::vec2 middle = CellOnScreen(*board, tower.centreX, tower.centreY);
    ASSERT_LT(middle.y, kBarEnd) << "the tower's middle shows below the bar";
    // Its lowest row shows below the bar: the pointer rests there.
    const glm::vec2 low = CellOnScreen(*board, tower.centreX, tower.centreY + 1);
    ASSERT_GT(low.y, kBarEnd + 10.0f) << "nothing of the tower shows below the bar";
    game.MoveTo({static_cast<int>(low.x), static_cast<int>(low.y)});
    ASSERT_TRUE(game.Run(0.2f));
    ASSERT_TRUE(game.Step());
    E2E::KeepShot(game.ReadFrame(), "tower_under_bar.png");
    ASSERT_TRUE(game.RunUntil([] { return LayersController::HasLayer("ObstaclePopupLayer"); }, 3.0f))
        << "no card for the tower under the pointer at " << low.x << ", " << low.y;
    ASSERT_TRUE(game.Run(0.5f));
    ASSERT_TRUE(game.Step());
    E2E::KeepShot(game.ReadFrame(), "tower_card.png");
}

}  // namespace

TEST_F(ObstacleAtTheTop, TheCastleTowerUnderTheBarOpensItsCard) { E2E_RUN_ISOLATED(TheTowerUnderTheBarOpensItsCard); }

}  // namespace obstacleatthetop
