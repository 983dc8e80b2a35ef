#include "e2e/solvers/LockpickingSolver.h"

#include <unordered_set>

#include "core/Random.h"
#include "minigames/MinigameLevelFile.h"

namespace solvers {

namespace {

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

Key KeyOf(const CLockpickingRule& board, int bagSize) {
    Key key;
    int bit = 0;
    for (int c = 0; c < kLockpickingColumns; ++c)
        for (int r = 0; r < kLockpickingRows; ++r) {
            const uint64_t v = uint64_t(board.KindAt({c, r}) + 1) & 3u;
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
int PairsStanding(const CLockpickingRule& board) {
    bool standing[kLockpickingKinds][kLockpickingKinds] = {};
    for (int c = 0; c < kLockpickingColumns; ++c)
        for (int r = 0; r < kLockpickingRows; ++r) {
            const int k = board.KindAt({c, r});
            if (k < 0) continue;
            for (const glm::ivec2& next : {glm::ivec2(c + 1, r), glm::ivec2(c, r + 1)}) {
                const int n = board.KindAt(next);
                if (n >= 0) standing[k][n] = standing[n][k] = true;
            }
        }
    int count = 0;
    for (int a = 0; a < kLockpickingKinds; ++a)
        for (int b = a; b < kLockpickingKinds; ++b) count += standing[a][b] ? 1 : 0;
    return count;
}

class Planner {
public:
    // The search's positions carry no bag (a copy per position would cost a bag's copy): the
    // pairs come from the start's bag by the count of entries left.
    explicit Planner(const CLockpickingRule& start) : start_(start), empty_(start) { empty_.Bag().clear(); }

    std::vector<LockMove> Plan() {
        std::vector<LockMove> line;
        best_ = kDead - 1;
        Search(empty_, int(start_.Bag().size()), line);
        return bestLine_;
    }

private:
    // Progress towards the next tumblers: emptied cells of untripped tumbler rows, the lower
    // rows (which no clear above them disturbs) counting more.
    static double Progress(const CLockpickingRule& board) {
        double value = 0.0;
        for (int r = 0; r < kLockpickingRows; ++r) {
            if (board.Tumblers()[size_t(r)] != 1) continue;
            for (int c = 0; c < kLockpickingColumns; ++c)
                if (board.KindAt({c, r}) == kLockpickingEmpty) value += 10.0 + r;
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
    void Search(const CLockpickingRule& board, int bagSize, std::vector<LockMove>& line) {
        if (best_ >= kWin) return;
        const std::vector<LockMove> moves = board.Moves();
        if (moves.empty()) {
            Offer(kDead + double(line.size()), line);
            return;
        }
        if (++nodes_ > kNodeBudget) {
            Offer(Progress(board) + double(line.size()), line);
            return;
        }
        for (const LockMove& move : moves) {
            CLockpickingRule next = board;
            next.Remove(move);
            line.push_back(move);
            const CLockpickingRule::Cleared cleared = next.ClearRows();
            if (next.IsOpen()) {
                Offer(kWin, line);
            } else if (cleared.count > 0) {
                Offer(1e9 * cleared.tripped + 1e6 * cleared.count + 1e4 * PairsStanding(next) + Progress(next), line);
            } else if (bagSize < 2) {
                Offer(kDead, line);
            } else {
                // The same cells gone after the same number of pairs is the same position.
                if (seen_.insert(KeyOf(next, bagSize)).second) {
                    next.SetWanted(start_.Bag()[size_t(bagSize - 1)], start_.Bag()[size_t(bagSize - 2)]);
                    Search(next, bagSize - 2, line);
                }
            }
            line.pop_back();
            if (best_ >= kWin) return;
        }
    }

    const CLockpickingRule& start_;
    CLockpickingRule empty_;
    double best_ = kDead - 1;
    std::vector<LockMove> bestLine_;
    int nodes_ = 0;
    std::unordered_set<Key, KeyHash> seen_;
};

}  // namespace

std::optional<CLockpickingRule> ReadLockpickingLevel(const std::string& path, std::string& error) {
    CMinigameLevelFile file;
    if (!file.Read(path)) {
        error = "cannot be read";
        return std::nullopt;
    }
    const std::vector<int> rows = file.GetIntegerList();
    if (rows.empty()) {
        error = "names no tumbler row";
        return std::nullopt;
    }
    for (const int row : rows)
        if (row < 0 || row >= kLockpickingRows) {
            error = "names row " + std::to_string(row) + ", which is not on the board";
            return std::nullopt;
        }
    return CLockpickingRule::FromTumblerRows(rows);
}

std::vector<LockMove> PlanLockMoves(const CLockpickingRule& state) { return Planner(state).Plan(); }

std::vector<LockAttempt> SolveLockpicking(const CLockpickingRule& level, uint32_t seed, int attempts) {
    Core::SeedRand(seed);
    const auto rand = [] { return Core::Rand(); };
    std::vector<LockAttempt> played;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        LockAttempt run;
        CLockpickingRule state = level;
        state.Deal(rand);
        // Every plan ends in a clear or the end; 35 pipes a row give at most a few hundred moves.
        for (int plans = 0; plans < 200 && !state.IsOpen() && state.HasMove(); ++plans) {
            const std::vector<LockMove> plan = PlanLockMoves(state);
            if (plan.empty()) break;
            for (const LockMove& move : plan) {
                state.Take(move, rand);
                run.moves.push_back(move);
                if (state.IsOpen() || !state.HasMove()) break;
            }
        }
        run.opened = state.IsOpen();
        played.push_back(run);
        if (run.opened) break;
    }
    return played;
}

}  // namespace solvers
