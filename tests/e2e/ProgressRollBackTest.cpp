// A level that is not won gives back the puzzle progress it made. In the real game, level 5's
// gate is opened by solving its glyph puzzle (the profile then counts one gate more); the
// level is lost ("Out of time") and restarted, and the gate asks the same glyph picture again,
// drawn as the first time; or the level is left by "Menu", and the count is back where the
// level found it. Level 4's puzzle chest likewise asks the same lock after a lost level.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Random.h"
#include "e2e/GameSession.h"
#include "e2e/PuzzleSession.h"
#include "e2e/VillageRoad.h"
#include "e2e/solvers/OpenPuzzle.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/board/TreasureChest.h"
#include "minigames/MinigameType.h"
#include "minigames/glyphs/GlyphsCore.h"
#include "minigames/lockpicking/LockpickingCore.h"

namespace progressrollback {
namespace {

constexpr glm::ivec2 kRestartButton{1100, 610};  // "Out of time": Restart
constexpr glm::ivec2 kMenuButton{140, 50};       // the board's "Menu"
// The glyph grid with its numbers above and beside it (the core at (462, 221) in the host's
// layer at (277, 156); ten cells of 44 units).
constexpr int kPuzzleX = 277 + 362, kPuzzleY = 156 + 121, kPuzzleSize = 540;

class ProgressRollBack : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The test level's mode chosen, its entrance played to normal play (the glow-cursor tutorial,
// shown the first time, put away by a click).
std::shared_ptr<Match::CMatchBoard> PlayFromTheMode(E2E::GameSession& game) {
    if (!game.RunUntil([&] { return game.TopLayer() == "ModeSelector"; }, 4.0f)) return nullptr;
    game.Click({960, 620});
    auto board = E2E::LevelBoard();
    const auto playing = [&] { return board && board->GetState() == Match::GBS_Normal; };
    if (!game.RunUntil([&] { return game.TopLayer() == "GlowCursorTutorial" || playing(); }, 8.0f)) return nullptr;
    if (game.TopLayer() == "GlowCursorTutorial") game.Click({960, 540});
    if (!game.RunUntil(playing, 5.0f)) return nullptr;
    return board;
}

// Level 5's board in normal play, entered as the test level.
std::shared_ptr<Match::CMatchBoard> StartLevelFive(E2E::GameSession& game) {
    g_Setting().GetTestLevelName() = "level=5";
    if (!game.Start()) return nullptr;
    return PlayFromTheMode(game);
}

const ObstacleUnlockingData* Gate() {
    for (const auto& [id, record] : Match::GetGameField().obstacles)
        if (record && record->type == "gate") return record.get();
    return nullptr;
}

int GatesOpened() { return g_Setting().User().ListEntry(IdList::Obstacles, MGT_Glyphs, -1); }

// The pointer rests on the gate; its card's button opens the glyph puzzle, whose instructions
// a click puts away. The puzzle as the player then sees it.
E2E::Frame OpenGatePuzzle(E2E::GameSession& game, const Match::CMatchBoard& board, const ObstacleUnlockingData& gate) {
    const glm::vec2 centre =
        board.GetZoomedOffset() + board.GetScale() * glm::vec2(gate.centreX * 76 + 38, gate.centreY * 76 + 38);
    game.MoveTo(glm::ivec2(centre));
    EXPECT_TRUE(game.RunUntil([] { return LayersController::HasLayer("ObstaclePopupLayer"); }, 2.0f));
    EXPECT_TRUE(game.Run(0.5f));
    auto popup = Core::GetLayer("ObstaclePopupLayer");
    auto unlock = popup ? popup->GetChild("ObstaclePopup")->GetChild("UnlockBtn") : nullptr;
    EXPECT_NE(unlock, nullptr);
    if (!unlock) return game.ReadFrame();
    const Core::BoundsRect r = unlock->GetBounds();
    game.Click({int((r.minX + r.maxX) / 2.0f), int((r.minY + r.maxY) / 2.0f)});
    EXPECT_TRUE(game.Run(1.0f));
    EXPECT_EQ(game.TopLayer(), "minigame_layer");
    EXPECT_TRUE(solvers::ClosePuzzleInstructions(game));
    EXPECT_TRUE(game.Run(0.3f));
    return game.ReadFrame();
}

// Solves the open gate puzzle by clicks and waits for the gate to open on the board.
void SolveTheGate(E2E::GameSession& game, const ObstacleUnlockingData& gate) {
    ASSERT_TRUE(solvers::PlayOpenPuzzle(game));
    ASSERT_TRUE(game.RunUntil([] { return !LayersController::HasLayer("minigame_layer"); }, 5.0f));
    ASSERT_TRUE(game.RunUntil([&] { return gate.opened; }, 6.0f)) << "the gate stayed shut";
    EXPECT_EQ(GatesOpened(), 1) << "the solved gate is counted";
}

void ALostLevelAsksTheSamePuzzleAgain() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    auto board = StartLevelFive(*game);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(GatesOpened(), 0);
    const ObstacleUnlockingData* gate = Gate();
    ASSERT_NE(gate, nullptr);
    const E2E::Frame first = OpenGatePuzzle(*game, *board, *gate);
    ASSERT_NE(E2E::PuzzleCore<CGlyphsCore>(), nullptr);
    EXPECT_EQ(E2E::PuzzleCore<CGlyphsCore>()->GetLevel(), 0);
    SolveTheGate(*game, *gate);

