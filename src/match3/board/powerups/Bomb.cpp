/*
 * Carries out the bomb power-up in two stages joined by m_Cells: Start gathers and locks the cells
 * and sets off the effects, Update lets a short delay pass, and Finish hands the cells on for
 * removal.
 */
#include "match3/board/powerups/Bomb.h"

#include "app/Constants.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/CellActions.h"
#include "match3/board/MatchBoard.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"

namespace Match {
namespace {

constexpr float kExplosionZOrder = 2.0f;

}  // namespace

bool IsBombTarget(const CMatchBoard& board, const Cell* cell) {
    if (!cell) return false;
    const bool freeChip =
        cell->enabled && cell->HasChip() && !cell->locked && !cell->chipAttributes.contains(CA_DontMove);
    if (!freeChip && cell->cellType != CT_Rune && cell->cellType != CT_Crate) return false;
    return IsPointInWindow(glm::vec2(cell->boardPos), board.GetViewWindow());
}

CellList GetBombCells(const CMatchBoard& board, int x, int y) {
    CellList cells;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            Cell* cell = board.GetCell(x + dx, y + dy);
            // The target test has to come first: it refuses a null cell, which the rune test would
            // dereference.
            if (IsBombTarget(board, cell) && cell->cellType != CT_Rune) cells.push_back(cell);
        }
    }
    return cells;
}

// Looser than IsBombTarget: locks, attributes and the view window are left to GetBombCells.
bool CBomb::CanUse() {
    const Cell* cell = m_Board ? m_Board->GetCell(m_X, m_Y) : nullptr;
    return cell && ((cell->HasChip() && cell->tileType > TT_Normal_1) || cell->cellType == CT_Crate);
}

void CBomb::Start() {
    CPowerUpsBase::Start();
    g_GameSound().PlaySound(Sounds::kBomb, false);
    for (Cell* cell : GetBombCells(*m_Board, m_X, m_Y)) {
        m_Cells.push_back(cell);
        // Held until the chips are taken: a cascade must not move another chip in.
        cell->locked = true;
        if (cell->tileType > TT_Normal_2) m_Board->AddParallelAction(MakeGetTileAction(*m_Board, cell));
    }
    Cell* target = m_Board->GetCell(m_X, m_Y);
    // The block is already gathered and locked here, so a missing target costs only the burst and
    // the wave.
    if (!target) return;
    auto effect = CEmitter::Create("bombexplode");
    effect->SetLooped(false);
    effect->SetPosition({static_cast<float>(m_X * kCellWidth) + target->chipOffset.x,
                         static_cast<float>(m_Y * kCellHeight) + target->chipOffset.y});
    effect->SetZOrder(kExplosionZOrder);
    m_Board->GetBoardEffects().push_back(effect);
    m_Board->AddParallelAction(MakeBoardWaveAction(*m_Board, target));
}

void CBomb::Update(const float& dt) {
    m_Elapsed += dt;
    // The test is strict: with steps of 0.02 s the sum passes 0.05 on the third update, at 0.06.
    if (m_Elapsed > m_Delay) SetFinished();
}

void CBomb::Finish() {
    CPowerUpsBase::Finish();
    if (!m_Board || m_Board->IsTornDown()) {
        for (Cell* cell : m_Cells) cell->locked = false;
        m_Cells.clear();
        return;
    }
    // The calls below read m_Cells, so it is cleared last. On this path the locks are not released
    // here.
    if (auto rule = m_Board->GetMatchStrategy()) rule->ExplodeGlowingPieces(*m_Board, m_Cells);
    m_Board->OnMatch(RF_None, {0, 0}, m_Cells);
    m_Board->AddAction(MakeGetCellsAction(*m_Board, m_Cells, true));
    m_Board->SetBoardValue(BVT_PowerUpStrikeEnd, 1, 0.0f, {0, 0});
    m_Cells.clear();
}

}  // namespace Match
