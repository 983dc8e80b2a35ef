// Every shipped glyphs, castle and light-cave level, and every one of these that the board or
// the puzzles screen can open, is won by its kind's solver (no window): the glyph pictures
// are decided by their numbers alone, the castle levels do not open solved, and the light
// cave's solution also lights the crystal under the game's own beam trace. A level that fails
// is named by its file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/solvers/CastleSolver.h"
#include "e2e/solvers/GlyphsSolver.h"
#include "e2e/solvers/LightCaveSolver.h"
#include "match3/strategies/BoardObstaclesStrategy.h"
#include "minigames/MinigameLevelFile.h"
#include "minigames/castle/CastleData.h"
#include "minigames/glyphs/GlyphsData.h"
#include "minigames/lightcave/LightBeam.h"
#include "minigames/lightcave/LightCaveData.h"
#include "minigames/lightcave/LightPuzzleMirror.h"

namespace {

class PuzzleLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(STONEROW_GAME_DIR);
  }
  void TearDown() override { std::filesystem::current_path(old_); }

  // The shipped level numbers of a kind ("Glyphs_" -> 1, 2, ...).
  static std::set<int> Shipped(const std::string& prefix) {
    std::set<int> levels;
    for (const auto& entry : std::filesystem::directory_iterator("Data/MinigameLevels")) {
      const std::string file = entry.path().filename().string();
      if (file.rfind(prefix, 0) != 0) continue;
      const std::string digits = file.substr(prefix.size());
      if (Decimal(digits)) levels.insert(std::stoi(digits));
    }
    return levels;
  }

  // Plain decimal as level files are named: digits, no leading zero but for 0 itself.
  static bool Decimal(const std::string& text) {
    if (text.empty() || text.size() > 4 || (text.size() > 1 && text[0] == '0')) return false;
    return text.find_first_not_of("0123456789") == std::string::npos;
  }

  std::filesystem::path old_;
};

// The levels of a kind that the puzzles screen offers: its buttons "btn_<kind>_<level>".
std::set<int> Offered(const std::string& button) {
  std::ifstream in("data/layers/minigames.xml");
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  std::set<int> levels;
  const std::string name = "name=\"" + button;
  for (size_t at = all.find(name); at != std::string::npos; at = all.find(name, at + 1)) {
    const size_t from = at + name.size(), end = all.find('"', from);
    const std::string digits = all.substr(from, end == std::string::npos ? 0 : end - from);
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos)
      levels.insert(std::stoi(digits));
  }
  return levels;
}

bool Ships(const char* prefix, int level) {
  return std::filesystem::is_regular_file(GetMinigameLevelPath(prefix, level));
}

void ExpectGlyphsWon(int level, bool shipped) {
  testing::internal::CaptureStdout();
  const CGlyphsData record(level);
  const std::string log = testing::internal::GetCapturedStdout();
  const std::string file = GetMinigameLevelPath(kGlyphsLevelPrefix, level);
  if (shipped) {
    EXPECT_EQ(log, "") << file;
  }
  const solvers::GlyphsPuzzle puzzle = solvers::GlyphsPuzzleOf(record);
  const solvers::GlyphsSolution solution = solvers::SolveGlyphs(puzzle);
  ASSERT_TRUE(solution.solved) << file << " cannot be won";
  EXPECT_TRUE(solvers::GlyphsWon(puzzle, solution.fills)) << file;
  EXPECT_EQ(solution.pictures, 1) << file << ": its numbers allow more than one picture";
  int filled = 0;
  for (auto cell : solution.fills) filled += cell;
  EXPECT_GE(filled, 5) << file << " is solved by a click or two";
  // The empty grid wins nothing: every level needs its picture.
  EXPECT_FALSE(solvers::GlyphsWon(puzzle, std::vector<std::uint8_t>(solution.fills.size(), 0))) << file;
}

void ExpectCastleWon(int level, bool shipped) {
  testing::internal::CaptureStdout();
  const CCastleData record(level);
  const std::string log = testing::internal::GetCapturedStdout();
  const std::string file = GetMinigameLevelPath(kCastleLevelPrefix, level);
  if (shipped) {
    EXPECT_EQ(log, "") << file;
  }
  const solvers::CastleSolution solution = solvers::SolveCastle(record);
  ASSERT_TRUE(solution.solved) << file << " cannot be won: " << solution.why;
  EXPECT_TRUE(solvers::CastleWon(record, solution.arrangement)) << file;
  EXPECT_FALSE(solution.swaps.empty()) << file << " opens solved";
}

