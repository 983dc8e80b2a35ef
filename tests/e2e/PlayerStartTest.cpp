// The start of the game on the staged content with a fresh save folder: the splash pictures,
// the new-player dialog that cannot be closed at the first start, a name typed by synthetic
// text and key events, the main menu naming the player; after a restart the menu follows the
// splash at once. The change-player screen creates a second player, switches between the two
// and deletes one, and the choice survives a restart.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "TempFolder.h"
#include "app/PrivateXServer.h"
#include "app/Setting.h"
#include "core/Atlas.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Texture.h"
#include "e2e/GameSession.h"
#include "frontend/SplashLayerObject.h"
#include "media/GameSound.h"
#include "platform/gpu/Gpu.h"
#include "ui/ChangeUserButton.h"
#include "ui/ListBox.h"
#include "ui/Text.h"

namespace {

// Places on the 1920 x 1080 layout (data/layers/menu.xml, profiles.xml).
constexpr glm::ivec2 kMiddle{960, 540};
constexpr glm::ivec2 kPlayerSentence{960, 48};
constexpr glm::ivec2 kDialogClose{1316, 264};
constexpr glm::ivec2 kBesideDialog{200, 950};
constexpr glm::ivec2 kDialogOk{960, 705};
constexpr glm::ivec2 kChoose{1600, 315};
constexpr glm::ivec2 kDelete{1600, 455};
glm::ivec2 Row(int i) { return {960, 310 + 40 * i}; }
glm::ivec2 AddEntry(int players) { return {960, 300 + 40 * players + 10}; }

class PlayerStart : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The save folder that two sessions share. Each scenario runs in a fresh copy of this program
// that runs the test again up to its scenario, so the folder is named once, by the first
// copy, and handed down; that copy removes it at the end.
class SharedSaveFolder {
public:
    explicit SharedSaveFolder(const char* variable) : variable_(variable) {
        const char* inherited = std::getenv(variable);
        owner_ = inherited == nullptr;
        path = inherited ? std::string(inherited) : TestPaths::MakeTempFolder("players").string();
        if (owner_) setenv(variable, path.c_str(), 1);
        std::filesystem::create_directories(path);
    }
    ~SharedSaveFolder() {
        if (!owner_) return;
        unsetenv(variable_);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;

private:
    const char* variable_;
    bool owner_ = false;
};

std::wstring Sentence() {
    auto layer = Core::GetLayer("mainmenu_layer");
    auto button = layer ? layer->GetChildAs<Core::CChangeUserButton>("ChangeUserBtn") : nullptr;
    return button && button->GetCaption() ? button->GetCaption()->GetText() : L"";
}

bool Settled(E2E::GameSession& game, const std::string& top) { return game.TopLayer() == top && g_Transitions.empty(); }

// A new player's profile asks for fullscreen, which is the window manager's work (each
// scenario runs on an X server of its own with one); the resize arrives in real time, so a
// second of passes lets the window and the viewport follow.
void SettleWindow(E2E::GameSession& game) {
    for (int pass = 0; pass < 20; ++pass) {
        ASSERT_TRUE(game.Step());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::shared_ptr<Core::CListBox> PlayerList() {
    auto layer = Core::GetLayer("changeuser_layer");
    return layer ? layer->GetChildAs<Core::CListBox>("UsersList") : nullptr;
}

void FirstStartAsksForANameThenRemembersIt(const std::string& saveDir) {
    PrivateXServer server(1600, 900);
    ASSERT_TRUE(server.Running()) << "Xvfb with Openbox did not start (scripts/deps.sh installs both)";
    E2E::GameSession game(STONEROW_GAME_DIR, saveDir);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(g_Setting().IsNoUser());
    ASSERT_TRUE(game.Step());
    ASSERT_EQ(game.TopLayer(), "splash_layer");
    auto splash = Core::GetLayer("splash_layer")->GetChildAs<SplashLayerObject>("splash_object");
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(splash->GetEntries().size(), 3u);
    EXPECT_GT(game.ReadFrame().LitShare(), 0.9) << "the first splash picture is not drawn";

    // The first picture may be clicked away once it stands; the second may not.
    ASSERT_TRUE(game.RunUntil([&] { return splash->IsReady(); }, 2.0f, 50));
    game.Click(kMiddle);
    ASSERT_TRUE(game.RunUntil([&] { return splash->IsReady(); }, 2.0f, 50));
    ASSERT_EQ(splash->GetIndex(), 1);
    EXPECT_FALSE(splash->GetEntries()[1].skip);
    game.Click(kMiddle);
    EXPECT_EQ(splash->GetIndex(), 1) << "a click ended the screen that may not be skipped";
    ASSERT_TRUE(game.RunUntil([&] { return splash->GetIndex() == 2; }, 3.0f, 50));
    EXPECT_GT(game.ReadFrame().LitShare(), 0.9);

    // Then the loading screen, and the dialog over the menu, which is drawn but takes nothing.
    ASSERT_TRUE(game.RunUntil([&] { return game.TopLayer() == "loading_layer"; }, 8.0f));
    ASSERT_TRUE(game.RunUntil([&] { return Settled(game, "newuser_layer"); }, 5.0f));
    ASSERT_TRUE(LayersController::HasLayer("mainmenu_layer"));
    EXPECT_FALSE(Core::GetLayer("mainmenu_layer")->GetEnable());
    EXPECT_GT(game.ReadFrame().LitShare(), 0.9);
    // Its option boxes and radio marks come from their own small atlas, drawn; the options
    // screen's large atlas is not made for them.
    for (const auto& [path, made] :
         {std::pair{"art/ui/checks_atlas.xml", true}, std::pair{"art/ui/options_atlas.xml", false}}) {
        Atlas* atlas = Core::IsAtlasLoaded(path) ? get_atlas(path) : nullptr;
        ASSERT_NE(atlas, nullptr) << path;
        const Texture* texture = atlas->texture ? atlas->texture->texture : nullptr;
        EXPECT_EQ(texture && texture->gpu && !Gpu::IsDeferred(texture->gpu), made) << path;
    }

    // No player yet: neither the close button nor a click beside the dialog closes it.
    game.Click(kDialogClose);
    game.Click(kBesideDialog);
    ASSERT_TRUE(game.Run(0.5f));
    EXPECT_EQ(game.TopLayer(), "newuser_layer");
    EXPECT_TRUE(g_Setting().IsNoUser());

    // A name by text events; Enter confirms it.
    // One letter a pass: the pump restarts text input after each, which drops queued ones.
    for (const char* piece : {"A", "d", "a"}) {
        game.TypeText(piece);
        ASSERT_TRUE(game.Step());
    }
    game.PressKey(SDLK_RETURN);
    ASSERT_TRUE(game.RunUntil([&] { return Settled(game, "mainmenu_layer"); }, 3.0f));
    SettleWindow(game);
    EXPECT_EQ(g_Setting().CurrentUserName, L"Ada");
    EXPECT_TRUE(Core::GetLayer("mainmenu_layer")->GetEnable());
    EXPECT_FALSE(LayersController::HasLayer("newuser_layer"));
    EXPECT_EQ(Sentence(), L"Welcome, Ada! Not you? Click here.");
    EXPECT_GT(game.ReadFrame().LitShare(), 0.9);
    game.Shutdown();  // saves the profiles
}

void RestartGoesFromTheSplashToTheMenu(const std::string& saveDir) {
    PrivateXServer server(1600, 900);
    ASSERT_TRUE(server.Running()) << "Xvfb with Openbox did not start (scripts/deps.sh installs both)";
    E2E::GameSession game(STONEROW_GAME_DIR, saveDir);
    ASSERT_TRUE(game.Start());
    EXPECT_EQ(g_Setting().CurrentUserName, L"Ada");
    ASSERT_TRUE(game.Step());
    EXPECT_EQ(game.TopLayer(), "splash_layer");
    bool dialogShown = false;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            dialogShown = dialogShown || LayersController::HasLayer("newuser_layer");
            return Settled(game, "mainmenu_layer");
        },
        12.0f));
    EXPECT_FALSE(dialogShown) << "the new-player dialog came for a returning player";
    EXPECT_EQ(Sentence(), L"Welcome, Ada! Not you? Click here.");
    // Her volumes reached the sound system, which opened behind the first frame (a new
    // player's effects at 80 %, not the sound system's own 50 %), and the music volume a
    // dialog's ducking returns to is hers.
    const UserSetting& ada = g_Setting().User();
    EXPECT_EQ(g_GameSound().GetVolume(Core::kSoundEffects), Core::PercentToMixerVolume(int(ada.SoundVolume)));
    EXPECT_NE(Core::PercentToMixerVolume(int(ada.SoundVolume)), Core::PercentToMixerVolume(50));
    EXPECT_EQ(g_GameSound().GetVolume(Core::kSoundVoice), Core::PercentToMixerVolume(int(ada.VoiceVolume)));
    EXPECT_EQ(g_GameSound().GetVolume(Core::kSoundMusic), Core::PercentToMixerVolume(int(ada.MusicVolume)));
    EXPECT_FLOAT_EQ(g_GameSound().GetSavedMusicVolume(), ada.MusicVolume);
}

TEST_F(PlayerStart, FirstStartAsksForANameAndARestartGoesToTheMenu) {
    const SharedSaveFolder save("STONEROW_E2E_FIRST_START_SAVE");
    const std::string dir = save.path;
    E2E_RUN_ISOLATED([dir] { FirstStartAsksForANameThenRemembersIt(dir); });
    E2E_RUN_ISOLATED([dir] { RestartGoesFromTheSplashToTheMenu(dir); });
}

void OpenChangePlayer(E2E::GameSession& game) {
    game.Click(kPlayerSentence);
    ASSERT_TRUE(game.RunUntil([&] { return Settled(game, "changeuser_layer"); }, 3.0f));
}

void CreateChooseAndDelete(const std::string& saveDir) {
    PrivateXServer server(1600, 900);
    ASSERT_TRUE(server.Running()) << "Xvfb with Openbox did not start (scripts/deps.sh installs both)";
    E2E::GameSession game(STONEROW_GAME_DIR, saveDir);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());  // as the player "Tester"
    OpenChangePlayer(game);
    auto list = PlayerList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetSelectedItem(), L"Tester");

    // "Add a new player" below the one name opens the dialog over the screen.
    game.Click(AddEntry(1));
    ASSERT_TRUE(game.RunUntil([&] { return Settled(game, "newuser_layer"); }, 3.0f));
    EXPECT_TRUE(LayersController::HasLayer("changeuser_layer"));
    for (const char* piece : {"B", "o", "b"}) {
        game.TypeText(piece);
        ASSERT_TRUE(game.Step());
    }
    game.Click(kDialogOk);
    ASSERT_TRUE(game.RunUntil([&] { return Settled(game, "changeuser_layer"); }, 3.0f));
    SettleWindow(game);
    EXPECT_EQ(g_Setting().CurrentUserName, L"Bob");
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItem(0), L"Bob");  // the newest first
    EXPECT_EQ(list->GetSelectedItem(), L"Bob");

    // Choose "Tester" again: back to the menu, which names them.
    game.Click(Row(1));
    ASSERT_TRUE(game.Step());
    EXPECT_EQ(list->GetSelectedItem(), L"Tester");
    game.Click(kChoose);
    ASSERT_TRUE(game.RunUntil([&] { return Settled(game, "mainmenu_layer"); }, 3.0f));
    SettleWindow(game);
    EXPECT_EQ(g_Setting().CurrentUserName, L"Tester");
    EXPECT_EQ(Sentence(), L"Welcome, Tester! Not you? Click here.");

    // Delete "Bob".
    OpenChangePlayer(game);
    EXPECT_EQ(list->GetSelectedItem(), L"Tester");
    game.Click(Row(0));
    ASSERT_TRUE(game.Step());
    ASSERT_EQ(list->GetSelectedItem(), L"Bob");
    game.Click(kDelete);
    ASSERT_TRUE(game.Run(0.3f));
    EXPECT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItem(0), L"Tester");
    EXPECT_EQ(g_Setting().Profiles.count(L"Bob"), 0u);
    EXPECT_EQ(g_Setting().CurrentUserName, L"Tester");
    EXPECT_EQ(game.TopLayer(), "changeuser_layer");
    game.Shutdown();
}

