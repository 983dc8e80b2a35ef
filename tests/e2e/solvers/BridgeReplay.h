#pragma once
// Plays the bridge-builder puzzle that is open in the running game's minigame host to its
// end, through mouse events only: each move is chosen by the bridge solver on the puzzle's
// rule with the planks and gaps it shows now, and dragged from the anchor plank to the end
// plank.

#include "e2e/GameSession.h"
#include "e2e/solvers/BridgeSolver.h"

namespace solvers {

// Closes the instructions when they are up, then drags the solver's moves until the puzzle
// is won (true) or `maxMoves` have been made, the puzzle is gone or the loop ended (false).
// Returns once the win is declared; the host's caption and return follow.
bool ReplayBridge(E2E::GameSession& game, int maxMoves = 60);

}  // namespace solvers
