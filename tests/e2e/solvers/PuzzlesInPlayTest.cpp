// One level of every puzzle kind, opened in the real game and won through its solver's
// mouse events alone. Glyphs, castle and light cave: a tester opens the puzzles screen with
// its debug key (the title has no button for it, and the key does nothing outside debug
// mode), opens a level and the replay clicks it solved; the player sees the puzzle's own
// sign of success (green numbers, ticked cards, the lit crystal) and the caption, then the
// screen comes back. Bridge, lockpicking, move water and raft: opened from the title as the
// puzzles screen opens them, the player sees the puzzle's solved look and the win caption,
// and the title comes back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Message.h"
#include "core/Random.h"
#include "e2e/GameSession.h"
#include "e2e/PuzzleSession.h"
#include "e2e/solvers/BridgeReplay.h"
#include "e2e/solvers/CastleSolver.h"
#include "e2e/solvers/GlyphsSolver.h"
#include "e2e/solvers/LightCaveSolver.h"
#include "e2e/solvers/LockpickingReplay.h"
#include "e2e/solvers/MoveWaterReplay.h"
#include "e2e/solvers/OpenPuzzle.h"
#include "e2e/solvers/RaftReplay.h"
#include "minigames/WinAnim.h"
#include "minigames/bridgebuilder/BridgeBuilderCore.h"
#include "minigames/castle/CastleCore.h"
#include "minigames/castle/CastleData.h"
#include "minigames/castle/CastleRule.h"
#include "minigames/glyphs/GlyphsCore.h"
#include "minigames/glyphs/GlyphsData.h"
#include "minigames/lightcave/LightCaveCore.h"
#include "minigames/lightcave/LightCaveData.h"
#include "minigames/lockpicking/LockpickingCore.h"
#include "minigames/movewater/MoveWaterCore.h"
#include "minigames/movewater/MoveWaterPipe.h"
#include "minigames/raftbuilder/RaftBuilderCore.h"
#include "ui/Text.h"

namespace puzzlesinplay {
namespace {

// Layout points of the puzzles screen (data/layers/minigames.xml) and where the caption
// grows over the host.
glm::ivec2 GlyphsPlayButton(int level) { return {1120, 360 + 100 * (level - 1)}; }
glm::ivec2 CastleButton(int index) { return {1072 + 160 * index, 740}; }
glm::ivec2 LightCaveButton(int index) { return {1072 + 160 * index, 880}; }
constexpr int kCaption[] = {800, 470, 350, 120};

class SolvedInPlay : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void TypeCode(E2E::GameSession& game) {
    for (SDL_Keycode key : {SDLK_q, SDLK_o, SDLK_r, SDLK_e, SDLK_n}) game.PressKey(key);
    game.Step();
}

// The caption over the host and the puzzles screen after it.
void ExpectCaptionThenScreen(E2E::GameSession& game, const E2E::Frame& before) {
    ASSERT_TRUE(E2E::PuzzleHost()->IsWon());
    EXPECT_FLOAT_EQ(E2E::PuzzleHost()->GetWinAnim()->GetCaption()->GetOpacity(), 1.0f);
    EXPECT_GT(game.ReadFrame().MeanDifference(before, kCaption[0], kCaption[1], kCaption[2], kCaption[3]), 8.0)
        << "no caption was drawn";
    ASSERT_TRUE(game.Run(3.0f));
    EXPECT_EQ(game.TopLayer(), "puzzles_layer");
}

void ThePuzzlesScreenIsBehindADebugKey() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    const std::string title = game.TopLayer();
    EXPECT_EQ(Core::GetLayer(title)->GetControl("btn_puzzles"), nullptr);

    // Debug mode off: the key does nothing.
    TypeCode(game);
    game.PressKey(E2E::kPuzzlesKey);
    ASSERT_TRUE(game.Run(0.8f));
    EXPECT_EQ(game.TopLayer(), title);
    const E2E::Frame menu = game.ReadFrame();

