#include "e2e/solvers/RaftReplay.h"

#include "e2e/solvers/PuzzleCommon11.h"
#include "minigames/raftbuilder/RaftBuilderCore.h"

namespace solvers {

RaftLevel ReadRaftLevel(const CRaftBuilderCore& core) {
    RaftLevel level;
    auto point = [](const CWirePoint& p) {
        RaftPoint made;
        made.id = p.id;
        made.type = p.type;
        made.position = p.GetPosition();
        made.links = p.links;
        return made;
    };
    for (const WirePointPtr& target : core.GetTargets()) level.targets.push_back(point(*target));
    for (const WirePointPtr& knot : core.GetKnots()) level.knots.push_back(point(*knot));
    for (const WireLinePtr& line : core.GetLines()) {
        int a = -1, b = -1;
        for (size_t k = 0; k < core.GetKnots().size(); ++k) {
            if (core.GetKnots()[k] == line->end1) a = int(k);
            if (core.GetKnots()[k] == line->end2) b = int(k);
        }
        level.ropes.emplace_back(a, b);
    }
    return level;
}

bool ReplayRaft(E2E::GameSession& game) {
    if (!ClosePuzzleInstructions(game)) return false;
    const auto core = OpenPuzzleCore<CRaftBuilderCore>();
    if (!core) return false;
    const std::optional<std::vector<RaftMove>> moves = SolveRaft(ReadRaftLevel(*core));
    if (!moves) return false;
    for (const RaftMove& move : *moves) {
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
    game.RunUntil([&] { return core->GetOutcomeState() != CMiniGameCore::Running; }, 1.0f, 50);
    return PuzzleWon(*core);
}

}  // namespace solvers
