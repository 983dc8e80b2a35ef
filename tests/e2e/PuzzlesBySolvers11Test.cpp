// One level each of the bridge, lockpicking, move-water and raft puzzles, opened in the real
// game from the title and won through the solvers' mouse events alone (the replays): the
// player sees the puzzle's solved look and the win caption, and the title comes back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/LayersController.h"
#include "core/Message.h"
#include "core/Random.h"
#include "e2e/GameSession.h"
#include "e2e/solvers/BridgeReplay.h"
#include "e2e/solvers/LockpickingReplay.h"
#include "e2e/solvers/MoveWaterReplay.h"
#include "e2e/solvers/PuzzleCommon11.h"
#include "e2e/solvers/RaftReplay.h"
#include "minigames/WinAnim.h"
#include "minigames/bridgebuilder/BridgeBuilderCore.h"
#include "minigames/lockpicking/LockpickingCore.h"
#include "minigames/movewater/MoveWaterCore.h"
#include "minigames/movewater/MoveWaterPipe.h"
#include "minigames/raftbuilder/RaftBuilderCore.h"
#include "ui/Text.h"

namespace {

class PuzzlesBySolvers : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The caption "Well done!" stands over the middle of the puzzle.
constexpr int kCaptionX = 800, kCaptionY = 470, kCaptionW = 350, kCaptionH = 120;

// From the title, the way the puzzles screen opens a puzzle (the generator seeded first); the
// host returns to the title when the puzzle is left.
void OpenFromTitle(E2E::GameSession& game, const std::string& type, int level, uint32_t seed) {
    ASSERT_TRUE(game.ToMainMenu());
    Core::SeedRand(seed);
    make_transition("main_menu_group", "minigame_group", true);
    auto host = Core::GetLayer("minigame_layer");
    ASSERT_NE(host, nullptr);
    host->PostMessage(Message("SetParentPopup", ""));
    host->PostMessage(Message("SetParentGroup", "main_menu_group"));
    host->PostMessage(Message("SetLevel", std::to_string(level)));
    host->PostMessage(Message("SetEditorMode", "false"));
    host->PostMessage(Message("InitMinigame", type));
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_EQ(game.TopLayer(), "minigame_layer");
}

// The puzzle is won by the replay; the caption is drawn and the title comes back.
void WonAsSeen(E2E::GameSession& game, const E2E::Frame& before, const std::function<bool()>& replay) {
    ASSERT_TRUE(replay());
    // The host takes the win up once the puzzle's last movements have ended.
    ASSERT_TRUE(game.RunUntil([] { return solvers::OpenPuzzleHost()->IsWon(); }, 3.0f, 50));
    ASSERT_TRUE(game.Run(0.6f));
    EXPECT_EQ(solvers::OpenPuzzleHost()->GetWinAnim()->GetLabel()->GetText(), L"Well done!");
    EXPECT_GT(game.ReadFrame().MeanDifference(before, kCaptionX, kCaptionY, kCaptionW, kCaptionH), 8.0)
        << "no caption was drawn";
}

void ReturnsToTheTitle(E2E::GameSession& game) {
    ASSERT_TRUE(game.Run(3.0f));
    EXPECT_EQ(game.TopLayer(), "mainmenu_layer");
}

void TheBridgeIsMended() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    OpenFromTitle(game, "MGT_BridgeBuilder", 1, 3);
    ASSERT_TRUE(solvers::ClosePuzzleInstructions(game));
    const auto core = solvers::OpenPuzzleCore<CBridgeBuilderCore>();
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->GetGaps().size(), 10u);
    const E2E::Frame before = game.ReadFrame();
    WonAsSeen(game, before, [&] { return solvers::ReplayBridge(game); });
    // The boards are back: between the planks of each gap column the player sees wood where the
    // gorge showed through.
    const E2E::Frame after = game.ReadFrame();
    for (const auto& [column, row] : core->GetGaps()) {
        EXPECT_GE(core->GetDeckTile(column, row)->GetOpacity(), 0.95f);
        if (row == 4) continue;
        const glm::vec2 plank = core->FindSlotByCell(column, row)->GetPosition();
        const glm::ivec2 between = solvers::PuzzleToScreen(plank + glm::vec2(0.0f, 40.0f));
        EXPECT_GT(after.MeanDifference(before, between.x - 6, between.y - 4, 12, 8), 8.0)
            << "no board below row " << row << " of column " << column;
    }
    ReturnsToTheTitle(game);
}

