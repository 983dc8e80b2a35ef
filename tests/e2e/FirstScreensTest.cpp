// The real game on its staged content: the title screen appears, its buttons lead to the
// how-to screen and back with a fade, and the quit button ends the main loop. Input is
// synthetic mouse events through SDL's event queue; every step checks the layer stack and
// the frame read back from the window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include <SDL_mixer.h>

#include "app/DebugMode.h"
#include "app/Globals.h"
#include "app/PrivateXServer.h"
#include "app/Setting.h"
#include "app/WindowMode.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/PartialRedraw.h"
#include "core/RenderDevice.h"
#include "e2e/GameSession.h"
#include "frontend/MainMenuClouds.h"
#include "media/GameSound.h"
#include "ui/Text.h"

namespace firstscreens {
namespace {

// Button centres on the 1920 x 1080 layout (data/layers/menu.xml).
constexpr glm::ivec2 kHowToButton{960, 505};
constexpr glm::ivec2 kQuitButton{1680, 995};
constexpr glm::ivec2 kBackButton{960, 845};
constexpr glm::ivec2 kConfirmStayButton{960, 515};
constexpr glm::ivec2 kConfirmLeaveButton{960, 635};
constexpr glm::ivec2 kEmptySpot{200, 900};

class FirstScreens : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void TitleHowToAndBackThenQuit() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    ASSERT_TRUE(game.ToMainMenu());

    // Title on screen, drawn. The pointer, left where the splash was clicked, lies on a
    // button, which the title shows lit: it goes to an empty spot first.
    ASSERT_EQ(game.TopLayer(), "mainmenu_layer") << "no title screen after the start-up";
    EXPECT_TRUE(LayersController::HasLayer("mainmenu_layer"));
    game.MoveTo(kEmptySpot);
    ASSERT_TRUE(game.Run(0.5f));
    const E2E::Frame title = game.ReadFrame();
    ASSERT_GT(title.width, 0);
    EXPECT_GT(title.LitShare(), 0.95) << "the title screen is (partly) black";
    // The menu music plays (the dummy audio driver plays in silence).
    EXPECT_EQ(g_GameSound().GetCurrentMusic(), "Track_menu");
    if (g_GameSound().IsAudioAvailable()) {
        EXPECT_EQ(Mix_PlayingMusic(), 1);
        // At the player's music volume.
        EXPECT_EQ(Mix_VolumeMusic(-1), Core::PercentToMixerVolume(int(g_Setting().User().MusicVolume)));
    }

    // The pointer over a button shows its over image; pressing shows the down image.
    game.MoveTo(kHowToButton);
    ASSERT_TRUE(game.Step());
    ASSERT_TRUE(game.Step());
    const E2E::Frame over = game.ReadFrame();
    EXPECT_GT(over.MeanDifference(title, 760, 450, 400, 110), 4.0) << "no over image";
    game.Press(kHowToButton);
    ASSERT_TRUE(game.Step());
    const E2E::Frame down = game.ReadFrame();
    EXPECT_GT(down.MeanDifference(over, 760, 450, 400, 110), 4.0) << "no down image";
    if (g_GameSound().IsAudioAvailable()) {
        EXPECT_TRUE(g_GameSound().IsSoundCached("button_click")) << "the click sound was not played";
    }
    game.Release(kHowToButton);
    ASSERT_TRUE(game.Step());

    // The fade switches screens half-way; the how-to screen is on top afterwards.
    ASSERT_TRUE(game.Run(0.8f));
    EXPECT_EQ(game.TopLayer(), "howto_layer");
    EXPECT_FALSE(LayersController::HasLayer("mainmenu_layer"));
    const E2E::Frame howto = game.ReadFrame();
    EXPECT_GT(howto.LitShare(), 0.95) << "the how-to screen is (partly) black";
    EXPECT_GT(howto.MeanDifference(title, 0, 0, 1920, 1080), 8.0) << "the screen did not change";
    // The board's five stones, built from the object templates, stand out from the pale
    // panel: a good part of each stone's square differs from the panel in the gap beside it, and the
    // gold, wood, cyan and violet ones are vivid.
    for (int i = 0; i < 5; ++i) {
        const glm::ivec3 panel = howto.Pixel({740 + i * 92 + 82, 490});
        int differing = 0, all = 0;
        for (int y = 486; y < 486 + 72; y += 4)
            for (int x = 740 + i * 92; x < 740 + i * 92 + 72; x += 4, ++all) {
                const glm::ivec3 d = howto.Pixel({x, y}) - panel;
                differing += std::abs(d.x) + std::abs(d.y) + std::abs(d.z) > 90;
            }
        EXPECT_GT(differing, all * 15 / 100) << "stone " << i << " is not drawn";
        if (i != 2) {
            EXPECT_GT(howto.VividShare(740 + i * 92, 486, 72, 72), 0.05) << "stone " << i << " is not vivid";
        }
    }

