#include "frontend/GameControlFactories.h"

#include "minigames/MinigameFactories.h"

void RegisterGameControlFactories() {
  RegisterMinigameControlFactories();
}
