#pragma once
// Plays the lockpicking puzzle that is open in the running game's minigame host (from the
// board's chest or the puzzles screen) through mouse events only: the lockpicking solver
// plans from the puzzle's rule on its board as it stands (its pipes, bag and wanted pair),
// and each pair is taken by clicking its two pipes.

#include "e2e/GameSession.h"
#include "e2e/solvers/LockpickingSolver.h"

namespace solvers {

// Closes the instructions when they are up, then clicks the planned pairs until the lock is
// open (true), or the attempt failed, `maxPairs` were taken, the puzzle is gone or the loop
// ended (false). A failed attempt is left to the host, which builds the level again; call
// again to play the new deal. Returns once the win is declared.
bool ReplayLockpicking(E2E::GameSession& game, int maxPairs = 150);

}  // namespace solvers
