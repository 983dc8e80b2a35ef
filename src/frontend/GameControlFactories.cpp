#include "frontend/GameControlFactories.h"

#include "minigames/MinigameFactories.h"
#include "story/StoryFactories.h"
#include "village/VillageFactories.h"

void RegisterGameControlFactories() {
  RegisterMinigameControlFactories();
  RegisterVillageControlFactories();
  RegisterStoryControlFactories();
}
