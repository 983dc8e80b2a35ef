// Every shipped puzzle level of every kind is won by its kind's solver, without a window,
// by the puzzle's own rules: glyphs, castle and light cave (and every one of these that the
// board or the puzzles screen can open; the glyph pictures decided by their numbers alone,
// the castle levels not solved as they open, the light cave's solution lighting the crystal
// under the game's own beam trace), bridge, lockpicking, move water and raft (the random
// puzzles with several seeds of the game's generator). A level that cannot be won, or that
// has nothing to do, fails naming its file; the solvers themselves are held to a few levels
// that cannot be won.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "core/Random.h"
#include "e2e/solvers/BridgeSolver.h"
#include "e2e/solvers/CastleSolver.h"
#include "e2e/solvers/GlyphsSolver.h"
#include "e2e/solvers/LightCaveSolver.h"
#include "e2e/solvers/LockpickingSolver.h"
#include "e2e/solvers/MoveWaterSolver.h"
#include "e2e/solvers/RaftSolver.h"
#include "match3/strategies/BoardObstaclesStrategy.h"
#include "match3/strategies/BoardTreasureChestStrategy.h"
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
        EXPECT_TRUE(Ships(kGlyphsLevelPrefix, level))
            << GetMinigameLevelPath(kGlyphsLevelPrefix, level) << " is missing";
}

TEST_F(PuzzleLevels, ThePuzzlesScreenOffersOnlyLevelsThatAreWon) {
    // Glyphs levels ship; castle and light-cave levels ship or are the built-in level (no file).
    const std::set<int> glyphs = Offered("btn_play_"), castles = Offered("btn_castle_"),
                        caves = Offered("btn_lightcave_");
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
    for (const auto& [button, prefix] :
         {std::pair{"btn_raft_", kRaftBuilderLevelPrefix}, std::pair{"btn_movewater_", kMoveWaterLevelPrefix}}) {
        std::set<int> levels = Offered(button);
        // "9" is the editors' blank slot, which the screen shows only while "Edit levels" is on.
        levels.erase(9);
        EXPECT_FALSE(levels.empty()) << button;
        for (int level : levels) EXPECT_TRUE(Ships(prefix, level)) << button << level;
    }
}

namespace {

namespace fs = std::filesystem;

const fs::path kLevels = fs::path(STONEROW_GAME_DIR) / "Data" / "MinigameLevels";

// The staged level files whose names start with the prefix, by name.
std::vector<fs::path> Shipped(const std::string& prefix) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kLevels))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

const uint32_t kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8};

TEST(PuzzleLevelsWinnable, EveryBridgeLevelIsMended) {
    const auto files = Shipped("BridgeBuilder_");
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        std::string error;
        const auto level = solvers::ReadBridgeLevel(file.string(), error);
        ASSERT_TRUE(level) << file << " " << error;
        for (const uint32_t seed : kSeeds) {
            const auto moves = solvers::SolveBridge(*level, seed, error);
            EXPECT_TRUE(moves) << file << " (seed " << seed << ") " << error;
        }
    }
}

TEST(PuzzleLevelsWinnable, EveryLockOpensWithinFiveAttempts) {
    const auto files = Shipped("Lockpicking_");
    // Every level a puzzle chest can ask for ships (the chests count up to the cap).
    for (int level = 0; level <= Match::CBoardTreasureChestStrategy::kLockPickingCap; ++level)
        EXPECT_TRUE(fs::exists(kLevels / ("Lockpicking_" + std::to_string(level)))) << "Lockpicking_" << level;
    for (const fs::path& file : files) {
        std::string error;
        const auto level = solvers::ReadLockpickingLevel(file.string(), error);
        ASSERT_TRUE(level) << file << " " << error;
        int firstAttempts = 0;
        for (const uint32_t seed : kSeeds) {
            // A failed attempt is dealt anew, as the host builds the level again.
            const auto attempts = solvers::SolveLockpicking(*level, seed, 5);
            EXPECT_TRUE(attempts.back().opened) << file << " (seed " << seed << ") is not opened in 5 attempts";
            firstAttempts += attempts.size() == 1 ? 1 : 0;
        }
        // At least half the deals open at the first attempt.
        EXPECT_GE(firstAttempts, 4) << file;
    }
}

TEST(PuzzleLevelsWinnable, EveryMoveWaterLevelFlows) {
    const auto files = Shipped("MoveWater_");
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        std::string error;
        const auto level = solvers::ReadMoveWaterLevel(file.string(), error);
        ASSERT_TRUE(level) << file << " " << error;
        for (const uint32_t seed : kSeeds) {
            // The puzzle's own opening shuffle, then the rule's swaps to the solver's layout.
            Core::SeedRand(seed);
            CMoveWaterRule board = *level;
            board.Shuffle([] { return Core::Rand(); });
            const auto solved = solvers::SolveMoveWaterLayout(board);
            ASSERT_TRUE(solved) << file << " has no layout that lets the water flow";
            for (const auto& move : solvers::WaterMovesTo(board, *solved)) {
                ASSERT_TRUE(board.CanSwap(move.from, move.to)) << file;
                board.Swap(move.from, move.to);
            }
            EXPECT_TRUE(board.IsSolved()) << file << " (seed " << seed << ")";
        }
    }
}

