// The cut scenes in the real game: a new player's "Play" shows the intro, whose frames pan
// under their subtitles; a click moves on to the next frame, and the end (Escape) hands over
// to the village with the intro dialog and the intro state 1. The debug key Page Up readies
// the last tribute; sending it from the tribute popup plays the outro, which, clicked through
// to its last frame with "The End", rolls the credits; they end in the village with the
// closing dialog.
//
// STONEROW_SHOTS=<folder> keeps a picture of the intro's second frame with its subtitle and
// one of the outro's last frame with "The End".

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "app/GameDatabase.h"
#include "app/Items.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "frontend/CreditsLayerObject.h"
#include "story/cutscenes/CutFrame.h"
#include "story/cutscenes/CutPlayer.h"
#include "story/dialogs/DialogsLayerObject.h"
#include "ui/Text.h"

#include <stb/stb_image_write.h>

namespace {

class CutScenes : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<CCutPlayer> Player() {
    auto layer = Core::GetLayer("cut_layer");
    return layer ? layer->GetChildAs<CCutPlayer>("cut_player") : nullptr;
}

std::shared_ptr<DialogsLayerObject> Dialogs() {
    auto layer = Core::GetLayer("dialogs_layer");
    return layer ? layer->GetChildAs<DialogsLayerObject>("dialogs_object") : nullptr;
}

std::string CurrentFrameName(const CCutPlayer& player) {
    return player.GetCurrent() >= 0 ? player.GetFrames()[static_cast<size_t>(player.GetCurrent())]->GetName() : "";
}

void ANewPlayerSeesTheIntroBeforeTheVillage() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    g_Setting().User().AutoAdvanceDialogues = false;
    ASSERT_EQ(g_Setting().User().GetIntroState(), 0);
    game.Click(E2E::kTitlePlayButton);
    ASSERT_TRUE(game.RunUntil([] { return E2E::GroupSettled("cut_group"); }, 5.0f));
    auto player = Player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetSceneName(), "Cut_0");
    ASSERT_EQ(player->GetFrames().size(), 6u);
    EXPECT_EQ(CurrentFrameName(*player), "Quarry");

    // Two seconds in, a click ends the quarry; after the fade the ruins pan under their words.
    ASSERT_TRUE(game.Run(1.6f));
    game.Click({960, 500});
    ASSERT_TRUE(game.RunUntil([&] { return CurrentFrameName(*player) == "Ruins"; }, 2.0f));
    const auto& ruins = *player->GetFrames()[1];
    const float panStart = ruins.GetImagesNode()->GetPosition().x;
    ASSERT_TRUE(game.Run(3.0f));
    EXPECT_LT(ruins.GetImagesNode()->GetPosition().x, panStart - 50.0f);
    EXPECT_TRUE(ruins.GetSubtitleLabel()->IsVisible());
    EXPECT_FALSE(ruins.GetSubtitleLabel()->GetText().empty());
    EXPECT_NE(ruins.GetSubtitleLabel()->GetText().find(L"carts"), std::wstring::npos);
    const E2E::Frame frame = game.ReadFrame();
    // The still fills the screen; the subtitle's band is dark under white letters.
    EXPECT_GT(frame.LitShare(), 0.8);
    const glm::ivec3 sky = frame.Pixel({960, 100});
    EXPECT_GT(sky.r + sky.g + sky.b, 400);
    if (const char* shots = std::getenv("STONEROW_SHOTS")) {
        const std::string path = std::string(shots) + "/intro_ruins.png";
        stbi_write_png(path.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4);
    }

    // Escape ends the scene: the village follows with its intro dialog, the buttons hidden.
    game.PressKey(SDLK_ESCAPE);
    auto dialogs = Dialogs();
    ASSERT_NE(dialogs, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return dialogs->GetCurrentDialog() == L"IntroDialogue"; }, 5.0f));
    EXPECT_EQ(g_Setting().User().GetIntroState(), 1);
    EXPECT_FALSE(LayersController::HasLayer("cut_layer"));
    EXPECT_TRUE(LayersController::HasLayer("village_layer"));
    auto ui = Core::GetLayer("village_ui");
    ASSERT_NE(ui, nullptr);
    EXPECT_FALSE(ui->GetControl("ToQuarryBtn")->IsVisible());
    game.Shutdown();
}

