// The camera's hints as the player meets them, posted by the camera in play: on level 2 the
// forest lies in the first view, and with the view still, no match made and no key pressed,
// its hint comes once play has begun: a bubble with its text that points at the cell below
// the forest's centre and follows the view; a click puts it away, and once seen it does not
// come back as the view moves. On level 4 the view pushed down towards the cavern under the
// fields brings the jump map's hint, which points at the mini-map.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/strategies/BoardMoveStrategy.h"
#include "match3/strategies/BoardObstaclesStrategy.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"
#include "ui/TutorialTip.h"

namespace {

class CameraHints : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<Match::CMatchBoard> Board() { return E2E::LevelBoard(); }

std::shared_ptr<Core::CTutorialTip> BoardTip() {
    auto layer = Core::GetLayer("tutorials_layer");
    return layer ? layer->GetChildAs<Core::CTutorialTip>("boardTip") : nullptr;
}

glm::ivec2 Rounded(glm::vec2 p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }

// The level from the start argument, its intro skipped by a click, up to normal play; the
// player has seen the hints named.
void StartLevel(E2E::GameSession& game, int level, std::initializer_list<const char*> seen = {}) {
    g_Setting().GetTestLevelName() = "level=" + std::to_string(level);
    ASSERT_TRUE(game.Start());
    g_Setting().User().GetShowModeSelector() = false;
    for (const char* id : seen) g_Setting().SetTutorialShowed(id);
    ASSERT_TRUE(game.Step());
    const auto board = Board();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_LevelIntro; }, 3.0f));
    ASSERT_TRUE(game.Run(2.0f));
    game.Click({1700, 900});
    ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 8.0f, 500));
}

// The bubble on show draws a panel: the frame differs around it from one drawn with the tip
// hidden.
void ExpectBubbleDrawn(E2E::GameSession& game, Core::CTutorialTip& tip) {
    tip.SetVisible(false);
    ASSERT_TRUE(game.Step());
    const E2E::Frame without = game.ReadFrame();
    tip.SetVisible(true);
    ASSERT_TRUE(game.Step());
    const glm::ivec2 panel = Rounded(tip.GetPanel()->GetPosition());
    EXPECT_GT(game.ReadFrame().MeanDifference(without, panel.x - 120, panel.y - 60, 240, 120), 20.0) << "no bubble";
}

void TheFirstViewsHintComesOnAStillView() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    StartLevel(*game, 2);
    const auto board = Board();
    const auto tip = BoardTip();
    ASSERT_NE(tip, nullptr);
    const ObstacleUnlockingData* forest = Match::FindObstacle(1);
    ASSERT_NE(forest, nullptr);
    ASSERT_FALSE(forest->opened);

    // Nothing moves: no match, no key. The camera's hint for the forest comes on its own.
    const glm::vec2 still = board->GetOffset();
    ASSERT_TRUE(game->RunUntil([&] { return tip->IsShowed(); }, 3.0f)) << "no hint on a still view";
    ASSERT_TRUE(game->Run(0.7f));  // the bubble comes in
    EXPECT_EQ(board->GetOffset(), still);
    EXPECT_EQ(tip->GetId(), "Tutorial_17");
    EXPECT_EQ(tip->GetLabel()->GetText(), Core::GetTextById(L"Tutorials.Tutorial_17"));
    EXPECT_TRUE(g_Setting().IsTutorialShowed("Tutorial_17"));
    // It points at the middle of the cell below the forest's centre.
    const glm::vec2 cell =
        board->GetZoomedOffset() +
        board->GetScale() * glm::vec2(76.0f * forest->centreX + 38.0f, 76.0f * (forest->centreY + 1) + 38.0f);
    EXPECT_NEAR(tip->GetArrow()->GetPosition().x, cell.x, 2.0f);
    EXPECT_NEAR(tip->GetArrow()->GetPosition().y, cell.y, 2.0f);
    ExpectBubbleDrawn(*game, *tip);

    // It follows the view: a push left moves the arrow with the board.
    const float arrowX = tip->GetArrow()->GetPosition().x;
    const float viewX = g_Setting().BoardView[0];
    game->PressKey(SDLK_LEFT);
    ASSERT_TRUE(game->Run(0.6f));
    EXPECT_GT(std::abs(g_Setting().BoardView[0] - viewX), 50.0f);
    EXPECT_NEAR(tip->GetArrow()->GetPosition().x - arrowX, g_Setting().BoardView[0] - viewX, 2.0f);

    // A click on the bubble puts it away; seen, it comes no more as the view passes again.
    game->Click(Rounded(tip->GetPanel()->GetPosition()));
    ASSERT_TRUE(game->Run(0.7f));
    EXPECT_FALSE(tip->IsShowed());
    game->PressKey(SDLK_RIGHT);
    ASSERT_TRUE(game->Run(1.5f));
    EXPECT_FALSE(tip->IsShowed() && tip->GetId() == "Tutorial_17");
    game->Shutdown();
}

TEST_F(CameraHints, TheFirstViewsObstacleHintComesOnAStillViewAndFollowsIt) {
    E2E_RUN_ISOLATED(TheFirstViewsHintComesOnAStillView);
}

void TheJumpHintComesOverTheCavern() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    // A player who has met the other hints already.
    StartLevel(*game, Match::CBoardMoveStrategy::kJumpHintLevel,
               {"Tutorial_17", "Tutorial_11", "Tutorial_5", "Tutorial_24"});
    const auto board = Board();
    const auto tip = BoardTip();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(game->Run(2.0f));
    EXPECT_FALSE(tip->IsShowed()) << "a hint before the view reached the cavern: " << tip->GetId();

    // The arrow keys push the view down, towards the cavern under the fields.
    const int row = Match::CBoardMoveStrategy::kJumpHintRow;
    for (int push = 0; push < 6 && !tip->IsShowed(); ++push) {
        game->PressKey(SDLK_DOWN);
        game->RunUntil([&] { return tip->IsShowed(); }, 2.5f);
    }
    ASSERT_TRUE(game->Run(0.7f));  // the bubble comes in
    ASSERT_TRUE(tip->IsShowed()) << "no jump hint with the view's last row at " << board->GetViewWindow().y1
                                 << " (the hint's row " << row << ")";
    EXPECT_EQ(tip->GetId(), "Tutorial_23");
    EXPECT_LE(row, board->GetViewWindow().y1 - 3);
    EXPECT_EQ(tip->GetLabel()->GetText(), Core::GetTextById(L"Tutorials.Tutorial_23"));
    // It points at the mini-map in the corner.
    EXPECT_EQ(Rounded(tip->GetArrow()->GetPosition()), glm::ivec2(200, 800));
    ExpectBubbleDrawn(*game, *tip);
    game->Shutdown();
}

TEST_F(CameraHints, TheViewReachingTheCavernBringsTheJumpHint) { E2E_RUN_ISOLATED(TheJumpHintComesOverTheCavern); }

}  // namespace