TEST(PuzzleLevelsWinnable, EveryRaftIsTied) {
    const auto files = Shipped("RaftBuilder_");
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        std::string error;
        const auto level = solvers::ReadRaftLevel(file.string(), error);
        ASSERT_TRUE(level) << file << " " << error;
        const auto moves = solvers::SolveRaft(*level);
        ASSERT_TRUE(moves) << file << " has no places for its knots that cover every buoy";
        CRaftRule raft = *level;
        for (const auto& move : *moves) {
            EXPECT_EQ(CRaftRule::ClampToField(move.to), move.to) << file << " puts a knot outside the field";
            EXPECT_TRUE(raft.MoveKnot(size_t(move.knot), move.to)) << file << " moves a fixed knot";
        }
        EXPECT_TRUE(raft.IsSolved()) << file;
    }
}

// ---- levels that cannot be won (or have nothing to do) are told apart -----------------------

class UnwinnableLevel : public ::testing::Test {
protected:
    std::string Write(const std::string& text) {
        const fs::path path = folder_ / ("level_" + std::to_string(count_++));
        std::ofstream(path) << text;
        return path.string();
    }

private:
    int count_ = 0;
    const TestPaths::TempFolder folder_{"unwinnable_levels"};
};

std::string WaterLevel(const std::vector<std::string>& items) {
    std::string text = "<Level w=\"7\" h=\"7\">";
    for (int k = 0; k < 25; ++k)
        text += k < int(items.size()) ? items[size_t(k)]
                                      : "<Item t=\"0\" m0=\"-1\" m1=\"-1\" m2=\"-1\" m3=\"-1\" m4=\"-1\" m5=\"-1\"/>";
    return text + "</Level>";
}

TEST_F(UnwinnableLevel, SolversRefuseWhatCannotBeWon) {
    std::string error;
    EXPECT_FALSE(solvers::ReadBridgeLevel(Write("<Level></Level>"), error)) << "a bridge without gaps";
    EXPECT_FALSE(solvers::ReadBridgeLevel(Write("<Level><17/></Level>"), error)) << "a column off the deck";
    EXPECT_FALSE(solvers::ReadLockpickingLevel(Write("<Level><7/></Level>"), error)) << "a row off the board";

    // A water side open towards the board's edge (side 4 of cell (1, 1)) can never be met.
    const auto edge = solvers::ReadMoveWaterLevel(
        Write(WaterLevel({"<Item t=\"0\" m0=\"-1\" m1=\"-1\" m2=\"-1\" m3=\"-1\" m4=\"2\" m5=\"-1\"/>"})), error);
    ASSERT_TRUE(edge) << error;
    EXPECT_FALSE(solvers::SolveMoveWaterLayout(*edge));
    // A pipe open downwards and one open upwards lie a cell apart in the file, so neither
    // meets; the solver lays them together.
    const auto pair = solvers::ReadMoveWaterLevel(
        Write(WaterLevel({"<Item t=\"0\" m0=\"-1\" m1=\"-1\" m2=\"0\" m3=\"-1\" m4=\"-1\" m5=\"-1\"/>",
                          "<Item t=\"0\" m0=\"-1\" m1=\"-1\" m2=\"-1\" m3=\"-1\" m4=\"-1\" m5=\"-1\"/>",
                          "<Item t=\"0\" m0=\"-1\" m1=\"-1\" m2=\"-1\" m3=\"-1\" m4=\"-1\" m5=\"0\"/>"})),
        error);
    ASSERT_TRUE(pair) << error;
    const auto layout = solvers::SolveMoveWaterLayout(*pair);
    ASSERT_TRUE(layout);
    EXPECT_FALSE(pair->IsSolved());
    EXPECT_TRUE(layout->IsSolved());
    EXPECT_FALSE(solvers::ReadMoveWaterLevel(Write(WaterLevel({})), error)) << "no two pipes differ";

    // Three buoys at the corners of a wide triangle: one straight rope covers two at most.
    const auto triangle = solvers::ReadRaftLevel(Write("<Level>"
                                                       "<Item id=\"0\" type=\"1\" posX=\"300\" posY=\"600\"/>"
                                                       "<Item id=\"1\" type=\"1\" posX=\"500\" posY=\"600\"><0/></Item>"
                                                       "<Item id=\"0\" type=\"0\" posX=\"300\" posY=\"150\"/>"
                                                       "<Item id=\"1\" type=\"0\" posX=\"1100\" posY=\"150\"/>"
                                                       "<Item id=\"2\" type=\"0\" posX=\"700\" posY=\"650\"/>"
                                                       "</Level>"),
                                                 error);
    ASSERT_TRUE(triangle) << error;
    EXPECT_FALSE(solvers::SolveRaft(*triangle));
    EXPECT_FALSE(
        solvers::ReadRaftLevel(Write("<Level><Item id=\"0\" type=\"0\" posX=\"300\" posY=\"150\"/></Level>"), error))
        << "a buoy without a rope";
}

}  // namespace
