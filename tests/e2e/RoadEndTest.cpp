// The road's ends in the real game: a new player's intro comes before the village's dialog,
// which plays once from its start. At the other end "To the quarry" plays level 6's map, then
// level 7's (the village's map choice for the levels after 5), a won last level returns to the
// village, which opens the last tribute by itself, and its "Send" plays the outro. The mode
// selector before each level promises a relaxed player no reward.
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Items.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "story/cutscenes/CutPlayer.h"
#include "story/dialogs/DialogsLayerObject.h"
#include "story/dialogs/DialogsViewer.h"
#include "ui/Text.h"

namespace {

class RoadEnd : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

constexpr glm::ivec2 kModeStart{960, 620};       // the mode selector's "Start"
constexpr glm::ivec2 kContinueButton{960, 810};  // the level summary's "Continue"
constexpr glm::ivec2 kSendButton{960, 715};      // the tribute popup's "Send"

// The rune stones of the level played last.
int g_LevelRunes = 0;

// From the village into the current level, through the mode selector, to play; then the
// debug win and the summary's "Continue" back to the village. The map played is returned.
glm::ivec2 PlayAndWin(E2E::GameSession& game) {
    E2E::VillageToQuarry(game);
    EXPECT_TRUE(game.RunUntil([&] { return game.TopLayer() == "ModeSelector"; }, 12.0f));
    const glm::ivec2 size = E2E::LevelBoard() ? E2E::LevelBoard()->GetMapSize() : glm::ivec2(0);
    EXPECT_TRUE(game.Run(0.5f));
    // A relaxed player (a new profile's mode) is promised no reward: relaxed mode pays none.
    auto selector = Core::GetLayer("ModeSelector");
    EXPECT_TRUE(g_Setting().User().GetRelaxedMode());
    if (!selector) {
        ADD_FAILURE() << "no mode selector";
        return size;
    }
    EXPECT_EQ(selector->GetChildAs<Core::CText>("title")->GetText(), L"Relaxed mode");
    EXPECT_FALSE(selector->GetControl("count")->IsVisible());
    EXPECT_FALSE(selector->GetControl("icon")->IsVisible());
    game.Click(kModeStart);
    EXPECT_TRUE(game.RunUntil(
        [] {
            const auto board = E2E::LevelBoard();
            return board && board->GetState() == Match::GBS_Normal;
        },
        12.0f));
    g_LevelRunes = Match::GetGameField().runeStonesInLevel;
    game.PressKey(SDLK_F2);
    EXPECT_TRUE(game.RunUntil([&] { return game.TopLayer() == "LevelSatisticPopup"; }, 6.0f));
    game.Click(kContinueButton);  // the first click finishes the summary's counting
    EXPECT_TRUE(game.Run(0.2f));
    game.Click(kContinueButton);
    EXPECT_TRUE(game.RunUntil([] { return E2E::GroupSettled("village"); }, 6.0f));
    return size;
}

void LevelsSixAndSevenLeadToTheLastTributeAndTheOutro() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::UsePlayerProfile(false, false);
    UserSetting& user = g_Setting().User();
    const int last = static_cast<int>(g_GameDatabase().Tributes.size()) - 1;
    for (const char* seen : {"StoryDialogue-1", "StoryDialogue-7"}) g_Setting().SetTutorialShowed(seen);
    user.CurrentLevel = 6;
    user.IntroState = 1;
    user.TributesCount = last;
    // The runes of the levels before, one short of the last tribute (the debug win credits a
    // level's runes as its last stone does), and everything else the last tribute asks.
    int needed = 0;
    for (const TributeRequiredItem& r : g_GameDatabase().Tributes.back().RequiredItems) {
        if (r.ItemId == "ChronicleRune")
            needed = r.Count;
        else
            GivePlayerItems(r.ItemId, r.Count);
    }
    user.ChronicleRunes = needed - 1;
    ASSERT_TRUE(game.ToMainMenu());
    ASSERT_TRUE(E2E::EnterVillage(game));

    EXPECT_EQ(PlayAndWin(game), glm::ivec2(36, 26));  // level 6's map
    EXPECT_EQ(user.CurrentLevel, 7);
    EXPECT_GT(g_LevelRunes, 0);
    EXPECT_EQ(user.ChronicleRunes, needed - 1 + g_LevelRunes);
    const int afterSix = user.ChronicleRunes;