    // A press beside every button changes nothing.
    game.Click(kEmptySpot);
    ASSERT_TRUE(game.Run(0.8f));
    EXPECT_EQ(game.TopLayer(), "howto_layer");

    // Back to the title.
    game.Click(kBackButton);
    ASSERT_TRUE(game.Run(0.8f));
    EXPECT_EQ(game.TopLayer(), "mainmenu_layer");
    EXPECT_FALSE(LayersController::HasLayer("howto_layer"));
    EXPECT_GT(game.ReadFrame().LitShare(), 0.95);

    // Quit: a player who did not ask for the confirmation leaves at once.
    game.Click(kQuitButton);
    EXPECT_FALSE(game.Run(0.6f)) << "the main loop did not end";
    EXPECT_TRUE(game.LoopEnded());
    EXPECT_FALSE(LayersController::HasLayer("confirmexit_layer"));
}

TEST_F(FirstScreens, TitleHowToAndBackThenQuit) { E2E_RUN_ISOLATED(TitleHowToAndBackThenQuit); }

// The title frame with consecutive draws joined is the frame with every draw on its own,
// in fewer draw calls.
void TitleFrameIsTheSameWithJoinedDraws() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    ASSERT_TRUE(game.ToMainMenu());
    ASSERT_EQ(game.TopLayer(), "mainmenu_layer");
    // The backdrop shapes its sky from the pixels its first frame made: that frame comes
    // before the two compared.
    ASSERT_TRUE(game.Step(0));
    // No time passes between the two frames, so only the batching differs.
    Core::SetBatching(false);
    std::uint64_t before = Core::GetDrawCallCount();
    ASSERT_TRUE(game.Step(0));
    const std::uint64_t separate = Core::GetDrawCallCount() - before;
    const E2E::Frame expected = game.ReadFrame();
    Core::SetBatching(true);
    before = Core::GetDrawCallCount();
    ASSERT_TRUE(game.Step(0));
    const std::uint64_t joined = Core::GetDrawCallCount() - before;
    const E2E::Frame actual = game.ReadFrame();
    ASSERT_GT(expected.width, 0);
    EXPECT_GT(actual.LitShare(), 0.95);
    EXPECT_TRUE(actual.rgba == expected.rgba) << "the joined frame differs";
    EXPECT_LT(joined, separate);
    std::printf("title frame: %llu draw calls joined, %llu separate\n", static_cast<unsigned long long>(joined),
                static_cast<unsigned long long>(separate));
}

TEST_F(FirstScreens, TitleFrameIsTheSameWithJoinedDraws) { E2E_RUN_ISOLATED(TitleFrameIsTheSameWithJoinedDraws); }

