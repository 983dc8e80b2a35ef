/*
 * Gathers the control registrations of the match, minigame, village, story and front-end folders
 * into one function that can be installed as a single callback.
 */
#include "frontend/GameControlFactories.h"

#include "frontend/FrontendFactories.h"
#include "match3/MatchFactories.h"
#include "minigames/MinigameFactories.h"
#include "story/StoryFactories.h"
#include "village/VillageFactories.h"

void RegisterGameControlFactories() {
    RegisterMatchControlFactories();
    RegisterMinigameControlFactories();
    RegisterVillageControlFactories();
    RegisterStoryControlFactories();
    RegisterFrontendControlFactories();
}
