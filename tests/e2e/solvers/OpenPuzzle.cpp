/*
 * Tells the open puzzle's kind by casting the host's core to one core class after another, and
 * plays it with that kind's replay. Replays that close the instructions themselves are tried
 * first. For the other three kinds the panel is dismissed here, then the core's level data is
 * solved and the solution handed to the replay.
 */
#include "e2e/solvers/OpenPuzzle.h"

#include "e2e/solvers/BridgeReplay.h"
#include "e2e/solvers/CastleSolver.h"
#include "e2e/solvers/GlyphsSolver.h"
#include "e2e/solvers/LightCaveSolver.h"
#include "e2e/solvers/LockpickingReplay.h"
#include "e2e/solvers/MoveWaterReplay.h"
#include "e2e/solvers/RaftReplay.h"
#include "minigames/bridgebuilder/BridgeBuilderCore.h"
#include "minigames/castle/CastleCore.h"
#include "minigames/glyphs/GlyphsCore.h"
#include "minigames/lightcave/LightCaveCore.h"
#include "minigames/lockpicking/LockpickingCore.h"
#include "minigames/movewater/MoveWaterCore.h"
#include "minigames/raftbuilder/RaftBuilderCore.h"

namespace solvers {

bool PlayOpenPuzzle(E2E::GameSession& game) {
    const auto host = OpenPuzzleHost();
    if (!host) return false;
    // The four replays close the instructions themselves.
    if (OpenPuzzleCore<CBridgeBuilderCore>()) return ReplayBridge(game);
    if (OpenPuzzleCore<CLockpickingCore>()) return ReplayLockpicking(game);
    if (OpenPuzzleCore<CMoveWaterCore>()) return ReplayMoveWater(game);
    if (OpenPuzzleCore<CRaftBuilderCore>()) return ReplayRaft(game);
    // An opening panel gets time to finish before its state is read again to decide on the click.
    if (host->GetInstructionsState() == MiniGameLayerObject::Opening) game.Run(0.7f);
    if (host->GetInstructionsState() != MiniGameLayerObject::Hidden) {
        // A point of the screen beside the panel (the panel closes on any click).
        ClickAndWait(game, kBesideThePuzzle, 0.7f);
        if (host->GetInstructionsState() != MiniGameLayerObject::Hidden) return false;
    }
    if (const auto glyphs = OpenPuzzleCore<CGlyphsCore>())
        return ReplayGlyphs(game, SolveGlyphs(GlyphsPuzzleOf(*glyphs->GetLevelData())));
    if (const auto castle = OpenPuzzleCore<CCastleCore>())
        return ReplayCastle(game, SolveCastle(*castle->GetLevelData()));
    if (const auto cave = OpenPuzzleCore<CLightCaveCore>())
        return ReplayLightCave(game, SolveLightCave(*cave->GetLevelData()));
    // Reached when the core is null or of none of the kinds above, as each cast then gives null.
    return false;
}

}  // namespace solvers