// The title's living backdrop (sky, clouds, waterfall, haze, sparkles) redrawn only where
// frames differ gives every frame exactly as drawing it whole does, also when the frames
// change only in a few places far apart and when a later draw hides a change.
void TitleFramesDrawnInPartsAreTheWholeFrames() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    ASSERT_TRUE(game.ToMainMenu());
    // The backdrop changes its draws once on its own: it learns its sky's pieces from the back
    // picture's pixels when they are made, then (in this scaled window) draws the picture from
    // a copy at the window's scale. Both come from workers in real time; the rounds compare
    // what follows.
    auto clouds = Core::GetLayer("mainmenu_layer")->GetChildAs<MainMenuClouds>("clouds");
    ASSERT_NE(clouds, nullptr);
    for (int pass = 0; pass < 200 && (clouds->GetSkyPieces().empty() || !clouds->GetBackCopy().texture); ++pass) {
        ASSERT_TRUE(game.Step());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(clouds->GetSkyPieces().empty()) << "the sky's pieces were not learnt";
    ASSERT_NE(clouds->GetBackCopy().texture, nullptr) << "the scaled window draws the back picture itself";
    const long long window = (long long)Core::GetRenderWidth() * Core::GetRenderHeight();
    for (int round = 0; round < 4; ++round) {
        // The frame after the partial redraw is turned on again is swapped, the next drawn
        // whole; from the third on only the differences are drawn. Steps of 130 ms always
        // move the sky a unit (the window is drawn whole then); of 16 ms they move it at most
        // once in six frames.
        const bool skyMoves = round % 2 == 1;
        int inParts = 0;
        for (int i = 0; i < 8; ++i) {
            ASSERT_TRUE(game.Step(skyMoves ? 130 : 16));
            if (i >= 2 && Core::GetLastShownPixels() < window) ++inParts;
        }
        if (!skyMoves) {
            EXPECT_GE(inParts, 4) << "round " << round;
        }
        const E2E::Frame parts = game.ReadFrame();
        Core::SetPartialRedraw(false);
        ASSERT_TRUE(game.Step(0));
        const E2E::Frame whole = game.ReadFrame();
        Core::SetPartialRedraw(true);
        ASSERT_GT(whole.width, 0);
        EXPECT_TRUE(parts.rgba == whole.rgba) << "round " << round << ": the frame drawn in parts differs";
    }
}

TEST_F(FirstScreens, TitleFramesDrawnInPartsAreTheWholeFrames) {
    E2E_RUN_ISOLATED(TitleFramesDrawnInPartsAreTheWholeFrames);
}

// The debug layer's test field loads the walk grid as the layer file is read.
void TheDebugFieldLoadsTheWalkGrid() {
    ::testing::internal::CaptureStdout();
    E2E::GameSession game(STONEROW_GAME_DIR);
    const bool started = game.Start();
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);
    EXPECT_NE(log.find("TMXLoader: layers-3, tilesets-1, not-empty tiles-8938\n"), std::string::npos) << log;
    EXPECT_TRUE(game.ToMainMenu());
}

TEST_F(FirstScreens, TheDebugFieldLoadsTheWalkGrid) { E2E_RUN_ISOLATED(TheDebugFieldLoadsTheWalkGrid); }

void QuitAsksAPlayerWhoCanStayOrLeave() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    E2E::UsePlayerProfile(false, false);
    ASSERT_TRUE(game.ToMainMenu());
    const E2E::Frame title = game.ReadFrame();

    // Quit brings the confirmation over the title, which stays visible but disabled.
    game.Click(kQuitButton);
    ASSERT_TRUE(game.Run(0.6f)) << "the game ended without asking";
    ASSERT_EQ(game.TopLayer(), "confirmexit_layer");
    EXPECT_TRUE(LayersController::HasLayer("mainmenu_layer"));
    EXPECT_FALSE(Core::GetLayer("mainmenu_layer")->GetEnable());
    EXPECT_GT(game.ReadFrame().MeanDifference(title, 580, 260, 760, 560), 8.0) << "no confirmation drawn";

    // A second request while it is open changes nothing; the buttons still answer.
    game.PressKey(SDLK_F4, KMOD_LALT);
    ASSERT_TRUE(game.Run(0.6f));
    EXPECT_EQ(game.TopLayer(), "confirmexit_layer");

    // "Stay" goes back to the title, enabled again.
    game.Click(kConfirmStayButton);
    ASSERT_TRUE(game.Run(0.6f));
    EXPECT_EQ(game.TopLayer(), "mainmenu_layer");
    EXPECT_FALSE(LayersController::HasLayer("confirmexit_layer"));
    EXPECT_TRUE(Core::GetLayer("mainmenu_layer")->GetEnable());

    // Quit again and "Leave": the loop ends.
    game.Click(kQuitButton);
    ASSERT_TRUE(game.Run(0.6f));
    ASSERT_EQ(game.TopLayer(), "confirmexit_layer");
    game.Click(kConfirmLeaveButton);
    EXPECT_FALSE(game.Run(0.6f)) << "the main loop did not end";
    EXPECT_TRUE(game.LoopEnded());
}

