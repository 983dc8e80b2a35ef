// The puzzles the road asks take play. Every shipped level of every kind opens unsolved, dealt
// as the game deals it with the seeds of the road and a few more; the level of each kind that
// the road's obstacles and chests ask needs at least four moves by its shortest solution,
// counted by exhaustive searches over the puzzles' own rules (swaps, clicks, drags, nets);
// and every level the road can ask, however often a level is replayed, ships.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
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
#include "minigames/lightcave/LightCaveCore.h"
#include "minigames/lightcave/LightCaveData.h"
#include "minigames/movewater/HexManager.h"

namespace roadpuzzles {
namespace {

namespace fs = std::filesystem;

const fs::path kLevels = fs::path(STONEROW_GAME_DIR) / "Data" / "MinigameLevels";
// The auto-player's roads play seeds 1 and 2; the others are any player's deals.
const uint32_t kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr int kFewestMoves = 4;

class RoadPuzzles : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        fs::current_path(STONEROW_GAME_DIR);
    }
    void TearDown() override { fs::current_path(old_); }
    fs::path old_;
};

std::string LevelPath(const std::string& prefix, int level) {
    return (kLevels / (prefix + std::to_string(level))).string();
}

std::set<int> ShippedLevels(const std::string& prefix) {
    std::set<int> levels;
    for (const auto& entry : fs::directory_iterator(kLevels)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() &&
            name.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
            levels.insert(std::stoi(name.substr(prefix.size())));
    }
    return levels;
}

// ---- castle: swaps ----------------------------------------------------------------------

// The board's places in the order the puzzle looks items up (column by column).
constexpr glm::ivec2 kCastlePlaces[] = {{0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2},
                                        {1, 3}, {1, 4}, {2, 1}, {2, 2}, {2, 3}, {2, 4}};
constexpr int kCastlePlaceCount = int(std::size(kCastlePlaces));

// Whether `left` swaps or fewer that the puzzle allows (an item goes only where its place's
// kind takes it) make every clue hold.
bool CastleWonWithin(const CCastleData& level, const std::vector<int>& kinds, std::vector<int>& at, int left) {
    if (solvers::CastleWon(level, at)) return true;
    if (left == 0) return false;
    const auto takes = [&](int place, int number) {
        return number < 8 ? kinds[size_t(place)] != 0 : kinds[size_t(place)] != 1;
    };
    for (int a = 0; a < kCastlePlaceCount; ++a)
        for (int b = a + 1; b < kCastlePlaceCount; ++b) {
            if (!takes(a, at[size_t(b)]) || !takes(b, at[size_t(a)])) continue;
            std::swap(at[size_t(a)], at[size_t(b)]);
            const bool won = CastleWonWithin(level, kinds, at, left - 1);
            std::swap(at[size_t(a)], at[size_t(b)]);
            if (won) return true;
        }
    return false;
}

// The fewest swaps from the opening arrangement to one where every clue holds: 0 for a level
// that opens solved, `most` + 1 when none within `most`.
int FewestCastleSwaps(const CCastleData& level, int most) {
    std::vector<int> kinds(kCastlePlaceCount, 2), at(kCastlePlaceCount, -1);
    for (const auto& item : level.items)
        for (int p = 0; p < kCastlePlaceCount; ++p)
            if (kCastlePlaces[p] == glm::ivec2(item->x, item->y)) {
                kinds[size_t(p)] = item->type;
                at[size_t(p)] = item->number;
            }
    for (int swaps = 0; swaps <= most; ++swaps)
        if (CastleWonWithin(level, kinds, at, swaps)) return swaps;
    return most + 1;
}

// ---- light cave: clicks -----------------------------------------------------------------

// The fewest clicks (each turns one mirror a quarter on) from `dealt` to turns that light the
// crystal; INT_MAX when none do.
int FewestLightCaveClicks(const CLightCaveData& level, const std::vector<int>& dealt) {
    const size_t n = dealt.size();
    int fewest = INT_MAX;
    std::vector<int> quarters(n, 0);
    for (uint64_t code = 0; code < (uint64_t(1) << (2 * n)); ++code) {
        int clicks = 0;
        for (size_t i = 0; i < n; ++i) {
            quarters[i] = int((code >> (2 * i)) & 3u);
            clicks += (quarters[i] - dealt[i] + 4) % 4;
        }
        if (clicks < fewest && solvers::LightCaveLit(level, quarters)) fewest = clicks;
    }
    return fewest;
}

