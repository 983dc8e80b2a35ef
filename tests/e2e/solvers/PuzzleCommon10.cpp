/*
 * Plays an open glyphs, castle or light-cave puzzle: closes the instructions, finds which core the
 * host holds, solves its level data and replays the solution.
 */
#include "e2e/solvers/PuzzleCommon10.h"

#include "e2e/solvers/CastleSolver.h"
#include "e2e/solvers/GlyphsSolver.h"
#include "e2e/solvers/LightCaveSolver.h"
#include "minigames/castle/CastleCore.h"
#include "minigames/glyphs/GlyphsCore.h"
#include "minigames/lightcave/LightCaveCore.h"

namespace solvers {

bool PlayOpenPuzzle10(E2E::GameSession& game) {
  const auto host = OpenPuzzleHost();
  if (!host) return false;
  if (host->GetInstructionsState() == MiniGameLayerObject::Opening) game.Run(0.7f);
  if (host->GetInstructionsState() != MiniGameLayerObject::Hidden) {
    // A point of the screen beside the panel (the panel closes on any click).
    ClickAndWait(game, {1700, 250}, 0.7f);
    // A panel that is still up ends the attempt before any puzzle click is sent.
    if (host->GetInstructionsState() != MiniGameLayerObject::Hidden) return false;
  }
  if (const auto glyphs = OpenPuzzleCore<CGlyphsCore>())
    return ReplayGlyphs(game, SolveGlyphs(GlyphsPuzzleOf(*glyphs->GetLevelData())));
  if (const auto castle = OpenPuzzleCore<CCastleCore>()) return ReplayCastle(game, SolveCastle(*castle->GetLevelData()));
  if (const auto cave = OpenPuzzleCore<CLightCaveCore>()) return ReplayLightCave(game, SolveLightCave(*cave->GetLevelData()));
  // Another kind of puzzle ends here too, after its instructions have been closed.
  return false;
}

}  // namespace solvers
