// The glyphs, castle and light-cave solvers' moves won in the running game through mouse
// events: a tester opens the puzzles screen with its debug key (the title has no button for
// it, and the key does nothing outside debug mode), opens a level and the replay clicks it
// solved; the player sees the puzzle's own sign of success (green numbers, ticked cards, the
// lit crystal) and the caption, then the screen comes back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "e2e/PuzzleSession.h"
#include "e2e/solvers/CastleSolver.h"
#include "e2e/solvers/GlyphsSolver.h"
#include "e2e/solvers/LightCaveSolver.h"
#include "e2e/solvers/PuzzleCommon10.h"
#include "minigames/WinAnim.h"
#include "minigames/castle/CastleCore.h"
#include "minigames/castle/CastleData.h"
#include "minigames/castle/CastleRule.h"
#include "minigames/glyphs/GlyphsCore.h"
#include "minigames/glyphs/GlyphsData.h"
#include "minigames/lightcave/LightCaveCore.h"
#include "minigames/lightcave/LightCaveData.h"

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
  ASSERT_TRUE(solvers::PlayOpenPuzzle10(game));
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
