#include "match3/board/BoardMouseState.h"

#include <cstdlib>

#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"

namespace Match {
namespace {

constexpr int kDragDistanceSquared = 30 * 30;

int Sign(int v) { return v < 0 ? -1 : 1; }

}  // namespace

CMatchBoard& CBoardMouseStateBase::Board() const { return *m_Layer.GetBoard(); }

void CBoardMouseMatchingState::OnMouseDown(int x, int y, int) {
    CMatchBoard& board = Board();
    Cell* cell = board.GetCellAtPixel(x, y);
    if (!cell) {
        board.SelectCell(nullptr);
        board.SetBoardValue(BVT_ClickOutside, 0, 0.0f, {x, y});
        return;
    }
    m_Press = {static_cast<float>(x), static_cast<float>(y)};
    Cell* selected = board.GetSelectedCell();
    if (!(selected && board.TrySwap(cell, selected))) board.SelectCell(cell);
    board.SetBoardValue(BVT_CellClick, 0, 0.0f, cell->boardPos);
}

void CBoardMouseMatchingState::OnMouseMove(int x, int y) {
    CMatchBoard& board = Board();
    Cell* selected = board.GetSelectedCell();
    if (!selected || (x == 0 && y == 0) || (m_Press.x == 0.0f && m_Press.y == 0.0f)) return;
    const int dx = x - static_cast<int>(m_Press.x);
    const int dy = y - static_cast<int>(m_Press.y);
    if (dx * dx + dy * dy <= kDragDistanceSquared) return;
    const glm::ivec2 at = selected->boardPos;
    Cell* neighbour = std::abs(dx) > std::abs(dy) ? board.GetCell(at.x + Sign(dx), at.y)
                                                  : board.GetCell(at.x, at.y + Sign(dy));
    if (neighbour) board.TrySwap(neighbour, selected);
    m_Press = {0.0f, 0.0f};
}

void CBoardMouseMatchingState::OnMouseUp(int, int, int) {
    Board().SetHoverEffectsOff(false);
    m_Press = {0.0f, 0.0f};
}

}  // namespace Match
