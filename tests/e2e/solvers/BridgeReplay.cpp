#include "e2e/solvers/BridgeReplay.h"

#include "e2e/solvers/OpenPuzzle.h"
#include "minigames/bridgebuilder/BridgeBuilderCore.h"

namespace solvers {

bool ReplayBridge(E2E::GameSession& game, int maxMoves) {
    if (!ClosePuzzleInstructions(game)) return false;
    for (int moves = 0; moves <= maxMoves; ++moves) {
        const auto core = OpenPuzzleCore<CBridgeBuilderCore>();
        if (!core) return false;
        // An accept gives its places new planks 0.55 s later and judges the game at 1.55 s.
        if (!game.RunUntil([&] { return core->GetPendingMatchCount() == 0 && !core->IsFinished(); }, 5.0f, 50) &&
            core->GetOutcomeState() == CMiniGameCore::Running)
            return false;
        if (core->GetOutcomeState() != CMiniGameCore::Running) return PuzzleWon(*core);
        const CBridgeRule board = core->BoardRule();
        if (board.IsComplete()) {
            // The restored tiles fade in; the status check that follows declares the win.
            if (!game.RunUntil([&] { return core->GetOutcomeState() != CMiniGameCore::Running; }, 3.0f, 50))
                return false;
            continue;
        }
        if (moves == maxMoves) return false;
        const std::optional<BridgeMove> move = ChooseBridgeMove(board);
        if (!move) return false;
        const glm::vec2 from = core->FindSlotByCell(move->anchor.x, move->anchor.y)->GetPosition();
        const glm::vec2 to = core->FindSlotByCell(move->end.x, move->end.y)->GetPosition();
        DragInPuzzle(game, from, to);
        if (!game.Run(0.6f)) return false;
    }
    return false;
}

}  // namespace solvers
