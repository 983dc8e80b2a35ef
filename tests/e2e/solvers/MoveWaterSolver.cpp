#include "e2e/solvers/MoveWaterSolver.h"

#include <map>
#include <utility>

#include "minigames/MinigameLevelFile.h"

namespace solvers {

namespace {

constexpr const char* kSideKeys[6] = {"m0", "m1", "m2", "m3", "m4", "m5"};
constexpr int kOutlet = 4;

// Behind side e of cell (x, y): the neighbour's offset and its side that faces back.
constexpr glm::ivec2 kBehind[6] = {{1, -1}, {1, 0}, {0, 1}, {-1, 1}, {-1, 0}, {0, -1}};
constexpr int kFacing[6] = {3, 4, 5, 0, 1, 2};

// The inner cell number at (x, y), or -1 off the inner cells.
int CellAt(glm::ivec2 cell) {
    if (cell.x < 1 || cell.x > kWaterSide || cell.y < 1 || cell.y > kWaterSide) return -1;
    return (cell.x - 1) * kWaterSide + (cell.y - 1);
}

bool Movable(const MoveWaterLevel& level, int k) { return level.type[size_t(k)] == 0; }
bool HasPipe(const MoveWaterLevel& level, int k) { return level.type[size_t(k)] >= 0; }

// Side s of P against side f of N (both pipes): each open side must find its own value.
bool Meets(int p, int n) { return (p < 0 || p == n) && (n < 0 || n == p); }
// An open side towards a cell without a pipe: only an outlet.
bool MeetsNothing(int p) { return p < 0 || p == kOutlet; }

// The sides of cell k that are settled against what `board` holds; cells whose pipe is not
// placed yet (`placed` false) are skipped.
bool CellFits(const MoveWaterLevel& level, const WaterBoard& board, const std::array<bool, kWaterCells>& placed,
              int k) {
    const WaterPipe& p = level.pipe[size_t(board[size_t(k)])];
    const glm::ivec2 here = WaterCell(k);
    for (int e = 0; e < 6; ++e) {
        const int n = CellAt(here + kBehind[e]);
        if (n >= 0 && !placed[size_t(n)]) continue;
        if (n >= 0 && board[size_t(n)] >= 0) {
            if (!Meets(p[size_t(e)], level.pipe[size_t(board[size_t(n)])][size_t(kFacing[e])])) return false;
        } else if (!MeetsNothing(p[size_t(e)])) {
            return false;
        }
    }
    return true;
}

class LayoutSearch {
public:
    explicit LayoutSearch(const MoveWaterLevel& level) : level_(level) {
        board_.fill(-1);
        for (int k = 0; k < kWaterCells; ++k) {
            if (!HasPipe(level, k)) {
                placed_[size_t(k)] = true;
                continue;
            }
            if (!Movable(level, k)) {
                board_[size_t(k)] = k;
                placed_[size_t(k)] = true;
                continue;
            }
            // One stock per distinct pipe; any pipe of a stock will do.
            auto found = stockOf_.find(level.pipe[size_t(k)]);
            if (found == stockOf_.end()) {
                found = stockOf_.emplace(level.pipe[size_t(k)], stocks_.size()).first;
                stocks_.push_back({});
            }
            stocks_[found->second].push_back(k);
            movable_.push_back(k);
        }
    }

    std::optional<WaterBoard> Run() {
        // The fixed pipes must agree among themselves.
        for (int k = 0; k < kWaterCells; ++k)
            if (HasPipe(level_, k) && !Movable(level_, k) && !CellFits(level_, board_, placed_, k)) return std::nullopt;
        if (!Place(0)) return std::nullopt;
        return board_;
    }

private:
    bool Place(size_t index) {
        if (index == movable_.size()) return true;
        const int k = movable_[index];
        placed_[size_t(k)] = true;
        for (std::vector<int>& stock : stocks_) {
            if (stock.empty()) continue;
            const int pipe = stock.back();
            board_[size_t(k)] = pipe;
            stock.pop_back();
            if (CellFits(level_, board_, placed_, k) && Place(index + 1)) return true;
            stock.push_back(pipe);
        }
        board_[size_t(k)] = -1;
        placed_[size_t(k)] = false;
        return false;
    }

