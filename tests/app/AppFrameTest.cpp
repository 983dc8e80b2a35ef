// The application object: the frame's elapsed time (capped before the time scale, nothing
// while paused), the cursor node made at construction, and the test-level argument.
#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/FrameClock.h"
#include "app/Globals.h"
#include "app/TestLevel.h"
#include "core/Node.h"

namespace {

std::uint32_t g_Ticks = 0;
std::uint32_t FakeTicks() { return g_Ticks; }

TEST(FrameClock, FirstCallIsZeroAndStallsAreCapped) {
    g_Ticks = 4000000000u;
    FrameClock clock(&FakeTicks);
    EXPECT_FLOAT_EQ(clock.Tick(), 0.0f);
    g_Ticks += 16;
    EXPECT_FLOAT_EQ(clock.Tick(), 0.016f);
    g_Ticks += 5000;
    EXPECT_FLOAT_EQ(clock.Tick(), 0.2f);
    g_Ticks += 400000000u;  // wraps past 2^32: still a small unsigned difference
    EXPECT_FLOAT_EQ(clock.Tick(), 0.2f);
    g_Ticks += 50;
    EXPECT_FLOAT_EQ(clock.Tick(), 0.05f);
}

TEST(ApplicationFrame, CapComesBeforeTheTimeScaleAndPauseStopsUpdates) {
    {
        Application app;
        ASSERT_NE(GetCursorRoot()->GetChild("CustomCursorNode"), nullptr);
        g_Ticks = 1000;
        app.SetTickSource(&FakeTicks);
        g_TimeScale = 2.0f;
        app.Frame();
        EXPECT_FLOAT_EQ(app.GetLastUpdateDelta(), 0.0f);
        g_Ticks += 5000;
        app.Frame();
        EXPECT_FLOAT_EQ(app.GetLastUpdateDelta(), 0.4f);
        g_Ticks += 100;
        app.Frame();
        EXPECT_FLOAT_EQ(app.GetLastUpdateDelta(), 0.2f);
        g_Paused = true;
        g_Ticks += 100;
        app.Frame();
        EXPECT_FLOAT_EQ(app.GetLastUpdateDelta(), 0.0f);
        // Time is measured while paused, so the next frame advances by one frame only.
        g_Paused = false;
        g_Ticks += 10;
        app.Frame();
        EXPECT_FLOAT_EQ(app.GetLastUpdateDelta(), 0.02f);
    }
    g_TimeScale = 1.0f;
    g_CursorRoot.reset();
}

TEST(TestLevelArgument, SplitRule) {
    struct Case {
        const char* text;
        bool valid;
        int level;
        const char* path;
    };
    const Case cases[] = {
        {"level=7", true, 7, "data/levels/level_7.tmx"},
        {"level=7=9", true, 7, "data/levels/level_7.tmx"},
        {"level=007", true, 7, "data/levels/level_7.tmx"},
        {"level=2147483647", true, 2147483647, "data/levels/level_2147483647.tmx"},
        // Only a whole positive number is a test level; anything else is ignored.
        {"level=abc", false, 0, ""},
        {"level=", false, 0, ""},
        {"level=0", false, 0, ""},
        {"level=-3", false, 0, ""},
        {"level=+3", false, 0, ""},
        {"level=3.5", false, 0, ""},
        {"level=3x", false, 0, ""},
        {"level= 3", false, 0, ""},
        {"level=2147483648", false, 0, ""},
        {"level=../../etc/passwd", false, 0, ""},
        {"Level=7", false, 0, ""},
        {"level", false, 0, ""},
        {"level7", false, 0, ""},
        {"stage=7", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        const TestLevel t = ParseTestLevel(c.text);
        EXPECT_EQ(t.valid, c.valid) << c.text;
        EXPECT_EQ(t.level, c.level) << c.text;
        EXPECT_EQ(t.mapPath, c.path) << c.text;
    }
}

}  // namespace