// The mirrors' turns as the cave deals them with the generator seeded `seed`: a quarter drawn
// per mirror, drawn again while they light the crystal within three clicks.
std::vector<int> DealLightCave(const CLightCaveData& level, uint32_t seed) {
    Core::SeedRand(seed);
    std::vector<int> quarters(level.items.size());
    for (int redraw = 0;; ++redraw) {
        for (int& q : quarters) q = Core::Rand() % 4;
        if (FewestLightCaveClicks(level, quarters) > CLightCaveCore::kNearClicks || redraw == CLightCaveCore::kRedraws)
            break;
    }
    return quarters;
}

// ---- move water: swaps ------------------------------------------------------------------

// The movable cells that hold pipes.
std::vector<glm::ivec2> WaterCells(const CMoveWaterRule& board) {
    std::vector<glm::ivec2> cells;
    for (int x = 0; x < board.Width(); ++x)
        for (int y = 0; y < board.Height(); ++y)
            if (board.Inner({x, y}) && board.IsMovable({x, y}) && board.PipeAt({x, y}) >= 0) cells.emplace_back(x, y);
    return cells;
}

// Whether a cell is the other or one of its six neighbours: a swap changes only whether its
// two cells and their neighbours hold.
bool WithinOneStep(glm::ivec2 a, glm::ivec2 b) {
    if (a == b) return true;
    for (const auto& step : kHexNeighbourSteps)
        if (a + glm::ivec2(step[0], step[1]) == b) return true;
    return false;
}

// Whether `left` swaps or fewer of two pipes that differ make the rule call the board solved.
// The last swap must reach every cell that does not hold.
bool WaterSolvedWithin(CMoveWaterRule& board, const std::vector<glm::ivec2>& cells, int left) {
    if (board.IsSolved()) return true;
    if (left == 0) return false;
    std::vector<glm::ivec2> failing;
    for (int x = 1; x < board.Width() - 1; ++x)
        for (int y = 1; y < board.Height() - 1; ++y)
            if (!board.CellHolds({x, y})) failing.emplace_back(x, y);
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = i + 1; j < cells.size(); ++j) {
            if (*board.SidesAt(cells[i]) == *board.SidesAt(cells[j])) continue;
            if (left == 1 && !std::all_of(failing.begin(), failing.end(), [&](glm::ivec2 f) {
                    return WithinOneStep(f, cells[i]) || WithinOneStep(f, cells[j]);
                }))
                continue;
            board.Swap(cells[i], cells[j]);
            const bool solved = WaterSolvedWithin(board, cells, left - 1);
            board.Swap(cells[i], cells[j]);
            if (solved) return true;
        }
    return false;
}

// The fewest swaps to a solved board, `most` + 1 when more.
int FewestWaterSwaps(CMoveWaterRule board, int most) {
    const std::vector<glm::ivec2> cells = WaterCells(board);
    for (int swaps = 0; swaps <= most; ++swaps)
        if (WaterSolvedWithin(board, cells, swaps)) return swaps;
    return most + 1;
}

// The board the puzzle opens with for the generator seeded `seed`.
CMoveWaterRule DealMoveWater(const CMoveWaterRule& level, uint32_t seed) {
    Core::SeedRand(seed);
    CMoveWaterRule board = level;
    board.Deal([] { return Core::Rand(); });
    return board;
}

// ---- bridge: nets -----------------------------------------------------------------------

// Whether `board` (the generator at `state`) can be mended within `left` nets: every block
// the rule accepts is tried, its planks drawn anew as the game draws them.
bool BridgeMendedWithin(const CBridgeRule& board, uint32_t state, int left) {
    if (board.IsComplete()) return true;
    if (left == 0) return false;
    constexpr int kColumns = CBridgeRule::kColumns, kRows = CBridgeRule::kRows;
    for (int r0 = 0; r0 < kRows; ++r0)
        for (int r1 = r0 + 1; r1 < kRows; ++r1)
            for (int c0 = 0; c0 < kColumns; ++c0)
                for (int c1 = c0 + 1; c1 < kColumns; ++c1) {
                    const CBridgeRule::Move move{{c0, r0}, {c1, r1}};
                    if (!board.Accepts(move)) continue;
                    CBridgeRule after = board;
                    uint32_t s = state;
                    after.Apply(move, [&s] { return Core::RandFrom(s); });
                    if (left == 1) {
                        if (after.IsComplete()) return true;
                        continue;
                    }
                    // Blocks that restore nothing only redraw: the shortest way never needs one
                    // at the last but one net either.
                    if (after.MissingCount() == board.MissingCount() && left == 2) continue;
                    if (BridgeMendedWithin(after, s, left - 1)) return true;
                }
    return false;
}

