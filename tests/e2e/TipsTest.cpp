// Hover help and the tutorial bubble in the real game: on the options screen a pointer resting
// on an option box shows its tooltip after the delay, the volumes' names show a framed help,
// and the value labels follow the sliders; on the how-to screen the bubble appears over the
// stones on the first visit only, hides when clicked, and the walkers then wave. (Its chime is
// checked where time is the test's: the mixer plays in real time, which runs ahead here.)
#include <gtest/gtest.h>

#include <string>

#include "app/Setting.h"
#include "core/Atlas.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "e2e/GameSession.h"
#include "ui/CheckBox.h"
#include "ui/FramedAnim.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/ToolTip.h"
#include "ui/TutorialTip.h"

namespace tips {
namespace {

// Layout points (data/layers/menu.xml, data/layers/options.xml).
constexpr glm::ivec2 kHowToButton{960, 505};
constexpr glm::ivec2 kOptionsButton{960, 625};
constexpr glm::ivec2 kBackButton{960, 845};
constexpr glm::ivec2 kFullscreenBox{1080, 340};
constexpr glm::ivec2 kMusicName{440, 340};
constexpr int kTrackLeft = 550;
constexpr int kTrackY = 339;
constexpr glm::ivec2 kAway{200, 1000};

class Tips : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

template <class T>
std::shared_ptr<T> Control(const std::string& layer, const std::string& name) {
    auto l = Core::GetLayer(layer);
    return l ? l->GetChildAs<T>(name) : nullptr;
}

std::wstring LabelText(const std::string& name) {
    auto label = Control<Core::CText>("options_layer", name);
    return label ? label->GetText() : L"<no label " + std::wstring(name.begin(), name.end()) + L">";
}

void OptionTooltipsAndValueLabels() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    E2E::UsePlayerProfile(false, false);
    ASSERT_TRUE(game.ToMainMenu());
    game.Click(kOptionsButton);
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_EQ(game.TopLayer(), "options_layer");
    UserSetting& user = g_Setting().User();

    // Each volume shows its value with its name.
    EXPECT_EQ(LabelText("val_music"), L"Music: 40%");
    EXPECT_EQ(LabelText("val_sound"), L"Sounds: 80%");
    EXPECT_EQ(LabelText("val_ambient"), L"Ambience: 80%");
    EXPECT_EQ(LabelText("val_voice"), L"Voices: 80%");

    // A pointer resting on an option box shows the box's tooltip after the delay.
    auto box = Control<Core::CCheckBox>("options_layer", "chk_fullscreen");
    ASSERT_TRUE(box && box->GetToolTip()) << "the fullscreen box has no tooltip";
    auto tip = box->GetToolTip();
    game.MoveTo(kAway);
    ASSERT_TRUE(game.Step());
    const E2E::Frame before = game.ReadFrame();
    game.MoveTo(kFullscreenBox);
    ASSERT_TRUE(game.Step());
    EXPECT_TRUE(tip->IsHovered());
    EXPECT_FLOAT_EQ(tip->GetPanel()->GetOpacity(), 0.0f);
    ASSERT_TRUE(game.Run(0.4f));
    EXPECT_FLOAT_EQ(tip->GetPanel()->GetOpacity(), 1.0f);
    // At the pointer (window pixels scaled back to layout units may be a unit off).
    EXPECT_NEAR(tip->GetPanel()->GetPosition().x, kFullscreenBox.x, 2.0f);
    EXPECT_NEAR(tip->GetPanel()->GetPosition().y, kFullscreenBox.y, 2.0f);
    // The dark panel stands above the pointer, with its text.
    const E2E::Frame shown = game.ReadFrame();
    const glm::ivec3 panel = shown.Pixel({kFullscreenBox.x - 182, kFullscreenBox.y - 46});
    EXPECT_LT(panel.x + panel.y + panel.z, 250) << "no dark panel over the box";
    EXPECT_GT(shown.MeanDifference(before, kFullscreenBox.x - 190, kFullscreenBox.y - 76, 380, 60), 20.0);
    // Leaving: the panel fades out.
    game.MoveTo(kAway);
    ASSERT_TRUE(game.Run(0.4f));
    EXPECT_FLOAT_EQ(tip->GetPanel()->GetOpacity(), 0.0f);

    // Resting on the volumes' names shows their framed help beside the pointer.
    auto volumes = Control<Core::CToolTip>("options_layer", "tip_volumes");
    ASSERT_TRUE(volumes && volumes->IsFramed());
    EXPECT_EQ(Core::GetLayer("options_layer")->GetChildren().back(), volumes) << "the tooltips stand last";
    game.MoveTo(kMusicName);
    ASSERT_TRUE(game.Run(0.4f));
    EXPECT_FLOAT_EQ(volumes->GetPanel()->GetOpacity(), 1.0f);
    EXPECT_GT(volumes->GetFrameHeight(), 60.0f) << "the frame does not hold the text's lines";
    const glm::ivec3 parchment = game.ReadFrame().Pixel({kMusicName.x + 50, kMusicName.y});
    EXPECT_GT(parchment.x, 200) << "no framed panel beside the pointer";
    game.MoveTo(kAway);
    ASSERT_TRUE(game.Run(0.4f));

