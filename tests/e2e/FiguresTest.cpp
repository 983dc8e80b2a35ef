// The walking figures of the how-to screen: flip-book controls from the layer file, one of
// them mirrored, standing still on their first frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/Atlas.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "e2e/GameSession.h"
#include "ui/FramedAnim.h"

namespace figures {
namespace {

constexpr glm::ivec2 kHowToButton{960, 505};
// Feet of the two figures (data/layers/menu.xml); each frame is 80 x 120 at scale 1.5.
constexpr glm::ivec2 kLeftFeet{470, 700};
constexpr glm::ivec2 kRightFeet{1450, 700};

class Figures : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void TheHowToScreenShowsTheWalkerAndItsMirror() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    ASSERT_TRUE(game.ToMainMenu());
    game.Click(kHowToButton);
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_EQ(game.TopLayer(), "howto_layer");

    auto layer = Core::GetLayer("howto_layer");
    ASSERT_NE(layer, nullptr);
    auto left = layer->GetChildAs<Core::CFramedAnim>("walker_left");
    auto right = layer->GetChildAs<Core::CFramedAnim>("walker_right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // Standing still on the first frame of the stride.
    ASSERT_NE(left->GetShownFrame(), nullptr);
    EXPECT_EQ(left->GetShownFrame()->name, "walk_0.png");
    EXPECT_FALSE(left->IsActive());
    EXPECT_EQ(right->GetScale(), glm::vec2(-1.5f, 1.5f));

    const E2E::Frame frame = game.ReadFrame();
    // The tunic is blue in the middle of each figure.
    for (glm::ivec2 feet : {kLeftFeet, kRightFeet}) {
        const glm::ivec3 tunic = frame.Pixel({feet.x, feet.y - 90});
        EXPECT_GT(tunic.z, tunic.x + 40) << "no figure at " << feet.x;
    }
    // The figure faces one way: its eye, dark on the skin, sits right of the middle of its
    // head (some 150 units above the feet); the mirror has it on the left.
    auto eyeSide = [&](glm::ivec2 feet) {
        int right = 0, left = 0;
        for (int dy = 146; dy <= 150; ++dy) {
            for (int dx = 3; dx <= 12; ++dx) {
                const glm::ivec3 r = frame.Pixel({feet.x + dx, feet.y - dy});
                const glm::ivec3 l = frame.Pixel({feet.x - dx, feet.y - dy});
                right += r.x + r.y + r.z < 250;
                left += l.x + l.y + l.z < 250;
            }
        }
        return glm::ivec2(left, right);
    };
    const glm::ivec2 original = eyeSide(kLeftFeet), mirror = eyeSide(kRightFeet);
    EXPECT_EQ(original.x, 0);
    EXPECT_GT(original.y, 0) << "no eye on the left figure";
    EXPECT_GT(mirror.x, 0) << "the right figure is not the left one mirrored";
    EXPECT_EQ(mirror.y, 0) << "the right figure is not the left one mirrored";
}

TEST_F(Figures, TheHowToScreenShowsTheWalkerAndItsMirror) {
    E2E_RUN_ISOLATED(TheHowToScreenShowsTheWalkerAndItsMirror);
}

}  // namespace

}  // namespace figures
