#pragma once
// What the glyphs, castle and light-cave replays share: the open puzzle's host and core, the
// host layer's place on the screen (the puzzles' pieces stand in its space), and one click
// as the player makes it (move, press, release) followed by the frames that let the puzzle
// answer. PlayOpenPuzzle10 is the one call for a player that meets any of the three kinds:
//
//   if (solvers::PlayOpenPuzzle10(game)) ...  // solved by clicks, the host shows the win

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "e2e/solvers/PuzzleCommon11.h"
#include "minigames/MiniGameLayerObject.h"

namespace solvers {

// Whether the host has taken up a win (its caption shows from then on).
inline bool HostWon() {
  auto host = OpenPuzzleHost();
  return host && host->IsWon();
}

// Move, press and release at the point, then `seconds` of play in one step.
inline void ClickAndWait(E2E::GameSession& game, glm::ivec2 screen, float seconds) {
  game.Click(screen);
  if (seconds > 0.0f) game.Run(seconds);
}

// With a glyphs, castle or light-cave puzzle open in the host: closes its instructions when
// they are up (a click beside them), solves the level the core has read and replays the
// moves by clicks. False when no puzzle of these kinds is open, its level cannot be solved,
// or the host shows no win after the moves.
bool PlayOpenPuzzle10(E2E::GameSession& game);

}  // namespace solvers