void TheOutroRollsTheCreditsAndEndsInTheVillage() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    ASSERT_TRUE(E2E::EnterVillage(game));
    EXPECT_EQ(g_Setting().User().GetIntroState(), 1);

    // Page Up: the last tribute is current and everything it asks for is held.
    game.PressKey(SDLK_PAGEUP);
    ASSERT_TRUE(game.Step());
    const auto& tributes = g_GameDatabase().Tributes;
    ASSERT_FALSE(tributes.empty());
    EXPECT_EQ(g_Setting().User().TributesCount, static_cast<int32_t>(tributes.size()) - 1);
    for (const TributeRequiredItem& item : tributes.back().RequiredItems)
        EXPECT_TRUE(HasRequiredItem(item)) << item.ItemId;

    // The sign over the cart opens the tribute popup; "Send" sends the last tribute, and the
    // popup's "ShowOutro" starts the outro.
    game.Click({1276, 878});
    ASSERT_TRUE(game.RunUntil([] { return E2E::GroupSettled("village_dialogs_tribute"); }, 3.0f));
    game.Click({960, 715});
    ASSERT_TRUE(game.RunUntil([] { return E2E::GroupSettled("cut_group"); }, 5.0f));
    EXPECT_TRUE(g_Setting().User().GameComplete);
    auto player = Player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetSceneName(), "Cut_1");
    EXPECT_EQ(CurrentFrameName(*player), "Rebuilt");
    // Clicked on through its frames to the last, where "The End" rises four seconds in.
    for (const char* next : {"Feast", "End_1"}) {
        ASSERT_TRUE(game.Run(1.3f));
        game.Click({960, 500});
        ASSERT_TRUE(game.RunUntil([&] { return CurrentFrameName(*player) == next; }, 2.5f)) << next;
    }
    ASSERT_TRUE(game.Run(3.5f));
    EXPECT_FLOAT_EQ(player->GetEndText()->GetOpacity(), 0.0f);
    ASSERT_TRUE(game.Run(2.0f));
    EXPECT_FLOAT_EQ(player->GetEndText()->GetOpacity(), 1.0f);
    if (const char* shots = std::getenv("STONEROW_SHOTS")) {
        const E2E::Frame frame = game.ReadFrame();
        const std::string path = std::string(shots) + "/outro_end.png";
        stbi_write_png(path.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4);
    }
    game.PressKey(SDLK_ESCAPE);
    ASSERT_TRUE(game.RunUntil([] { return E2E::GroupSettled("credits_group"); }, 5.0f));
    EXPECT_EQ(g_Setting().User().GetIntroState(), 2);
    auto credits = Core::GetLayer("credits_layer")->GetChildAs<CreditsLayerObject>("credits_object");
    ASSERT_NE(credits, nullptr);
    EXPECT_TRUE(credits->IsToVillage());
    EXPECT_FALSE(credits->IsIdle());

    // A click ends the credits: back in the village, whose closing dialog opens.
    ASSERT_TRUE(game.Run(1.0f));
    game.Click({960, 540});
    auto dialogs = Dialogs();
    ASSERT_TRUE(game.RunUntil([&] { return dialogs->GetCurrentDialog() == L"OutroDialogue"; }, 5.0f));
    EXPECT_TRUE(LayersController::HasLayer("village_layer"));
    EXPECT_FALSE(LayersController::HasLayer("credits_layer"));
    game.Shutdown();
}

TEST_F(CutScenes, ANewPlayersPlayShowsTheIntroThenTheVillageWithItsDialog) {
    E2E_RUN_ISOLATED(ANewPlayerSeesTheIntroBeforeTheVillage);
}

TEST_F(CutScenes, TheOutroRollsTheCreditsAndEndsInTheVillage) {
    E2E_RUN_ISOLATED(TheOutroRollsTheCreditsAndEndsInTheVillage);
}

}  // namespace
