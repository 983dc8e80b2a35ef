/*
 * Turns the open move-water puzzle from the board it shows into a solved one by pointer drags. The
 * board is read once from the core, the solver finds a layout for it, and the swaps between the
 * two are then played in order. Each swap counts on the ones before it, so the replay stops as
 * soon as one leaves a pipe held.
 */
#include "e2e/solvers/MoveWaterReplay.h"

#include "e2e/solvers/MoveWaterSolver.h"
#include "e2e/solvers/OpenPuzzle.h"
#include "minigames/movewater/MoveWaterCore.h"
#include "minigames/movewater/MoveWaterData.h"
#include "minigames/movewater/MoveWaterPipe.h"

namespace solvers {

bool ReplayMoveWater(E2E::GameSession& game) {
    if (!ClosePuzzleInstructions(game)) return false;
    const auto core = OpenPuzzleCore<CMoveWaterCore>();
    if (!core) return false;
    const CMoveWaterRule board = core->BoardRule();
    const std::optional<CMoveWaterRule> solved = SolveMoveWaterLayout(board);
    if (!solved) return false;
    std::vector<WaterMove> moves = WaterMovesTo(board, *solved);
    if (moves.empty()) {
        // The shuffle left it solved; the puzzle tests at a put-down on another cell: two
        // movable pipes swap and swap back.
        std::vector<glm::ivec2> movable;
        for (int x = 1; x < board.Width() - 1; ++x)
            for (int y = 1; y < board.Height() - 1; ++y)
                if (board.IsMovable({x, y}) && board.PipeAt({x, y}) >= 0) movable.push_back({x, y});
        if (movable.size() < 2) return false;
        // With pipes p and q, the first swap gives q, p and the second p, q, so the board ends as
        // it began.
        moves = {{movable[0], movable[1]}, {movable[0], movable[1]}};
    }
    for (const WaterMove& move : moves) {
        const glm::ivec2 from = move.from;
        const glm::ivec2 to = move.to;
        const glm::vec2 start = core->GetSlot(from.x, from.y)->GetPosition();
        const glm::vec2 end = core->GetSlot(to.x, to.y)->GetPosition();
        game.MoveTo(PuzzleToScreen(start));
        game.Step();
        game.Press(PuzzleToScreen(start));
        // Held past 0.255 s the pipe is dragged, not carried by clicks.
        game.Run(0.3f);
        // From x 300 to 600 the pointer stops at 400, 500 and 600, with a game step after each.
        for (int i = 1; i <= 3; ++i) {
            game.MoveTo(PuzzleToScreen(start + (end - start) * (float(i) / 3.0f)));
            game.Step();
        }
        game.Release(PuzzleToScreen(end));
        game.Step();
        if (core->GetHeldPipe()) return false;
        if (!game.Run(0.3f)) return false;
    }
    // The wait's own result is dropped: PuzzleWon decides, as it also recognises a win the host
    // has already handled.
    game.RunUntil([&] { return core->GetOutcomeState() != CMiniGameCore::Running; }, 1.0f, 50);
    return PuzzleWon(*core);
}

}  // namespace solvers
