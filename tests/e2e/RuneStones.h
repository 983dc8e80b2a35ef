#pragma once
// Ends a level as a player does: the rings of its rune stones break, tile by tile, as matches on
// the rings would break them (the board is told each broken tile, as a match tells it).

#include <vector>

#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"

namespace E2E {

inline void BreakEveryRuneRing(Match::CMatchBoard& board) {
    std::vector<const Match::Cell*> stones;
    for (const auto& cell : Match::GetGameField().cells)
        if (cell->cellType == Match::CT_Rune) stones.push_back(cell.get());
    for (const Match::Cell* stone : stones)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                Match::Cell* cell = board.GetCell(stone->boardPos.x + dx, stone->boardPos.y + dy);
                if (!cell || cell == stone || cell->tileType < 10) continue;
                const int removed = cell->tileType;
                cell->tileType = Match::TT_Normal_2;
                board.SetBoardValue(Match::BVT_TileGet, Match::TT_Normal_2, static_cast<float>(removed),
                                    cell->boardPos);
            }
}

}  // namespace E2E
