#pragma once
// Plays the move-water puzzle that is open in the running game's minigame host through mouse
// events only: the solver's layout for the board the puzzle shows now, reached by swaps,
// each a drag of a pipe onto another (held past the puzzle's click-to-carry time, so the
// pipe follows the pressed pointer).

#include "e2e/GameSession.h"

namespace solvers {

// Closes the instructions when they are up, then drags the swaps until the puzzle is won
// (true), or it has no solving layout, a swap did not land, or the loop ended (false).
bool ReplayMoveWater(E2E::GameSession& game);

}  // namespace solvers