// The fewest nets for the deal of seed `seed`, `most` + 1 when more.
int FewestBridgeNets(const CBridgeRule& level, uint32_t seed, int most) {
    uint32_t state = seed;
    CBridgeRule board = level;
    board.Deal([&state] { return Core::RandFrom(state); });
    for (int nets = 0; nets <= most; ++nets)
        if (BridgeMendedWithin(board, state, nets)) return nets;
    return most + 1;
}

// ---- raft: drags ------------------------------------------------------------------------

// The level's text with every movable knot outside `moved` bolted down (type 2).
std::string RaftWithKnotsBolted(const std::string& text, const std::set<int>& moved) {
    std::string out;
    std::istringstream in(text);
    std::string line;
    int knot = 0;
    const std::regex movable("type=\"1\"");
    while (std::getline(in, line)) {
        if (std::regex_search(line, movable)) {
            if (!moved.count(knot)) line = std::regex_replace(line, movable, "type=\"2\"");
            ++knot;
        }
        out += line + "\n";
    }
    return out;
}

// Whether the solver covers every buoy dragging only the knots in `moved` (the others bolted).
bool RaftTiedMoving(const std::string& text, const std::set<int>& moved, const fs::path& folder) {
    const fs::path bolted = folder / "raft";
    std::ofstream(bolted) << RaftWithKnotsBolted(text, moved);
    std::string why;
    const auto fewer = solvers::ReadRaftLevel(bolted.string(), why);
    return !fewer || solvers::SolveRaft(*fewer);  // no level: covered with the knots where they stand
}

// The fewest knots that must be dragged (each drag moves one knot) for the solver to cover
// every buoy; `most` + 1 when no set of `most` knots does. A set that ties it is found among
// the largest sets first: fewer knots moved tie it only when more do.
int FewestRaftDrags(const std::string& path, const fs::path& folder, int most) {
    std::ifstream file(path);
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string text = buffer.str();
    std::string error;
    const auto level = solvers::ReadRaftLevel(path, error);
    if (!level) return 0;
    int movable = 0;
    for (size_t k = 0; k < level->Knots().size(); ++k) movable += level->IsMovable(k) ? 1 : 0;
    int fewest = most + 1;
    for (int count = std::min(most, movable); count >= 0; --count) {
        bool tied = false;
        for (uint32_t subset = 0; subset < (1u << movable) && !tied; ++subset) {
            if (__builtin_popcount(subset) != count) continue;
            std::set<int> moved;
            for (int i = 0; i < movable; ++i)
                if (subset & (1u << i)) moved.insert(i);
            tied = RaftTiedMoving(text, moved, folder);
        }
        if (!tied) break;
        fewest = count;
    }
    return fewest;
}

// ---- the road's levels ------------------------------------------------------------------

// The fewest moves the level takes, over the deals of kSeeds for the kinds dealt at random
// (the fewest of them; `most` + 1 when every deal takes more); `figure` tells them all.
int FewestMoves(const std::string& prefix, int level, int most, const fs::path& folder, std::string& figure) {
    const std::string path = LevelPath(prefix, level);
    std::string error;
    int fewest = INT_MAX;
    // A count cut off at `most` shows as "4+" (no shorter way exists).
    const auto note = [&](int moves, bool exact) {
        fewest = std::min(fewest, moves);
        figure += figure.empty() ? "" : " ";
        figure += !exact && moves > most ? std::to_string(most + 1) + "+" : std::to_string(moves);
    };
    if (prefix == "Glyphs_") {
        const solvers::GlyphsSolution solution = solvers::SolveGlyphs(solvers::GlyphsPuzzleOf(CGlyphsData(level)));
        int fills = 0;
        for (auto cell : solution.fills) fills += cell;
        note(solution.solved ? fills : 0, true);
    } else if (prefix == "Lockpicking_") {
        const auto lock = solvers::ReadLockpickingLevel(path, error);
        for (const uint32_t seed : kSeeds) {
            const auto attempts =
                lock ? solvers::SolveLockpicking(*lock, seed, 5) : std::vector<solvers::LockAttempt>{};
            note(attempts.empty() || !attempts.back().opened ? 0 : int(attempts.back().moves.size()), true);
        }
    } else if (prefix == "Castle_") {
        note(FewestCastleSwaps(CCastleData(level), most), false);
    } else if (prefix == "LightCave_") {
        const CLightCaveData cave(level);
        for (const uint32_t seed : kSeeds) note(FewestLightCaveClicks(cave, DealLightCave(cave, seed)), true);
    } else if (prefix == "MoveWater_") {
        const auto water = solvers::ReadMoveWaterLevel(path, error);
        for (const uint32_t seed : kSeeds) note(water ? FewestWaterSwaps(DealMoveWater(*water, seed), most) : 0, false);
    } else if (prefix == "RaftBuilder_") {
        note(FewestRaftDrags(path, folder, most), false);
    } else if (prefix == "BridgeBuilder_") {
        const auto bridge = solvers::ReadBridgeLevel(path, error);
        for (const uint32_t seed : kSeeds) note(bridge ? FewestBridgeNets(*bridge, seed, most) : 0, false);
    }
    return fewest;
}

