// The real game on its staged content: the title screen appears, its buttons lead to the
// how-to screen and back with a fade, and the quit button ends the main loop. Input is
// synthetic mouse events through SDL's event queue; every step checks the layer stack and
// the frame read back from the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <SDL_mixer.h>

#include "core/LayersController.h"
#include "e2e/GameSession.h"
#include "media/GameSound.h"

namespace {

// Button centres on the 1920 x 1080 layout (data/layers/menu.xml).
constexpr glm::ivec2 kHowToButton{960, 535};
constexpr glm::ivec2 kQuitButton{960, 795};
constexpr glm::ivec2 kBackButton{960, 845};
constexpr glm::ivec2 kConfirmLeaveButton{960, 675};
constexpr glm::ivec2 kEmptySpot{200, 900};

class FirstScreens : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void TitleHowToAndBackThenQuit() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    ASSERT_TRUE(game.Run(0.2f));

    // Title on screen, drawn.
    ASSERT_EQ(game.TopLayer(), "title_layer") << "no title screen after the start-up";
    EXPECT_TRUE(LayersController::HasLayer("title_layer"));
    const E2E::Frame title = game.ReadFrame();
    ASSERT_GT(title.width, 0);
    EXPECT_GT(title.LitShare(), 0.95) << "the title screen is (partly) black";
    // The menu music plays (the dummy audio driver plays in silence).
    EXPECT_EQ(g_GameSound().GetCurrentMusic(), "music_title");
    if (g_GameSound().IsAudioAvailable()) {
        EXPECT_EQ(Mix_PlayingMusic(), 1);
    }

    // The pointer over a button shows its over image; pressing shows the down image.
    game.MoveTo(kHowToButton);
    ASSERT_TRUE(game.Step());
    ASSERT_TRUE(game.Step());
    const E2E::Frame over = game.ReadFrame();
    EXPECT_GT(over.MeanDifference(title, 760, 480, 400, 110), 4.0) << "no over image";
    game.Press(kHowToButton);
    ASSERT_TRUE(game.Step());
    const E2E::Frame down = game.ReadFrame();
    EXPECT_GT(down.MeanDifference(over, 760, 480, 400, 110), 4.0) << "no down image";
    if (g_GameSound().IsAudioAvailable()) {
        EXPECT_TRUE(g_GameSound().IsSoundCached("button_click")) << "the click sound was not played";
    }
    game.Release(kHowToButton);
    ASSERT_TRUE(game.Step());

    // The fade switches screens half-way; the how-to screen is on top afterwards.
    ASSERT_TRUE(game.Run(0.8f));
    EXPECT_EQ(game.TopLayer(), "howto_layer");
    EXPECT_FALSE(LayersController::HasLayer("title_layer"));
    const E2E::Frame howto = game.ReadFrame();
    EXPECT_GT(howto.LitShare(), 0.95) << "the how-to screen is (partly) black";
    EXPECT_GT(howto.MeanDifference(title, 0, 0, 1920, 1080), 8.0) << "the screen did not change";
    // The stones built from the object templates stand out, vivid, from the pale panel.
    for (int i = 0; i < 6; ++i)
        EXPECT_GT(howto.VividShare(694 + i * 92, 486, 72, 72), 0.15) << "stone " << i << " is not drawn";

    // A press beside every button changes nothing.
    game.Click(kEmptySpot);
    ASSERT_TRUE(game.Run(0.8f));
    EXPECT_EQ(game.TopLayer(), "howto_layer");

    // Back to the title.
    game.Click(kBackButton);
    ASSERT_TRUE(game.Run(0.8f));
    EXPECT_EQ(game.TopLayer(), "title_layer");
    EXPECT_FALSE(LayersController::HasLayer("howto_layer"));
    EXPECT_GT(game.ReadFrame().LitShare(), 0.95);

    // Quit: the loop ends, directly or after the quit confirmation.
    game.Click(kQuitButton);
    bool running = game.Run(0.6f);
    if (running) {
        ASSERT_EQ(game.TopLayer(), "confirmexit_layer") << "quit neither ended the loop nor asked";
        game.Click(kConfirmLeaveButton);
        running = game.Run(0.6f);
    }
    EXPECT_FALSE(running) << "the main loop did not end";
    EXPECT_TRUE(game.LoopEnded());
}

TEST_F(FirstScreens, TitleHowToAndBackThenQuit) { E2E_RUN_ISOLATED(TitleHowToAndBackThenQuit); }

// A broken or missing content file is reported with its path, and the game still starts
// and runs its loop.
struct BrokenFile {
    const char* name;
    const char* path;      // relative to the game folder
    bool remove;           // else overwritten with `content`
    const char* content;
    const char* expectedLog;   // the log names the file
    const char* expectedLog2;  // and says what went wrong (empty: nothing further)
    bool titleShown;       // the title screen is still shown
};

const BrokenFile kBrokenFiles[] = {
    {"MissingLayerList", "data/layers/menu.xml", true, "", "data/layers/menu.xml", "", false},
    {"BrokenLayerList", "data/layers/menu.xml", false, "<Layers><Layer name=\"x\">", "data/layers/menu.xml", "", false},
    {"MissingMainScript", "data/scripts/main.script", true, "", "data/scripts/main.script",
     "Failed to load main script", false},
    {"BrokenMainScript", "data/scripts/main.script", false, "void showSplash( {", "data/scripts/main.script",
     "Failed to load main script", false},
    {"MissingAtlas", "art/ui/mainmenu_atlas.xml", true, "", "art/ui/mainmenu_atlas.xml", "", true},
    {"BrokenAtlas", "art/ui/gems_atlas.xml", false, "<TextureAtlas imagePath=", "art/ui/gems_atlas.xml",
     "Error parsing xml", true},
    {"MissingLayerScript", "data/scripts/howto.script", true, "", "data/scripts/howto.script", "", true},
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
        const bool started = game.Start();
        const bool running = started && game.Run(0.3f);
        const std::string log =
            ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started) << log;
        EXPECT_TRUE(running) << "the main loop ended\n" << log;
        EXPECT_NE(log.find(c.expectedLog), std::string::npos)
            << "the log does not name \"" << c.expectedLog << "\":\n" << log;
        EXPECT_NE(log.find(c.expectedLog2), std::string::npos)
            << "the log does not say \"" << c.expectedLog2 << "\":\n" << log;
        EXPECT_EQ(LayersController::HasLayer("title_layer"), c.titleShown) << log;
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
