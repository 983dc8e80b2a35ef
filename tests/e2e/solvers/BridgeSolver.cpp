#include "e2e/solvers/BridgeSolver.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <tuple>

#include "core/Random.h"
#include "minigames/MinigameLevelFile.h"

namespace solvers {

std::optional<BridgeLevel> ReadBridgeLevel(const std::string& path, std::string& error) {
    CMinigameLevelFile file;
    if (!file.Read(path)) {
        error = "cannot be read";
        return std::nullopt;
    }
    BridgeLevel level;
    level.columns = file.GetIntegerList();
    if (level.columns.empty()) {
        error = "names no missing column: it is won as it opens";
        return std::nullopt;
    }
    for (const int column : level.columns)
        if (column < 0 || column >= kBridgeColumns) {
            error = "names column " + std::to_string(column) + ", which is not on the deck";
            return std::nullopt;
        }
    return level;
}

BridgeBoard BridgeBoard::Deal(const BridgeLevel& level, const std::function<int()>& drawKind) {
    BridgeBoard board;
    for (int r = 0; r < kBridgeRows; ++r)
        for (int c = 0; c < kBridgeColumns; ++c) board.plank[c][r] = drawKind();
    for (const int column : level.columns)
        for (int r = 0; r < kBridgeRows; ++r) board.missing[size_t(column)][size_t(r)] = true;
    return board;
}

int BridgeBoard::MissingCount() const {
    int count = 0;
    for (const auto& column : missing)
        for (const bool gap : column) count += gap ? 1 : 0;
    return count;
}

bool BridgeBoard::Complete() const { return MissingCount() == 0; }

bool BridgeMoveAccepted(const BridgeBoard& board, const BridgeMove& move) {
    const glm::ivec2 a = move.anchor;
    const glm::ivec2 e = move.end;
    if (a.x == e.x || a.y == e.y) return false;
    const int kind = board.plank[a.x][a.y];
    return board.plank[e.x][e.y] == kind && board.plank[a.x][e.y] == kind && board.plank[e.x][a.y] == kind;
}

std::optional<BridgeMove> ChooseBridgeMove(const BridgeBoard& board) {
    std::optional<BridgeMove> best;
    // Larger is better: restored tiles, closeness to a missing tile, smallness.
    std::tuple<int, int, int> bestScore{-1, INT_MIN, INT_MIN};
    for (int r0 = 0; r0 < kBridgeRows; ++r0)
        for (int r1 = r0 + 1; r1 < kBridgeRows; ++r1)
            for (int c0 = 0; c0 < kBridgeColumns; ++c0)
                for (int c1 = c0 + 1; c1 < kBridgeColumns; ++c1) {
                    const int kind = board.plank[c0][r0];
                    if (board.plank[c1][r0] != kind || board.plank[c0][r1] != kind || board.plank[c1][r1] != kind)
                        continue;
                    int restored = 0;
                    for (int c = c0; c <= c1; ++c)
                        for (int r = r0; r <= r1; ++r) restored += board.missing[c][r] ? 1 : 0;
                    int distance = kBridgeColumns;
                    for (int c = 0; c < kBridgeColumns; ++c)
                        for (int r = 0; r < kBridgeRows; ++r)
                            if (board.missing[c][r]) {
                                const int dc = c < c0 ? c0 - c : (c > c1 ? c - c1 : 0);
                                const int dr = r < r0 ? r0 - r : (r > r1 ? r - r1 : 0);
                                distance = std::min(distance, dc + dr);
                            }
                    const std::tuple<int, int, int> score{restored, -distance, -(c1 - c0 + 1) * (r1 - r0 + 1)};
                    if (score > bestScore) {
                        bestScore = score;
                        best = BridgeMove{{c0, r0}, {c1, r1}};
                    }
                }
    return best;
}

void ApplyBridgeMove(BridgeBoard& board, const BridgeMove& move, const std::function<int()>& drawKind) {
    const int c0 = std::min(move.anchor.x, move.end.x), c1 = std::max(move.anchor.x, move.end.x);
    const int r0 = std::min(move.anchor.y, move.end.y), r1 = std::max(move.anchor.y, move.end.y);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) board.missing[c][r] = false;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) board.plank[c][r] = drawKind();
}

std::optional<std::vector<BridgeMove>> SolveBridge(const BridgeLevel& level, uint32_t seed, std::string& error,
                                                   int maxMoves) {
    Core::SeedRand(seed);
    const auto draw = [] { return Core::Rand() % kBridgePlankKinds; };
    BridgeBoard board = BridgeBoard::Deal(level, draw);
    std::vector<BridgeMove> moves;
    while (!board.Complete()) {
        if (int(moves.size()) >= maxMoves) {
            error = "not mended in " + std::to_string(maxMoves) + " moves";
            return std::nullopt;
        }
        const std::optional<BridgeMove> move = ChooseBridgeMove(board);
        if (!move) {
            error = "no block with four equal corners is left";
            return std::nullopt;
        }
        ApplyBridgeMove(board, *move, draw);
        moves.push_back(*move);
    }
    return moves;
}

}  // namespace solvers
