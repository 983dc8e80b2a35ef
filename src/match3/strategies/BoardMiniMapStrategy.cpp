/*
 * Passes board events on to the mini-map as requests and carries them out once per frame.
 * OnBoardValue only asks for repaints; Update does the painting, so several requests in one frame
 * cost one repaint.
 */
#include "match3/strategies/BoardMiniMapStrategy.h"

#include "match3/board/BoardValueType.h"
#include "match3/panels/MatchPanels.h"

namespace Match {

// The flag, not the pointer, marks the lookup as done, so a null result isn't looked up again. The
// returned pointer is owned by m_MiniMap; callers must test it.
IMiniMap* CBoardMiniMapStrategy::MiniMap() {
    if (!m_LookedUp) {
        m_LookedUp = true;
        m_MiniMap = GetMiniMap();
    }
    return m_MiniMap.get();
}

// Actions run first, so a delayed request falling due now is painted in this same frame.
void CBoardMiniMapStrategy::Update(CMatchBoard&, const float& dt) {
    UpdateActions(dt);
    if (IMiniMap* miniMap = MiniMap()) {
        miniMap->RedrawIfRequested();
        miniMap->UpdateViewFrame();
    }
}

void CBoardMiniMapStrategy::Init(CMatchBoard&, const std::shared_ptr<TiledMap>&) {
    if (IMiniMap* miniMap = MiniMap()) miniMap->SetupForBoard();
    if (auto jumpMeter = GetJumpMeterPanel()) jumpMeter->ResetForLevel();
}

void CBoardMiniMapStrategy::OnBoardValue(CMatchBoard&, int type, int, float, const glm::ivec2&) {
    IMiniMap* miniMap = nullptr;
    // Values that don't concern the mini-map leave here, before any lookup.
    switch (type) {
        case BVT_TileGet:
        case BVT_AreaOpened:
        case BVT_FlyFinished:
        case BVT_MapRevealed:
            miniMap = MiniMap();
            break;
        default:
            return;
    }
    if (!miniMap) return;
    switch (type) {
        case BVT_TileGet: {
            // A repaint for the cleared cells (one for all the cells of a frame), and one more
            // a second after the last of a burst, for cells whose clearing finished later.
            ClearActions();
            // The copy keeps the mini-map alive until the timer fires.
            std::shared_ptr<IMiniMap> keep = m_MiniMap;
            AddParallelAction(DoWait(kLastRepaintAfter))->AddNext(DoExecute([keep] { keep->RequestRedraw(); }));
            miniMap->RequestRedraw();
            break;
        }
        case BVT_AreaOpened:
            miniMap->RequestRedraw();
            break;
        case BVT_FlyFinished:
            miniMap->SetJumpUsed(false);
            break;
        case BVT_MapRevealed:
            miniMap->RevealWholeMap();
            break;
        default:
            break;
    }
}

std::shared_ptr<CBoardMiniMapStrategy> MakeBoardMiniMapStrategy() { return std::make_shared<CBoardMiniMapStrategy>(); }

}  // namespace Match