TEST_F(FirstScreens, QuitAsksAPlayerWhoCanStayOrLeave) { E2E_RUN_ISOLATED(QuitAsksAPlayerWhoCanStayOrLeave); }

void FocusLossShowsThePauseScreen() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    ASSERT_TRUE(game.ToMainMenu());
    const E2E::Frame title = game.ReadFrame();

    game.SetFocus(false);
    ASSERT_TRUE(game.Step());
    EXPECT_TRUE(g_Paused);
    EXPECT_EQ(game.TopLayer(), "pause_layer");
    // Frames are still drawn: the title, dimmed, under the pause text.
    const E2E::Frame paused = game.ReadFrame();
    EXPECT_GT(paused.MeanDifference(title, 0, 0, 1920, 1080), 20.0) << "the screen is not dimmed";
    const glm::ivec3 corner = paused.Pixel({100, 1000});
    const glm::ivec3 before = title.Pixel({100, 1000});
    EXPECT_LT(corner.x + corner.y + corner.z, before.x + before.y + before.z);

    game.SetFocus(true);
    ASSERT_TRUE(game.Step());
    EXPECT_FALSE(g_Paused);
    EXPECT_EQ(game.TopLayer(), "mainmenu_layer");
    EXPECT_LT(game.ReadFrame().MeanDifference(title, 0, 0, 1920, 1080), 2.0);
}

TEST_F(FirstScreens, FocusLossShowsThePauseScreen) { E2E_RUN_ISOLATED(FocusLossShowsThePauseScreen); }

void TypeCode(E2E::GameSession& game) {
    for (char c : std::string("qoren")) game.PressKey(c);
    ASSERT_TRUE(game.Step());
}

void TheDebugCodeShowsTheOverlay() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    ASSERT_TRUE(game.ToMainMenu());
    std::shared_ptr<Core::CLayer> overlay = Core::GetLayer("debug_layer");
    ASSERT_TRUE(overlay && LayersController::HasLayer("debug_layer"));
    // On from the start, but a player sees no counters.
    EXPECT_TRUE(is_cheat_enabled());
    EXPECT_FALSE(overlay->IsVisible());
    // Its keys: F7 switches the quit confirmation, F8 the keep-aspect choice.
    const bool asks = g_Setting().User().ConfirmQuitGame;
    const bool keeps = g_Setting().User().WideScreen;
    game.PressKey(SDLK_F7);
    game.PressKey(SDLK_F8);
    ASSERT_TRUE(game.Step());
    EXPECT_NE(g_Setting().User().ConfirmQuitGame, asks);
    EXPECT_NE(g_Setting().User().WideScreen, keeps);

    TypeCode(game);
    EXPECT_FALSE(is_cheat_enabled());
    EXPECT_FALSE(overlay->IsVisible());
    TypeCode(game);
    EXPECT_TRUE(is_cheat_enabled());
    EXPECT_TRUE(overlay->IsVisible());
    ASSERT_TRUE(game.Run(1.2f));
    auto fps = overlay->GetChildAs<Core::CText>("FpsLabel");
    auto textures = overlay->GetChildAs<Core::CText>("TexturesCounter");
    ASSERT_TRUE(fps && textures);
    EXPECT_EQ(fps->GetText().rfind(L"FPS: ", 0), 0u) << "no frame rate";
    EXPECT_EQ(textures->GetText().rfind(L"Textures: ", 0), 0u) << "no texture count";
    EXPECT_NE(textures->GetText(), L"Textures: 0");

    // Off again: the overlay's script hides it, and its keys do nothing.
    TypeCode(game);
    ASSERT_TRUE(game.Step());
    EXPECT_FALSE(overlay->IsVisible());
    game.PressKey(SDLK_F7);
    ASSERT_TRUE(game.Step());
    EXPECT_NE(g_Setting().User().ConfirmQuitGame, asks);
}

