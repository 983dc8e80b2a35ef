// Particle effects in the real game: the title's banner twinkles (its region changes from
// frame to frame while the rest of the screen stands still), and the how-to screen bursts a
// light over its stones when it opens, which then ends.
#include <gtest/gtest.h>

#include <memory>

#include "core/LayerList.h"
#include "core/LayersController.h"
#include "e2e/GameSession.h"
#include "media/Emitter.h"

namespace {

constexpr glm::ivec2 kHowToButton{960, 505};
constexpr glm::ivec2 kBackButton{960, 845};

class Effects : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The burst under the how-to layer's "burst_spot", empty when there is none.
std::shared_ptr<CEmitter> HowToBurst() {
    auto layer = Core::GetLayer("howto_layer");
    if (!layer) return {};
    auto spot = layer->GetChild("burst_spot");
    if (!spot || spot->GetChildren().empty()) return {};
    return std::dynamic_pointer_cast<CEmitter>(spot->GetChildren().front());
}

void BannerTwinklesAndHowToBursts() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    ASSERT_TRUE(game.ToMainMenu());

    // The banner (its band at 590..1330 x 120..290) changes; the inside of a button below does
    // not (the landscape behind the menu moves, but the button covers it there, and a still
    // picture draws the same pixels, so any change in the banner is the twinkle).
    const E2E::Frame a = game.ReadFrame();
    ASSERT_TRUE(game.Run(0.25f));
    const E2E::Frame b = game.ReadFrame();
    EXPECT_GT(b.MeanDifference(a, 590, 120, 740, 170), 0.1) << "the banner does not twinkle";
    EXPECT_EQ(b.MeanDifference(a, 810, 705, 300, 70), 0.0) << "something else moved";

    // The how-to screen opens with a burst over the stones.
    game.Click(kHowToButton);
    ASSERT_TRUE(game.Run(0.45f));  // past the half of the fade: the screen is shown
    ASSERT_EQ(game.TopLayer(), "howto_layer");
    std::shared_ptr<CEmitter> burst = HowToBurst();
    ASSERT_TRUE(burst) << "no burst under burst_spot";
    ASSERT_NE(burst->GetEmitter(), nullptr) << "the effect GlowBoom3 did not load";
    EXPECT_FALSE(burst->IsPaused()) << "the layer script did not set it running";
    EXPECT_GT(burst->GetEmitter()->ParticleCount(), 0);
    EXPECT_FALSE(burst->IsFinished());
    ASSERT_TRUE(game.Run(0.2f));
    const E2E::Frame bursting = game.ReadFrame();

    // It ends: drawn with nothing left, finished, and the stones' region stands still again.
    ASSERT_TRUE(game.Run(2.5f));
    const E2E::Frame after = game.ReadFrame();
    EXPECT_TRUE(burst->IsFinished());
    EXPECT_EQ(burst->GetEmitter()->ParticleCount(), 0);
    // The stones and the burst below the tutorial bubble, whose arrow pulses above them.
    EXPECT_GT(after.MeanDifference(bursting, 700, 490, 520, 210), 2.0) << "no burst was drawn";
    ASSERT_TRUE(game.Run(0.3f));
    EXPECT_EQ(game.ReadFrame().MeanDifference(after, 700, 490, 520, 210), 0.0);

    // Opening the screen again bursts anew.
    game.Click(kBackButton);
    ASSERT_TRUE(game.Run(0.8f));
    game.Click(kHowToButton);
    ASSERT_TRUE(game.Run(0.45f));
    std::shared_ptr<CEmitter> again = HowToBurst();
    ASSERT_TRUE(again);
    EXPECT_NE(again, burst);
    EXPECT_GT(again->GetEmitter()->ParticleCount(), 0);
}

TEST_F(Effects, BannerTwinklesAndHowToBursts) { E2E_RUN_ISOLATED(BannerTwinklesAndHowToBursts); }

}  // namespace
