#pragma once
// Plays the bridge-builder puzzle that is open in the running game's minigame host to its
// end, through mouse events only: each move is chosen by the bridge solver from the planks
// and gaps the puzzle shows now, and dragged from the anchor plank to the end plank.

#include "e2e/GameSession.h"
#include "e2e/solvers/BridgeSolver.h"

class CBridgeBuilderCore;

namespace solvers {

// The puzzle's board as the player sees it: plank kinds, and the deck tiles not yet back.
BridgeBoard ReadBridgeBoard(const CBridgeBuilderCore& core);

// Closes the instructions when they are up, then drags the solver's moves until the puzzle
// is won (true) or `maxMoves` have been made, the puzzle is gone or the loop ended (false).
// Returns once the win is declared; the host's caption and return follow.
bool ReplayBridge(E2E::GameSession& game, int maxMoves = 60);

}  // namespace solvers
