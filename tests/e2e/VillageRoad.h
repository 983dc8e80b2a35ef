#pragma once
// The road from the title to a level: "Play" leads to the village, whose "ToQuarryBtn" starts
// the profile's current level. The village's intro dialog of a first visit counts as had.

#include <gtest/gtest.h>

#include "app/Setting.h"
#include "core/LayersController.h"
#include "e2e/GameSession.h"

namespace E2E {

inline constexpr glm::ivec2 kTitlePlayButton{960, 985};
inline constexpr glm::ivec2 kToQuarryButton{1740, 1016};  // data/layers/village.xml

// From the title into the village, once its fade has ended; false when it did not arrive.
inline bool EnterVillage(GameSession& game) {
  if (g_Setting().User().GetIntroState() == 0) g_Setting().User().GetIntroState() = 1;
  game.Click(kTitlePlayButton);
  return game.RunUntil([] { return g_CurrentGroup == "village" && g_Transitions.empty(); }, 5.0f);
}

// From the village into the current level ("ToQuarryBtn").
inline void VillageToQuarry(GameSession& game) { game.Click(kToQuarryButton); }

// "Play" and on through the village to the level.
inline void PlayThroughTheVillage(GameSession& game) {
  ASSERT_TRUE(EnterVillage(game));
  VillageToQuarry(game);
}

}  // namespace E2E
