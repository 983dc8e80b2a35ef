// Dialogs in the running game. F10 (debug mode) queues the table's dialogs on the dialogs
// layer, which opens over the title: portraits and the page show, clicks advance, the skip
// button skips to the end and the layer closes back to the title. A dialog asked for the way
// a level will ask ("OpenDialog" to "dialogs_layer") plays once per profile: after a restart
// it does not come again.

#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/WideString.h"
#include "e2e/GameSession.h"
#include "story/dialogs/DialogsLayerObject.h"
#include "story/dialogs/DialogsOnScreen.h"
#include "story/dialogs/DialogsViewer.h"
#include "story/dialogs/PhraseCursor.h"
#include "ui/Text.h"

namespace dialogs {
namespace {

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<DialogsLayerObject> DialogsObject() {
    auto layer = Core::GetLayer("dialogs_layer");
    return layer ? layer->GetChildAs<DialogsLayerObject>("dialogs_object") : nullptr;
}

int PhraseIndex() {
    auto object = DialogsObject();
    return object && object->GetViewer() ? object->GetViewer()->GetCursor().Active().GetPhraseIndex() : -2;
}

// The dialog scene's corner in the layout (the layer file places the dialogs object there).
const glm::ivec2 kScene{220, 120};

void F10PlaysTheIntroductionOverTheTitle() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    const E2E::Frame title = game.ReadFrame();
    auto object = DialogsObject();
    ASSERT_NE(object, nullptr);
    // Clicks alone drive the dialog here: when a voice ends depends on the sound device's clock.
    g_Setting().User().AutoAdvanceDialogues = false;

    game.PressKey(SDLK_F10);
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_TRUE(LayersController::HasLayer("dialogs_layer"));
    EXPECT_FALSE(Core::GetLayer("mainmenu_layer")->GetEnable());  // drawn, but takes nothing
    EXPECT_EQ(object->GetCurrentDialog(), L"IntroDialogue");
    EXPECT_EQ(object->GetParentGroup(), "main_menu_group");
    auto stage = Core::GetLayer("debug_views_layer")->GetChildAs<CDialogsOnScreen>("dialogs_on_screen");
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->GetHeader().starts_with(L"Dialogs on screen: IntroDialogue, phrase 1 of 7"))
        << Core::WideToUtf8(stage->GetHeader());
    // Ysolde stands in the outer right slot (1306, 620): her face is drawn there now.
    const E2E::Frame first = game.ReadFrame();
    EXPECT_GT(first.MeanDifference(title, kScene.x + 1306 - 100, kScene.y + 620 - 420, 200, 200), 20.0);

    game.Click({960, 400});  // outside the skip button: the next phrase
    ASSERT_TRUE(game.Run(0.2f));
    EXPECT_EQ(PhraseIndex(), 1);
    ASSERT_TRUE(game.Run(1.0f));
    game.Click({960, 400});
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_EQ(PhraseIndex(), 2);
    // Two portraits: Qoren now stands mirrored in the outer left slot (180, 620).
    const E2E::Frame two = game.ReadFrame();
    EXPECT_GT(two.MeanDifference(first, kScene.x + 180 - 100, kScene.y + 620 - 420, 200, 200), 20.0);

    // The skip button passes every phrase up to the end; the layer closes back to the title.
    auto skip = Core::GetLayer("dialogs_layer")->GetChildAs<Core::CControl>("SkipBtn");
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->IsVisible());
    game.Click({300 + 120, 16 + 30});  // data/layers/dialogs.xml
    ASSERT_TRUE(game.Run(1.5f));
    EXPECT_TRUE(object->GetCurrentDialog().empty());
    EXPECT_FALSE(LayersController::HasLayer("dialogs_layer"));
    EXPECT_TRUE(Core::GetLayer("mainmenu_layer")->GetEnable());
    EXPECT_EQ(game.TopLayer(), "mainmenu_layer");
    EXPECT_TRUE(IsDialogSeen(L"IntroDialogue"));
}

