// The event pump: mouse mapping into the layout, the Alt key rules, quit paths, and the
// handling of a whole queue, with events pushed into SDL's real queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/EventPump.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Node.h"

namespace {

TEST(EventPump, MapsWindowPixelsIntoTheLayout) {
    struct Case {
        ViewportRect viewport;
        int x, y;
        glm::ivec2 expected;
    };
    const Case cases[] = {
        {{0, 0, 1366, 768}, 683, 384, {960, 540}},
        {{0, 0, 1366, 768}, 1366, 768, {1920, 1080}},
        {{0, 0, 1366, 768}, -10, 0, {-14, 0}},  // truncated toward zero
        // Letterboxed: a 1600 by 1000 window showing the layout in 1600 by 900 at y 50.
        {{0, 50, 1600, 900}, 800, 500, {960, 540}},
        {{0, 50, 1600, 900}, 800, 20, {960, -36}},
        {{0, 50, 1600, 900}, 800, 960, {960, 1092}},
        // Pillarboxed: 1024 by 576 at x 171.
        {{171, 0, 1024, 576}, 171, 0, {0, 0}},
        {{171, 0, 1024, 576}, 100, 288, {-133, 540}},
        // A zero-sized viewport passes window pixels through.
        {{0, 0, 0, 768}, 5, 7, {5, 7}},
        {{0, 0, 1366, 0}, 5, 7, {5, 7}},
    };
    for (const Case& c : cases) {
        g_Viewport = c.viewport;
        EXPECT_EQ(MapWindowToLayout(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    g_Viewport = {};
}

TEST(EventPump, AltKeysNeedAltAlone) {
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        int height;
        PumpKey expected;
    };
    const Case cases[] = {
        {SDLK_F4, KMOD_LALT, 1080, PumpKey::Quit},
        {SDLK_F4, KMOD_RALT, 600, PumpKey::Quit},
        {SDLK_F4, KMOD_LALT | KMOD_NUM, 1080, PumpKey::None},
        {SDLK_F4, KMOD_LALT | KMOD_LSHIFT, 1080, PumpKey::None},
        {SDLK_F4, KMOD_LALT | KMOD_RALT, 1080, PumpKey::None},
        {SDLK_F4, KMOD_NONE, 1080, PumpKey::None},
        {SDLK_RETURN, KMOD_LALT, 1080, PumpKey::ToggleFullscreen},
        {SDLK_RETURN, KMOD_RALT, 801, PumpKey::ToggleFullscreen},
        {SDLK_RETURN, KMOD_LALT, 800, PumpKey::None},
        {SDLK_RETURN, KMOD_LALT | KMOD_CAPS, 1080, PumpKey::None},
        {SDLK_KP_ENTER, KMOD_LALT, 1080, PumpKey::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyKeyDown(c.key, c.mod, c.height), c.expected)
            << c.key << " mod " << c.mod << " height " << c.height;
}

class PumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        g_Viewport = {0, 0, 1366, 768};
        g_CursorPosition = {0, 0};
        g_Paused = false;
        // The quit paths below end the game at once: a player who is asked first (another
        // test's profile may still be current) would see the confirmation instead.
        g_Setting().User().ConfirmQuitGame = false;
    }
    void TearDown() override {
        g_CursorRoot.reset();
        g_Viewport = {};
        g_Paused = false;
        SDL_Quit();
    }
    static void PushKey(SDL_Keycode key, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void PushMotion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    static void PushUser(int code) {
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        e.user.code = code;
        SDL_PushEvent(&e);
    }
};

TEST_F(PumpTest, QuitPaths) {
    PushKey(SDLK_F4, KMOD_LALT);
    EXPECT_FALSE(PollEvents());
    PushKey(SDLK_F4, KMOD_LALT | KMOD_NUM);
    EXPECT_TRUE(PollEvents());
    PushUser(kExitGameRealCode);
    EXPECT_FALSE(PollEvents());
    PushUser(5);
    EXPECT_TRUE(PollEvents());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(PollEvents());
    EXPECT_TRUE(PollEvents());  // an empty queue goes on
}

TEST_F(PumpTest, HandlesTheRestOfTheQueueAfterAQuit) {
    std::shared_ptr<Core::CNode> root = GetCursorRoot();
    PushKey(SDLK_F4, KMOD_RALT);
    PushMotion(683, 384);
    EXPECT_FALSE(PollEvents());
    EXPECT_EQ(GetMousePosition(), glm::ivec2(960, 540));
    EXPECT_EQ(root->GetPosition(), glm::vec2(960, 540));
}

TEST_F(PumpTest, MotionIsDroppedWhilePaused) {
    std::shared_ptr<Core::CNode> root = GetCursorRoot();
    PushMotion(683, 384);
    EXPECT_TRUE(PollEvents());
    g_Paused = true;
    PushMotion(0, 0);
    EXPECT_TRUE(PollEvents());
    EXPECT_EQ(GetMousePosition(), glm::ivec2(960, 540));
    EXPECT_EQ(root->GetPosition(), glm::vec2(960, 540));
}

TEST(Layout, SizeAndPointSnapping) {
    EXPECT_EQ(GetLayoutSize(), glm::ivec2(1920, 1080));
    // A half is added, then the value is truncated toward zero.
    EXPECT_EQ(ScalePoint({1.5f, 2.4f}), glm::vec2(2, 2));
    EXPECT_EQ(ScalePointF(-0.5f, -1.2f), glm::vec2(0, 0));
    EXPECT_EQ(ScalePointF(-1.6f, 0.49f), glm::vec2(-1, 0));
    EXPECT_EQ(ScalePointI(-390, 7), glm::vec2(-389, 7));
    // A node without a size, centred on a point, lands where the point snaps.
    for (const glm::vec2& point : {glm::vec2(-390, -7.6f), glm::vec2(-0.5f, 12.5f), glm::vec2(3.2f, -1.5f)}) {
        auto node = Core::CreateNode();
        node->SetGeometry(nullptr);
        node->SetPositionCenter(point);
        EXPECT_EQ(node->GetPosition(), ScalePoint(point)) << point.x << ", " << point.y;
    }
}

// A box is moved back inside the layout's margins; a box larger than the room keeps its left
// and top edges inside.
TEST(Layout, ShiftIntoLayoutKeepsABoxInsideTheMargins) {
    struct Case {
        Core::BoundsRect box;
        glm::vec2 shift;
    } cases[] = {
        {{200, 200, 600, 500}, {0, 0}},       // inside
        {{1700, 900, 1900, 1060}, {80, 80}},  // past the right and bottom margins
        {{40, 60, 300, 200}, {-60, -40}},     // past the left and top margins
        {{50, 30, 1950, 1100}, {-50, -70}},   // larger than the room: left and top win
    };
    for (const Case& c : cases) EXPECT_EQ(ShiftIntoLayout(c.box, 100.0f), c.shift) << c.box.minX << ", " << c.box.minY;
}

}  // namespace
