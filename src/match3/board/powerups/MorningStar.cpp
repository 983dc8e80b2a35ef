/*
 * Turns clicks on board cells into mace swings while a timer runs. Start finds the mace picture
 * that already rides on the cursor root and hides the other pointers; OnCellHit only queues a
 * swing on the power-up's own worker, and HitCell does the damage when the swing reaches its
 * lowest point. The cell is therefore tested when the blow lands, not when the click is taken.
 * Finish hands the pointer back, in one of two ways depending on whether the board is being torn
 * down.
 */
#include "match3/board/powerups/MorningStar.h"

#include "app/Constants.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Message.h"
#include "core/Node.h"
#include "core/Tween.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/CellActions.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/panels/MatchPanels.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"

namespace Match {
namespace {

constexpr int kMorningStarKind = 7;
constexpr float kSunburstZOrder = -1.0f;
constexpr glm::vec2 kSunburstOffset{-35.0f, -50.0f};
constexpr float kMorningStarExplosionZOrder = 2.0f;
constexpr float kSwingBackAngle = 10.0f;
constexpr float kSwingDownAngle = -45.0f;

// A child that is not on the cursor root is skipped.
void SetCursorChildVisible(const char* name, bool visible) {
    if (auto child = GetCursorRoot()->GetChild(name)) child->SetVisible(visible);
}

}  // namespace

bool IsMorningStarTarget(const CMatchBoard& board, const Cell* cell) {
    if (!cell) return false;
    const bool freeChip =
        cell->enabled && cell->HasChip() && !cell->locked && !cell->chipAttributes.contains(CA_DontMove);
    // A crate passes even when it is locked, disabled or holds no chip; anything else needs a free
    // chip.
    if (!freeChip && cell->cellType != CT_Crate) return false;
    return IsPointInWindow(glm::vec2(cell->boardPos), board.GetViewWindow());
}

CellList GetMorningStarCells(const CMatchBoard& board, int x, int y) {
    Cell* cell = board.GetCell(x, y);
    // The rune is ruled out here and not in IsMorningStarTarget, so a click on a rune that passes
    // the hover test still swings the mace, but its blow does nothing.
    if (IsMorningStarTarget(board, cell) && cell->cellType != CT_Rune) return {cell};
    return {};
}

void CMorningStar::Start() {
    CPowerUpsBase::Start();
    StartTimer(kShownTime);
    auto root = GetCursorRoot();
    // The picture has to be attached before Start runs; PowerUpButtonClick does so before it
    // creates the power-up. Without it m_Mace stays empty and OnCellHit swings without a picture.
    m_Mace = root->GetChild("powerup");
    auto sunburst = CEmitter::Create("CursorSunburst");
    sunburst->SetName("powerup_sunburst");
    sunburst->SetLooped(true);
    sunburst->SetZOrder(kSunburstZOrder);
    sunburst->SetPosition(kSunburstOffset);
    root->attach_node(sunburst);
    if (g_Setting().User().GetCustomCursor()) SetCursorChildVisible("CustomCursorNode", false);
    SetCursorChildVisible("Cursor glow", false);
}

void CMorningStar::Update(const float& dt) {
    CPowerUpsBase::Update(dt);
    m_Worker.UpdateActions(dt);
}

bool CMorningStar::OnCellHit(Cell* cell) {
    g_GameSound().PlaySound(Sounds::kMorningStarHit, false);
    if (auto tutorials = Core::GetLayer(kTutorialsLayerName)) tutorials->PostMessage(Message("HideHint", ""));
    auto blow = DoExecute([this, cell] {
        // The cell is tested again: in the swing's 0.07 s it may have started to fall, been
        // locked or emptied by something else.
        if (!GetMorningStarCells(*m_Board, cell->boardPos.x, cell->boardPos.y).empty()) HitCell(cell);
    });
    if (m_Mace) {
        // The swing starts from the present angle, so a click during an earlier swing does not
        // make the mace jump at first.
        const float r = m_Mace->GetRotation();
        m_Worker.AddParallelAction(DoRotate(m_Mace, kSwingBackTime, DoLine(r, kSwingBackAngle), true))
            ->AddNext(DoRotate(m_Mace, kSwingDownTime, DoLine(kSwingBackAngle, kSwingDownAngle), true))
            ->AddNext(blow)
            ->AddNext(DoRotate(m_Mace, kRecoverTime, DoLine(kSwingDownAngle, 0.0f), true));
    } else {
        // The same two times as with a mace, so the blow lands equally late.
        m_Worker.AddParallelAction(DoWait(kSwingBackTime))->AddNext(DoWait(kSwingDownTime))->AddNext(blow);
    }
    return true;
}

void CMorningStar::HitCell(Cell* cell) {
    if (cell->tileType > TT_Normal_2) m_Board->AddParallelAction(MakeGetTileAction(*m_Board, cell));
    auto effect = CEmitter::Create("BulavaCellExplode");
    effect->SetLooped(false);
    effect->SetPosition(cell->GetPixelPosition());
    effect->SetZOrder(kMorningStarExplosionZOrder);
    m_Board->GetBoardEffects().push_back(effect);

    // Read before the chip is taken.
    const int gem = cell->chipType;
    CellList cells{cell};
    m_Board->OnMatch(RF_None, {0, 0}, cells);
    // Comes before the taking is set up from the same list, so that the blast of a glowing piece
    // is taken with the cell.
    if (auto rule = m_Board->GetMatchStrategy()) rule->ExplodeGlowingPieces(*m_Board, cells);
    m_Board->AddParallelAction(MakeGetCellsAction(*m_Board, cells, false));
    m_Board->SetBoardValue(BVT_CellStrike, 0, 0.0f, cell->boardPos);
    // Gem kinds count from 1 and the panel's resources from 0: gem 3 reports one unit of resource
    // 2. The action captures only the number and looks the panel up when it runs, so it does not
    // depend on this power-up still existing.
    if (gem >= 1 && gem <= 3) {
        // Gems 1, 2, 3 are gold, wood and rock.
        m_Board->AddParallelAction(DoExecute([gem] {
            if (auto resources = GetResourcesPanel(kMatch3UiLayerName)) resources->ReportResourceGain(gem - 1, 1);
        }));
    }
}

void CMorningStar::Finish() {
    CPowerUpsBase::Finish();
    if (m_Board->IsTornDown()) {
        // The board's end: its layer object may be going too (this may run from its
        // destructor), so it is not called; the mouse state goes with the board's level, and
        // the profile's pointer is given back here.
        if (g_Setting().User().GetCustomCursor()) SetCursorChildVisible("CustomCursorNode", true);
    } else {
        auto layer = Core::GetLayer(kMatch3LayerName);
        auto object = layer ? layer->GetChildAs<MatchLayerObject>(kMatch3ObjectName) : nullptr;
        const PowerUpInfo* info = FindPowerUpInfo(kMorningStarKind);
        if (object) object->ReceiveMessage(Message("mouse_powerup_deactivated", info ? info->TextKey : ""));
    }
    // Done on both paths, as is showing the glow cursor: while 7 stays the active type,
    // PowerUpButtonClick refuses types 1, 3 and 6.
    m_Board->SetActivePowerUp(0);
    SetCursorChildVisible("Cursor glow", true);
}

}  // namespace Match
