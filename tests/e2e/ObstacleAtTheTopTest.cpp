// An obstacle's card opens wherever its picture can be pointed at: on level 6 the view stands
// where the player's drift down leaves it with the castle tower's middle under the counters'
// bar at the top of the screen and only its lower part below the bar; resting the pointer
// there opens the tower's card. Level 3's rock pile's card names its price and what is
// missing inside its frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "e2e/GameSession.h"
#include "e2e/Shots.h"
#include "e2e/VillageRoad.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"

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

// Level 3's rock pile asks for wood the player does not have: its card names the price as
// "<count> <resource>" and, after a press on its button, what is missing, the line inside the
// card's frame.
void TheRockPilesCardSaysWhatIsMissing() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    g_Setting().GetTestLevelName() = "level=3";
    ASSERT_TRUE(game.Start());
    for (const char* seen : {"Tutorial_2", "Tutorial_5", "Tutorial_11", "Tutorial_17", "Tutorial_24"})
        g_Setting().SetTutorialShowed(seen);
    ASSERT_TRUE(game.RunUntil([&] { return game.TopLayer() == "ModeSelector"; }, 12.0f));
    ASSERT_TRUE(game.Run(0.5f));
    game.Click({960, 620});
    auto board = E2E::LevelBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 12.0f));
    const ObstacleUnlockingData& pile = *Match::GetGameField().obstacles.begin()->second;
    ASSERT_EQ(pile.required, "Resource");
    // The pile in the middle of the view.
    const glm::vec2 at = CellOnScreen(*board, pile.centreX, pile.centreY);
    const glm::vec2 offset = board->GetOffset();
    board->SetOffset(offset.x + 960.0f - at.x, offset.y + 540.0f - at.y);
    ASSERT_TRUE(game.Run(1.0f));
    const glm::vec2 middle = CellOnScreen(*board, pile.centreX, pile.centreY);
    game.MoveTo({static_cast<int>(middle.x), static_cast<int>(middle.y)});
    ASSERT_TRUE(game.RunUntil([] { return LayersController::HasLayer("ObstaclePopupLayer"); }, 3.0f));
    ASSERT_TRUE(game.Run(0.5f));
    auto card = Core::GetLayer("ObstaclePopupLayer")->GetControl("ObstaclePopup");
    auto button = card->GetChild("UnlockBtn");
    const Core::BoundsRect press = button->GetBounds();
    game.Click({static_cast<int>((press.minX + press.maxX) / 2), static_cast<int>((press.minY + press.maxY) / 2)});
    ASSERT_TRUE(game.Run(0.3f));
    auto caption = card->GetChildAs<Core::CText>("RequiresCaption");
    EXPECT_EQ(caption->GetText().find(Core::GetTextById(L"Obstacle.Popup_Missing")), 0u) << "nothing said";
    const Core::BoundsRect line = caption->GetBounds();
    const Core::BoundsRect frame = card->GetChild("Frame")->GetBounds();
    EXPECT_GE(line.minX, frame.minX + 24.0f) << "the line touches the card's left edge";
    EXPECT_LE(line.maxX, frame.maxX - 24.0f);
    ASSERT_TRUE(game.Step());
    E2E::KeepShot(game.ReadFrame(), "rockpile_missing.png");
}

}  // namespace

TEST_F(ObstacleAtTheTop, TheRockPilesCardSaysWhatIsMissingInsideItsFrame) {
    E2E_RUN_ISOLATED(TheRockPilesCardSaysWhatIsMissing);
}
TEST_F(ObstacleAtTheTop, TheCastleTowerUnderTheBarOpensItsCard) { E2E_RUN_ISOLATED(TheTowerUnderTheBarOpensItsCard); }

}  // namespace obstacleatthetop
