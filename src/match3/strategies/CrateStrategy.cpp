/*
 * Matches and power-up strikes both end in BreakCratesAround, which starts one tile action on the
 * board for each crate found beside the given cell. The strategy remembers no crates between
 * calls: the cell type on the board alone decides what still counts as one.
 */
#include "match3/strategies/CrateStrategy.h"

#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/CellActions.h"
#include "match3/board/MatchBoard.h"

namespace Match {
namespace {

// Up, left, right, down.
constexpr glm::ivec2 kNeighbours[] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};

}  // namespace

void CCrateStrategy::OnMatch(CMatchBoard& board, int, glm::ivec2, const CellList& cells) {
    for (const Cell* cell : cells)
        if (cell) BreakCratesAround(board, cell->boardPos.x, cell->boardPos.y);
}

void CCrateStrategy::Update(CMatchBoard&, const float& dt) { m_Actions.UpdateActions(dt); }

void CCrateStrategy::OnBoardValue(CMatchBoard& board, int type, int, float, const glm::ivec2& pos) {
    if (type == BVT_CellStrike) BreakCratesAround(board, pos.x, pos.y);
}

void CCrateStrategy::BreakCratesAround(CMatchBoard& board, int x, int y) {
    for (const glm::ivec2& d : kNeighbours) {
        Cell* crate = board.GetCell(x + d.x, y + d.y);
        // At (0, 0) the up and left neighbours, (0, -1) and (-1, 0), come back as null, so only
        // right and down are tested.
        if (!crate || crate->cellType != CT_Crate) continue;
        board.AddParallelAction(MakeGetTileAction(board, crate));
        crate->enabled = true;
    }
}

std::shared_ptr<CCrateStrategy> MakeCrateStrategy() { return std::make_shared<CCrateStrategy>(); }

}  // namespace Match
