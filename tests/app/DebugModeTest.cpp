// The debug mode: typed key sequences for its code, the keypad time-scale keys that act only
// while it is on, and the overlay's labels, written once a second by a fake clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <SDL.h>

#include "app/Application.h"
#include "app/DebugMode.h"
#include "app/EventPump.h"
#include "app/Globals.h"
#include "core/LayerTestSupport.h"
#include "core/TextureRegistry.h"
#include "ui/Text.h"

namespace debugmode {
namespace {

void Type(DebugMode& mode, const std::string& keys) {
    for (char c : keys) mode.OnKey(c);
}

TEST(DebugMode, TheCodeTogglesAndAWrongKeyStartsNoNewAttempt) {
    struct Case {
        const char* keys;
        bool enabled;
        std::size_t matched;
    };
    const Case cases[] = {
        {"", true, 0},            // on from the start
        {"qoren", false, 0},      // the code switches it off
        {"QOREN", false, 0},      // capitals count the same
        {"qorenqoren", true, 0},  // and on again
        {"qor", true, 3},
        {"qoxren", true, 0},  // a wrong key resets the count
        {"qqoren", true, 0},  // and is not taken as a first letter
        {"qorqoren", true, 0},
        {"xqoren", false, 0},  // a wrong key before the code does not matter
        {"qore1qoren", false, 0},
        {"qorenq", false, 1},
    };
    for (const Case& c : cases) {
        DebugMode mode;
        Type(mode, c.keys);
        EXPECT_EQ(mode.IsEnabled(), c.enabled) << c.keys;
        EXPECT_EQ(mode.GetMatchedCount(), c.matched) << c.keys;
    }
    // Keys beyond the letters never match: their low bits are compared as they are.
    DebugMode mode;
    for (int key : {SDLK_KP_PLUS, SDLK_F1, SDLK_RETURN}) mode.OnKey(key);
    EXPECT_EQ(mode.GetMatchedCount(), 0u);
}

class DebugModeLayers : public layertest::LayerFixture {
protected:
    void SetUp() override {
        LayerFixture::SetUp();
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        GetDebugMode() = DebugMode();
        g_TimeScale = 1.0f;
    }
    void TearDown() override {
        GetDebugMode() = DebugMode();
        g_TimeScale = 1.0f;
        g_CursorRoot.reset();
        SDL_Quit();
        LayerFixture::TearDown();
    }
    static void PushKeys(const std::string& keys) {
        for (char c : keys) PushKey(c);
    }
    static void PushKey(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
};

TEST_F(DebugModeLayers, KeypadKeysScaleTimeOnlyInDebugMode) {
    // On from the start: typed through the pump like any key.
    PushKey(SDLK_KP_PLUS);
    PushKey(SDLK_KP_PLUS);
    EXPECT_TRUE(PollEvents());
    EXPECT_FLOAT_EQ(g_TimeScale, 4.0f);
    PushKey(SDLK_KP_MINUS);
    EXPECT_TRUE(PollEvents());
    EXPECT_FLOAT_EQ(g_TimeScale, 2.0f);
    PushKey(SDLK_KP_ENTER);
    EXPECT_TRUE(PollEvents());
    EXPECT_FLOAT_EQ(g_TimeScale, 1.0f);
    // The code, typed through the pump, switches the mode off: the keys do nothing then.
    PushKeys("qoren");
    PushKey(SDLK_KP_PLUS);
    PushKey(SDLK_KP_MINUS);
    EXPECT_TRUE(PollEvents());
    EXPECT_FALSE(is_cheat_enabled());
    EXPECT_FLOAT_EQ(g_TimeScale, 1.0f);
}

TEST_F(DebugModeLayers, SwitchingOnShowsTheDebugLayerAndOffHidesNothing) {
    LoadLayers(R"(<Layer name="debug_layer" group="debug_group"/>)");
    auto layer = Core::GetLayer("debug_layer");
    layer->SetVisible(false);
    DebugMode& mode = GetDebugMode();
    Type(mode, "qoren");
    EXPECT_FALSE(layer->IsVisible());
    Type(mode, "qoren");
    EXPECT_TRUE(layer->IsVisible());
    Type(mode, "qoren");
    EXPECT_TRUE(layer->IsVisible());
}

std::uint32_t g_FakeTicks = 0;
std::uint32_t FakeTicks() { return g_FakeTicks; }

TEST_F(DebugModeLayers, TheOverlayWritesItsLabelsOnceASecond) {
    LoadLayers(R"(<Layer name="debug_layer" group="debug_group"/>)");
    auto layer = Core::GetLayer("debug_layer");
    auto fps = std::make_shared<Core::CText>();
    fps->SetName("FpsLabel");
    auto textures = std::make_shared<Core::CText>();
    textures->SetName("TexturesCounter");
    layer->AttachNode(fps);
    layer->AttachNode(textures);
    Core::GetTextureByPath("counted_by_the_overlay.png", false);

    Application app;
    g_FakeTicks = 4294966000u;  // the counter wraps during the test
    app.SetTickSource(&FakeTicks);
    for (int frame = 1; frame <= 50; ++frame) {
        g_FakeTicks += 20;
        app.UpdateDebugOverlay();
    }
    // Exactly one second: not yet.
    EXPECT_EQ(fps->GetText(), L"");
    g_FakeTicks += 20;
    app.UpdateDebugOverlay();
    EXPECT_EQ(app.GetFramesPerSecond(), 51);
    EXPECT_EQ(fps->GetText(), L"FPS: 51");
    EXPECT_EQ(textures->GetText(), L"Textures: " + std::to_wstring(Core::GetTextureCount()));
    EXPECT_GE(Core::GetTextureCount(), 1);
    // The next second counts its own frames.
    for (int frame = 1; frame <= 11; ++frame) {
        g_FakeTicks += 100;
        app.UpdateDebugOverlay();
    }
    EXPECT_EQ(fps->GetText(), L"FPS: 11");
}

TEST_F(DebugModeLayers, TheOverlayGoesOnWithoutItsLayer) {
    Application app;
    g_FakeTicks = 0;
    app.SetTickSource(&FakeTicks);
    for (int frame = 0; frame < 3; ++frame) {
        g_FakeTicks += 600;
        app.UpdateDebugOverlay();
    }
    EXPECT_EQ(app.GetFramesPerSecond(), 2);
}

}  // namespace

}  // namespace debugmode
