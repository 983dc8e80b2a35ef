// Window modes on a real window: Alt+Enter between the 1366 by 768 window and desktop
// fullscreen on a 1280 by 1024 screen (not 16:9), the letterbox read back from the frame,
// the mouse mapped through it, the stretched layout without keep-aspect, and a refused
// switch. The options screen is told after every change.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <glm/gtc/matrix_transform.hpp>

#include "PrivateXServer.h"
#include "app/EventPump.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/WindowMode.h"
#include "core/LayerTestSupport.h"
#include "core/RenderDevice.h"

namespace {

TEST(LayoutViewport, KeepsTheWindowShapeBetweenEqualBars) {
    struct Case {
        int w, h;
        bool keep;
        ViewportFractions expected;
    };
    const Case cases[] = {
        {1920, 1080, true, {0.0f, 0.000244f, 1.0f, 0.999512f}},  // a quarter pixel top and bottom
        {1280, 1024, true, {0.0f, 0.148611f, 1.0f, 0.702778f}},  // 152 pixels top and bottom
        {1366, 768, true, {0.0f, 0.0f, 1.0f, 1.0f}},
        {1024, 768, true, {0.0f, 0.125183f, 1.0f, 0.749634f}},
        {2560, 1080, true, {0.124817f, 0.0f, 0.750366f, 1.0f}},  // wider than the layout: side bars
        {1280, 1024, false, {0.0f, 0.0f, 1.0f, 1.0f}},           // stretched
        {0, 1024, true, {0.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        const ViewportFractions f = ComputeLayoutViewport(c.w, c.h, c.keep);
        EXPECT_NEAR(f.x, c.expected.x, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(f.y, c.expected.y, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(f.width, c.expected.width, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(f.height, c.expected.height, 1e-5) << c.w << "x" << c.h;
    }
}

int RefuseFullscreen(SDL_Window*, Uint32) { return -1; }

int g_Switches = 0;
int CountSwitch(SDL_Window* window, Uint32 flags) {
    ++g_Switches;
    return SDL_SetWindowFullscreen(window, flags);
}

// The X server's own pointer events (its pointer sits wherever the window moved to) are
// dropped, and so are the focus changes the window manager makes (a focus loss would pause
// the pump's mouse motion); only the test's motion, marked with this mouse id, passes.
constexpr Uint32 kTestMouse = 0x5E57;
int OnlyTestMouse(void*, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT)
        return event->window.event != SDL_WINDOWEVENT_FOCUS_LOST && event->window.event != SDL_WINDOWEVENT_FOCUS_GAINED;
    return event->type != SDL_MOUSEMOTION || event->motion.which == kTestMouse;
}

class WindowModeTest : public layertest::LayerFixture {
protected:
    void SetUp() override {
        LayerFixture::SetUp();
        server_ = std::make_unique<PrivateXServer>(1280, 1024);
        ASSERT_TRUE(server_->Running()) << "Xvfb with Openbox did not start (scripts/deps.sh installs both)";
        Setting& s = g_Setting();
        savedProfiles_ = s.Profiles;
        savedUser_ = s.CurrentUserName;
        s.CurrentUserName = L"Tester";
        s.User().WideScreen = true;
        ASSERT_TRUE(OpenWindow(false));
        g_Viewport = ViewportRect{0.0f, 0.0f, 1366.0f, 768.0f};
        SDL_SetEventFilter(&OnlyTestMouse, nullptr);
        // As the start-up connects them.
        s.Hooks().SetFullscreen = &SetFullscreen;
        s.Hooks().ApplyAspectRatio = &ApplyAspectRatio;
        LoadLayers(R"(<Layer name="options_layer"/>)");
        options_ = AddProbe("options_layer");
    }
    void TearDown() override {
        SetFullscreenSwitch(nullptr);
        SDL_SetEventFilter(nullptr, nullptr);
        g_Setting().Hooks() = SettingHooks{};
        Core::ShutdownRenderDevice();
        g_Viewport = {};
        g_CursorRoot.reset();
        g_Setting().Profiles = savedProfiles_;
        g_Setting().CurrentUserName = savedUser_;
        server_.reset();
        LayerFixture::TearDown();
    }

    // The game's 1366 by 768 window, or desktop fullscreen.
    static bool OpenWindow(bool fullscreen) {
        Core::RenderDeviceParams params;
        params.title = "window mode test";
        params.width = 1366;
        params.height = 768;
        params.vsync = false;
        params.fullscreen = fullscreen;
        return Core::InitRenderDevice(params);
    }

    static void PressAltEnter() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_RETURN;
        e.key.keysym.mod = KMOD_LALT;
        SDL_PushEvent(&e);
        EXPECT_TRUE(PollEvents());
    }

    static glm::ivec2 WindowSize() {
        int w = 0, h = 0;
        SDL_GetWindowSize(Core::GetRenderWindow(), &w, &h);
        return {w, h};
    }

    // A frame as the game draws it: black clear, then a white quad over the whole layout.
    // The window manager resizes the window on its own time and the driver's buffer follows
    // at a presented frame, as in the game's loop: frames are presented for a second before
    // the one that is read.
    static void DrawWhiteLayout() {
        for (int pass = 0; pass < 20; ++pass) {
            SDL_PumpEvents();
            DrawWhiteFrame();
            Core::PresentFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        DrawWhiteFrame();
    }
    static void DrawWhiteFrame() {
        {
            ASSERT_TRUE(Core::BeginRender(nullptr));
            Core::ClearRender(0, 0, 0, 0);
            Core::SetProjectionTransform(glm::ortho(0.0f, 1920.0f, 1080.0f, 0.0f, -100.0f, 100.0f) *
                                         glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f)));
            const std::uint32_t white = 0xFFFFFFFFu;
            const Core::BatchVertex v[6] = {{0, 0, 0, white, 0, 0},       {1920, 0, 0, white, 1, 0},
                                            {1920, 1080, 0, white, 1, 1}, {0, 0, 0, white, 0, 0},
                                            {1920, 1080, 0, white, 1, 1}, {0, 1080, 0, white, 0, 1}};
            Core::DrawPrimitives(v, 6, nullptr, 0, Core::PrimTriangleList);
            Core::EndRender();
        }
    }

    // Whether the pixel at column x of row y is white (else it must be black).
    static bool IsWhite(int x, int y) {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(x, y, 1, 1, rgba));
        if (rgba.size() < 3) return false;
        if (rgba[0] == 255 && rgba[1] == 255 && rgba[2] == 255) return true;
        EXPECT_EQ(int(rgba[0]) + rgba[1] + rgba[2], 0) << "neither white nor black at " << x << "," << y;
        return false;
    }

    std::shared_ptr<layertest::Probe> options_;

private:
    std::unique_ptr<PrivateXServer> server_;
    Setting::ProfileMap savedProfiles_;
    std::wstring savedUser_;
};

TEST_F(WindowModeTest, AltEnterSwitchesToALetterboxedFullscreenAndBack) {
    // Into desktop fullscreen, keeping the aspect: bars of 152 pixels above and below.
    PressAltEnter();
    EXPECT_TRUE(get_fullscreen());
    EXPECT_TRUE(g_Setting().User().FullScreen);
    EXPECT_EQ(WindowSize(), glm::ivec2(1280, 1024));
    EXPECT_EQ(Core::GetRenderWidth(), 1280);
    EXPECT_EQ(Core::GetRenderHeight(), 1024);
    EXPECT_NEAR(g_Viewport.y, 152.2f, 0.1f);
    EXPECT_NEAR(g_Viewport.height, 719.6f, 0.1f);
    EXPECT_EQ(g_Viewport.x, 0.0f);
    EXPECT_EQ(g_Viewport.width, 1280.0f);
    DrawWhiteLayout();
    for (int y : {0, 100, 151}) EXPECT_FALSE(IsWhite(640, y)) << "row " << y;
    for (int y : {153, 512, 870}) {
        EXPECT_TRUE(IsWhite(640, y)) << "row " << y;
        EXPECT_TRUE(IsWhite(0, y)) << "row " << y;
        EXPECT_TRUE(IsWhite(1279, y)) << "row " << y;
    }
    for (int y : {873, 1000, 1023}) EXPECT_FALSE(IsWhite(640, y)) << "row " << y;
    // The mouse maps through the letterbox: the screen's centre is the layout's centre, and
    // a bar lies outside the layout.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.which = kTestMouse;
    motion.motion.x = 640;
    motion.motion.y = 512;
    SDL_PushEvent(&motion);
    EXPECT_TRUE(PollEvents());
    EXPECT_EQ(GetMousePosition(), glm::ivec2(960, 540));
    EXPECT_LT(MapWindowToLayout(640, 10).y, 0);

    // Without keep-aspect the layout fills the whole screen.
    g_Setting().SetWideScreen(false);
    EXPECT_EQ(g_Viewport.y, 0.0f);
    EXPECT_EQ(g_Viewport.height, 1024.0f);
    DrawWhiteLayout();
    for (int y : {0, 512, 1023}) EXPECT_TRUE(IsWhite(640, y)) << "row " << y;

    // Back to the 1366 by 768 window, filled by the layout.
    PressAltEnter();
    EXPECT_FALSE(get_fullscreen());
    EXPECT_FALSE(g_Setting().User().FullScreen);
    EXPECT_EQ(WindowSize(), glm::ivec2(1366, 768));
    EXPECT_EQ(Core::GetRenderWidth(), 1366);
    EXPECT_EQ(g_Viewport.width, 1366.0f);
    EXPECT_EQ(g_Viewport.height, 768.0f);
    DrawWhiteLayout();
    for (int y : {0, 384, 767}) EXPECT_TRUE(IsWhite(683, y)) << "row " << y;

    // The options screen heard of every change: two switches and the aspect, each switch
    // into fullscreen also through its aspect step.
    EXPECT_EQ(options_->messages, (std::vector<std::string>(4, "options_layer:UpdateAspectRatio")));
}

// A player who plays in fullscreen: the window opens in fullscreen, its first frame already
// fills the screen, and applying the profile switches nothing. Alt+Enter still leaves it for
// the window.
TEST_F(WindowModeTest, AWindowOpenedInFullscreenIsKeptByTheProfileAndLeftByAltEnter) {
    Core::ShutdownRenderDevice();
    ASSERT_TRUE(OpenWindow(true));
    EXPECT_TRUE(get_fullscreen());
    EXPECT_EQ(WindowSize(), glm::ivec2(1280, 1024));
    EXPECT_EQ(Core::GetRenderWidth(), 1280);
    EXPECT_EQ(Core::GetRenderHeight(), 1024);

    g_Switches = 0;
    SetFullscreenSwitch(&CountSwitch);
    g_Setting().SetFullScreen(true);
    EXPECT_EQ(g_Switches, 0);
    EXPECT_NEAR(g_Viewport.y, 152.2f, 0.1f);
    EXPECT_NEAR(g_Viewport.height, 719.6f, 0.1f);
    DrawWhiteLayout();
    for (int y : {100, 873}) EXPECT_FALSE(IsWhite(640, y)) << "row " << y;
    for (int y : {153, 512, 870}) EXPECT_TRUE(IsWhite(640, y)) << "row " << y;

    PressAltEnter();
    EXPECT_EQ(g_Switches, 1);
    EXPECT_FALSE(get_fullscreen());
    EXPECT_EQ(WindowSize(), glm::ivec2(1366, 768));
    EXPECT_EQ(Core::GetRenderWidth(), 1366);
    DrawWhiteLayout();
    for (int y : {0, 384, 767}) EXPECT_TRUE(IsWhite(683, y)) << "row " << y;
}

TEST_F(WindowModeTest, ARefusedSwitchPrintsItsLineAndKeepsTheWindow) {
    SetFullscreenSwitch(&RefuseFullscreen);
    ::testing::internal::CaptureStdout();
    PressAltEnter();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR SDL_SetWindowFullscreen: could not set fullscreen mode"), std::string::npos) << out;
    EXPECT_FALSE(get_fullscreen());
    EXPECT_EQ(WindowSize(), glm::ivec2(1366, 768));
    EXPECT_EQ(g_Viewport.height, 768.0f);
    // The profile keeps the new choice, and the options screen is still told.
    EXPECT_TRUE(g_Setting().User().FullScreen);
    EXPECT_EQ(options_->messages, std::vector<std::string>{"options_layer:UpdateAspectRatio"});
}

}  // namespace
