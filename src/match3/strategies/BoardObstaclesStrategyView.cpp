// How the board's obstacles show before they open: those that come into view get their
// markers, the eye button over an opened one and its zoom, the obstacle popup, the blink
// and the revealed map.
#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "match3/strategies/BoardObstaclesStrategy.h"

#include "match3/strategies/BoardObstaclesStrategyParts.h"

namespace Match {

using namespace obstacleparts;

void CBoardObstaclesStrategy::MarkObstaclesInView(CMatchBoard& board) {
    // The level keeps obstacle cells locked, so the board's exploring never reaches them: an
    // obstacle becomes known as soon as one of its shown cells lies in the view.
    const CellWindow& v = board.GetViewWindow();
    // Collected first and marked afterwards, at most one cell per obstacle. As ids do not repeat,
    // the sort below is decided by the id and never by the cell pointer.
    std::vector<std::pair<int, Cell*>> seen;
    for (const auto& [id, record] : GetGameField().obstacles) {
        // A miniMapKey of 0 means no marker yet; AddObstacleMarker sets it, which stops the
        // obstacle from being collected again next time.
        if (!record || record->miniMapKey != 0 || record->opened || record->unlocking) continue;
        for (Cell* cell : record->cells) {
            const glm::ivec2 p = cell->boardPos;
            // Both ends of the window count as inside: with x0 = 3 and x1 = 9, columns 3 and 9
            // still qualify.
            if (p.x < v.x0 || p.x > v.x1 || p.y < v.y0 || p.y > v.y1) continue;
            if (!cell->ownLayer || !cell->ownLayer->shown) continue;
            seen.emplace_back(id, cell);
            break;
        }
    }
    // Several at once get their placeholders in the order of their ids.
    std::sort(seen.begin(), seen.end());
    for (const auto& [id, cell] : seen) AddObstacleMarker(cell, id);
}

void CBoardObstaclesStrategy::UpdateEyeButton(CMatchBoard& board) {
    if (!m_EyeButton) return;
    // Waiting for m_EyeWorker to run dry lets a fade-out started by HidePopupAndEyeButton finish
    // before the button appears again.
    if (m_EyeButtonCell && !m_EyeButton->GetEnable() && !m_EyeWorker.HasActions()) {
        const ObstacleUnlockingData* record = FindObstacle(FindObstacleIdOfCell(m_EyeButtonCell));
        if (record) {
            m_EyeButton->SetEnable(true);
            m_EyeOffset = CellPixels(record->centreX, record->centreY);
            if (auto inner = m_EyeButton->GetChild("ObstacleEyeBtn")) inner->SetPosition(m_EyeOffset);
            m_EyeWorker.AddAction(Fade(m_EyeButton, 0.0f, 1.0f, kEyeFade));
        }
    }
    if (m_EyeButton->GetEnable()) {
        m_EyeButton->SetPosition(board.GetZoomedOffset());
        // The offset is kept in unscaled board pixels and multiplied by the current scale on each
        // call, so the button follows the obstacle through a zoom: 1000 pixels from the board's
        // origin becomes 800 at scale 0.8.
        if (auto inner = m_EyeButton->GetChild("ObstacleEyeBtn")) inner->SetPosition(m_EyeOffset * board.GetScale());
    }
}

void CBoardObstaclesStrategy::StartZoom(CMatchBoard& board, float target, int mode) {
    // Starting from the scale the board has now lets a zoom that interrupts another continue
    // without a jump. An elapsed time of 0 marks the zoom as running; UpdateZoom sets it to -1
    // when done.
    m_ZoomStart = board.GetScale().x;
    m_ZoomTarget = target;
    m_ZoomElapsed = 0.0f;
    m_ZoomDuration = kZoomDuration;
    m_ZoomMode = mode;
}

void CBoardObstaclesStrategy::ZoomOut(CMatchBoard& board) { StartZoom(board, kZoomOutScale, ZM_Out); }
void CBoardObstaclesStrategy::ZoomBack(CMatchBoard& board) { StartZoom(board, 1.0f, ZM_Back); }

// Eases along half a cosine: halfway through, v is 0.5, so going from 1.0 to 0.8 the scale is 0.9;
// after a quarter of the time v is about 0.15 and the scale about 0.97.
void CBoardObstaclesStrategy::UpdateZoom(CMatchBoard& board, float dt) {
    if ((m_ZoomMode != ZM_Out && m_ZoomMode != ZM_Back) || m_ZoomElapsed < 0.0f) return;
    m_ZoomElapsed = std::min(m_ZoomElapsed + dt, m_ZoomDuration);
    const float t = std::min(m_ZoomElapsed / m_ZoomDuration, 1.0f);
    // The last step lands on the target exactly, whatever the cosine's rounding.
    const float v = t >= 1.0f ? 1.0f : std::min((1.0f - std::cos(kPi * t)) / 2.0f, 1.0f);
    const float scale = (1.0f - v) * m_ZoomStart + v * m_ZoomTarget;
    board.SetScale(scale, scale);
    // Sent after each change of scale, so the board's position is refreshed for the new scale and
    // not the previous one.
    board.SetBoardValue(BVT_RefreshBoardPos, 0, 0.0f, {0, 0});
    if (v >= 1.0f) {
        m_ZoomElapsed = -1.0f;
        // Only a zoom that ends at full size changes the mode. After ZoomOut the mode stays ZM_Out
        // with no zoom running, and the board remains at 0.8 until ZoomBack. The exact comparison
        // holds because the target is assigned as the literal 1.0, never computed.
        if (m_ZoomTarget == 1.0f) m_ZoomMode = m_ZoomMode == ZM_Back ? ZM_BackAfterMatch : ZM_Idle;
    }
}

void CBoardObstaclesStrategy::HidePopupAndEyeButton() {
    if (m_Popup) {
        CloseObstaclePopup();
        m_Popup.reset();
    }
    // Also cancels a card that was still waiting for its delay, even when no popup is open.
    m_PendingPopupCell = nullptr;
    if (m_EyeButton && m_EyeButton->GetEnable()) {
        m_EyeWorker.ClearActions();
        m_EyeWorker.AddAction(Fade(m_EyeButton, m_EyeButton->GetOpacity(), 0.0f, kEyeFade));
        // UpdateEyeButton shows the button again as long as a cell is set here, so clearing it is
        // what keeps the button hidden.
        m_EyeButtonCell = nullptr;
        m_EyeButton->SetEnable(false);
        m_EyeButton->SetOpacity(0.0f);
    }
}

void CBoardObstaclesStrategy::OpenPopup(CMatchBoard& board, Cell* cell) {
    // Refuses cells that hold a chip, obstacles already open or being unlocked, and a second card
    // while the popup's layer is on the stack.
    if (!cell || cell->cellType != CT_Obstacle || cell->HasChip()) return;
    const ObstacleUnlockingData* record = FindObstacle(cell->obstacleid);
    if (!record || record->opened || record->unlocking || LayersController::HasLayer(kObstaclePopupLayerName)) return;
    auto popup = GetObstaclePopup();
    auto node = std::dynamic_pointer_cast<Core::CNode>(popup);
    if (!popup) return;
    m_Popup = popup;
    m_PopupSeen = false;
    m_PopupObstacle = cell->obstacleid;
    // The card is filled before its bounds are measured below, so centring and shifting work with
    // the content it will show.
    popup->SetData(*record);
    if (node) {
        const ObstacleUnlockingData* centre = record;
        Cell* centreCell = board.GetCell(centre->centreX, centre->centreY);
        const glm::vec2 pixel =
            centreCell ? centreCell->GetPixelPosition() : CellPixels(centre->centreX, centre->centreY);
        node->SetPosition(board.GetOffset() + pixel + glm::vec2(kHalfCellWidth, kHalfCellHeight));
        Core::BoundsRect bounds = node->GetBounds();
        // Centres the card on the obstacle. This moves its bounds, so they are read again before
        // the shift that keeps it within the layout by the margin; the old ones would give a wrong
        // shift. Truncating keeps the card on whole pixels.
        node->SetPivot({std::trunc(bounds.Width() / 2.0f), std::trunc(bounds.Height() / 2.0f)});
        bounds = node->GetBounds();
        const glm::vec2 p = node->GetPosition() - ShiftIntoLayout(bounds, float(kPopupMargin));
        node->SetPosition({std::trunc(p.x), std::trunc(p.y)});
    }
    make_transition("match3", kObstaclePopupLayerName, false, false);
    if (auto tutorials = Core::GetLayer(kTutorialsLayerName))
        tutorials->PostMessage(Message(kHideTutorialMsg, "Tutorial_17"));
}
// ---- blink, markers ------------------------------------------------------------------------

void CBoardObstaclesStrategy::EndBlink(Cell& cell) {
    // Only looping transitions are blinks; a running cross-fade to the opened picture is left
    // alone. The alpha is restored because a blink can be stopped while the picture is half faded.
    if (!cell.geometryTransition || !cell.geometryTransition->looping) return;
    if (Core::Geometry* old = cell.geometryTransition->oldGeometry) old->SetAlpha(1.0f);
    cell.geometryTransition.reset();
}

void CBoardObstaclesStrategy::Blink(int id) {
    const ObstacleUnlockingData* record = FindObstacle(id);
    // Types without a cleared sheet do not blink.
    if (!record || !m_SheetTable.count(record->type)) return;
    m_Transitioning.insert(id);
    for (Cell* cell : record->cells) {
        // A cell already in a transition keeps it, so a second call neither restarts a blink nor
        // disturbs a cross-fade.
        if (!cell->ownLayer || cell->geometryTransition) continue;
        auto t = std::make_unique<CellGeometryTransition>();
        t->oldGeometry = cell->ownLayer->geometry;
        t->duration = kTransitionPhase;
        t->looping = true;
        cell->geometryTransition = std::move(t);
    }
}

void CBoardObstaclesStrategy::StopBlink() {
    for (auto it = m_Transitioning.begin(); it != m_Transitioning.end();) {
        const ObstacleUnlockingData* record = FindObstacle(*it);
        bool left = false;
        if (record)
            for (Cell* cell : record->cells) {
                EndBlink(*cell);
                // A transition that survives EndBlink is a cross-fade, so the id has to stay in
                // the set for AdvanceTransitions to finish it.
                if (cell->geometryTransition) left = true;
            }
        it = left ? std::next(it) : m_Transitioning.erase(it);
    }
}

void CBoardObstaclesStrategy::AddObstacleMarker(Cell* cell, int id) {
    ObstacleUnlockingData* record = FindObstacle(id);
    // The key test makes repeated calls harmless: an obstacle gets one marker and its item is
    // announced to the inventory once, whether it was found in the view or by RevealMap.
    if (id < 0 || !record || !cell || record->miniMapKey != 0) return;
    if (!record->item.empty() && NeedsItem(*record))
        if (auto inventory = GetInventoryPanel()) inventory->AddObstacleItem(record->item, record->type);
    // Stored even when there is no mini map, since a key other than 0 is what marks the obstacle
    // as known.
    record->miniMapKey = cell->GetKey();
    auto marker = CreateMatch3UiSprite(Parts::Match3Ui::MiniMapMarkOf(Lower(record->type)));
    auto lock = CreateMatch3UiSprite(Parts::Match3Ui::kLockedObstacle);
    lock->SetPosition(marker->GetPivot());
    marker->attach_node(lock);
    if (auto miniMap = GetMiniMap())
        miniMap->AddMarker(cell->GetKey(), marker, {record->centreX + 1, record->centreY + 1});
}

void CBoardObstaclesStrategy::RevealMap(CMatchBoard& board) {
    // Stays set, so FinishUnlock marks areas opened later as explored too; the loop below covers
    // only what is open now.
    m_MapRevealed = true;
    std::vector<int> ids;
    for (const auto& [id, record] : GetGameField().obstacles) ids.push_back(id);
    // Markers are added in ascending id order, the same order MarkObstaclesInView uses.
    std::sort(ids.begin(), ids.end());
    for (int id : ids) {
        const ObstacleUnlockingData* record = FindObstacle(id);
        AddObstacleMarker(board.GetCell(record->centreX, record->centreY), record->id);
    }
    const glm::ivec2 size = board.GetMapSize();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            Cell* cell = board.GetCell(x, y);
            // Locked or hidden cells are left out here and become explored when their area opens.
            if (cell && cell->HasChip() && !cell->locked && cell->visible) cell->explored = true;
        }
}

}  // namespace Match
