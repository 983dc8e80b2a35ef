#pragma once
// The village's first quest made ready to hand in, as a tester does it with the debug keys:
// Insert (500 of each resource), then Delete (the items the tribute and the quest ask for).

#include <memory>

#include <SDL.h>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "village/panels/QuestPanel.h"

namespace E2E {

// The quest panel of the village's one active quest, complete; null when there is not
// exactly one, or it is not complete after the keys.
inline std::shared_ptr<CQuestPanel> ReadyTheFirstQuest(GameSession& game) {
    auto quests = Core::GetLayer("village_ui")->GetChild("QuestsContainer");
    if (!quests || quests->GetChildren().size() != 1) return nullptr;
    auto quest = std::dynamic_pointer_cast<CQuestPanel>(quests->GetChildren().front());
    game.PressKey(SDLK_INSERT);
    if (!game.Step()) return nullptr;
    game.PressKey(SDLK_DELETE);
    if (!game.Step()) return nullptr;
    return quest && quest->IsComplete() ? quest : nullptr;
}

}  // namespace E2E
