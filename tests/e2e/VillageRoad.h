#pragma once
// The road from the title to a level: "Play" leads to the village, whose "ToQuarryBtn" starts
// the profile's current level. A new player (intro state 0) passes through the intro cut
// scene (ended with Escape) and the intro dialog it opens in the village (skipped).

#include <gtest/gtest.h>

#include <SDL.h>

#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Random.h"
#include "e2e/GameSession.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "story/dialogs/DialogsLayerObject.h"

namespace E2E {

inline constexpr glm::ivec2 kTitlePlayButton{960, 745};
inline constexpr glm::ivec2 kToQuarryButton{1740, 1016};  // data/layers/village.xml
inline constexpr glm::ivec2 kDialogSkipButton{420, 46};   // data/layers/dialogs.xml

inline bool GroupSettled(const char* group) { return g_CurrentGroup == group && g_Transitions.empty(); }

// The intro cut scene coming after a new player's "Play": once it is on screen, Escape ends
// it and the intro dialog it opens over the village comes. The dialogs' object showing that
// dialog; null when a step did not come.
inline std::shared_ptr<DialogsLayerObject> ReachTheIntroDialog(GameSession& game) {
    if (!game.RunUntil([] { return GroupSettled("cut_group"); }, 5.0f)) return nullptr;
    game.PressKey(SDLK_ESCAPE);
    auto layer = Core::GetLayer("dialogs_layer");
    auto dialogs = layer ? layer->GetChildAs<DialogsLayerObject>("dialogs_object") : nullptr;
    if (!dialogs) return nullptr;
    if (!game.RunUntil([&] { return dialogs->GetCurrentDialog() == L"IntroDialogue"; }, 5.0f)) return nullptr;
    return dialogs;
}

// The intro cut scene and the intro dialog it opens over the village, the dialog skipped
// phrase by phrase until the village is back. False when a step did not come.
inline bool PassTheIntro(GameSession& game) {
    auto dialogs = ReachTheIntroDialog(game);
    if (!dialogs) return false;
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

// The board of the level on screen, null without one.
inline std::shared_ptr<Match::CMatchBoard> LevelBoard() {
    auto layer = Core::GetLayer("match3_layer");
    auto object = layer ? layer->GetChildAs<Match::MatchLayerObject>("match3_object") : nullptr;
    return object ? object->GetBoard() : nullptr;
}

// A player who has seen level 1's first dialog starts `level` from the title, through the
// village, and waits for play. The random source is seeded after the village, so the level's
// items lie in the same places on every run (none under its opening lines). From level 3 on
// the mode selector's "Start" is clicked first.
inline void StartLevelSeeded(GameSession& game, int level) {
    ASSERT_TRUE(game.Start());
    UsePlayerProfile(false, false);
    g_Setting().SetTutorialShowed("StoryDialogue-1");
    g_Setting().User().CurrentLevel = level;
    ASSERT_TRUE(game.ToMainMenu());
    ASSERT_TRUE(EnterVillage(game));
    Core::SeedRand(2024);
    VillageToQuarry(game);
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_NE(LevelBoard(), nullptr);
    if (level > 2) {
        ASSERT_TRUE(game.RunUntil([&] { return game.TopLayer() == "ModeSelector"; }, 12.0f));
        ASSERT_TRUE(game.Run(0.5f));
        game.Click({960, 620});
    }
    ASSERT_TRUE(game.RunUntil([] { return LevelBoard()->GetState() == Match::GBS_Normal; }, 12.0f));
}

}  // namespace E2E
