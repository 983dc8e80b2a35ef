#pragma once
// The road from the title to a level: "Play" leads to the village, whose "ToQuarryBtn" starts
// the profile's current level. A new player (intro state 0) passes through the intro cut
// scene (ended with Escape) and the intro dialog it opens in the village (skipped).

#include <gtest/gtest.h>

#include <SDL.h>

#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "e2e/GameSession.h"
#include "story/dialogs/DialogsLayerObject.h"

namespace E2E {

inline constexpr glm::ivec2 kTitlePlayButton{960, 985};
inline constexpr glm::ivec2 kToQuarryButton{1740, 1016};  // data/layers/village.xml
inline constexpr glm::ivec2 kDialogSkipButton{1760, 1026};  // data/layers/dialogs.xml

inline bool GroupSettled(const char* group) { return g_CurrentGroup == group && g_Transitions.empty(); }

// The intro cut scene on screen: Escape ends it, and the intro dialog it opens over the
// village is skipped phrase by phrase until the village is back. False when a step did not
// come.
inline bool PassTheIntro(GameSession& game) {
  if (!game.RunUntil([] { return GroupSettled("cut_group"); }, 5.0f)) return false;
  game.PressKey(SDLK_ESCAPE);
  auto layer = Core::GetLayer("dialogs_layer");
  auto dialogs = layer ? layer->GetChildAs<DialogsLayerObject>("dialogs_object") : nullptr;
  if (!dialogs) return false;
  if (!game.RunUntil([&] { return dialogs->GetCurrentDialog() == L"IntroDialogue"; }, 5.0f)) return false;
  return game.RunUntil(
      [&] {
        if (dialogs->GetCurrentDialog().empty()) return true;
        game.Click(kDialogSkipButton);
        return false;
      },
      30.0f, 500);
}

// From the title into the village, once its fade has ended; false when it did not arrive.
inline bool EnterVillage(GameSession& game) {
  const bool newPlayer = g_Setting().User().GetIntroState() == 0;
  game.Click(kTitlePlayButton);
  if (newPlayer && !PassTheIntro(game)) return false;
  return game.RunUntil([] { return GroupSettled("village"); }, 5.0f);
}

// From the village into the current level ("ToQuarryBtn").
inline void VillageToQuarry(GameSession& game) { game.Click(kToQuarryButton); }

// "Play" and on through the village to the level.
inline void PlayThroughTheVillage(GameSession& game) {
  ASSERT_TRUE(EnterVillage(game));
  VillageToQuarry(game);
}

}  // namespace E2E
