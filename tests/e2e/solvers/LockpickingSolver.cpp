#include "e2e/solvers/LockpickingSolver.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/Random.h"
#include "minigames/MinigameLevelFile.h"

namespace solvers {

namespace {

using Board = std::array<std::array<int, kLockRows>, kLockColumns>;

bool IsPair(int a, int b, int wantedA, int wantedB) {
    return (a == wantedA && b == wantedB) || (a == wantedB && b == wantedA);
}

std::vector<LockMove> MovesOf(const Board& board, int wantedA, int wantedB) {
    std::vector<LockMove> moves;
    for (int c = 0; c < kLockColumns; ++c)
        for (int r = 0; r < kLockRows; ++r) {
            const int k = board[c][r];
            if (k == kLockEmpty) continue;
            if (c + 1 < kLockColumns && IsPair(k, board[c + 1][r], wantedA, wantedB))
                moves.push_back({{c, r}, {c + 1, r}});
            if (r + 1 < kLockRows && IsPair(k, board[c][r + 1], wantedA, wantedB))
                moves.push_back({{c, r}, {c, r + 1}});
        }
    return moves;
}

bool RowEmpty(const Board& board, int r) {
    for (int c = 0; c < kLockColumns; ++c)
        if (board[c][r] != kLockEmpty) return false;
    return true;
}

// The rows that clear, top to bottom, with the rows above each falling one place; returns
// how many cleared, trips their tumblers.
int ClearRows(Board& board, std::array<int, kLockRows>& tumblers, int& tripped) {
    int cleared = 0;
    tripped = 0;
    for (int r = 0; r < kLockRows; ++r) {
        if (!RowEmpty(board, r)) continue;
        if (tumblers[size_t(r)] == 1) {
            tumblers[size_t(r)] = 0;
            ++tripped;
        }
        for (int j = r; j > 0; --j)
            for (int c = 0; c < kLockColumns; ++c) board[c][j] = board[c][j - 1];
        for (int c = 0; c < kLockColumns; ++c) board[c][0] = kLockEmpty;
        ++cleared;
    }
    return cleared;
}

void Shuffle(std::vector<int>& bag, const std::function<int()>& rand) {
    for (size_t i = bag.size(); i > 1; --i) std::swap(bag[i - 1], bag[size_t(rand()) % i]);
}

void AddRows(LockState& state, int count, const std::function<int()>& rand) {
    for (int r = 0; r < count && r < kLockRows; ++r)
        for (int c = 0; c < kLockColumns; ++c) {
            const int kind = rand() % kLockKinds;
            state.kind[c][r] = kind;
            state.bag.push_back(kind);
        }
    Shuffle(state.bag, rand);
}

int Pop(std::vector<int>& bag) {
    if (bag.empty()) return -2;
    const int kind = bag.back();
    bag.pop_back();
    return kind;
}

// ---- the planner ---------------------------------------------------------------------------

constexpr double kWin = 1e12;
constexpr double kDead = -1e12;
constexpr int kNodeBudget = 10000;

// A position of the search: the cells (two bits each) and how many pairs are left in the bag.
struct Key {
    uint64_t low = 0;
    uint64_t high = 0;
    bool operator==(const Key&) const = default;
};
struct KeyHash {
    size_t operator()(const Key& k) const { return size_t(k.low * 0x9E3779B97F4A7C15ull ^ (k.high + (k.low >> 29))); }
};

Key KeyOf(const Board& board, int bagSize) {
    Key key;
    int bit = 0;
    for (const auto& column : board)
        for (const int kind : column) {
            const uint64_t v = uint64_t(kind + 1) & 3u;
            if (bit < 64)
                key.low |= v << bit;
            else
                key.high |= v << (bit - 64);
            bit += 2;
        }
    key.high |= uint64_t(bagSize) << 8;
    return key;
}

// How many of the six pairs of kinds stand side by side somewhere: a board that holds many
// survives the unknown pair that follows a clear.
int PairsStanding(const Board& board) {
    bool standing[kLockKinds][kLockKinds] = {};
    for (int c = 0; c < kLockColumns; ++c)
        for (int r = 0; r < kLockRows; ++r) {
            const int k = board[c][r];
            if (k < 0) continue;
            if (c + 1 < kLockColumns && board[c + 1][r] >= 0) standing[k][board[c + 1][r]] = standing[board[c + 1][r]][k] = true;
            if (r + 1 < kLockRows && board[c][r + 1] >= 0) standing[k][board[c][r + 1]] = standing[board[c][r + 1]][k] = true;
        }
    int count = 0;
    for (int a = 0; a < kLockKinds; ++a)
        for (int b = a; b < kLockKinds; ++b) count += standing[a][b] ? 1 : 0;
    return count;
}

class Planner {
public:
    explicit Planner(const LockState& start) : start_(start) {}

    std::vector<LockMove> Plan() {
        std::vector<LockMove> line;
        best_ = kDead - 1;
        Search(start_.kind, start_.tumblers, start_.wantedA, start_.wantedB, int(start_.bag.size()), line);
        return bestLine_;
    }

private:
    // Progress towards the next tumblers: emptied cells of untripped tumbler rows, the lower
    // rows (which no clear above them disturbs) counting more.
    static double Progress(const Board& board, const std::array<int, kLockRows>& tumblers) {
        double value = 0.0;
        for (int r = 0; r < kLockRows; ++r) {
            if (tumblers[size_t(r)] != 1) continue;
            for (int c = 0; c < kLockColumns; ++c)
                if (board[c][r] == kLockEmpty) value += 10.0 + r;
        }
        return value;
    }

