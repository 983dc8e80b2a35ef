#include "match3/strategies/BoardCards.h"

#include <string>

#include "app/Constants.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "match3/board/MatchBoard.h"

namespace Match {

namespace {

// The board's own screens: the board and the cards over it.
bool IsBoardScreen(const std::string& group) {
    return group == "match3" || group == kObstaclePopupLayerName || group == kTreasureChestLayerName;
}

}  // namespace

bool BoardCardMayOpen(const CMatchBoard& board) {
    // A board that ignores the pointer could not take it away from the card either.
    if (board.GetPause() == BPT_Input) return false;
    for (const auto& transition : g_Transitions)
        if (transition && !IsBoardScreen(transition->to)) return false;
    // A board that stands on no layer of its own (built alone) is covered by nothing.
    const std::shared_ptr<Core::CLayer> layer = Core::GetLayer(kMatch3LayerName);
    if (layer && !layer->GetEnable()) return false;
    return !LayersController::HasLayer(kMinigameLayerName);
}

bool BoardCardShown() {
    return LayersController::HasLayer(kObstaclePopupLayerName) || LayersController::HasLayer(kTreasureChestLayerName);
}

}  // namespace Match
