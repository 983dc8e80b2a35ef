#include "e2e/solvers/LockpickingReplay.h"

#include "e2e/solvers/OpenPuzzle.h"
#include "minigames/lockpicking/LockpickingCore.h"

namespace solvers {

bool ReplayLockpicking(E2E::GameSession& game, int maxPairs) {
    if (!ClosePuzzleInstructions(game)) return false;
    for (int pairs = 0; pairs <= maxPairs; ++pairs) {
        const auto core = OpenPuzzleCore<CLockpickingCore>();
        if (!core) return false;
        // The pointer is locked from a match until the next pair has been tested.
        if (!WaitForPuzzleTurn(game, *core)) return false;
        if (core->GetOutcomeState() != CMiniGameCore::Running) return PuzzleWon(*core);
        // New rows may still be falling into place.
        if (!game.Run(0.2f)) return false;
        if (pairs == maxPairs) return false;
        const std::vector<LockMove> plan = PlanLockMoves(core->BoardRule());
        if (plan.empty()) {
            // No pair stands: the attempt is lost and the host builds the level again.
            game.RunUntil([&] { return core->GetOutcomeState() != CMiniGameCore::Running; }, 2.0f, 50);
            return false;
        }
        const LockMove& move = plan.front();
        // A selection left from elsewhere would turn the first click into a new selection.
        if (core->GetFirstSlot())
            ClickInPuzzle(game, core->CellCentre(core->GetFirstSlot()->column, core->GetFirstSlot()->row));
        ClickInPuzzle(game, core->CellCentre(move.first.x, move.first.y));
        ClickInPuzzle(game, core->CellCentre(move.second.x, move.second.y));
        if (!core->GetSecondSlot() && !core->IsFinished()) return false;  // the pair was not taken
    }
    return false;
}

}  // namespace solvers