    // Out of time (the debug key reports the timer run out), then "Restart".
    game->PressKey(SDLK_F3);
    ASSERT_TRUE(game->Run(1.0f));
    ASSERT_EQ(game->TopLayer(), "OutOfTimePopup");
    game->Click(kRestartButton);
    board = PlayFromTheMode(*game);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(GatesOpened(), 0) << "the lost level kept the gate it opened";
    gate = Gate();
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(gate->opened);
    EXPECT_EQ(gate->minigameLevel, "0");

    // The gate asks the same picture: its numbers are drawn as the first time.
    const E2E::Frame again = OpenGatePuzzle(*game, *board, *gate);
    ASSERT_NE(E2E::PuzzleCore<CGlyphsCore>(), nullptr);
    EXPECT_EQ(E2E::PuzzleCore<CGlyphsCore>()->GetLevel(), 0);
    EXPECT_LT(again.MeanDifference(first, kPuzzleX, kPuzzleY, kPuzzleSize, kPuzzleSize), 1.0)
        << "the gate shows another puzzle than the first time";
    game->Shutdown();
}

void ALevelLeftByMenuGivesBackItsPuzzles() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    const auto board = StartLevelFive(*game);
    ASSERT_NE(board, nullptr);
    const ObstacleUnlockingData* gate = Gate();
    ASSERT_NE(gate, nullptr);
    OpenGatePuzzle(*game, *board, *gate);
    SolveTheGate(*game, *gate);
    game->Click(kMenuButton);
    ASSERT_TRUE(game->RunUntil([] { return !LayersController::HasLayer("match3_layer"); }, 4.0f));
    EXPECT_EQ(GatesOpened(), 0) << "the level left by Menu kept the gate it opened";
    game->Shutdown();
}

// Level 4's puzzle chest: the pointer rests on it, its popup's one button (at (230, 190) of
// its layer, centred on its pivot) opens the lock, whose instructions a click puts away.
std::shared_ptr<CLockpickingCore> OpenTheChestsLock(E2E::GameSession& game, const Match::CMatchBoard& board) {
    const glm::vec2 chest = board.GetZoomedOffset() + board.GetScale() * glm::vec2(3 * 76, 11 * 76);
    game.MoveTo(glm::ivec2(chest));
    if (!game.RunUntil([] { return LayersController::HasLayer("TreasureChestPopup"); }, 2.0f)) return nullptr;
    game.Run(0.5f);
    auto layer = Core::GetLayer("TreasureChestPopup");
    const glm::vec2 button = layer->GetPosition() - layer->GetPivot() + glm::vec2(230.0f, 190.0f);
    game.MoveTo(glm::ivec2(button));
    game.Run(0.2f);
    Core::SeedRand(4);  // a deal the lock's solver opens at once
    game.Click(glm::ivec2(button));
    if (!game.RunUntil([] { return LayersController::HasLayer("minigame_layer"); }, 3.0f)) return nullptr;
    game.Run(0.7f);
    if (!solvers::ClosePuzzleInstructions(game)) return nullptr;
    return E2E::PuzzleCore<CLockpickingCore>();
}

void ALostLevelAsksTheSameLockAgain() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    g_Setting().GetTestLevelName() = "level=4";
    ASSERT_TRUE(game->Start());
    auto board = PlayFromTheMode(*game);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(g_Setting().User().GetLockPickingLevel(), 0);
    auto lock = OpenTheChestsLock(*game, *board);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->GetLevel(), 0);
    ASSERT_TRUE(solvers::PlayOpenPuzzle(*game));
    const auto& chest = *Match::GetGameField().treasureChests.front();
    ASSERT_TRUE(game->RunUntil([&] { return chest.opened; }, 8.0f)) << "the chest stayed shut";
    EXPECT_EQ(g_Setting().User().GetLockPickingLevel(), 1) << "the picked lock is counted";

    game->PressKey(SDLK_F3);
    ASSERT_TRUE(game->Run(1.0f));
    ASSERT_EQ(game->TopLayer(), "OutOfTimePopup");
    game->Click(kRestartButton);
    board = PlayFromTheMode(*game);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(g_Setting().User().GetLockPickingLevel(), 0) << "the lost level kept the lock it picked";
    lock = OpenTheChestsLock(*game, *board);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->GetLevel(), 0);
    game->Shutdown();
}

TEST_F(ProgressRollBack, ALostAndRestartedLevelAsksTheSolvedPuzzleAgain) {
    E2E_RUN_ISOLATED(ALostLevelAsksTheSamePuzzleAgain);
}

TEST_F(ProgressRollBack, ALevelLeftByMenuGivesBackThePuzzleItSolved) {
    E2E_RUN_ISOLATED(ALevelLeftByMenuGivesBackItsPuzzles);
}

TEST_F(ProgressRollBack, ALostAndRestartedLevelAsksTheSameLockAgain) {
    E2E_RUN_ISOLATED(ALostLevelAsksTheSameLockAgain);
}

}  // namespace
}  // namespace progressrollback
