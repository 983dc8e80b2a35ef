#pragma once
// A solver of the lockpicking puzzle, worked out from a level file by the puzzle's rules
// without a window. The board holds 5 x 7 pipes of three kinds; every pipe ever made puts
// its kind into a bag, shuffled after each batch of new rows, and the wanted pair is taken
// from the bag's end. A move removes two neighbouring pipes that form the wanted pair; a row
// left without pipes clears (its tumbler, if any, trips), the rows above fall and new rows
// drop in. The lock opens when every tumbler has tripped; the attempt fails when the wanted
// pair stands nowhere side by side.
//
// Until a row clears nothing random happens: the bag's order fixes every coming pair. The
// planner searches that stretch exhaustively (within a budget) for a line that trips a
// tumbler, else clears a row, else lasts longest; after a clear the new rows and the
// reshuffled bag are read again. SolveLockpicking deals and refills with the game's
// generator in the puzzle's order, so a seed gives the game's own deal; a failed attempt is
// dealt anew from the same generator, as the host builds the level again.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace solvers {

constexpr int kLockColumns = 5;
constexpr int kLockRows = 7;
constexpr int kLockKinds = 3;
// A cell whose pipe is gone.
constexpr int kLockEmpty = -1;

struct LockpickingLevel {
    std::vector<int> tumblerRows;  // file order
};

// Reads a level file by the file's rules: every child of "Level" names a tumbler's row.
// Nothing, with `error`, when the file cannot be read, names no row, or a row off the board.
std::optional<LockpickingLevel> ReadLockpickingLevel(const std::string& path, std::string& error);

struct LockState {
    std::array<std::array<int, kLockRows>, kLockColumns> kind{};  // [column][row]
    std::vector<int> bag;                                         // the next pair comes from the end
    std::array<int, kLockRows> tumblers{};                        // 1 while untripped
    int wantedA = -2;
    int wantedB = -2;

    bool Open() const;     // every tumbler tripped
    bool HasMove() const;  // the wanted pair stands side by side somewhere
};

// Two neighbouring cells, (column, row).
struct LockMove {
    glm::ivec2 first;
    glm::ivec2 second;
};

// Seven rows drawn row by row, the bag shuffled, the first pair drawn (as the puzzle opens).
LockState DealLock(const LockpickingLevel& level, const std::function<int()>& rand);
// The pair is removed, rows that are left empty clear (top to bottom, tripping their
// tumblers), new rows are drawn, the bag is shuffled when rows came, and the next pair is
// drawn. `rand` is the generator (values 0..32767).
void ApplyLockMove(LockState& state, const LockMove& move, const std::function<int()>& rand);
// The moves of the best line found from this state up to (and including) the next row that
// clears; empty when the wanted pair stands nowhere.
std::vector<LockMove> PlanLockMoves(const LockState& state);

struct LockAttempt {
    std::vector<LockMove> moves;
    bool opened = false;
};

// Deals the level with the game's generator seeded `seed` and plays it; a failed attempt is
// dealt anew (as the host rebuilds it) up to `attempts` times. The attempts, the last one
// opened when the lock was picked.
std::vector<LockAttempt> SolveLockpicking(const LockpickingLevel& level, uint32_t seed, int attempts = 3);

}  // namespace solvers
