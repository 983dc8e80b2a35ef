// The options screen in the real game: the title's "Options" alpha button cross-fades under
// the pointer and leads to the options screen, which shows the profile; dragging the music
// slider changes the playing music's volume and the profile together; "Ask before quitting"
// decides whether "Quit" asks; "Back" is locked while the screen fades in and then returns to
// the title. The quit confirmation's "Don't ask again" stops the question.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <SDL.h>

#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/RenderDevice.h"
#include "e2e/GameSession.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "ui/ButtonAlpha.h"
#include "ui/CheckBox.h"
#include "ui/ProgressBar.h"
#include "ui/RadioGroup.h"
#include "ui/Slider.h"

namespace optionsscreen {
namespace {

// Layout points (data/layers/menu.xml, data/layers/options.xml).
constexpr glm::ivec2 kOptionsButton{960, 625};
constexpr glm::ivec2 kBackButton{960, 855};
// The music slider's track runs from x 550 to 950 at y 339 (volume 0 to 100).
constexpr int kTrackLeft = 550;
constexpr int kTrackY = 339;
constexpr glm::ivec2 kCursorBox{1080, 480};
constexpr glm::ivec2 kDefaultsButton{660, 706};
constexpr glm::ivec2 kConfirmQuitBox{1080, 550};
constexpr glm::ivec2 kDontAskBox{790, 730};
constexpr glm::ivec2 kStayButton{960, 515};
constexpr glm::ivec2 kQuitButton{1680, 995};
constexpr glm::ivec2 kAway{200, 1000};
// The quit confirmation's panel (at y 260) draws its inner frame line 506 units lower.
constexpr float kPanelInnerLineY = 766.0f;

template <class T>
std::shared_ptr<T> OptionsControl(const std::string& name) {
    auto layer = Core::GetLayer("options_layer");
    return layer ? layer->GetChildAs<T>(name) : nullptr;
}

class OptionsScreen : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void OptionsFromTheTitleAndBack() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    E2E::UsePlayerProfile(false, false);
    ASSERT_TRUE(game.ToMainMenu());
    auto title = Core::GetLayer("mainmenu_layer");
    auto options = title->GetChildAs<Core::CButtonAlpha>("btn_options");
    ASSERT_TRUE(options) << "the title has no Options alpha button";
    const E2E::Frame before = game.ReadFrame();

    // The sparkle waits until the pointer comes.
    auto sparkle = options->GetOverEmitter();
    ASSERT_TRUE(sparkle && sparkle->GetEmitter()) << "the Options button has no sparkle";
    EXPECT_EQ(sparkle->GetEmitter()->ParticleCount(), 0);

    // Under the pointer the over picture fades in over the button's speed, and it sparkles.
    game.MoveTo(kOptionsButton);
    ASSERT_TRUE(game.Step());
    EXPECT_EQ(options->GetState(), Core::CButtonAlpha::Over);
    ASSERT_TRUE(game.Run(0.4f));
    EXPECT_FLOAT_EQ(options->GetOverPart()->GetOpacity(), 1.0f);
    EXPECT_GT(game.ReadFrame().MeanDifference(before, 760, 570, 400, 110), 4.0) << "no over picture";
    EXPECT_GT(sparkle->GetEmitter()->ParticleCount(), 0) << "no sparkle under the pointer";
    // Away from it the sparkle stops, and comes back with the pointer.
    game.MoveTo(kAway);
    ASSERT_TRUE(game.Step());
    EXPECT_EQ(sparkle->GetEmitter()->ParticleCount(), 0);
    game.MoveTo(kOptionsButton);
    ASSERT_TRUE(game.Run(0.2f));
    EXPECT_GT(sparkle->GetEmitter()->ParticleCount(), 0);
    game.Press(kOptionsButton);
    ASSERT_TRUE(game.Step());
    EXPECT_EQ(options->GetState(), Core::CButtonAlpha::Down);
    game.Release(kOptionsButton);
    ASSERT_TRUE(game.Run(0.8f));
    ASSERT_EQ(game.TopLayer(), "options_layer");

