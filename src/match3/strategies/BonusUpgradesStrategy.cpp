/*
 * Reacts to board values in two independent ways. A used power-up may queue a delayed refill on
 * the strategy's worker, which runs only while Update is called. A splash takes two steps: the
 * chance report stores a cell and size, and the next settled board spends them in Splash, so
 * nothing changes on the board while it is still moving.
 */
#include "match3/strategies/BonusUpgradesStrategy.h"

#include "app/Constants.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/CellActions.h"
#include "match3/board/MatchBoard.h"
#include "match3/panels/MatchPanels.h"
#include "media/Emitter.h"

namespace Match {
namespace {

struct GlowingSize {
    int attribute;
    int size;
};
// Looked for in this order; the first present decides.
constexpr GlowingSize kGlowingSizes[] = {
    {CA_GlowingPiece5, 5}, {CA_GlowingPiece6, 6}, {CA_GlowingPiece7, 7}, {CA_GlowingPieceX, 8}};

}  // namespace

void CBonusUpgradesStrategy::Update(CMatchBoard&, const float& dt) { m_Actions.UpdateActions(dt); }

void CBonusUpgradesStrategy::OnBoardValue(CMatchBoard& board, int type, int id, float, const glm::ivec2& pos) {
    switch (type) {
        case BVT_PowerUpUsed:
            // The upgrade is asked first: without it no number is drawn.
            if (g_Setting().IsUpgradeBought(kRefillUpgrade) && RandomChance(kRefillPercent))
                m_Actions.AddParallelAction(DoWait(kRefillDelay))->AddNext(DoExecute([id] { RefillPowerUp(id); }));
            break;
        case BVT_SplashChance:
            // Overwrites any waiting cell, even with null, so a report for a position without a
            // cell also cancels the earlier splash.
            m_SplashCell = board.GetCell(pos.x, pos.y);
            if (!m_SplashCell) break;
            for (const GlowingSize& s : kGlowingSizes) {
                if (m_SplashCell->chipAttributes.contains(s.attribute)) {
                    m_SplashSize = s.size;
                    break;
                }
            }
            break;
        case BVT_BoardSettled:
            if (m_SplashCell) Splash(board);
            break;
        default:
            break;
    }
}

// Needs a stored cell; OnBoardValue tests for it before the call.
void CBonusUpgradesStrategy::Splash(CMatchBoard& board) {
    Cell* cell = m_SplashCell;
    // Forgotten before the new piece is made, so one report gives one splash and later settles do
    // nothing.
    m_SplashCell = nullptr;
    auto effect = CEmitter::Create("CellSplash");
    effect->SetLooped(false);
    // Both axes scale by the cell width: cell (3, 2) at rest lies at three and two widths.
    effect->SetPosition(cell->chipOffset + glm::vec2(cell->boardPos) * static_cast<float>(kCellWidth));
    board.GetBoardEffects().push_back(effect);
    createGlowingPiece(cell, m_SplashSize);
}

void CBonusUpgradesStrategy::RefillPowerUp(int type) {
    // The button drains the fired charge over the same half second; its last write would land
    // on the refill in this very frame.
    if (auto panel = GetPowerUpPanel())
        if (auto button = panel->GetButton(type)) button->StopDraining();
    g_Setting().User().SetListEntry(IdList::PowerUpCharges, type, static_cast<int16_t>(kFullCharge));
}

std::shared_ptr<CBonusUpgradesStrategy> MakeBonusUpgradesStrategy() {
    return std::make_shared<CBonusUpgradesStrategy>();
}

}  // namespace Match