    EXPECT_EQ(PlayAndWin(game), glm::ivec2(28, 16));  // level 7's map
    EXPECT_EQ(user.CurrentLevel, 8);
    EXPECT_GT(g_LevelRunes, 0);
    EXPECT_EQ(user.ChronicleRunes, afterSix + g_LevelRunes);
    // The village opens the last tribute by itself; "Send" plays the outro.
    ASSERT_TRUE(game.RunUntil([] { return E2E::GroupSettled("village_dialogs_tribute"); }, 10.0f));
    EXPECT_FALSE(user.GameComplete);
    game.Click(kSendButton);
    ASSERT_TRUE(game.RunUntil([] { return E2E::GroupSettled("cut_group"); }, 5.0f));
    EXPECT_TRUE(user.GameComplete);
    auto layer = Core::GetLayer("cut_layer");
    auto player = layer ? layer->GetChildAs<CCutPlayer>("cut_player") : nullptr;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetSceneName(), "Cut_1");
    // The outro fills the screen.
    ASSERT_TRUE(game.Run(1.5f));
    EXPECT_GT(game.ReadFrame().LitShare(), 0.8);
    game.Shutdown();
}

// A new player's "Play", mouse only: the intro's frames clicked through one by one; no dialog
// opens while they play, the village follows with its introduction dialog at its first phrase,
// and once that dialog is over it does not come again.
void TheIntroPlaysBeforeTheVillagesDialogWhichComesOnce() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    ASSERT_EQ(g_Setting().User().GetIntroState(), 0);
    g_Setting().User().AutoAdvanceDialogues = false;  // the first phrase stays until a click
    auto layer = Core::GetLayer("dialogs_layer");
    auto dialogs = layer ? layer->GetChildAs<DialogsLayerObject>("dialogs_object") : nullptr;
    ASSERT_NE(dialogs, nullptr);
    game.Click(E2E::kTitlePlayButton);
    ASSERT_TRUE(game.RunUntil([] { return E2E::GroupSettled("cut_group"); }, 5.0f));
    int clicks = 0;
    for (; clicks < 30; ++clicks) {
        ASSERT_TRUE(game.Run(1.5f));
        if (!E2E::GroupSettled("cut_group")) break;  // the hand-over has begun
        EXPECT_TRUE(dialogs->GetCurrentDialog().empty()) << "a dialog under the intro";
        game.Click({960, 500});
    }
    ASSERT_TRUE(game.RunUntil([&] { return !dialogs->GetCurrentDialog().empty(); }, 5.0f));
    EXPECT_GE(clicks, 6);  // one for each of the intro's frames at least
    EXPECT_EQ(dialogs->GetCurrentDialog(), L"IntroDialogue");
    ASSERT_NE(dialogs->GetViewer(), nullptr);
    EXPECT_EQ(dialogs->GetViewer()->GetPhraseCounter(), 1);
    // Skipped to its end; the village stays, and the dialog does not open again.
    ASSERT_TRUE(game.RunUntil(
        [&] {
            if (dialogs->GetCurrentDialog().empty()) return true;
            game.Click(E2E::kDialogSkipButton);
            return false;
        },
        30.0f, 500));
    ASSERT_TRUE(game.Run(5.0f));
    EXPECT_TRUE(dialogs->GetCurrentDialog().empty());
    EXPECT_TRUE(E2E::GroupSettled("village"));
    EXPECT_TRUE(Core::GetLayer("village_ui")->GetControl("ToQuarryBtn")->IsVisible());
    game.Shutdown();
}

TEST_F(RoadEnd, TheIntroPlaysBeforeTheVillagesDialogWhichComesOnce) {
    E2E_RUN_ISOLATED(TheIntroPlaysBeforeTheVillagesDialogWhichComesOnce);
}

TEST_F(RoadEnd, LevelsSixAndSevenLeadToTheLastTributeAndTheOutro) {
    E2E_RUN_ISOLATED(LevelsSixAndSevenLeadToTheLastTributeAndTheOutro);
}

}  // namespace
