/*
 * Answers two board values with effects and holds nothing between calls. OnBoardValue sends one to
 * Burst, which works on the board's own effect list and action worker, and the other to FlyChip,
 * which hands the flight to the resources panel. Both look up the cell at the given position and
 * give up without one.
 */
#include "match3/strategies/BoardEffectStrategy.h"

#include "app/Constants.h"
#include "app/Setting.h"
#include "core/StringUtils.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/CellActions.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/panels/MatchPanels.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"

namespace Match {

void CBoardEffectStrategy::OnBoardValue(CMatchBoard& board, int type, int id, float, const glm::ivec2& pos) {
    if (type == BVT_GlowingPieceExplode) {
        Burst(board, id, pos);
    } else if (type == BVT_ChipGet) {
        FlyChip(board, id, pos);
    }
}

void CBoardEffectStrategy::Burst(CMatchBoard& board, int id, const glm::ivec2& pos) {
    Cell* cell = board.GetCell(pos.x, pos.y);
    if (!cell) return;
    g_GameSound().PlaySound(Sounds::kBomb, false);
    auto effect = CEmitter::Create(FormatString("GlowBoom{0}", id));
    effect->SetLooped(false);
    effect->SetPosition({static_cast<float>(pos.x * kCellWidth) + cell->chipOffset.x,
                         static_cast<float>(pos.y * kCellHeight) + cell->chipOffset.y});
    board.GetBoardEffects().push_back(effect);
    board.AddParallelAction(MakeBoardWaveAction(board, cell));
    cell->chipEffect.reset();
}

void CBoardEffectStrategy::FlyChip(CMatchBoard& board, int chipType, const glm::ivec2& pos) {
    // Types other than 5 and 4 skip these checks and fly whatever the meters hold.
    if (chipType == 5) {
        const float full =
            g_Setting().IsUpgradeBought(kBiggerJumpMeterUpgrade) ? kJumpMeterFullUpgraded : kJumpMeterFull;
        if (g_Setting().User().GetJumpMeter() >= full) return;
    } else if (chipType == 4) {
        if (ListChargeablePowerUps().empty()) return;
    }
    const Cell* cell = board.GetCell(pos.x, pos.y);
    if (!cell) return;
    auto panel = GetResourcesPanel(kMatch3UiLayerName);
    if (!panel) return;
    // The cell's position is scaled before the zoomed offset is added, which gives the panel a
    // screen position: at scale 0.5, pixel 400 with offset 100 gives 300.
    panel->FlyChipToCounter(cell->GetPixelPosition() * board.GetScale() + board.GetZoomedOffset(), chipType);
}

std::shared_ptr<CBoardEffectStrategy> MakeBoardEffectStrategy() { return std::make_shared<CBoardEffectStrategy>(); }

}  // namespace Match
