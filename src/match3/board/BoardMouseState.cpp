/*
 * Turns presses and moves on the board into swaps or power-up shots through two states that
 * replace each other. The matching state keeps a press point and compares later moves with it. The
 * power-up state lets OnMouseMove choose and highlight a target, and a left click acts on that
 * target, not on the click's own coordinates. Firing or disarming resets the armed power-up and
 * hands the layer a new matching state as the last step. Cells are held as raw pointers, so the
 * clean-up asks whether their board still exists.
 */
#include "match3/board/BoardMouseState.h"

#include <cstdlib>
#include <list>

#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Node.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/powerups/Bomb.h"
#include "match3/board/powerups/Lightning.h"
#include "match3/board/powerups/MorningStar.h"
#include "match3/board/powerups/PowerUpCursor.h"
#include "match3/board/powerups/PowerUpsBase.h"
#include "match3/board/powerups/Tornado.h"
#include "match3/panels/MatchPanels.h"

namespace Match {
namespace {

// Kept squared to spare a root, and exactly 30 is no drag yet: (18, 24) gives 324 + 576 = 900 and
// is ignored, (19, 24) gives 937 and counts.
constexpr int kDragDistanceSquared = 30 * 30;

// Zero counts as positive, but it never arrives here: the axis picked in OnMouseMove is non-zero
// once the drag is longer than 30.
int BoardMouseStateSign(int v) { return v < 0 ? -1 : 1; }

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
    m_PressOffset = board.GetZoomedOffset();
    Cell* selected = board.GetSelectedCell();
    if (!(selected && board.TrySwap(cell, selected))) board.SelectCell(cell);
    board.SetBoardValue(BVT_CellClick, 0, 0.0f, cell->boardPos);
}

void CBoardMouseMatchingState::OnMouseMove(int x, int y) {
    CMatchBoard& board = Board();
    Cell* selected = board.GetSelectedCell();
    if (!selected || (x == 0 && y == 0) || (m_Press.x == 0.0f && m_Press.y == 0.0f)) return;
    // The drag is the hand's, on the screen: a view that slid meanwhile (the pan after a
    // match) moved the cells under a still pointer, and that is no drag.
    const glm::vec2 slid = (board.GetZoomedOffset() - m_PressOffset) / board.GetScale();
    // The board pixel under a still pointer falls as the offset grows. Say the press was at x =
    // 200 and the view slid by 50 at scale 1: the pointer now reads 150, the press is shifted to
    // 150 as well, and dx is 0.
    const int dx = x - static_cast<int>(m_Press.x - slid.x);
    const int dy = y - static_cast<int>(m_Press.y - slid.y);
    if (dx * dx + dy * dy <= kDragDistanceSquared) return;
    const glm::ivec2 at = selected->boardPos;
    Cell* neighbour = std::abs(dx) > std::abs(dy) ? board.GetCell(at.x + BoardMouseStateSign(dx), at.y)
                                                  : board.GetCell(at.x, at.y + BoardMouseStateSign(dy));
    if (neighbour) board.TrySwap(neighbour, selected);
    // Cleared even at the board's edge or after a refused swap; otherwise each further move would
    // try again.
    m_Press = {0.0f, 0.0f};
}

void CBoardMouseMatchingState::OnMouseUp(int, int, int) {
    Board().SetHoverEffectsOff(false);
    m_Press = {0.0f, 0.0f};
}

}  // namespace Match