    // On again: the key fades over to the puzzles screen, which looks different.
    TypeCode(game);
    game.PressKey(E2E::kPuzzlesKey);
    ASSERT_TRUE(game.Run(0.8f));
    EXPECT_EQ(game.TopLayer(), "puzzles_layer");
    EXPECT_GT(game.ReadFrame().MeanDifference(menu, 600, 300, 900, 500), 8.0) << "the screen did not change";
}

void TheGlyphSolverCarvesTheKey() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::OpenFromPuzzles(game, GlyphsPlayButton(4), L"Uncover the hidden glyph.");
    const auto core = solvers::OpenPuzzleCore<CGlyphsCore>();
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->GetLevel(), 4);
    const E2E::Frame before = game.ReadFrame();
    // White numbers on a dark wall before: nothing vivid beside the rows.
    EXPECT_LT(before.VividShare(690, 380, 45, 440), 0.005);
    // The one call an auto-player makes: it finds the glyphs open, solves and clicks.
    ASSERT_TRUE(solvers::PlayOpenPuzzle(game));
    int filled = 0;
    for (const auto& cell : core->GetCells()) filled += cell->GetState() == CGlyphsSlot::Filled;
    EXPECT_EQ(filled, 32) << "the key has 32 cells";
    for (const auto& label : core->GetRowLabels()) EXPECT_EQ(label->GetState(), CGlyphsSlot::Agrees);
    EXPECT_GT(game.ReadFrame().VividShare(690, 380, 45, 440), 0.01) << "the row numbers are not green";
    ExpectCaptionThenScreen(game, before);
}

void TheCastleSolverOrdersTheHardestCastle() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::OpenFromPuzzles(game, CastleButton(3), L"Who stands where in the castle?");
    const auto core = solvers::OpenPuzzleCore<CCastleCore>();
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->GetLevel(), 3);
    const solvers::CastleSolution solution = solvers::SolveCastle(*core->GetLevelData());
    ASSERT_TRUE(solution.solved) << solution.why;
    const E2E::Frame before = game.ReadFrame();
    ASSERT_TRUE(solvers::ReplayCastle(game, solution));
    // Every card carries its green tick.
    const E2E::Frame won = game.ReadFrame();
    for (const auto& rule : core->GetRules()) {
        EXPECT_TRUE(rule->IsSatisfied());
        const glm::ivec2 tick = solvers::PuzzleToScreen(rule->GetPosition() + rule->GetTick()->GetPosition());
        EXPECT_GT(won.VividShare(tick.x - 15, tick.y - 15, 30, 30), 0.3) << "no tick at " << tick.x << ", " << tick.y;
    }
    ExpectCaptionThenScreen(game, before);
}

void TheLightSolverLightsTheBuiltInCave() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    // Level 9 ships no file: the game reports it and opens the built-in level.
    game.ExpectFault("Failed to open file : Data//MinigameLevels//LightCave_9");
    ASSERT_TRUE(game.Start());
    // "Play 9": level 9 has no file, the built-in level opens.
    E2E::OpenFromPuzzles(game, LightCaveButton(4), L"Bring the light to the crystal.");
    const auto core = solvers::OpenPuzzleCore<CLightCaveCore>();
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->GetLevel(), 9);
    ASSERT_EQ(core->GetMirrors().size(), 3u);
    const solvers::LightCaveSolution solution = solvers::SolveLightCave(*core->GetLevelData());
    ASSERT_TRUE(solution.solved);
    const glm::ivec2 crystal = solvers::PuzzleToScreen(core->GetCrystal()->GetPosition());
    const E2E::Frame dark = game.ReadFrame();
    ASSERT_TRUE(solvers::ReplayLightCave(game, solution));
    const E2E::Frame lit = game.ReadFrame();
    EXPECT_GT(lit.MeanDifference(dark, crystal.x - 60, crystal.y - 60, 120, 120), 20.0) << "the crystal did not light";
    EXPECT_FLOAT_EQ(core->GetSunLight()->GetOpacity(), 1.0f);
    ExpectCaptionThenScreen(game, dark);
}

}  // namespace

TEST_F(SolvedInPlay, ThePuzzlesScreenOpensOnlyByItsDebugKey) { E2E_RUN_ISOLATED(ThePuzzlesScreenIsBehindADebugKey); }

TEST_F(SolvedInPlay, TheGlyphSolverWinsAPictureByClicks) { E2E_RUN_ISOLATED(TheGlyphSolverCarvesTheKey); }

TEST_F(SolvedInPlay, TheCastleSolverWinsACastleByClicks) { E2E_RUN_ISOLATED(TheCastleSolverOrdersTheHardestCastle); }

TEST_F(SolvedInPlay, TheLightSolverWinsTheBuiltInCaveByClicks) { E2E_RUN_ISOLATED(TheLightSolverLightsTheBuiltInCave); }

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

}  // namespace puzzlesinplay
