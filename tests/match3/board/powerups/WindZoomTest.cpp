// The wind and the zoom in fixed steps: the wind's speed factor for the camera from its
// start to its finish (also when the board goes mid-wind), its screen-wide effect and fades,
// its count-down and flag; the zoom's easing from whatever scale the board has, its hold,
// its easing back and finish, a long frame; and the button's refusal of a second one of a
// kind while one runs.
#include <gtest/gtest.h>

#include <memory>

#include "match3/board/powerups/PowerUpBoardFixture.h"
#include "match3/board/powerups/PowerUpButtonClick.h"
#include "media/Emitter.h"

namespace {

using Match::CWind;
using Match::CZoom;

class WindZoomTest : public powerup2test::PowerUpBoardFixture {};

std::vector<float> ValuesOf(const std::vector<boardtest::RecordingStrategy::Value>& values) {
    std::vector<float> out;
    for (const auto& v : values) out.push_back(v.value);
    return out;
}

TEST_F(WindZoomTest, TheWindDoublesTheDriftForItsTwentyOneSecondsWithStreaksOverTheScreen) {
    auto p = Fire(4, 0, 0);
    ASSERT_NE(p, nullptr);
    auto* wind = dynamic_cast<CWind*>(p.get());
    EXPECT_TRUE(CWind::Active);
    auto factors = Values(Match::BVT_PanSpeedFactor);
    ASSERT_EQ(factors.size(), 1u);
    EXPECT_EQ(factors[0].id, 4);
    EXPECT_FLOAT_EQ(factors[0].value, 2.0f);
    // The camera finds the streaks by name on the effects node, over the whole layout.
    const auto effect = wind->GetEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(board->GetEffectsNode()->GetChild("Wind"), effect);
    EXPECT_EQ(effect->GetPosition(), glm::vec2(960.0f, 540.0f));
    EXPECT_EQ(effect->GetScale(), glm::vec2(2.0f, 1.5f));
    EXPECT_TRUE(effect->IsLooped());
    EXPECT_FLOAT_EQ(wind->RemainingTime, 21.0f);
    Step(0.25f);
    EXPECT_NEAR(effect->GetOpacity(), 0.15f, 0.01f);
    Step(0.3f);
    EXPECT_FLOAT_EQ(effect->GetOpacity(), 0.3f);

    // The camera drives the opacity meanwhile; the fade out starts from where it left it.
    Step(18.9f);
    effect->SetOpacity(0.6f);
    Step(0.3f);
    EXPECT_NEAR(effect->GetOpacity(), 0.3f, 0.03f);
    Step(0.3f);
    EXPECT_FLOAT_EQ(effect->GetOpacity(), 0.0f);
    // No match all along: the count-down alone ends it, after 21 s.
    Step(0.9f);
    EXPECT_FALSE(p->IsFinished());
    EXPECT_TRUE(CWind::Active);
    Step(0.2f);
    EXPECT_FALSE(board->GetPanelWorker().HasActions());
    EXPECT_EQ(ValuesOf(Values(Match::BVT_PanSpeedFactor)), (std::vector<float>{2.0f, 1.0f}));
    EXPECT_EQ(Values(Match::BVT_PanSpeedFactor).back().id, 4);
    EXPECT_EQ(board->GetEffectsNode()->GetChild("Wind"), nullptr);
    EXPECT_FALSE(CWind::Active);
}

TEST_F(WindZoomTest, ABoardTornDownMidWindRestoresTheDriftAndClearsTheFlag) {
    Fire(4, 0, 0);
    Step(3.0f);
    board->TearDown();
    EXPECT_EQ(ValuesOf(Values(Match::BVT_PanSpeedFactor)), (std::vector<float>{2.0f, 1.0f}));
    EXPECT_FALSE(CWind::Active);
}

TEST_F(WindZoomTest, TheZoomEasesFromTheBoardsScaleToPointEightHoldsThenEasesBackAndOnlyThenFinishes) {
    UseSounds({"zoom"});
    // Steps of an eighth of a second, which add up exactly.
    const float dt = 0.125f;
    // A flight has left the board zoomed.
    board->SetScale(0.9f, 0.9f);
    auto p = Fire(5, 0, 0);
    ASSERT_NE(p, nullptr);
    auto* zoom = dynamic_cast<CZoom*>(p.get());
    EXPECT_TRUE(CZoom::Active);
    EXPECT_EQ(Playing("zoom"), 1);
    ASSERT_EQ(board->GetEffectsNode()->GetChildren().size(), 2u);
    for (const auto& node : board->GetEffectsNode()->GetChildren()) {
        EXPECT_EQ(node->GetPosition(), glm::vec2(960.0f, 540.0f));
        EXPECT_FALSE(std::dynamic_pointer_cast<CEmitter>(node)->IsLooped());
    }
    Step(0.25f, dt);
    EXPECT_NEAR(board->GetScale().x, 0.85f, 1e-5f);
    EXPECT_EQ(board->GetScale().y, board->GetScale().x);
    Step(0.25f, dt);
    EXPECT_FLOAT_EQ(board->GetScale().x, 0.8f);
    // Every easing step told the camera; the hold tells it nothing.
    EXPECT_EQ(Values(Match::BVT_RefreshBoardPos).size(), 4u);
    EXPECT_FLOAT_EQ(zoom->GetEasingElapsed(), -1.0f);
    Step(10.0f, dt);
    EXPECT_EQ(Values(Match::BVT_RefreshBoardPos).size(), 4u);
    EXPECT_FLOAT_EQ(board->GetScale().x, 0.8f);

    // The camera zoomed meanwhile: the way back starts from there once 16 s are over.
    board->SetScale(0.7f, 0.7f);
    Step(5.375f, dt);
    EXPECT_FLOAT_EQ(board->GetScale().x, 0.7f);
    EXPECT_FLOAT_EQ(zoom->GetTargetScale(), 0.8f);
    Step(0.125f, dt);
    EXPECT_FLOAT_EQ(zoom->GetTargetScale(), 1.0f);
    EXPECT_FALSE(p->IsFinished());
    Step(0.125f, dt);
    EXPECT_NEAR(board->GetScale().x, 0.85f, 1e-5f);
    EXPECT_TRUE(CZoom::Active);
    Step(0.125f, dt);
    EXPECT_FALSE(p->IsFinished());
    Step(0.125f, dt);
    EXPECT_FLOAT_EQ(board->GetScale().x, 1.0f);
    EXPECT_TRUE(p->IsFinished());
    EXPECT_EQ(Values(Match::BVT_RefreshBoardPos).size(), 8u);
    Step(dt, dt);
    EXPECT_FALSE(board->GetPanelWorker().HasActions());
    EXPECT_TRUE(board->GetEffectsNode()->GetChildren().empty());
    EXPECT_FALSE(CZoom::Active);
}

TEST_F(WindZoomTest, ALongFrameEndsAZoomEasingAtOnce) {
    auto p = Fire(5, 0, 0);
    auto* zoom = dynamic_cast<CZoom*>(p.get());
    board->GetPanelWorker().UpdateActions(2.0f);
    EXPECT_FLOAT_EQ(board->GetScale().x, 0.8f);
    EXPECT_FLOAT_EQ(zoom->GetEasingElapsed(), -1.0f);
    EXPECT_EQ(Values(Match::BVT_RefreshBoardPos).size(), 1u);
    // One long frame past the count-down: the way back is done in that frame too.
    board->GetPanelWorker().UpdateActions(20.0f);
    EXPECT_FLOAT_EQ(board->GetScale().x, 1.0f);
    EXPECT_TRUE(p->IsFinished());
    board->GetPanelWorker().UpdateActions(0.01f);
    EXPECT_FALSE(CZoom::Active);
    // A board torn down mid-zoom keeps its scale.
    Fire(5, 0, 0);
    board->GetPanelWorker().UpdateActions(0.25f);
    EXPECT_NEAR(board->GetScale().x, 0.9f, 1e-5f);
    board->TearDown();
    EXPECT_NEAR(board->GetScale().x, 0.9f, 1e-5f);
    EXPECT_FALSE(CZoom::Active);
}

class WindZoomButtonTest : public powerup2test::LayerObjectFixture {};

TEST_F(WindZoomButtonTest, TheButtonRefusesASecondWindOrZoomWhileOneOfItsKindRuns) {
    auto running = [this](int type) {
        int n = 0;
        for (const auto& action : b->GetPanelWorker().GetRunningActions()) {
            auto* p = dynamic_cast<Match::CPowerUpsBase*>(action.get());
            n += p && p->GetType() == type;
        }
        return n;
    };
    EXPECT_TRUE(PowerUpButtonClick(4, true));
    EXPECT_FALSE(PowerUpButtonClick(4, true));
    // A wind and a zoom may run together.
    EXPECT_TRUE(PowerUpButtonClick(5, true));
    EXPECT_FALSE(PowerUpButtonClick(5, true));
    EXPECT_EQ(running(4), 1);
    EXPECT_EQ(running(5), 1);
    EXPECT_TRUE(IsPowerUpRunning(4));
    EXPECT_TRUE(IsPowerUpRunning(5));
    EXPECT_FALSE(IsPowerUpRunning(6));
    // Once the wind is over a new one may blow.
    StepLevel(21.2f);
    EXPECT_EQ(running(4), 0);
    EXPECT_FALSE(IsPowerUpRunning(4));
    EXPECT_TRUE(PowerUpButtonClick(4, true));
    EXPECT_EQ(running(4), 1);
}

}  // namespace
