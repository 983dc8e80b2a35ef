/*
 * Plans all drags at once from the rule as it stands before the first one, then plays each as a
 * press, a four-part drag and a release. The result is the core's own verdict.
 */
#include "e2e/solvers/RaftReplay.h"

#include "e2e/solvers/OpenPuzzle.h"
#include "e2e/solvers/RaftSolver.h"
#include "minigames/raftbuilder/RaftBuilderCore.h"

namespace solvers {

bool ReplayRaft(E2E::GameSession& game) {
    if (!ClosePuzzleInstructions(game)) return false;
    const auto core = OpenPuzzleCore<CRaftBuilderCore>();
    if (!core) return false;
    const std::optional<std::vector<RaftMove>> moves = SolveRaft(core->GetRule());
    if (!moves) return false;
    for (const RaftMove& move : *moves) {
        // The rope can cover the last target before the plan runs out, and then the remaining
        // drags are dropped.
        if (core->GetOutcomeState() != CMiniGameCore::Running) break;
        const WirePointPtr knot = core->GetKnots()[size_t(move.knot)];
        const glm::vec2 from = knot->GetPosition();
        game.MoveTo(PuzzleToScreen(from));
        game.Step();
        game.Press(PuzzleToScreen(from));
        game.Step();
        if (core->GetSelectedKnot() != knot) return false;
        for (int i = 1; i <= 4; ++i) {
            game.MoveTo(PuzzleToScreen(from + (move.to - from) * (float(i) / 4.0f)));
            game.Step();
        }
        game.Release(PuzzleToScreen(move.to));
        if (!game.Step()) return false;
    }
    // The wait's own result is ignored: whether the time ran out or not, PuzzleWon gives the
    // answer.
    game.RunUntil([&] { return core->GetOutcomeState() != CMiniGameCore::Running; }, 1.0f, 50);
    return PuzzleWon(*core);
}

}  // namespace solvers
