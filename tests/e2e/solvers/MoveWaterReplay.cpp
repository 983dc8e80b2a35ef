#include "e2e/solvers/MoveWaterReplay.h"

#include "e2e/solvers/PuzzleCommon11.h"
#include "minigames/movewater/MoveWaterCore.h"
#include "minigames/movewater/MoveWaterData.h"
#include "minigames/movewater/MoveWaterPipe.h"

namespace solvers {

MoveWaterLevel ReadMoveWaterLevel(const CMoveWaterCore& core) {
    MoveWaterLevel level;
    const CMoveWaterData& data = *core.GetLevelData();
    for (int k = 0; k < kWaterCells; ++k) {
        const CMoveWaterItemData& item = *data.items[size_t(k)];
        level.type[size_t(k)] = item.t < 0 ? -1 : item.t;
        for (int e = 0; e < 6; ++e) level.pipe[size_t(k)][size_t(e)] = item.m[e];
    }
    return level;
}

WaterBoard ReadWaterBoard(const CMoveWaterCore& core, const MoveWaterLevel& level) {
    WaterBoard board;
    std::array<bool, kWaterCells> used{};
    for (int k = 0; k < kWaterCells; ++k) {
        board[size_t(k)] = -1;
        const glm::ivec2 cell = WaterCell(k);
        const MoveWaterPipePtr pipe = core.GetSlot(cell.x, cell.y)->GetPipe();
        if (!pipe) continue;
        WaterPipe sides;
        for (int e = 0; e < 6; ++e) sides[size_t(e)] = pipe->GetSideValue(e);
        for (int j = 0; j < kWaterCells; ++j)
            if (!used[size_t(j)] && level.type[size_t(j)] >= 0 && level.pipe[size_t(j)] == sides) {
                used[size_t(j)] = true;
                board[size_t(k)] = j;
                break;
            }
    }
    return board;
}

bool ReplayMoveWater(E2E::GameSession& game) {
    if (!ClosePuzzleInstructions(game)) return false;
    const auto core = OpenPuzzleCore<CMoveWaterCore>();
    if (!core) return false;
    const MoveWaterLevel level = ReadMoveWaterLevel(*core);
    const std::optional<WaterBoard> solved = SolveMoveWaterLayout(level);
    if (!solved) return false;
    std::vector<WaterMove> moves = WaterMovesTo(level, ReadWaterBoard(*core, level), *solved);
    if (moves.empty()) {
        // The shuffle left it solved; the puzzle tests at a put-down on another cell: two
        // movable pipes swap and swap back.
        std::vector<int> movable;
        for (int k = 0; k < kWaterCells; ++k)
            if (level.type[size_t(k)] == 0) movable.push_back(k);
        if (movable.size() < 2) return false;
        moves = {{movable[0], movable[1]}, {movable[0], movable[1]}};
    }
    for (const WaterMove& move : moves) {
        const glm::ivec2 from = WaterCell(move.from);
        const glm::ivec2 to = WaterCell(move.to);
        const glm::vec2 start = core->GetSlot(from.x, from.y)->GetPosition();
        const glm::vec2 end = core->GetSlot(to.x, to.y)->GetPosition();
        game.MoveTo(PuzzleToScreen(start));
        game.Step();
        game.Press(PuzzleToScreen(start));
        // Held past 0.255 s the pipe is dragged, not carried by clicks.
        game.Run(0.3f);
        for (int i = 1; i <= 3; ++i) {
            game.MoveTo(PuzzleToScreen(start + (end - start) * (float(i) / 3.0f)));
            game.Step();
        }
        game.Release(PuzzleToScreen(end));
        game.Step();
        if (core->GetHeldPipe()) return false;
        if (!game.Run(0.3f)) return false;
    }
    game.RunUntil([&] { return core->GetOutcomeState() != CMiniGameCore::Running; }, 1.0f, 50);
    return PuzzleWon(*core);
}

}  // namespace solvers
