#include "match3/strategies/BoardCards.h"

#include <string>

#include "app/Constants.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"

namespace Match {

namespace {

// The board's own screens: the board and the cards over it.
bool IsBoardScreen(const std::string& group) {
    return group == "match3" || group == kObstaclePopupLayerName || group == kTreasureChestLayerName;
}

}  // namespace

bool BoardCardMayOpen() {
    for (const auto& transition : g_Transitions)
        if (transition && !IsBoardScreen(transition->to)) return false;
    // A board that stands on no layer of its own (built alone) is covered by nothing.
    const std::shared_ptr<Core::CLayer> board = Core::GetLayer(kMatch3LayerName);
    if (board && !board->GetEnable()) return false;
    return !LayersController::HasLayer(kMinigameLayerName);
}

bool BoardCardShown() {
    return LayersController::HasLayer(kObstaclePopupLayerName) || LayersController::HasLayer(kTreasureChestLayerName);
}

}  // namespace Match