    // The controls show the profile (a new player's: music 40, others 80, cursor on, asks).
    auto music = OptionsControl<Core::CSlider>("slider_music");
    auto musicBar = OptionsControl<Core::CProgressBar>("bar_music");
    ASSERT_TRUE(music && musicBar);
    UserSetting& user = g_Setting().User();
    EXPECT_FLOAT_EQ(music->GetValue(), user.MusicVolume);
    EXPECT_FLOAT_EQ(musicBar->GetValue(), user.MusicVolume);
    EXPECT_FLOAT_EQ(OptionsControl<Core::CSlider>("slider_sound")->GetValue(), user.SoundVolume);
    EXPECT_EQ(OptionsControl<Core::CCheckBox>("chk_cursor")->IsChecked(), user.CustomCursor);
    EXPECT_EQ(OptionsControl<Core::CCheckBox>("chk_confirmquit")->IsChecked(), user.ConfirmQuitGame);
    auto cursors = OptionsControl<Core::CRadioGroup>("CursorsRadio");
    EXPECT_EQ(cursors->GetCheckedName(), user.CustomCursorName);
    EXPECT_GT(game.ReadFrame().LitShare(), 0.95) << "the options screen is (partly) black";

    // Told that the window changed, the screen re-reads the window options, silently.
    auto keepShape = OptionsControl<Core::CCheckBox>("chk_keepshape");
    user.WideScreen = !keepShape->IsChecked();
    Core::GetLayer("options_layer")->PostMessage(Message("options_layer", "UpdateAspectRatio"));
    EXPECT_EQ(keepShape->IsChecked(), user.WideScreen);
    const bool fullscreen = (SDL_GetWindowFlags(Core::GetRenderWindow()) & SDL_WINDOW_FULLSCREEN) != 0;
    EXPECT_EQ(OptionsControl<Core::CCheckBox>("chk_fullscreen")->IsChecked(), fullscreen);

    // "Back" is locked while the screen fades in.
    EXPECT_FALSE(OptionsControl<Core::CButtonAlpha>("btn_back")->GetEnable());
    ASSERT_TRUE(game.Run(0.2f));

    // Dragging the music knob to three quarters of the track.
    const int knobX = kTrackLeft + static_cast<int>(user.MusicVolume * 4.0f);
    game.MoveTo({knobX, kTrackY});
    ASSERT_TRUE(game.Step());
    game.Press({knobX, kTrackY});
    ASSERT_TRUE(game.Step());
    ASSERT_TRUE(music->IsDragging()) << "the press missed the knob";
    game.MoveTo({kTrackLeft + 300, kTrackY + 40});
    ASSERT_TRUE(game.Step());
    game.Release({kTrackLeft + 300, kTrackY + 40});
    ASSERT_TRUE(game.Step());
    EXPECT_FLOAT_EQ(music->GetValue(), 75.0f);
    EXPECT_FLOAT_EQ(musicBar->GetValue(), 75.0f) << "the bar does not follow the slider";
    EXPECT_FLOAT_EQ(user.MusicVolume, 75.0f) << "the profile did not change";
    EXPECT_EQ(g_GameSound().GetVolume(Core::kSoundMusic), Core::PercentToMixerVolume(75))
        << "the playing music's volume did not change";

    // "Defaults" shows while the pointer rests over the volumes and puts back a new game's.
    auto defaults = OptionsControl<Core::CControl>("btn_defaults");
    ASSERT_TRUE(defaults);
    game.MoveTo(kAway);
    ASSERT_TRUE(game.Run(0.4f));
    EXPECT_FLOAT_EQ(defaults->GetOpacity(), 0.0f);
    game.MoveTo(kDefaultsButton);
    ASSERT_TRUE(game.Run(0.4f));
    EXPECT_FLOAT_EQ(defaults->GetOpacity(), 1.0f);
    game.Click(kDefaultsButton);
    EXPECT_FLOAT_EQ(user.MusicVolume, 40.0f);
    EXPECT_FLOAT_EQ(music->GetValue(), 40.0f);
    EXPECT_FLOAT_EQ(musicBar->GetValue(), 40.0f);
    EXPECT_EQ(g_GameSound().GetVolume(Core::kSoundMusic), Core::PercentToMixerVolume(40));

    // Choosing the second pointer.
    game.Click({1240, 700});
    EXPECT_EQ(cursors->GetCheckedName(), "OptionsCursor2");
    EXPECT_EQ(user.CustomCursorName, "OptionsCursor2");

    // Switching the custom cursor off locks the pointer choice.
    game.Click(kCursorBox);
    EXPECT_FALSE(user.CustomCursor);
    EXPECT_FALSE(cursors->IsGroupEnabled());
    game.Click({1390, 700});  // locked: no choice
    EXPECT_EQ(user.CustomCursorName, "OptionsCursor2");
    game.Click(kCursorBox);
    EXPECT_TRUE(user.CustomCursor);
    EXPECT_TRUE(cursors->IsGroupEnabled());