void TheChosenPlayerIsCurrentAfterARestart(const std::string& saveDir) {
    PrivateXServer server(1600, 900);
    ASSERT_TRUE(server.Running()) << "Xvfb with Openbox did not start (scripts/deps.sh installs both)";
    E2E::GameSession game(STONEROW_GAME_DIR, saveDir);
    ASSERT_TRUE(game.Start());
    EXPECT_EQ(g_Setting().CurrentUserName, L"Tester");
    EXPECT_EQ(g_Setting().Profiles.count(L"Bob"), 0u);
    ASSERT_TRUE(game.ToMainMenu());
    EXPECT_EQ(Sentence(), L"Welcome, Tester! Not you? Click here.");
}

TEST_F(PlayerStart, TheChangePlayerScreenCreatesChoosesAndDeletes) {
    const SharedSaveFolder save("STONEROW_E2E_PLAYERS_SAVE");
    const std::string dir = save.path;
    E2E_RUN_ISOLATED([dir] { CreateChooseAndDelete(dir); });
    E2E_RUN_ISOLATED([dir] { TheChosenPlayerIsCurrentAfterARestart(dir); });
}

// One step of the mouse wheel through SDL's queue (negative: towards the player, scrolling
// down), marked with the session's id for its own mouse events (GameSession.cpp), which is
// the only mouse input the session lets through.
void Wheel(int dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.which = 0x5E57;
    event.wheel.y = dy;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

std::vector<std::wstring> RowTexts(const Core::CListBox& list) {
    std::vector<std::wstring> texts;
    for (const auto& row : list.GetRowControls()) texts.push_back(row->GetLabel()->GetText());
    return texts;
}

// The list's scroll knob (profiles.xml: the slider's track from (1160, 290), the knob's centre
// running from 17 to 183 units below it) is drawn in gold.
constexpr glm::ivec2 kKnobTop{1172, 307};
constexpr glm::ivec2 kKnobBottom{1172, 473};
bool GoldAt(const E2E::Frame& frame, glm::ivec2 at) {
    const glm::ivec3 c = frame.Pixel(at);
    return c.r > 200 && c.g > 150 && c.b < 120;
}

// Seven players: the five rows show the newest five; the wheel over the list and the knob
// bring the sixth and the seventh into the rows, where they can be chosen and deleted.
void EveryPlayerOfALongListCanBeChosenAndDeleted() {
    PrivateXServer server(1600, 900);
    ASSERT_TRUE(server.Running()) << "Xvfb with Openbox did not start (scripts/deps.sh installs both)";
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());  // as the player "Tester"
    for (const wchar_t* name : {L"Pia", L"Quinn", L"Rosa", L"Saul", L"Tova", L"Ugo"})
        ASSERT_TRUE(g_Setting().AddUser(name, false));
    OpenChangePlayer(game);
    auto list = PlayerList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 7);
    using Names = std::vector<std::wstring>;
    EXPECT_EQ(RowTexts(*list), (Names{L"Ugo", L"Tova", L"Saul", L"Rosa", L"Quinn"}));
    EXPECT_TRUE(GoldAt(game.ReadFrame(), kKnobTop)) << "no scroll knob at the top of the list";

    // Three steps of the wheel over the list: two rows down, as far as it goes.
    game.MoveTo(Row(2));
    ASSERT_TRUE(game.Step());
    for (int step = 0; step < 3; ++step) {
        Wheel(-1);
        ASSERT_TRUE(game.Step());
    }
    EXPECT_EQ(RowTexts(*list), (Names{L"Saul", L"Rosa", L"Quinn", L"Pia", L"Tester"}));
    const E2E::Frame scrolled = game.ReadFrame();
    EXPECT_TRUE(GoldAt(scrolled, kKnobBottom)) << "the knob did not follow the wheel";
    EXPECT_FALSE(GoldAt(scrolled, kKnobTop));

    // The sixth player, chosen by a click on her row.
    game.Click(Row(3));
    ASSERT_TRUE(game.Step());
    EXPECT_EQ(list->GetSelectedItem(), L"Pia");
    game.Click(kChoose);
    ASSERT_TRUE(game.RunUntil([&] { return Settled(game, "mainmenu_layer"); }, 3.0f));
    SettleWindow(game);
    EXPECT_EQ(g_Setting().CurrentUserName, L"Pia");
    EXPECT_EQ(Sentence(), L"Welcome, Pia! Not you? Click here.");

    // Back on the list: the wheel up to the top, the knob dragged down, the seventh deleted.
    OpenChangePlayer(game);
    game.MoveTo(Row(2));
    ASSERT_TRUE(game.Step());
    for (int step = 0; step < 2; ++step) {
        Wheel(1);
        ASSERT_TRUE(game.Step());
    }
    ASSERT_EQ(RowTexts(*list), (Names{L"Ugo", L"Tova", L"Saul", L"Rosa", L"Quinn"}));
    game.MoveTo(kKnobTop);
    ASSERT_TRUE(game.Step());
    game.Press(kKnobTop);
    ASSERT_TRUE(game.Step());
    game.MoveTo(kKnobBottom);
    ASSERT_TRUE(game.Step());
    game.Release(kKnobBottom);
    ASSERT_TRUE(game.Step());
    EXPECT_EQ(RowTexts(*list), (Names{L"Saul", L"Rosa", L"Quinn", L"Pia", L"Tester"}));
    game.Click(Row(4));
    ASSERT_TRUE(game.Step());
    ASSERT_EQ(list->GetSelectedItem(), L"Tester");
    game.Click(kDelete);
    ASSERT_TRUE(game.Run(0.3f));
    EXPECT_EQ(g_Setting().Profiles.count(L"Tester"), 0u);
    EXPECT_EQ(list->GetItemCount(), 6);
    EXPECT_EQ(RowTexts(*list), (Names{L"Tova", L"Saul", L"Rosa", L"Quinn", L"Pia"}));
    EXPECT_EQ(list->GetSelectedItem(), L"Pia");
}

TEST_F(PlayerStart, EveryPlayerOfALongListCanBeChosenAndDeleted) {
    E2E_RUN_ISOLATED([] { EveryPlayerOfALongListCanBeChosenAndDeleted(); });
}

}  // namespace
