// The transition effects: what they do to the leaving and entering layers over time, and the
// fade's black quad.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "FaultWatch.h"
#include "core/Node.h"
#include "core/RenderDevice.h"
#include "core/TransitionEffects.h"
#include "platform/GpuFixture.h"

namespace {

using NodePtr = std::shared_ptr<Core::CNode>;

// Steps an effect in fixed frames and keeps what the node looked like after each.
struct Sample {
    // Time since the start of this Step call, not since the effect began.
    float time;
    float scale;
    float opacity;
};

// Updates first and samples afterwards, so the first sample lies one dt after the start and the
// untouched state is not recorded. The whole effect advances, while the node merely selects what
// is sampled. A second call carries on with the effect where the first stopped, but its sample
// times start again at dt.
std::vector<Sample> Step(CTransitionEffect& effect, const NodePtr& node, float dt, int frames) {
    std::vector<Sample> samples;
    for (int i = 1; i <= frames; ++i) {
        effect.Update(dt);
        samples.push_back({i * dt, node->GetScale().x, node->GetOpacity()});
    }
    return samples;
}

// Returns the first sample at or after the time, with a small tolerance for times such as 10 *
// 0.01f that round just below the wanted value. A time past the end gives the last sample, so the
// list must not be empty. The reference points into the list, which has to outlive it.
const Sample& At(const std::vector<Sample>& samples, float time) {
    for (const auto& s : samples)
        if (s.time >= time - 1e-4f) return s;
    return samples.back();
}

TEST(TransitionEffectsTest, FadeAlphaFollowsASineOverTheDuration) {
    // No device is opened in this test, so the fault about the 4x4 texture is expected. The watch
    // is declared before the effect so that it also covers the constructor.
    const ExpectFault expectedFault("Can't create texture (4x4)");
    CFadeEffect fade(1.0f);
    const int expected[] = {180, 255, 180};  // sin(pi/4), sin(pi/2), sin(3pi/4) times 255, truncated
    EXPECT_EQ(fade.GetAlpha(), 0);
    for (int alpha : expected) {
        fade.Update(0.25f);
        EXPECT_EQ(fade.GetAlpha(), alpha) << "elapsed " << fade.GetElapsed();
    }
    // At 0.75 of 1.0 the fade is still running, yet it has no actions: its alpha comes from the
    // elapsed time, and HasActions cannot tell when it is over.
    EXPECT_FALSE(fade.HasActions());
}

// With d = 0.3 the swell ends at 0.099 and the fade starts at 0.15. Forty frames of 0.01 reach
// 0.4, past the end, so the last sample shows the final state.
TEST(TransitionEffectsTest, RubberPopSwellsShrinksAndFadesOutOnHalfTheTime) {
    auto node = Core::CreateNode();
    CRubberEffect rubber(0.6f, true);  // works on d = 0.3
    rubber.OnLeave(node);
    const auto s = Step(rubber, node, 0.01f, 40);

    float peak = 0.0f;
    for (const auto& x : s) peak = std::max(peak, x.scale);
    EXPECT_NEAR(peak, 1.05f, 1e-4f);
    EXPECT_NEAR(At(s, 0.10f).scale, 1.05f, 2e-3f);  // the swell takes 0.33 d
    EXPECT_GT(At(s, 0.05f).scale, 1.0f);
    // At 0.20 the node is on its way down from 1.05 to 0.5, so both bounds are strict.
    EXPECT_LT(At(s, 0.20f).scale, 1.05f);
    EXPECT_GT(At(s, 0.20f).scale, 0.5f);
    for (const auto& x : s) {
        if (x.time <= 0.15f) {
            EXPECT_FLOAT_EQ(x.opacity, 1.0f) << x.time;  // the fade waits 0.5 d
        }
    }
    EXPECT_GT(At(s, 0.24f).opacity, 0.0f);
    EXPECT_LT(At(s, 0.24f).opacity, 1.0f);
    EXPECT_FLOAT_EQ(s.back().scale, 0.5f);
    EXPECT_FLOAT_EQ(s.back().opacity, 0.0f);
    EXPECT_FALSE(rubber.HasActions());

    // Entering layers are left alone by a popping rubber effect.
    auto entering = Core::CreateNode();
    // 0.3 is neither of the values a fade or a reset would write, so either one would show.
    entering->SetOpacity(0.3f);
    rubber.OnEnter(entering);
    EXPECT_FLOAT_EQ(entering->GetOpacity(), 0.3f);
    EXPECT_FALSE(rubber.HasActions());
}

TEST(TransitionEffectsTest, RubberOverlayGrowsPastFullSizeAndSettlesWhileFadingIn) {
    auto node = Core::CreateNode();
    CRubberEffect rubber(0.6f, false);
    auto leaving = Core::CreateNode();
    rubber.OnLeave(leaving);  // the kept layers are not animated
    EXPECT_FALSE(rubber.HasActions());

    rubber.OnEnter(node);
    // The layer is hidden by OnEnter itself, before the first Update, so it cannot be drawn at
    // full opacity for a frame.
    EXPECT_FLOAT_EQ(node->GetOpacity(), 0.0f);
    const auto s = Step(rubber, node, 0.01f, 40);
    // A linear growth from 0.5 to 1.05 over 0.201 would be up by about 0.027 after the first
    // frame, so this tolerance also demands a slow start.
    EXPECT_NEAR(s.front().scale, 0.5f, 0.01f);
    // The frame at 0.20 is too early for At, so this reads the one at 0.21, when settling has just
    // begun. The tolerance leaves room for that.
    EXPECT_NEAR(At(s, 0.201f).scale, 1.05f, 2e-3f);  // the growth takes 0.67 d
    EXPECT_FLOAT_EQ(At(s, 0.16f).opacity, 1.0f);     // the fade-in takes 0.5 d
    EXPECT_LT(At(s, 0.07f).opacity, 1.0f);
    EXPECT_FLOAT_EQ(s.back().scale, 1.0f);
    EXPECT_FALSE(rubber.HasActions());
}

TEST(TransitionEffectsTest, AlphaPopFadesLeavingLayersOutOneAfterAnother) {
    auto first = Core::CreateNode();
    auto second = Core::CreateNode();
    CAlphaEffect alpha(0.2f, true);
    alpha.OnLeave(first);
    alpha.OnLeave(second);
    // Four frames of 0.05 are exactly one duration of 0.2, enough for the first layer alone.
    Step(alpha, first, 0.05f, 4);
    EXPECT_FLOAT_EQ(first->GetOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(second->GetOpacity(), 1.0f);  // queued behind the first
    // Ten more frames cover the second fade and leave updates over for the finished actions to go.
    Step(alpha, second, 0.05f, 10);
    EXPECT_FLOAT_EQ(second->GetOpacity(), 0.0f);
    EXPECT_FALSE(alpha.HasActions());

    // Entering layers only get the reset.
    auto entering = Core::CreateNode();
    entering->SetOpacity(0.2f);
    entering->SetScale({0.5f, 0.5f});
    alpha.OnEnter(entering);
    EXPECT_FLOAT_EQ(entering->GetOpacity(), 1.0f);
    EXPECT_EQ(entering->GetScale(), glm::vec2(1.0f, 1.0f));
    EXPECT_FALSE(alpha.HasActions());
}

TEST(TransitionEffectsTest, AlphaOverlayFadesEnteringLayersIn) {
    auto node = Core::CreateNode();
    CAlphaEffect alpha(0.2f, false);
    alpha.OnLeave(Core::CreateNode());
    EXPECT_FALSE(alpha.HasActions());
    alpha.OnEnter(node);
    EXPECT_FLOAT_EQ(node->GetOpacity(), 0.0f);
    const auto s = Step(alpha, node, 0.05f, 6);
    EXPECT_GT(At(s, 0.1f).opacity, 0.0f);
    EXPECT_LT(At(s, 0.1f).opacity, 1.0f);
    EXPECT_FLOAT_EQ(s.back().opacity, 1.0f);
}

TEST(TransitionEffectsTest, NothingEffectBringsEnteringLayersBackFullyVisible) {
    auto node = Core::CreateNode();
    node->SetOpacity(0.4f);
    node->SetScale({0.5f, 0.5f});
    auto nothing = CreateNothingEffect(0.01f);
    nothing->OnLeave(node);
    // Leaving changes nothing; the reset comes with OnEnter and needs no Update.
    EXPECT_FLOAT_EQ(node->GetOpacity(), 0.4f);
    nothing->OnEnter(node);
    EXPECT_FLOAT_EQ(node->GetOpacity(), 1.0f);
    EXPECT_EQ(node->GetScale(), glm::vec2(1.0f, 1.0f));
    EXPECT_FALSE(nothing->HasActions());
}

// The fade draws a black full-screen quad over whatever is on screen.
TEST(TransitionEffectsTest, FadeQuadDarkensTheScreen) {
    ASSERT_TRUE(OpenTestDevice(48, 27));
    {
        // The inner scope destroys the fade, with whatever it holds on the device, before the
        // device is shut down.
        CFadeEffect fade(1.0f);
        // Draws the fade over a red screen and returns the red of a pixel near the middle. A
        // failed read that leaves the buffer empty gives -1, which no colour channel can equal.
        auto redAfterFade = [&]() {
            EXPECT_TRUE(Core::BeginRender(nullptr));
            // Maps a 1920 x 1080 space with y pointing down onto the 48 x 27 target, which has the
            // same proportions.
            Core::SetProjectionTransform(glm::ortho(0.0f, 1920.0f, 1080.0f, 0.0f, -100.0f, 100.0f));
            Core::ClearRender(255, 0, 0, 255);
            fade.Render();
            Core::EndRender();
            std::vector<std::uint8_t> rgba;
            EXPECT_TRUE(Core::ReadRenderPixels(24, 13, 1, 1, rgba));
            return rgba.empty() ? -1 : int(rgba[0]);
        };
        EXPECT_EQ(redAfterFade(), 255);  // alpha 0
        fade.Update(0.25f);
        // Black at alpha 180 leaves 255 - 180 = 75 of the red; the tolerance allows for rounding
        // in the blend.
        EXPECT_NEAR(redAfterFade(), 75, 3);  // alpha 180
        fade.Update(0.25f);
        EXPECT_EQ(redAfterFade(), 0);  // alpha 255
    }
    Core::ShutdownRenderDevice();
}

}  // namespace
