#pragma once
// Plays the raft-builder puzzle that is open in the running game's minigame host through
// mouse events only: the raft solver places the knots for the level the puzzle holds, and
// each movable knot is pressed where it lies and dragged to its place.

#include "e2e/GameSession.h"

namespace solvers {

// Closes the instructions when they are up, then drags the knots until the puzzle is won
// (true), or the solver finds no places, a press takes another knot, or the loop ended
// (false).
bool ReplayRaft(E2E::GameSession& game);

}  // namespace solvers
