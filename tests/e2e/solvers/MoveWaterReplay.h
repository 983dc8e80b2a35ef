#pragma once
// Plays the move-water puzzle that is open in the running game's minigame host through mouse
// events only: the solver's layout for the level, reached from the pipes the puzzle shows
// now by swaps, each a drag of a pipe onto another (held past the puzzle's click-to-carry
// time, so the pipe follows the pressed pointer).

#include "e2e/GameSession.h"
#include "e2e/solvers/MoveWaterSolver.h"

class CMoveWaterCore;

namespace solvers {

// The level as the open puzzle holds it (its level record) and the pipes on its cells now,
// as indexes into the level's pipes: each pipe is matched by its side values.
MoveWaterLevel ReadMoveWaterLevel(const CMoveWaterCore& core);
WaterBoard ReadWaterBoard(const CMoveWaterCore& core, const MoveWaterLevel& level);

// Closes the instructions when they are up, then drags the swaps until the puzzle is won
// (true), or it has no solving layout, a swap did not land, or the loop ended (false).
bool ReplayMoveWater(E2E::GameSession& game);

}  // namespace solvers