void ExpectLightCaveWon(int level, bool shipped) {
  testing::internal::CaptureStdout();
  const CLightCaveData record(level);
  const std::string log = testing::internal::GetCapturedStdout();
  const std::string file = GetMinigameLevelPath(kLightCaveLevelPrefix, level);
  if (shipped) {
    EXPECT_EQ(log, "") << file;
  }
  const solvers::LightCaveSolution solution = solvers::SolveLightCave(record);
  ASSERT_TRUE(solution.solved) << file << " cannot be won";
  EXPECT_GE(solution.reflections, 1) << file << ": the beam needs no mirror";
  // The game's own trace agrees, whatever the mirrors the solution leaves alone show.
  for (int other = 0; other < 4; ++other) {
    std::vector<LightMirrorShape> shapes;
    for (size_t m = 0; m < record.items.size(); ++m) {
      const int q = solution.quarters[m] >= 0 ? solution.quarters[m] : other;
      shapes.push_back(CLightPuzzleMirror::ShapeAt(float(record.items[m]->posX), float(record.items[m]->posY),
                                                   float(q) * CLightPuzzleMirror::kQuarterTurn));
    }
    LightBeamTrace trace;
    TraceLightBeam(record.startPoint, record.startDirection, shapes, record.endPoint, kPuzzleBeamRule, trace);
    EXPECT_TRUE(trace.litCrystal) << file << " (other mirrors at " << other << " quarters)";
  }
}

}  // namespace

TEST_F(PuzzleLevels, EveryShippedLevelIsWonByItsSolver) {
  const std::set<int> glyphs = Shipped("Glyphs_"), castles = Shipped("Castle_"), caves = Shipped("LightCave_");
  EXPECT_FALSE(glyphs.empty() || castles.empty() || caves.empty());
  for (int level : glyphs) ExpectGlyphsWon(level, true);
  for (int level : castles) ExpectCastleWon(level, true);
  for (int level : caves) ExpectLightCaveWon(level, true);
}

TEST_F(PuzzleLevels, EveryGlyphLevelTheGateCanAskForShips) {
  // The gate's puzzle level is the profile's count of opened gates, from 0 up to the cap.
  for (int level = 0; level <= Match::CBoardObstaclesStrategy::kMinigameLevelCap; ++level)
    EXPECT_TRUE(Ships(kGlyphsLevelPrefix, level)) << GetMinigameLevelPath(kGlyphsLevelPrefix, level) << " is missing";
}

TEST_F(PuzzleLevels, ThePuzzlesScreenOffersOnlyLevelsThatAreWon) {
  // Glyphs levels ship; castle and light-cave levels ship or are the built-in level (no file).
  const std::set<int> glyphs = Offered("btn_play_"), castles = Offered("btn_castle_"), caves = Offered("btn_lightcave_");
  ASSERT_FALSE(glyphs.empty() || castles.empty() || caves.empty());
  EXPECT_EQ(Offered("btn_edit_"), glyphs) << "every picture offered can be edited";
  for (int level : glyphs) {
    EXPECT_TRUE(Ships(kGlyphsLevelPrefix, level)) << "Glyphs " << level;
    ExpectGlyphsWon(level, true);
  }
  for (int level : castles) ExpectCastleWon(level, Ships(kCastleLevelPrefix, level));
  for (int level : caves) ExpectLightCaveWon(level, Ships(kLightCaveLevelPrefix, level));
  // The built-in raft and move-water levels have nothing to solve: only shipped files are
  // offered to play (the sweep over the shipped files proves each of them won).
  for (const auto& [button, prefix] : {std::pair{"btn_raft_", kRaftBuilderLevelPrefix},
                                       std::pair{"btn_movewater_", kMoveWaterLevelPrefix}}) {
    std::set<int> levels = Offered(button);
    // "9" is the editors' blank slot, which the screen shows only while "Edit levels" is on.
    levels.erase(9);
    EXPECT_FALSE(levels.empty()) << button;
    for (int level : levels) EXPECT_TRUE(Ships(prefix, level)) << button << level;
  }
}
