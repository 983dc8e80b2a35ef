#pragma once
// Match::CCrateStrategy: decides which crates break. Thirteenth in the strategy list, made
// anew with every level (Match::MakeCrateStrategy).
//
// A crate (cell type CT_Crate) breaks when a cell orthogonally beside it is matched, of any
// match kind (a swap's line, a cascade, a power-up's strike reported as a match), or when a
// power-up strikes a chip beside it (BVT_CellStrike from the lightning and the morning star).
// The neighbours are visited up, left, right, down; diagonals never count. Breaking is the
// tile action of CellActions.h (MakeGetTileAction), started at once beside the board's other
// actions; the crate is enabled at once, and becomes an ordinary cell on the action's first
// step. Until then it is still a crate, so a crate beside two cells of one match gets a second
// action, which finds no tile left and changes nothing.

#include <memory>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"

namespace Match {

class CCrateStrategy : public IBoardStrategy {
public:
    void OnMatch(CMatchBoard& board, int kind, glm::ivec2 pos, const CellList& cells) override;
    void Update(CMatchBoard& board, const float& dt) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

    // Breaks the crates among the four orthogonal neighbours of (x, y); neighbours outside
    // the grid are skipped.
    static void BreakCratesAround(CMatchBoard& board, int x, int y);

private:
    CActionWorker m_Actions;  // nothing is queued here; kept running like every strategy's
};

std::shared_ptr<CCrateStrategy> MakeCrateStrategy();

}  // namespace Match
