// The shipped bridge, lockpicking, move-water and raft levels can be won: each kind's solver
// works every level file of the staged game folder out by the puzzle's rules, without a
// window, and plays it to the win (the random puzzles with several seeds of the game's
// generator). A level that cannot be won, or that has nothing to do, fails naming its file.
// The solvers themselves are held to a few levels that cannot be won.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Random.h"
#include "e2e/solvers/BridgeSolver.h"
#include "e2e/solvers/LockpickingSolver.h"
#include "e2e/solvers/MoveWaterSolver.h"
#include "e2e/solvers/RaftSolver.h"
#include "match3/strategies/BoardTreasureChestStrategy.h"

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
        const fs::path path = fs::temp_directory_path() / ("solvers11_" + std::to_string(::getpid()) + "_" +
                                                           std::to_string(count_++));
        std::ofstream(path) << text;
        written_.push_back(path);
        return path.string();
    }
    void TearDown() override {
        for (const fs::path& path : written_) fs::remove(path);
    }

private:
    int count_ = 0;
    std::vector<fs::path> written_;
};

std::string WaterLevel(const std::vector<std::string>& items) {
    std::string text = "<Level w=\"7\" h=\"7\">";
    for (int k = 0; k < 25; ++k) text += k < int(items.size()) ? items[size_t(k)] : "<Item t=\"0\" m0=\"-1\" m1=\"-1\" m2=\"-1\" m3=\"-1\" m4=\"-1\" m5=\"-1\"/>";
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
    EXPECT_FALSE(solvers::ReadRaftLevel(Write("<Level><Item id=\"0\" type=\"0\" posX=\"300\" posY=\"150\"/></Level>"),
                                        error))
        << "a buoy without a rope";
}

}  // namespace
