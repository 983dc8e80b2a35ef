/*
 * Turns a level file into the puzzle's rule, picks a block for a given deck by scoring each one
 * the rule accepts, and plays a dealt level by repeating that pick until the deck is complete. The
 * pick looks one move ahead and draws no random numbers, so the same deck gives the same block.
 */
#include "e2e/solvers/BridgeSolver.h"

#include <algorithm>
#include <climits>
#include <tuple>

#include "core/Random.h"
#include "minigames/MinigameLevelFile.h"

namespace solvers {

std::optional<CBridgeRule> ReadBridgeLevel(const std::string& path, std::string& error) {
    CMinigameLevelFile file;
    if (!file.Read(path)) {
        error = "cannot be read";
        return std::nullopt;
    }
    const std::vector<int> columns = file.GetIntegerList();
    if (columns.empty()) {
        error = "names no missing column: it is won as it opens";
        return std::nullopt;
    }
    for (const int column : columns)
        if (column < 0 || column >= CBridgeRule::kColumns) {
            error = "names column " + std::to_string(column) + ", which is not on the deck";
            return std::nullopt;
        }
    return CBridgeRule::FromMissingColumns(columns);
}

std::optional<BridgeMove> ChooseBridgeMove(const CBridgeRule& board) {
    constexpr int kColumns = CBridgeRule::kColumns, kRows = CBridgeRule::kRows;
    std::optional<BridgeMove> best;
    // Larger is better: restored tiles, closeness to a missing tile, smallness.
    std::tuple<int, int, int> bestScore{-1, INT_MIN, INT_MIN};
    for (int r0 = 0; r0 < kRows; ++r0)
        for (int r1 = r0 + 1; r1 < kRows; ++r1)
            for (int c0 = 0; c0 < kColumns; ++c0)
                for (int c1 = c0 + 1; c1 < kColumns; ++c1) {
                    const BridgeMove move{{c0, r0}, {c1, r1}};
                    if (!board.Accepts(move)) continue;
                    int restored = 0;
                    for (const glm::ivec2& cell : CBridgeRule::BlockCells(move))
                        restored += board.IsMissing(cell) ? 1 : 0;
                    // Distance is in column plus row steps from the block's edge, 0 for a missing
                    // tile inside it, and capped at kColumns. With columns 2 to 4, a tile in
                    // column 6 on one of the block's rows is 2 away.
                    int distance = kColumns;
                    for (int c = 0; c < kColumns; ++c)
                        for (int r = 0; r < kRows; ++r)
                            if (board.IsMissing({c, r})) {
                                const int dc = c < c0 ? c0 - c : (c > c1 ? c - c1 : 0);
                                const int dr = r < r0 ? r0 - r : (r > r1 ? r - r1 : 0);
                                distance = std::min(distance, dc + dr);
                            }
                    // Distance and area are negated so that less ranks higher: on a tie, 2 by 2
                    // (-4) beats 2 by 3 (-6).
                    const std::tuple<int, int, int> score{restored, -distance, -(c1 - c0 + 1) * (r1 - r0 + 1)};
                    // Strictly greater, so the first block found keeps a full tie.
                    if (score > bestScore) {
                        bestScore = score;
                        best = move;
                    }
                }
    return best;
}

std::optional<std::vector<BridgeMove>> SolveBridge(const CBridgeRule& level, uint32_t seed, std::string& error,
                                                   int maxMoves) {
    // Seed before the deal: the deal and each redraw draw from this one sequence, so an extra draw
    // between them would change the later planks.
    Core::SeedRand(seed);
    const auto rand = [] { return Core::Rand(); };
    CBridgeRule board = level;
    board.Deal(rand);
    std::vector<BridgeMove> moves;
    while (!board.IsComplete()) {
        // Checked after completeness, so a win on exactly the last allowed move still counts.
        if (int(moves.size()) >= maxMoves) {
            error = "not mended in " + std::to_string(maxMoves) + " moves";
            return std::nullopt;
        }
        const std::optional<BridgeMove> move = ChooseBridgeMove(board);
        if (!move) {
            error = "no block with four equal corners is left";
            return std::nullopt;
        }
        board.Apply(*move, rand);
        moves.push_back(*move);
    }
    return moves;
}

}  // namespace solvers
