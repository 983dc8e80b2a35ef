// The lockpicking and the raft builder in the real game, opened from the puzzles screen by a
// new player: the lockpicking's level 0 played by clicks to the open lock with one seed of
// the game's generator and to the failed attempt (its caption, then the level built anew)
// with another; the raft's level 0 tied by dragging its four knots.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Random.h"
#include "e2e/GameSession.h"
#include "e2e/PuzzleSession.h"
#include "minigames/LockpickingPlay.h"
#include "minigames/MiniGameLayerObject.h"
#include "minigames/WinAnim.h"
#include "minigames/lockpicking/LockpickingCore.h"
#include "minigames/raftbuilder/RaftBuilderCore.h"
#include "ui/Text.h"

namespace lockraft {
namespace {

// Layout points (data/layers/menu.xml and minigames.xml; the host's layer stands at
// (277, 156)). The puzzles screen's round level buttons are 67 units wide, 90 apart.
constexpr glm::ivec2 kHost{277, 156};
glm::ivec2 LockpickingButton(int index) { return {114 + 90 * index, 404}; }
glm::ivec2 RaftButton(int index) { return {114 + 90 * index, 564}; }

// Seeds under which the simple player (LockpickingPlay.h) opens the lock of level 0, and
// runs out of moves.
constexpr uint32_t kOpeningSeed = 4;
constexpr uint32_t kFailingSeed = 8;

class LockAndRaft : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Plays the lock with the simple player until it is won or lost (or 80 pairs).
void PlayLock(E2E::GameSession& game) {
    for (int pairs = 0; pairs < 80; ++pairs) {
        auto core = E2E::PuzzleCore<CLockpickingCore>();
        ASSERT_NE(core, nullptr);
        for (int frames = 0; frames < 200 && core->IsFinished() && core->GetOutcomeState() == CMiniGameCore::Running;
             ++frames)
            ASSERT_TRUE(game.Step());
        if (core->GetOutcomeState() != CMiniGameCore::Running) return;
        const auto pair = lockpickplay::ChoosePair(*core);
        if (!pair) {
            ASSERT_TRUE(game.Run(0.1f));
            continue;
        }
        game.Click(glm::ivec2(core->CellCentre(pair->first.x, pair->first.y)) + kHost);
        ASSERT_EQ(core->GetFirstSlot(), core->GetSlot(pair->first.x, pair->first.y));
        game.Click(glm::ivec2(core->CellCentre(pair->second.x, pair->second.y)) + kHost);
        ASSERT_NE(core->GetSecondSlot(), nullptr) << "the pair was not taken";
    }
}

void TheLockOpens() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::OpenFromPuzzles(game, LockpickingButton(0), L"Pick the lock!", kOpeningSeed);
    EXPECT_EQ(E2E::PuzzleCore<CLockpickingCore>()->GetLevel(), 0);
    auto skip = Core::GetLayer("minigame_layer")->GetControl("SkipMinigameBtn");
    ASSERT_NE(skip, nullptr);
    EXPECT_FALSE(skip->IsVisible()) << "the lock cannot be skipped";

    const E2E::Frame before = game.ReadFrame();
    PlayLock(game);
    auto core = E2E::PuzzleCore<CLockpickingCore>();
    ASSERT_NE(core->GetOutcomeState(), CMiniGameCore::Running);
    EXPECT_EQ(core->GetTumblerRows()[6], 0);
    // The host takes the win up once the last pipes have dropped in.
    ASSERT_TRUE(game.Run(0.6f));
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Handled);
    EXPECT_TRUE(E2E::PuzzleHost()->IsWon());
    EXPECT_EQ(E2E::PuzzleHost()->GetWinAnim()->GetLabel()->GetText(), L"Well done!");
    EXPECT_GT(game.ReadFrame().MeanDifference(before, 800, 470, 350, 120), 8.0) << "no caption was drawn";
    ASSERT_TRUE(game.Run(3.0f));
    EXPECT_EQ(game.TopLayer(), "puzzles_layer");
}

void TheAttemptFailsAndStartsAgain() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::OpenFromPuzzles(game, LockpickingButton(0), L"Pick the lock!", kFailingSeed);
    PlayLock(game);
    const auto failed = E2E::PuzzleCore<CLockpickingCore>();
    ASSERT_NE(failed->GetOutcomeState(), CMiniGameCore::Running);
    EXPECT_EQ(failed->GetTumblerRows()[6], 1);
    EXPECT_FALSE(failed->HasMove());
    ASSERT_TRUE(game.Run(0.1f));
    EXPECT_EQ(failed->GetOutcomeState(), CMiniGameCore::Handled);
    EXPECT_TRUE(E2E::PuzzleHost()->IsBusy());
    EXPECT_FALSE(E2E::PuzzleHost()->IsWon());
    EXPECT_EQ(E2E::PuzzleHost()->GetWinAnim()->GetLabel()->GetText(), L"Not this time...");
    ASSERT_TRUE(game.Run(3.2f));
    // The level is built anew and can be played.
    const auto again = E2E::PuzzleCore<CLockpickingCore>();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, failed);
    EXPECT_EQ(again->GetLevel(), 0);
    EXPECT_EQ(again->GetOutcomeState(), CMiniGameCore::Running);
    EXPECT_FALSE(E2E::PuzzleHost()->IsBusy());
    EXPECT_EQ(game.TopLayer(), "minigame_layer");
}

void Drag(E2E::GameSession& game, glm::ivec2 from, glm::ivec2 to) {
    game.MoveTo(from + kHost);
    ASSERT_TRUE(game.Step());
    game.Press(from + kHost);
    ASSERT_TRUE(game.Step());
    game.MoveTo((from + to) / 2 + kHost);
    ASSERT_TRUE(game.Step());
    game.MoveTo(to + kHost);
    ASSERT_TRUE(game.Step());
    game.Release(to + kHost);
    ASSERT_TRUE(game.Step());
}

void TheRaftIsTied() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::OpenFromPuzzles(game, RaftButton(0), L"Tie the raft together!");
    auto core = E2E::PuzzleCore<CRaftBuilderCore>();
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->GetKnots().size(), 4u);
    // Two ropes, each laid over a pair of buoys: every knot leaves the bank.
    Drag(game, {180, 690}, {630, 80});
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
    EXPECT_NEAR(core->GetKnots()[0]->GetPosition().x, 630.0f, 2.0f);
    EXPECT_NEAR(core->GetKnots()[0]->GetPosition().y, 80.0f, 2.0f);
    Drag(game, {260, 640}, {630, 440});
    Drag(game, {340, 700}, {1070, 80});
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
    Drag(game, {420, 650}, {1070, 440});
    ASSERT_TRUE(game.Run(0.3f));
    EXPECT_TRUE(E2E::PuzzleHost()->IsWon());
    for (const auto& buoy : core->GetTargets()) EXPECT_TRUE(buoy->covered);
    ASSERT_TRUE(game.Run(3.0f));
    EXPECT_EQ(game.TopLayer(), "puzzles_layer");
}

}  // namespace

TEST_F(LockAndRaft, ANewPlayerOpensTheLockByClicks) { E2E_RUN_ISOLATED(TheLockOpens); }

TEST_F(LockAndRaft, AFailedAttemptShowsItsCaptionAndStartsAgain) { E2E_RUN_ISOLATED(TheAttemptFailsAndStartsAgain); }

TEST_F(LockAndRaft, ANewPlayerTiesTheRaftByDragging) { E2E_RUN_ISOLATED(TheRaftIsTied); }

}  // namespace lockraft