    // The value label follows the slider while it is dragged.
    auto music = Control<Core::CSlider>("options_layer", "slider_music");
    const int knobX = kTrackLeft + static_cast<int>(user.MusicVolume * 4.0f);
    game.MoveTo({knobX, kTrackY});
    ASSERT_TRUE(game.Step());
    game.Press({knobX, kTrackY});
    ASSERT_TRUE(game.Step());
    ASSERT_TRUE(music->IsDragging()) << "the press missed the knob";
    game.MoveTo({kTrackLeft + 100, kTrackY});
    ASSERT_TRUE(game.Step());
    EXPECT_EQ(LabelText("val_music"), L"Music: 25%");
    game.MoveTo({kTrackLeft + 300, kTrackY});
    ASSERT_TRUE(game.Step());
    game.Release({kTrackLeft + 300, kTrackY});
    ASSERT_TRUE(game.Step());
    EXPECT_EQ(LabelText("val_music"), L"Music: 75%");
    EXPECT_FLOAT_EQ(user.MusicVolume, 75.0f);
}

TEST_F(Tips, OptionTooltipsAndValueLabels) { E2E_RUN_ISOLATED(OptionTooltipsAndValueLabels); }

void TheBubbleShowsOnTheFirstVisitAndHidesWhenClicked() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    E2E::UsePlayerProfile(false, false);
    ASSERT_TRUE(game.ToMainMenu());
    ASSERT_FALSE(g_Setting().IsTutorialShowed("Tutorial_HowTo"));
    game.Click(kHowToButton);
    ASSERT_TRUE(game.Run(0.45f));
    ASSERT_EQ(game.TopLayer(), "howto_layer");

    auto tip = Control<Core::CTutorialTip>("howto_layer", "tutorial");
    ASSERT_TRUE(tip) << "the how-to screen has no tutorial bubble";
    EXPECT_TRUE(tip->IsShowed());
    EXPECT_EQ(tip->GetId(), "Tutorial_HowTo");
    EXPECT_TRUE(g_Setting().IsTutorialShowed("Tutorial_HowTo"));
    EXPECT_TRUE(g_Setting().IsTutorialShowing("Tutorial_HowTo"));
    ASSERT_TRUE(game.Run(0.8f));
    EXPECT_EQ(tip->GetState(), 1);
    // Above the stones, pointing down at them; its text is white on the dark bubble.
    const glm::vec2 at = tip->GetPanel()->GetPosition();
    EXPECT_LT(at.y, 486.0f);
    EXPECT_EQ(tip->GetArrow()->GetPosition(), glm::vec2(924, 484));
    const E2E::Frame frame = game.ReadFrame();
    const glm::ivec3 bubble = frame.Pixel({static_cast<int>(at.x) - 150, static_cast<int>(at.y) + 80});
    EXPECT_GT(bubble.y, bubble.x + 30) << "no teal bubble";
    EXPECT_NE(tip->GetLabel()->GetText().find(L"stones"), std::wstring::npos);

    auto left = Control<Core::CFramedAnim>("howto_layer", "walker_left");
    auto right = Control<Core::CFramedAnim>("howto_layer", "walker_right");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->GetShownFrame()->name, "walk_0.png");
    const E2E::Frame standing = game.ReadFrame();

    // A click on the bubble hides it; when it is gone the walkers wave.
    game.Click({static_cast<int>(at.x), static_cast<int>(at.y)});
    ASSERT_TRUE(game.Run(0.8f));
    EXPECT_EQ(tip->GetState(), -1);
    EXPECT_FALSE(g_Setting().IsTutorialShowing("Tutorial_HowTo"));
    EXPECT_EQ(left->GetShownFrame()->name, "wave_0.png");
    EXPECT_EQ(right->GetShownFrame()->name, "wave_0.png");
    const E2E::Frame waving = game.ReadFrame();
    EXPECT_GT(waving.MeanDifference(standing, 410, 520, 120, 180), 1.0) << "the left walker did not change";
    EXPECT_GT(waving.MeanDifference(standing, 1390, 520, 120, 180), 1.0) << "the right walker did not change";
    EXPECT_GT(waving.MeanDifference(standing, static_cast<int>(at.x) - 200, static_cast<int>(at.y) - 110, 400, 220),
              10.0)
        << "the bubble is still drawn";

    // The next visit shows no bubble.
    game.Click(kBackButton);
    ASSERT_TRUE(game.ToMainMenu());
    game.Click(kHowToButton);
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_EQ(game.TopLayer(), "howto_layer");
    EXPECT_FALSE(tip->IsShowed());
    EXPECT_FLOAT_EQ(tip->GetPanel()->GetOpacity(), 0.0f);
}

TEST_F(Tips, TheBubbleShowsOnTheFirstVisitAndHidesWhenClicked) {
    E2E_RUN_ISOLATED(TheBubbleShowsOnTheFirstVisitAndHidesWhenClicked);
}

}  // namespace

}  // namespace tips
