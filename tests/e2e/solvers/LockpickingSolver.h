#pragma once
// A solver of the lockpicking puzzle, worked out from a level file without a window. The
// rule is the puzzle's own (CLockpickingRule): its deal, its pairs, its clearing of rows, its
// open lock; the solver only searches.
//
// Until a row clears nothing random happens: the bag's order fixes every coming pair. The
// planner searches that stretch exhaustively (within a budget) for a line that trips a
// tumbler, else clears a row, else lasts longest; after a clear the new rows and the
// reshuffled bag are read again. SolveLockpicking deals with the game's generator through
// the rule, so a seed gives the game's own deal; a failed attempt is dealt anew from the same
// generator, as the host builds the level again.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "minigames/lockpicking/LockpickingRule.h"

namespace solvers {

using LockMove = CLockpickingRule::Move;

// Reads a level file by the file's rules: every child of "Level" names a tumbler's row; the
// rule with those tumblers, nothing dealt. Nothing, with `error`, when the file cannot be
// read, names no row, or a row off the board.
std::optional<CLockpickingRule> ReadLockpickingLevel(const std::string& path, std::string& error);

// The moves of the best line found from this state up to (and including) the next row that
// clears; empty when the wanted pair stands nowhere.
std::vector<LockMove> PlanLockMoves(const CLockpickingRule& state);

struct LockAttempt {
    std::vector<LockMove> moves;
    bool opened = false;
};

// Deals the level with the game's generator seeded `seed` and plays it; a failed attempt is
// dealt anew (as the host rebuilds it) up to `attempts` times. The attempts, the last one
// opened when the lock was picked.
std::vector<LockAttempt> SolveLockpicking(const CLockpickingRule& level, uint32_t seed, int attempts = 3);

}  // namespace solvers