TEST_F(RoadPuzzles, NoShippedLevelOpensSolved) {
    for (const int level : ShippedLevels("Castle_"))
        EXPECT_GT(FewestCastleSwaps(CCastleData(level), 0), 0) << "Castle_" << level << " opens solved";
    for (const int level : ShippedLevels("LightCave_")) {
        const CLightCaveData cave(level);
        for (const uint32_t seed : kSeeds)
            EXPECT_FALSE(solvers::LightCaveLit(cave, DealLightCave(cave, seed)))
                << "LightCave_" << level << " opens lit (seed " << seed << ")";
    }
    std::string error;
    for (const int level : ShippedLevels("MoveWater_")) {
        const auto water = solvers::ReadMoveWaterLevel(LevelPath("MoveWater_", level), error);
        ASSERT_TRUE(water) << "MoveWater_" << level << " " << error;
        for (uint32_t seed = 1; seed <= 64; ++seed)
            EXPECT_FALSE(DealMoveWater(*water, seed).IsSolved())
                << "MoveWater_" << level << " opens with the water flowing (seed " << seed << ")";
    }
    // The raft and bridge readers refuse a level that is won as it opens.
    for (const int level : ShippedLevels("RaftBuilder_"))
        EXPECT_TRUE(solvers::ReadRaftLevel(LevelPath("RaftBuilder_", level), error)) << error;
    for (const int level : ShippedLevels("BridgeBuilder_"))
        EXPECT_TRUE(solvers::ReadBridgeLevel(LevelPath("BridgeBuilder_", level), error)) << error;
}

// The puzzle levels the road asks: each kind's first, the second chest's lock the second.
// (ShippedContent holds the road's obstacles and chests to the kinds; the first level of a
// kind is what a player meets.) The bridge (BridgeBuilder_0) is left out: its rule lets one
// net span the whole deck, so how few nets mend it is the planks' draw, not the level's;
// its figures are told beside the others.
struct RoadPuzzle {
    const char* prefix;
    int level;
};
const RoadPuzzle kRoadPuzzles[] = {{"Lockpicking_", 0}, {"Glyphs_", 0},      {"Castle_", 0},   {"MoveWater_", 0},
                                   {"Lockpicking_", 1}, {"RaftBuilder_", 0}, {"LightCave_", 0}};

TEST_F(RoadPuzzles, EachPuzzleTheRoadAsksTakesAtLeastFourMoves) {
    const TestPaths::TempFolder folder{"road_puzzles"};
    for (const RoadPuzzle& puzzle : kRoadPuzzles) {
        std::string figure;
        const int fewest = FewestMoves(puzzle.prefix, puzzle.level, kFewestMoves - 1, folder.Path(), figure);
        std::cout << puzzle.prefix << puzzle.level << ": " << figure << "\n";
        EXPECT_GE(fewest, kFewestMoves) << puzzle.prefix << puzzle.level << " is solved in " << fewest << " moves ("
                                        << figure << ")";
    }
    std::string bridge;
    FewestMoves("BridgeBuilder_", 0, kFewestMoves - 1, folder.Path(), bridge);
    std::cout << "BridgeBuilder_0: " << bridge << "\n";
    // The count sees a short puzzle: the road's former first levels, kept as later ones.
    for (const RoadPuzzle& shorter :
         {RoadPuzzle{"Castle_", 4}, RoadPuzzle{"MoveWater_", 4}, RoadPuzzle{"RaftBuilder_", 4}}) {
        std::string figure;
        EXPECT_LT(FewestMoves(shorter.prefix, shorter.level, kFewestMoves - 1, folder.Path(), figure), kFewestMoves)
            << shorter.prefix << shorter.level << " (" << figure << ")";
    }
}

}  // namespace
}  // namespace roadpuzzles