namespace Match {
namespace {

constexpr int kLeftButton = 1;
constexpr int kRightButton = 3;
constexpr int kBomb = 1;
constexpr int kLightning = 3;
constexpr int kTornado = 6;
constexpr int kBoardMouseStateMorningStar = 7;

}  // namespace

CBoardMousePowerUpState::CBoardMousePowerUpState(MatchLayerObject& layer)
    : CBoardMouseStateBase(layer, PowerUpKind), m_Board(layer.GetBoard()) {}

bool CBoardMousePowerUpState::BoardAlive() const {
    auto board = m_Board.lock();
    return board && !board->IsTornDown();
}

void CBoardMousePowerUpState::ClearHighlights() {
    if (BoardAlive())
        for (Cell* cell : m_Highlighted) cell->highlighted = false;
    // Emptied even when the board is gone, so no pointer to its cells is kept.
    m_Highlighted.clear();
}

void CBoardMousePowerUpState::OnMouseMove(int x, int y) {
    CMatchBoard& board = Board();
    Cell* cell = board.GetCellAtPixel(x, y);
    if (m_Target != cell) {
        if (m_Target) m_Target->highlighted = false;
        m_Target = nullptr;
    }
    // The preview is redrawn on every move: the cells it covers change as chips move.
    ClearHighlights();
    const int armed = board.GetActivePowerUp();
    // The cell may be null here; it is used below only after a test has accepted it, so each test
    // has to refuse null.
    const bool target = (armed == kBomb || armed == kTornado)  ? IsBombTarget(board, cell)
                        : armed == kBoardMouseStateMorningStar ? IsMorningStarTarget(board, cell)
                                                               : IsPowerUpTarget(board, cell);
    if (!target) return;
    m_Target = cell;
    const glm::ivec2 at = cell->boardPos;
    if (armed == kBomb)
        m_Highlighted = GetBombCells(board, at.x, at.y);
    else if (armed == kLightning)
        m_Highlighted = GetLightningCells(board, at.x, at.y);
    else if (armed == kTornado)
        m_Highlighted = GetTornadoCells(board, at.x, at.y);
    else if (armed == kBoardMouseStateMorningStar)
        m_Highlighted = GetMorningStarCells(board, at.x, at.y);
    for (Cell* c : m_Highlighted) c->highlighted = true;
    // Marked apart from the list, so the target shows whether or not the list holds it.
    cell->highlighted = true;
}

void CBoardMousePowerUpState::OnMouseDown(int, int, int button) {
    CMatchBoard& board = Board();
    const int armed = board.GetActivePowerUp();
    if (button == kLeftButton) {
        // The pointer alone is not enough: while the mouse stays on one cell, OnMouseMove keeps
        // m_Target even when the cell no longer passes the test, and ClearHighlights has by then
        // taken the flag off the listed cells.
        if (!m_Target || !m_Target->highlighted) return;
        // A copy: a power-up's answer may change the worker's list.
        const std::list<ActionPtr> running = board.GetPanelWorker().GetRunningActions();
        for (const ActionPtr& action : running) {
            auto* powerUp = dynamic_cast<CPowerUpsBase*>(action.get());
            if (powerUp && powerUp->OnCellHit(m_Target)) return;
        }
        auto powerUp = CPowerUpsBase::Create(armed, m_Target->boardPos.x, m_Target->boardPos.y, &board);
        // This state has changed nothing of its own up to here, so after a refusal the target and
        // its preview still stand for another click.
        if (!powerUp) return;
        ClearHighlights();
        if (auto panel = GetPowerUpPanel())
            if (auto powerUpButton = panel->GetButton(armed)) powerUpButton->Discharge();
        board.GetPanelWorker().AddParallelAction(powerUp);
        RemovePowerUpCursor();
        board.SetActivePowerUp(0);
        // Last: the layer deletes this state.
        m_Layer.SetMouseState(std::make_unique<CBoardMouseMatchingState>(m_Layer));
    } else if (button == kRightButton && armed != 0 && armed != kBoardMouseStateMorningStar) {
        if (auto panel = GetPowerUpPanel()) panel->SetButtonReady(armed);
        RemovePowerUpCursor();
        board.SetActivePowerUp(0);
        ClearHighlights();
        // Last here as well: no member may be touched once the state has been replaced.
        m_Layer.SetMouseState(std::make_unique<CBoardMouseMatchingState>(m_Layer));
    }
}

void CBoardMousePowerUpState::Leave() {
    // ClearHighlights goes through the list only, so the target's own flag is taken off here.
    if (m_Target && BoardAlive()) m_Target->highlighted = false;
    m_Target = nullptr;
    if (g_Setting().User().GetCustomCursor())
        if (auto custom = GetCursorRoot()->GetChild("CustomCursorNode"); custom && !custom->IsVisible())
            custom->SetVisible(true);
    ClearHighlights();
    RemovePowerUpCursor();
}

}  // namespace Match
