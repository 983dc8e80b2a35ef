// The level timer in fixed steps of 1/20 s: the bar and the ticking threshold, the one
// time-out, a restore after it, the almost-expired cheat, relaxed mode, the count's start,
// the half-time tutorials in their order, and the shadow's hovering.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match3/PowerUpPanelTestSupport.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/GameField.h"
#include "ui/ProgressBar.h"

namespace {

class TimerPanelTest : public poweruppaneltest::PanelsFixture {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        UseSounds({"timer_running_out", "timer_run_out"});
        g_Setting().User().GetCurrentLevel() = 1;
        g_Setting().SetTutorialShowed("Tutorial_7");
        g_Setting().SetTutorialShowed("Tutorial_31");
        Match::GetGameField().levelTime = 300.0f;
        ASSERT_NE(MakeTimer(), nullptr);
    }
    float Bar() { return timer->GetChildAs<Core::CProgressBar>("TimerProgress")->GetValue(); }
    int TimeOuts() const { return Values(Match::BVT_TimerRunOut); }
};

TEST_F(TimerPanelTest, TheBarEmptiesTicksInTheLastNinetySecondsAndTimesOutOnce) {
    timer->Start(123.0f);  // the argument is not read: the limit is the map's
    EXPECT_EQ(timer->GetLimit(), 300.0f);
    Step(150.0f);
    EXPECT_NEAR(Bar(), 0.5f, 1e-3f);
    Step(59.0f);
    EXPECT_EQ(Playing("timer_running_out"), 0);
    Step(2.0f);
    EXPECT_EQ(Playing("timer_running_out"), 1);
    Step(88.0f);
    EXPECT_EQ(TimeOuts(), 0);
    Step(2.0f);
    EXPECT_EQ(TimeOuts(), 1);
    EXPECT_EQ(timer->GetElapsed(), 300.0f);
    EXPECT_EQ(Playing("timer_run_out"), 1);
    // The mixer stops the ticking on its own thread, at its next pass.
    for (int wait = 0; wait < 100 && Playing("timer_running_out") > 0; ++wait) SDL_Delay(10);
    EXPECT_EQ(Playing("timer_running_out"), 0);
    Step(5.0f);
    EXPECT_EQ(TimeOuts(), 1);
    // The time-out has ended the level lost.
    EXPECT_EQ(b->GetState(), Match::GBS_Failed);

    // "Out of time"'s "Continue" resumes the level, which restores the last minute: one second
    // of animation during which the clock stands still, the bar refills to one minute left
    // and the ticking starts again.
    object->ReceiveMessage(Message("resurrect", ""));
    Step(0.5f);
    EXPECT_NEAR(timer->GetElapsed(), 270.0f, 0.5f);
    EXPECT_NEAR(Bar(), 0.1f, 2e-3f);
    EXPECT_EQ(Playing("timer_running_out"), 1);
    Step(0.5f);
    EXPECT_NEAR(timer->GetElapsed(), 240.0f, 0.06f);
    Step(1.0f);
    EXPECT_NEAR(timer->GetElapsed(), 241.0f, 0.11f);
    EXPECT_EQ(TimeOuts(), 1);
}

TEST_F(TimerPanelTest, AlmostExpiredTimesOutAfterOneSecond) {
    timer->Start(0.0f);
    Step(10.0f);
    timer->SetAlmostExpired();
    Step(0.95f);
    EXPECT_EQ(TimeOuts(), 0);
    Step(0.1f);
    EXPECT_EQ(TimeOuts(), 1);
}

TEST_F(TimerPanelTest, CountsOnlyOnceStartedOutsideRelaxedModeWhileEnabled) {
    // Built, shown or enabled: still.
    timer->ReceiveMessage(Message("show", ""));
    Step(20.0f);
    EXPECT_EQ(timer->GetElapsed(), 0.0f);
    EXPECT_EQ(TimeOuts(), 0);
    // Relaxed: Start leaves it disabled, and a "show" does not make it count.
    g_Setting().User().GetRelaxedMode() = true;
    timer->Start(0.0f);
    EXPECT_FALSE(timer->GetEnable());
    timer->ReceiveMessage(Message("show", ""));
    Step(400.0f);
    EXPECT_EQ(timer->GetElapsed(), 0.0f);
    EXPECT_EQ(TimeOuts(), 0);
    // Started for real; "hide" stops the count and "show" resumes it.
    g_Setting().User().GetRelaxedMode() = false;
    timer->Start(0.0f);
    Step(10.0f);
    EXPECT_NEAR(timer->GetElapsed(), 10.0f, 1e-3f);
    timer->ReceiveMessage(Message("hide", ""));
    Step(10.0f);
    EXPECT_NEAR(timer->GetElapsed(), 10.0f, 1e-3f);
    timer->ReceiveMessage(Message("show", ""));
    Step(10.0f);
    EXPECT_NEAR(timer->GetElapsed(), 20.0f, 1e-3f);
    // A level without a time limit stays idle.
    Match::GetGameField().levelTime = 0.0f;
    timer->Start(0.0f);
    Step(5.0f);
    EXPECT_EQ(timer->GetElapsed(), 0.0f);
    EXPECT_EQ(TimeOuts(), 0);
}

TEST_F(TimerPanelTest, HalfTimeOpensTheConfirmOnLevelTwoThenAsksForTheTipUntilItIsShown) {
    for (int level : {2, 3}) {
        SCOPED_TRACE(level);
        g_Setting().User() = UserSetting();
        g_Setting().User().Lists[IdList::PowerUpCharges] = std::vector<int16_t>(8, -1);
        g_Setting().User().GetCurrentLevel() = level;
        confirm->messages.clear();
        tutorials->messages.clear();
        timer->Start(0.0f);
        Step(149.0f);
        timer->Update(0.9f);
        EXPECT_TRUE(confirm->messages.empty());
        EXPECT_TRUE(tutorials->messages.empty());
        timer->Update(0.2f);  // past half time
        std::size_t asked = 0;
        if (level == 2) {
            EXPECT_EQ(confirm->messages,
                      (std::vector<std::string>{"SetParentGroup:match3", "SetParentLayer:match3_layer",
                                                "SetResultCommand:none", "SetCaptionById:Tutorials.Tutorial_31",
                                                "ShowDontShowAgain:false", "SetSingleButton:true"}));
            EXPECT_TRUE(g_Setting().IsTutorialShowed("Tutorial_31"));
            EXPECT_TRUE(tutorials->messages.empty());  // not in the confirm's frame
        } else {
            EXPECT_TRUE(confirm->messages.empty());
            EXPECT_FALSE(g_Setting().IsTutorialShowed("Tutorial_31"));
            asked = 1;
        }
        Step(0.1f);
        EXPECT_EQ(tutorials->messages, (std::vector<std::string>(asked + 2, "ShowTutorial:Tutorial_7")));
        g_Setting().SetTutorialShowed("Tutorial_7");
        Step(0.05f);
        Step(1.0f);
        EXPECT_EQ(confirm->messages.size(), level == 2 ? 6u : 0u);
        EXPECT_EQ(tutorials->messages.size(), asked + 3);  // asked once more, then no longer
    }
}

TEST_F(TimerPanelTest, TheShadowTakesHoveringOnlyWhileRunning) {
    timer->Start(0.0f);
    EXPECT_TRUE(timer->MouseMove({610, 10}));
    EXPECT_FALSE(timer->MouseMove({100, 500}));
    timer->SetEnable(false);
    EXPECT_FALSE(timer->MouseMove({610, 10}));
}

}  // namespace