void PlayStoryDialogue(const std::string& saveDir, bool expectShown) {
    E2E::GameSession game(STONEROW_GAME_DIR, saveDir);
    ASSERT_TRUE(game.Start());
    if (expectShown) E2E::UsePlayerProfile(false, false);
    ASSERT_TRUE(game.ToMainMenu());
    Core::GetLayer("dialogs_layer")->PostMessage(Message("OpenDialog", "StoryDialogue-1"));
    ASSERT_TRUE(game.Run(0.8f));
    auto object = DialogsObject();
    ASSERT_NE(object, nullptr);
    if (!expectShown) {
        // Seen by this profile before the restart: nothing shows and the layer is gone again.
        EXPECT_TRUE(object->GetCurrentDialog().empty())
            << Core::WideToUtf8(g_Setting().CurrentUserName) << " " << g_Setting().User().ShownIds.size() << " "
            << std::filesystem::exists(saveDir + "/Stonerow/Setting");
        EXPECT_FALSE(LayersController::HasLayer("dialogs_layer"));
        EXPECT_EQ(game.TopLayer(), "mainmenu_layer");
        return;
    }
    ASSERT_EQ(object->GetCurrentDialog(), L"StoryDialogue-1");
    for (int i = 0; i < 10 && !object->GetCurrentDialog().empty(); ++i) {
        game.Click({960, 400});
        ASSERT_TRUE(game.Run(2.0f));  // the last phrase waits 1.5 s by itself
    }
    EXPECT_TRUE(object->GetCurrentDialog().empty());
    EXPECT_FALSE(LayersController::HasLayer("dialogs_layer"));
    game.Shutdown();  // saves the profile
}

// The side-quest scroll's caption "A task for the village" lies on the parchment: around the
// caption's text, on every side, the frame shows the parchment's pale colour.
void TheSideQuestCaptionLiesOnItsParchment() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::UsePlayerProfile(false, false);
    ASSERT_TRUE(game.ToMainMenu());
    Core::GetLayer("dialogs_layer")->PostMessage(Message("OpenDialog", "Side-quest-1"));
    ASSERT_TRUE(game.Run(1.0f));
    auto object = DialogsObject();
    ASSERT_TRUE(object && object->GetViewer());
    ASSERT_EQ(object->GetCurrentDialog(), L"Side-quest-1");
    const auto& scroll = object->GetViewer()->GetSideQuestScroll();
    ASSERT_TRUE(scroll && scroll->GetParent()) << "the side-quest scroll is not shown";
    std::shared_ptr<Core::CText> caption;
    for (const auto& child : scroll->GetChildren())
        if (auto text = std::dynamic_pointer_cast<Core::CText>(child)) caption = text;
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetText(), L"A task for the village");
    const Core::BoundsRect text = caption->GetBounds();
    ASSERT_LT(text.minX, text.maxX) << "the caption has no text drawn";
    const E2E::Frame frame = game.ReadFrame();
    const int midX = static_cast<int>((text.minX + text.maxX) / 2),
              midY = static_cast<int>((text.minY + text.maxY) / 2);
    const glm::ivec2 around[] = {{static_cast<int>(text.minX) - 12, midY},
                                 {static_cast<int>(text.maxX) + 12, midY},
                                 {midX, static_cast<int>(text.minY) - 12},
                                 {midX, static_cast<int>(text.maxY) + 12}};
    for (const glm::ivec2& at : around) {
        const glm::ivec3 c = frame.Pixel(at);
        EXPECT_TRUE(c.r > 190 && c.g > 160 && c.b > 90 && c.r > c.b)
            << "no parchment at " << at.x << "," << at.y << ": " << c.r << "," << c.g << "," << c.b;
    }
}

}  // namespace

TEST_F(Dialogs, TheSideQuestCaptionLiesOnItsParchment) { E2E_RUN_ISOLATED(TheSideQuestCaptionLiesOnItsParchment); }

TEST_F(Dialogs, F10PlaysTheIntroductionOverTheTitle) { E2E_RUN_ISOLATED(F10PlaysTheIntroductionOverTheTitle); }

TEST_F(Dialogs, ASeenDialogDoesNotComeAgainAfterARestart) {
    // Each scenario runs in a fresh copy of this program that runs this test again up to its
    // scenario: the save folder is named once, by the first copy, and handed down.
    const char* inherited = std::getenv("STONEROW_E2E_DIALOG_SAVE");
    const std::string dir = inherited ? std::string(inherited) : TestPaths::MakeTempFolder("dialog_save").string();
    if (!inherited) setenv("STONEROW_E2E_DIALOG_SAVE", dir.c_str(), 1);
    std::filesystem::create_directories(dir);
    E2E_RUN_ISOLATED([dir] { PlayStoryDialogue(dir, true); });
    E2E_RUN_ISOLATED([dir] { PlayStoryDialogue(dir, false); });
    if (!inherited) {
        unsetenv("STONEROW_E2E_DIALOG_SAVE");
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
}

}  // namespace dialogs