TEST_F(FirstScreens, TheDebugCodeShowsTheOverlay) { E2E_RUN_ISOLATED(TheDebugCodeShowsTheOverlay); }

// The window manager resizes the window on its own time, and the driver's buffer follows at
// a presented frame: passes of the loop for a second of real time.
void SettleWindow(E2E::GameSession& game) {
    for (int pass = 0; pass < 20; ++pass) {
        ASSERT_TRUE(game.Step());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// On a 1280 by 1024 screen a player who keeps the aspect sees the title between black bars
// after Alt+Enter, and clicks still hit the buttons; Alt+Enter brings the window back.
void AltEnterLetterboxesTheTitle() {
    PrivateXServer server(1280, 1024);
    ASSERT_TRUE(server.Running()) << "Xvfb with Openbox did not start (scripts/deps.sh installs both)";
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    E2E::UsePlayerProfile(false, true);
    ASSERT_TRUE(game.ToMainMenu());
    ASSERT_FALSE(get_fullscreen());

    game.PressKey(SDLK_RETURN, KMOD_LALT);
    SettleWindow(game);
    EXPECT_TRUE(get_fullscreen());
    EXPECT_TRUE(g_Setting().User().FullScreen);
    const E2E::Frame frame = game.ReadFrame();
    ASSERT_EQ(frame.width, 1280);
    ASSERT_EQ(frame.height, 1024);
    // Black bars of 152 pixels above and below, the title between them.
    auto lit = [&](int x, int y) {
        const std::uint8_t* p = &frame.rgba[(std::size_t(y) * frame.width + x) * 4];
        return int(p[0]) + p[1] + p[2] > 24;
    };
    int litInBars = 0;
    int litBetween = 0;
    for (int x = 0; x < 1280; x += 16) {
        for (int y : {0, 75, 150, 873, 950, 1023}) litInBars += lit(x, y);
        for (int y : {160, 300, 512, 700, 860}) litBetween += lit(x, y);
    }
    EXPECT_EQ(litInBars, 0) << "the bars are not black";
    EXPECT_GT(litBetween, 5 * 80 * 95 / 100) << "the title does not fill the space between the bars";

    game.Click(kHowToButton);
    ASSERT_TRUE(game.Run(0.8f));
    EXPECT_EQ(game.TopLayer(), "howto_layer") << "the click missed the button";

    game.PressKey(SDLK_RETURN, KMOD_LALT);
    SettleWindow(game);
    EXPECT_FALSE(get_fullscreen());
    EXPECT_FALSE(g_Setting().User().FullScreen);
    const E2E::Frame window = game.ReadFrame();
    EXPECT_EQ(window.width, 1366);
    EXPECT_EQ(window.height, 768);
    EXPECT_GT(window.LitShare(), 0.95);
}

TEST_F(FirstScreens, AltEnterLetterboxesTheTitle) { E2E_RUN_ISOLATED(AltEnterLetterboxesTheTitle); }

// A broken or missing content file is reported with its path, and the game still starts
// and runs its loop.
struct BrokenFile {
    const char* name;
    const char* path;  // relative to the game folder
    bool remove;       // else overwritten with `content`
    const char* content;
    const char* expectedLog;        // the log names the file
    const char* expectedLog2;       // and says what went wrong (empty: nothing further)
    bool titleShown;                // the title screen is still shown
    const char* alsoReported = "";  // a further fault line the damage brings (empty: none)
};

const BrokenFile kBrokenFiles[] = {
    {"MissingLayerList", "data/layers/menu.xml", true, "", "data/layers/menu.xml", "", false},
    {"BrokenLayerList", "data/layers/menu.xml", false, "<Layers><Layer name=\"x\">", "data/layers/menu.xml", "", false,
     "unexpected end of data"},
    {"MissingMainScript", "data/scripts/main.script", true, "", "data/scripts/main.script",
     "Failed to load main script", false},
    {"BrokenMainScript", "data/scripts/main.script", false, "void showSplash( {", "data/scripts/main.script",
     "Failed to load main script", false},
    {"MissingAtlas", "art/ui/mainmenu_atlas.xml", true, "", "art/ui/mainmenu_atlas.xml", "", true},
    {"BrokenAtlas", "art/ui/gems_atlas.xml", false, "<TextureAtlas imagePath=", "art/ui/gems_atlas.xml",
     "Error parsing xml", true},
    {"MissingLayerScript", "data/scripts/howto.script", true, "", "data/scripts/howto.script", "", true},
    {"EmptyLayerList", "data/layers/menu.xml", false, "", "Could not read data/layers/menu.xml : no element in it", "",
     false},
    {"GarbagePicture", "art/backgrounds/second.png", false, "not a picture",
     "Can't create texture (\"art/backgrounds/second.png\") : not an image", "", true},
    {"DeviceAsPicture", "data/textures.xml", false,
     "<Textures><texture id=\"white_hole\" path=\"/dev/zero\"/><texture id=\"bg_title\""
     " path=\"art/backgrounds/title.png\"/><texture id=\"bg_second\" path=\"art/backgrounds/second.png\"/></Textures>",
     "Refused path /dev/zero in data/textures.xml : outside the game folder", "", true, "Can't find surface "},
    {"BrokenDialogs", "Data/Dialogs.xml", false, "<DIALOGSDataList><Line id=\"a\"", "Could not read Data/Dialogs.xml",
     "Error parsing xml", true},
    {"MissingWalkGrid", "data/levels/persgrid.tmx", true, "", "data/levels/persgrid.tmx",
     "Failed to open TMX(Tiled map) file", true},
    {"BrokenWalkGrid", "data/levels/persgrid.tmx", false, "<map width=", "data/levels/persgrid.tmx", "Could not read",
     true, "expected ' or \""},
    {"BrokenEffect", "effects/ButtonSparkle.ptc", false, "<Effects><Emitter name=\"ButtonSparkle\">",
     "effects/ButtonSparkle.ptc", "does not read", true},
};

void PrintTo(const BrokenFile& file, std::ostream* os) { *os << file.name; }

class BrokenContent : public ::testing::TestWithParam<BrokenFile> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Removes the copied game folder however the scenario ends.
struct FolderGuard {
    std::string path;
    ~FolderGuard() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

void BreakFileAndStart(const BrokenFile& c) {
    const FolderGuard copy{E2E::CopyGameFolder()};
    const std::string& dir = copy.path;
    ASSERT_FALSE(dir.empty());
    const std::filesystem::path target = std::filesystem::path(dir) / c.path;
    ASSERT_TRUE(std::filesystem::exists(target)) << target;
    if (c.remove) {
        std::filesystem::remove(target);
    } else {
        std::ofstream(target, std::ios::binary | std::ios::trunc) << c.content;
    }
    {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        E2E::GameSession game(dir);
        // The damage is reported as a fault, named as below.
        game.ExpectFault(c.expectedLog);
        if (*c.expectedLog2) game.ExpectFault(c.expectedLog2);
        if (*c.alsoReported) game.ExpectFault(c.alsoReported);
        const bool started = game.Start();
        // Past the splash pictures when the menu can come; else a while of the loop.
        const bool running = started && (c.titleShown ? game.ToMainMenu() : game.Run(0.3f));
        const std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started) << log;
        EXPECT_TRUE(running) << "the main loop ended\n" << log;
        EXPECT_NE(log.find(c.expectedLog), std::string::npos) << "the log does not name \"" << c.expectedLog << "\":\n"
                                                              << log;
        EXPECT_NE(log.find(c.expectedLog2), std::string::npos) << "the log does not say \"" << c.expectedLog2 << "\":\n"
                                                               << log;
        EXPECT_EQ(LayersController::HasLayer("mainmenu_layer"), c.titleShown) << log;
        if (c.titleShown) {
            EXPECT_GT(game.ReadFrame().LitShare(), 0.5);
        }
    }
}

TEST_P(BrokenContent, IsReportedAndTheGameStillRuns) {
    const BrokenFile c = GetParam();
    E2E_RUN_ISOLATED([c] { BreakFileAndStart(c); });
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenContent, ::testing::ValuesIn(kBrokenFiles),
                         [](const ::testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace firstscreens