void TheLockIsPicked() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    OpenFromTitle(game, "MGT_Lockpicking", 1, 2);
    ASSERT_TRUE(solvers::ClosePuzzleInstructions(game));
    ASSERT_TRUE(game.Run(0.5f));
    const E2E::Frame before = game.ReadFrame();
    WonAsSeen(game, before, [&] {
        // A failed attempt is built anew by the host after its caption; the next deal is played.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (solvers::ReplayLockpicking(game)) return true;
            if (!game.RunUntil([] { return !solvers::OpenPuzzleHost()->IsBusy(); }, 5.0f, 100)) return false;
        }
        return false;
    });
    const auto core = solvers::OpenPuzzleCore<CLockpickingCore>();
    // The tripped springs slid aside and squeezed: the player sees them gone from beside rows
    // 5 and 6.
    const E2E::Frame after = game.ReadFrame();
    for (const int row : {5, 6}) {
        // Where the spring stood before it slid 27 units aside.
        const glm::ivec2 spring = solvers::PuzzleToScreen(core->GetSpring(row)->GetPosition() - glm::vec2(27.0f, 0.0f));
        EXPECT_GT(after.MeanDifference(before, spring.x - 20, spring.y - 20, 40, 40), 8.0) << "spring of row " << row;
    }
    ReturnsToTheTitle(game);
}

void TheWaterFlows() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    OpenFromTitle(game, "MGT_MoveWater", 3, 5);
    ASSERT_TRUE(solvers::ClosePuzzleInstructions(game));
    const auto core = solvers::OpenPuzzleCore<CMoveWaterCore>();
    ASSERT_NE(core, nullptr);
    const E2E::Frame before = game.ReadFrame();
    WonAsSeen(game, before, [&] { return solvers::ReplayMoveWater(game); });
    // Every pipe with water lights its centre node; on the fixed pipes, which never moved,
    // the lit node is all that changed.
    const E2E::Frame after = game.ReadFrame();
    int fixedLit = 0;
    for (int k = 0; k < kMoveWaterInnerCells; ++k) {
        const auto slot = core->GetSlot(1 + k / 5, 1 + k % 5);
        const auto pipe = slot->GetPipe();
        if (!pipe) continue;
        bool open = false;
        for (int e = 0; e < 6; ++e) open = open || pipe->GetSideValue(e) >= 0;
        if (!open) continue;
        EXPECT_EQ(pipe->GetNode()->GetOpacity(), 1.0f);
        if (slot->GetType() != 1) continue;
        const glm::ivec2 node = solvers::PuzzleToScreen(pipe->GetPosition());
        EXPECT_GT(after.MeanDifference(before, node.x - 10, node.y - 10, 20, 20), 8.0) << "node of cell " << k;
        ++fixedLit;
    }
    EXPECT_EQ(fixedLit, 3) << "level 3 has three fixed pipes with water";
    ReturnsToTheTitle(game);
}

void TheRaftIsTied() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    OpenFromTitle(game, "MGT_RaftBuilder", 3, 1);
    ASSERT_TRUE(solvers::ClosePuzzleInstructions(game));
    const auto core = solvers::OpenPuzzleCore<CRaftBuilderCore>();
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->GetTargets().size(), 6u);
    const E2E::Frame before = game.ReadFrame();
    WonAsSeen(game, before, [&] { return solvers::ReplayRaft(game); });
    // Every buoy shows its lit look where the dark one was.
    const E2E::Frame after = game.ReadFrame();
    for (const auto& buoy : core->GetTargets()) {
        EXPECT_TRUE(buoy->covered);
        const glm::ivec2 at = solvers::PuzzleToScreen(buoy->GetPosition());
        EXPECT_GT(after.MeanDifference(before, at.x - 15, at.y - 15, 30, 30), 8.0) << "buoy " << buoy->id;
    }
    ReturnsToTheTitle(game);
}

}  // namespace

TEST_F(PuzzlesBySolvers, TheBridgeSolverMendsTheBridgeByDrags) { E2E_RUN_ISOLATED(TheBridgeIsMended); }
TEST_F(PuzzlesBySolvers, TheLockpickingSolverPicksTheLockByClicks) { E2E_RUN_ISOLATED(TheLockIsPicked); }
TEST_F(PuzzlesBySolvers, TheMoveWaterSolverLetsTheWaterFlowByDrags) { E2E_RUN_ISOLATED(TheWaterFlows); }
TEST_F(PuzzlesBySolvers, TheRaftSolverTiesTheRaftByDrags) { E2E_RUN_ISOLATED(TheRaftIsTied); }
