#include "match3/strategies/BoardCards.h"

#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"

namespace Match {

bool BoardCardMayOpen() {
    if (!g_Transitions.empty()) return false;
    const std::shared_ptr<Core::CLayer> board = Core::GetLayer("match3_layer");
    return board && board->GetEnable() && !LayersController::HasLayer("minigame_layer");
}

}  // namespace Match