    // "Ask before quitting" is the profile's question before quitting.
    ASSERT_TRUE(user.ConfirmQuitGame);
    game.Click(kConfirmQuitBox);
    EXPECT_FALSE(user.ConfirmQuitGame);
    game.Click(kConfirmQuitBox);
    EXPECT_TRUE(user.ConfirmQuitGame);

    // Back to the title.
    game.MoveTo(kAway);
    ASSERT_TRUE(game.Step());
    ASSERT_TRUE(OptionsControl<Core::CButtonAlpha>("btn_back")->GetEnable()) << "the lock did not end";
    game.MoveTo(kBackButton);
    ASSERT_TRUE(game.Step());
    game.Click(kBackButton);
    ASSERT_TRUE(game.Run(0.8f));
    EXPECT_EQ(game.TopLayer(), "mainmenu_layer");
    EXPECT_FALSE(LayersController::HasLayer("options_layer"));
    // The title shows its buttons as the pointer now stands, on none of them: "Options",
    // clicked on the way in, has dropped its over picture and its sparkle.
    EXPECT_EQ(options->GetState(), Core::CButtonAlpha::Normal);
    EXPECT_FLOAT_EQ(options->GetOverPart()->GetOpacity(), 0.0f);
    EXPECT_EQ(sparkle->GetEmitter()->ParticleCount(), 0) << "the Options button still sparkles";
    EXPECT_LT(game.ReadFrame().MeanDifference(before, 760, 570, 400, 110), 4.0) << "the over picture stayed";

    // Asked before quitting: "Quit" shows the confirmation.
    game.Click(kQuitButton);
    ASSERT_TRUE(game.Run(0.6f)) << "the game ended without asking";
    EXPECT_EQ(game.TopLayer(), "confirmexit_layer");
}

TEST_F(OptionsScreen, OptionsFromTheTitleAndBack) { E2E_RUN_ISOLATED(OptionsFromTheTitleAndBack); }

// A player asked before quitting is offered "Don't ask again"; checked, it clears the
// question, and the next "Quit" ends the game at once.
void DontAskAgainClearsTheQuestion() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    E2E::UsePlayerProfile(false, false);
    ASSERT_TRUE(game.ToMainMenu());
    auto confirm = Core::GetLayer("confirmexit_layer");
    ASSERT_TRUE(confirm);
    auto row = confirm->GetControl("dont_ask_row");
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->IsVisible()) << "offered before the game asks";

    game.Click(kQuitButton);
    ASSERT_TRUE(game.Run(0.6f)) << "the game ended without asking";
    ASSERT_EQ(game.TopLayer(), "confirmexit_layer");
    EXPECT_TRUE(row->IsVisible());
    auto box = row->GetChildAs<Core::CCheckBox>("chk_dont_ask");
    ASSERT_TRUE(box);
    // The box lies on the parchment, above the panel's inner frame line (y 766), which runs
    // on unbroken under it.
    const Core::BoundsRect boxBounds = box->GetBounds();
    EXPECT_LT(boxBounds.maxY, kPanelInnerLineY - 4.0f) << "the box lies on the panel's frame";
    const E2E::Frame asked = game.ReadFrame();
    const glm::ivec3 line = asked.Pixel({700, static_cast<int>(kPanelInnerLineY)});
    const glm::ivec3 underBox = asked.Pixel({790, static_cast<int>(kPanelInnerLineY)});
    EXPECT_LT(std::abs(line.r - underBox.r) + std::abs(line.g - underBox.g) + std::abs(line.b - underBox.b), 30)
        << "the frame line under the box is covered";
    EXPECT_FALSE(box->IsChecked());
    game.Click(kDontAskBox);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_FALSE(g_Setting().User().ConfirmQuitGame);

    // "Stay" goes back; the next "Quit" does not ask.
    game.Click(kStayButton);
    ASSERT_TRUE(game.Run(0.6f));
    EXPECT_EQ(game.TopLayer(), "mainmenu_layer");
    game.Click(kQuitButton);
    EXPECT_FALSE(game.Run(0.6f)) << "the game asked again";
    EXPECT_TRUE(game.LoopEnded());
}

TEST_F(OptionsScreen, DontAskAgainClearsTheQuestion) { E2E_RUN_ISOLATED(DontAskAgainClearsTheQuestion); }

}  // namespace

}  // namespace optionsscreen