    const MoveWaterLevel& level_;
    WaterBoard board_{};
    std::array<bool, kWaterCells> placed_{};
    std::map<WaterPipe, size_t> stockOf_;
    std::vector<std::vector<int>> stocks_;
    std::vector<int> movable_;
};

}  // namespace

std::optional<MoveWaterLevel> ReadMoveWaterLevel(const std::string& path, std::string& error) {
    CMinigameLevelFile file;
    if (!file.Read(path)) {
        error = "cannot be read";
        return std::nullopt;
    }
    if (!file.GetRoot().FindAttribute("w") || !file.GetRoot().FindAttribute("h")) {
        error = "lacks the board's w or h";
        return std::nullopt;
    }
    if (file.GetChildren().size() < size_t(kWaterCells)) {
        error = "holds " + std::to_string(file.GetChildren().size()) + " items for 25 cells";
        return std::nullopt;
    }
    MoveWaterLevel level;
    for (int k = 0; k < kWaterCells; ++k) {
        const MinigameLevelElement& item = file.GetChildren()[size_t(k)];
        const int* t = item.FindAttribute("t");
        if (!t) {
            error = "item " + std::to_string(k) + " lacks its type";
            return std::nullopt;
        }
        level.type[size_t(k)] = *t < 0 ? -1 : *t;
        for (int e = 0; e < 6; ++e) {
            const int* side = item.FindAttribute(kSideKeys[e]);
            if (!side) {
                error = "item " + std::to_string(k) + " lacks side " + std::to_string(e);
                return std::nullopt;
            }
            level.pipe[size_t(k)][size_t(e)] = *side;
        }
    }
    int movable = 0;
    bool differ = false;
    for (int k = 0; k < kWaterCells; ++k) {
        if (!Movable(level, k)) continue;
        for (int j = 0; j < k; ++j)
            if (Movable(level, j) && level.pipe[size_t(j)] != level.pipe[size_t(k)]) differ = true;
        ++movable;
    }
    if (movable < 2 || !differ) {
        error = "has no two movable pipes that differ: there is nothing to do";
        return std::nullopt;
    }
    return level;
}

WaterBoard FileLayout(const MoveWaterLevel& level) {
    WaterBoard board;
    for (int k = 0; k < kWaterCells; ++k) board[size_t(k)] = HasPipe(level, k) ? k : -1;
    return board;
}

WaterBoard ShuffleMoveWater(const MoveWaterLevel& level, const std::function<int()>& rand) {
    WaterBoard board = FileLayout(level);
    // The puzzle draws a row and a column among the 6 of a 7 x 7 board less one, so the
    // drawn cell can lie on the border (no exchange).
    for (int k = 0; k < kWaterCells; ++k) {
        if (board[size_t(k)] < 0 || !Movable(level, k)) continue;
        const int r = rand() % (kWaterSide + 1);
        const int c = rand() % (kWaterSide + 1);
        const int other = CellAt({c + 1, r + 1});
        if (other < 0 || other == k || board[size_t(other)] < 0 || !Movable(level, other)) continue;
        std::swap(board[size_t(k)], board[size_t(other)]);
    }
    return board;
}

bool WaterSolved(const MoveWaterLevel& level, const WaterBoard& board) {
    std::array<bool, kWaterCells> placed;
    placed.fill(true);
    for (int k = 0; k < kWaterCells; ++k)
        if (board[size_t(k)] >= 0 && !CellFits(level, board, placed, k)) return false;
    return true;
}

std::optional<WaterBoard> SolveMoveWaterLayout(const MoveWaterLevel& level) { return LayoutSearch(level).Run(); }

void ApplyWaterMove(WaterBoard& board, const WaterMove& move) {
    std::swap(board[size_t(move.from)], board[size_t(move.to)]);
}

std::vector<WaterMove> WaterMovesTo(const MoveWaterLevel& level, WaterBoard board, const WaterBoard& solved) {
    auto sides = [&](const WaterBoard& b, int k) { return b[size_t(k)] < 0 ? WaterPipe{} : level.pipe[size_t(b[size_t(k)])]; };
    std::vector<WaterMove> moves;
    for (int k = 0; k < kWaterCells; ++k) {
        if (!Movable(level, k) || sides(board, k) == sides(solved, k)) continue;
        // A pipe that belongs here, from a later cell; one that wants this cell's pipe back
        // settles two cells at once.
        int from = -1;
        for (int j = k + 1; j < kWaterCells; ++j) {
            if (!Movable(level, j) || sides(board, j) != sides(solved, k) || sides(board, j) == sides(solved, j)) continue;
            if (from < 0 || sides(board, k) == sides(solved, j)) from = j;
        }
        if (from < 0) continue;  // cannot happen when both layouts hold the same pipes
        moves.push_back({from, k});
        ApplyWaterMove(board, moves.back());
    }
    return moves;
}

}  // namespace solvers
