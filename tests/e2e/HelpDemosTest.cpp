// The help's demonstrations in the real game: the "?" disc opens the book; on each of the
// pages p0 to p4 and p6 its demonstration loops: at its restart the dark cover lies over it,
// and half a second into a cycle and a second later the picture in the demonstration's frame
// differs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "e2e/GameSession.h"
#include "frontend/HelpLayerObject.h"
#include "frontend/help/HelpAnimation_1.h"
#include "frontend/help/HelpAnimation_2.h"
#include "frontend/help/HelpAnimation_3.h"
#include "frontend/help/HelpAnimation_4.h"
#include "frontend/help/HelpAnimation_5.h"
#include "frontend/help/HelpAnimation_6.h"

namespace {

constexpr glm::ivec2 kHelpDisc{1620, 48};
// The demonstrations' frame on the right page: the layer's corner (410, 150) + (578, 150).
constexpr int kFrameX = 988, kFrameY = 300, kFrameW = 460, kFrameH = 380;

class HelpDemos : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

template <class T>
std::shared_ptr<Core::CNode> CoverOf(const std::shared_ptr<Core::CControl>& demo) {
    auto typed = std::dynamic_pointer_cast<T>(demo);
    if (!typed) return nullptr;
    EXPECT_TRUE(typed->IsReady()) << "the layer file lacks a piece of " << demo->GetType();
    return typed->GetCover();
}

void EachDemonstrationLoops() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    E2E::UsePlayerProfile(false, false);
    ASSERT_TRUE(game.ToMainMenu());
    game.MoveTo(kHelpDisc);
    ASSERT_TRUE(game.Step());
    game.Click(kHelpDisc);
    ASSERT_TRUE(game.Run(0.3f));
    ASSERT_EQ(game.TopLayer(), "help_layer");
    auto help = Core::GetLayer("help_layer")->GetChildAs<HelpLayerObject>("help_object");
    ASSERT_NE(help, nullptr);

    const std::pair<int, std::function<std::shared_ptr<Core::CNode>(const std::shared_ptr<Core::CControl>&)>> pages[] =
        {{0, CoverOf<CHelpAnimation_1>}, {1, CoverOf<CHelpAnimation_2>}, {2, CoverOf<CHelpAnimation_3>},
         {3, CoverOf<CHelpAnimation_4>}, {4, CoverOf<CHelpAnimation_5>}, {6, CoverOf<CHelpAnimation_6>}};
    for (const auto& [page, coverOf] : pages) {
        SCOPED_TRACE("page " + std::to_string(page));
        help->ReceiveMessage(Message("ShowPage", std::to_string(page)));
        auto demo = help->GetPage(page)->GetControl("demo");
        ASSERT_NE(demo, nullptr) << "no demonstration on the page";
        const auto cover = coverOf(demo);
        ASSERT_NE(cover, nullptr) << "not the page's demonstration, or it stands still";

        // The restart: the cover dark over the demonstration.
        ASSERT_TRUE(game.RunUntil([&] { return cover->GetOpacity() > 0.9f; }, 10.0f, 40));
        const glm::vec4 centre = cover->GetWorldMatrix() * glm::vec4(32.0f, 32.0f, 0.0f, 1.0f);
        const glm::ivec3 dark = game.ReadFrame().Pixel({static_cast<int>(centre.x), static_cast<int>(centre.y)});
        EXPECT_LT(dark.r, 70);
        EXPECT_LT(dark.g, 70);
        EXPECT_LT(dark.b, 70);

        // Half a second into the next cycle the cover has gone; a second later the picture
        // differs.
        ASSERT_TRUE(game.RunUntil([&] { return cover->GetOpacity() == 0.0f; }, 2.0f, 16));
        const E2E::Frame early = game.ReadFrame();
        EXPECT_GT(early.LitShare(), 0.9);
        ASSERT_TRUE(game.Run(1.0f));
        EXPECT_GT(game.ReadFrame().MeanDifference(early, kFrameX, kFrameY, kFrameW, kFrameH), 0.3)
            << "the demonstration stands still";
    }
}

TEST_F(HelpDemos, EachDemonstrationLoops) { E2E_RUN_ISOLATED(EachDemonstrationLoops); }

}  // namespace
