// The power-up column and the level timer in the real game, on level 1 for a new player
// opened from the title: the level's start unlocks the bomb's button; key 1 fills it with its
// splash; a click arms the bomb and a click on the board fires it; key 3 unlocks the
// lightning; S starts the timer of a player who does not play relaxed, and its bar empties;
// Z leaves one second, the ticking runs, and at the empty bar the board hears the time-out
// once and the ticking stops. STONEROW_SHOTS=<folder> keeps a picture.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Random.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/panels/PowerUpPanel.h"
#include "match3/panels/TimerPanel.h"
#include "media/GameSound.h"
#include "ui/ProgressBar.h"
#include "ui/ToolTip.h"

namespace powerupbuttons {
namespace {

class PowerUpButtons : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

class TimeOutRecorder : public Match::IBoardStrategy {
public:
    void OnBoardValue(Match::CMatchBoard&, int type, int, float, const glm::ivec2&) override {
        timeOuts += type == Match::BVT_TimerRunOut;
    }
    int timeOuts = 0;
};

void SaveShot(const E2E::Frame& frame, const char* name) {
    if (const char* shots = std::getenv("STONEROW_SHOTS")) {
        const std::string path = std::string(shots) + "/" + name;
        stbi_write_png(path.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4);
    }
}

int16_t Charge(int type) { return g_Setting().User().ListEntry(IdList::PowerUpCharges, type, -99); }

void ButtonsAndTimerOnLevelOne() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::UsePlayerProfile(false, false);
    g_Setting().SetTutorialShowed("StoryDialogue-1");
    ASSERT_TRUE(game.ToMainMenu());
    ASSERT_TRUE(E2E::EnterVillage(game));
    // The board is the same on every run (the session seeds the random source from the
    // clock): what the bomb clears and what falls after it do not change from run to run.
    Core::SeedRand(2024);
    E2E::VillageToQuarry(game);
    ASSERT_TRUE(game.Run(1.0f));
    auto ui = Core::GetLayer("match3_ui");
    auto panel = ui->GetChildAs<CPowerUpPanel>("PowerUpPanel");
    auto timer = ui->GetChildAs<CTimerPanel>("TimerPanel");
    auto object = Core::GetLayer("match3_layer")->GetChildAs<Match::MatchLayerObject>("match3_object");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(timer, nullptr);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(panel->GetButtons().size(), 7u);
    const auto board = object->GetBoard();
    ASSERT_NE(board, nullptr);
    auto bomb = panel->GetPowerUpButton(1);
    auto lightning = panel->GetPowerUpButton(3);
    EXPECT_EQ(lightning->GetState(), PowerUpBtnState::Locked);

    // Play starts: the level's own power-up unlocks in front of the player.
    ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 10.0f));
    ASSERT_TRUE(game.RunUntil([&] { return bomb->GetState() == PowerUpBtnState::Unlocking; }, 1.0f));
    EXPECT_NE(bomb->GetLockSprite(), nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return bomb->GetState() == PowerUpBtnState::Charging; }, 1.5f));
    EXPECT_EQ(bomb->GetLockSprite(), nullptr);
    EXPECT_EQ(Charge(1), 0);
    EXPECT_EQ(Charge(3), -1);

    // S starts the timer of a player who does not play relaxed: the bar begins to empty.
    g_Setting().User().GetRelaxedMode() = false;
    game.PressKey(SDLK_s);
    ASSERT_TRUE(game.Run(2.0f));
    auto bar = timer->GetChildAs<Core::CProgressBar>("TimerProgress");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(timer->GetLimit(), 300.0f);
    EXPECT_LT(bar->GetValue(), 1.0f);
    EXPECT_GT(bar->GetValue(), 0.98f);

    // Key 1 fills the bomb: ready, with its splash.
    game.PressKey(SDLK_1);
    ASSERT_TRUE(game.Run(0.1f));
    EXPECT_EQ(Charge(1), 1000);
    EXPECT_EQ(bomb->GetState(), PowerUpBtnState::Ready);
    EXPECT_NE(bomb->GetChild("BonusBarSplash"), nullptr);
    // Key 3 unlocks the lightning; half a charge (as matches would give) shows its liquid
    // half up.
    game.PressKey(SDLK_3);
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_EQ(lightning->GetState(), PowerUpBtnState::Charging);
    g_Setting().User().SetListEntry(IdList::PowerUpCharges, 3, 500);
    ASSERT_TRUE(game.Run(0.5f));
    SaveShot(game.ReadFrame(), "powerup_buttons.png");

    // The full bomb's tutorial tip shows left of the column; the pointer coming onto the
    // bomb puts it away, and the button's own tip shows there instead, alone.
    auto tutorialTip = Core::GetLayer("tutorials_layer")->GetControl("powerUpTip");
    ASSERT_NE(tutorialTip, nullptr);
    EXPECT_TRUE(tutorialTip->IsVisible());
    game.MoveTo({1852, 300});
    ASSERT_TRUE(game.Run(0.5f));
    EXPECT_FALSE(tutorialTip->IsVisible());
    auto bombTip = std::dynamic_pointer_cast<Core::CToolTip>(bomb->GetChild("toolTip"));
    ASSERT_NE(bombTip, nullptr);
    EXPECT_TRUE(bombTip->IsHovered());
    EXPECT_GT(bombTip->GetPanel()->GetOpacity(), 0.9f);

    // A click arms the bomb, a click on the board fires it and the button drains.
    game.Click({1852, 300});
    ASSERT_TRUE(game.Run(0.1f));
    EXPECT_EQ(bomb->GetState(), PowerUpBtnState::Armed);
    EXPECT_EQ(board->GetActivePowerUp(), 1);
    game.Click({960, 540});
    ASSERT_TRUE(game.Run(0.7f));
    EXPECT_EQ(board->GetActivePowerUp(), 0);
    EXPECT_EQ(bomb->GetState(), PowerUpBtnState::Charging);
    EXPECT_EQ(Charge(1), 0);

    // Z leaves the timer one second: the ticking runs, then the time is up once, which ends
    // the level lost.
    auto timeOuts = std::make_shared<TimeOutRecorder>();
    board->AddStrategy(timeOuts);
    game.PressKey(SDLK_z);
    ASSERT_TRUE(game.Run(0.3f));
    EXPECT_TRUE(g_GameSound().IsSoundPlaying("timer_running_out"));
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_EQ(timeOuts->timeOuts, 1);
    EXPECT_EQ(bar->GetValue(), 0.0f);
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_EQ(timeOuts->timeOuts, 1);
    EXPECT_FALSE(g_GameSound().IsSoundPlaying("timer_running_out"));
    EXPECT_EQ(board->GetState(), Match::GBS_Failed);
    EXPECT_EQ(game.TopLayer(), "OutOfTimePopup");
    game.Shutdown();
}

TEST_F(PowerUpButtons, ALevelUnlocksFillsArmsFiresAndRunsOutOfTime) { E2E_RUN_ISOLATED(ButtonsAndTimerOnLevelOne); }

}  // namespace

}  // namespace powerupbuttons