    void Offer(double value, const std::vector<LockMove>& line) {
        if (value > best_) {
            best_ = value;
            bestLine_ = line;
        }
    }

    // `bagSize`: entries left in the start's bag (the pairs come from its end in order).
    void Search(const Board& board, const std::array<int, kLockRows>& tumblers, int a, int b, int bagSize,
                std::vector<LockMove>& line) {
        if (best_ >= kWin) return;
        std::vector<LockMove> moves = MovesOf(board, a, b);
        if (moves.empty()) {
            Offer(kDead + double(line.size()), line);
            return;
        }
        if (++nodes_ > kNodeBudget) {
            Offer(Progress(board, tumblers) + double(line.size()), line);
            return;
        }
        for (const LockMove& move : moves) {
            Board next = board;
            next[move.first.x][move.first.y] = kLockEmpty;
            next[move.second.x][move.second.y] = kLockEmpty;
            line.push_back(move);
            std::array<int, kLockRows> nextTumblers = tumblers;
            int tripped = 0;
            const int cleared = ClearRows(next, nextTumblers, tripped);
            bool open = true;
            for (const int t : nextTumblers) open = open && t == 0;
            if (open) {
                Offer(kWin, line);
            } else if (cleared > 0) {
                Offer(1e9 * tripped + 1e6 * cleared + 1e4 * PairsStanding(next) + Progress(next, nextTumblers), line);
            } else if (bagSize < 2) {
                Offer(kDead, line);
            } else {
                // The same cells gone after the same number of pairs is the same position.
                if (seen_.insert(KeyOf(next, bagSize)).second) {
                    const int na = start_.bag[size_t(bagSize - 1)];
                    const int nb = start_.bag[size_t(bagSize - 2)];
                    Search(next, nextTumblers, na, nb, bagSize - 2, line);
                }
            }
            line.pop_back();
            if (best_ >= kWin) return;
        }
    }

    const LockState& start_;
    double best_ = kDead - 1;
    std::vector<LockMove> bestLine_;
    int nodes_ = 0;
    std::unordered_set<Key, KeyHash> seen_;
};

}  // namespace

std::optional<LockpickingLevel> ReadLockpickingLevel(const std::string& path, std::string& error) {
    CMinigameLevelFile file;
    if (!file.Read(path)) {
        error = "cannot be read";
        return std::nullopt;
    }
    LockpickingLevel level;
    level.tumblerRows = file.GetIntegerList();
    if (level.tumblerRows.empty()) {
        error = "names no tumbler row";
        return std::nullopt;
    }
    for (const int row : level.tumblerRows)
        if (row < 0 || row >= kLockRows) {
            error = "names row " + std::to_string(row) + ", which is not on the board";
            return std::nullopt;
        }
    return level;
}

bool LockState::Open() const {
    for (const int t : tumblers)
        if (t != 0) return false;
    return true;
}

bool LockState::HasMove() const { return !MovesOf(kind, wantedA, wantedB).empty(); }

LockState DealLock(const LockpickingLevel& level, const std::function<int()>& rand) {
    LockState state;
    for (const int row : level.tumblerRows) state.tumblers[size_t(row)] = 1;
    AddRows(state, kLockRows, rand);
    state.wantedA = Pop(state.bag);
    state.wantedB = Pop(state.bag);
    return state;
}

void ApplyLockMove(LockState& state, const LockMove& move, const std::function<int()>& rand) {
    state.kind[move.first.x][move.first.y] = kLockEmpty;
    state.kind[move.second.x][move.second.y] = kLockEmpty;
    int tripped = 0;
    const int cleared = ClearRows(state.kind, state.tumblers, tripped);
    if (cleared > 0) AddRows(state, cleared, rand);
    state.wantedA = Pop(state.bag);
    state.wantedB = Pop(state.bag);
}

std::vector<LockMove> PlanLockMoves(const LockState& state) { return Planner(state).Plan(); }

std::vector<LockAttempt> SolveLockpicking(const LockpickingLevel& level, uint32_t seed, int attempts) {
    Core::SeedRand(seed);
    const auto rand = [] { return Core::Rand(); };
    std::vector<LockAttempt> played;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        LockAttempt run;
        LockState state = DealLock(level, rand);
        // Every plan ends in a clear or the end; 35 pipes a row give at most a few hundred moves.
        for (int plans = 0; plans < 200 && !state.Open() && state.HasMove(); ++plans) {
            const std::vector<LockMove> plan = PlanLockMoves(state);
            if (plan.empty()) break;
            for (const LockMove& move : plan) {
                ApplyLockMove(state, move, rand);
                run.moves.push_back(move);
                if (state.Open() || !state.HasMove()) break;
            }
        }
        run.opened = state.Open();
        played.push_back(run);
        if (run.opened) break;
    }
    return played;
}

}  // namespace solvers
