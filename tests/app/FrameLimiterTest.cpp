// The frame limiter's sleep decision on a fake clock: without vsync the loop is held to the
// refresh rate (60 Hz when unknown) and a late frame starts the deadlines over; with vsync
// only a frame that came back far too soon is held; the frame's elapsed time stays the real
// one, sleeps included; a slow rate asked for holds the frames further apart, with vsync too,
// and going slow or back moves the next deadline without a burst.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/FrameClock.h"
#include "app/FrameLimiter.h"

namespace framelimiter {
namespace {

constexpr std::uint64_t kMs = 1000000;  // nanoseconds

struct FakeTime {
    std::uint64_t now = 5000 * kMs;
    std::vector<std::uint64_t> sleeps;
};

FakeTime* g_Time = nullptr;
std::uint32_t FakeTicks() { return std::uint32_t(g_Time->now / kMs); }

FrameLimiter MakeLimiter(FakeTime& time) {
    return FrameLimiter([&time] { return time.now; },
                        [&time](std::uint64_t ns) {
                            time.sleeps.push_back(ns);
                            time.now += ns;
                        });
}

TEST(FrameLimiter, WithoutVsyncSleepsToTheRefreshRate) {
    struct Case {
        int rate;
        std::uint64_t period;
    };
    for (const Case c : {Case{0, 16666666}, Case{-5, 16666666}, Case{60, 16666666}, Case{144, 6944444}}) {
        FakeTime time;
        FrameLimiter limiter = MakeLimiter(time);
        limiter.Configure(c.rate, false);
        EXPECT_EQ(limiter.Period(), c.period) << c.rate;
        limiter.Wait();  // the first frame only starts the pacing
        EXPECT_TRUE(time.sleeps.empty());
        const std::uint64_t start = time.now;
        for (int frame = 1; frame <= 10; ++frame) {
            time.now += 2 * kMs;  // the frame's own work
            limiter.Wait();
            ASSERT_EQ(time.sleeps.size(), std::size_t(frame));
            EXPECT_EQ(time.sleeps.back(), c.period - 2 * kMs) << c.rate << " frame " << frame;
        }
        EXPECT_EQ(time.now - start, 10 * c.period);
    }
}

TEST(FrameLimiter, LateFramesAreNotFollowedByABurst) {
    FakeTime time;
    FrameLimiter limiter = MakeLimiter(time);
    limiter.Configure(60, false);
    const std::uint64_t period = limiter.Period();
    EXPECT_EQ(limiter.SleepAfterFrame(0), 0u);
    // A little late: no sleep, the next deadline stays on the grid.
    EXPECT_EQ(limiter.SleepAfterFrame(period + 3 * kMs), 0u);
    EXPECT_EQ(limiter.SleepAfterFrame(period + 5 * kMs), period - 5 * kMs);
    // A long stall: the deadlines start over one period after it.
    const std::uint64_t stall = 10 * period;
    EXPECT_EQ(limiter.SleepAfterFrame(stall), 0u);
    EXPECT_EQ(limiter.SleepAfterFrame(stall + kMs), period - kMs);
}

TEST(FrameLimiter, WithVsyncOnlyAFrameFarTooSoonIsHeld) {
    FakeTime time;
    FrameLimiter limiter = MakeLimiter(time);
    limiter.Configure(60, true);
    const std::uint64_t period = limiter.Period();
    EXPECT_EQ(limiter.SleepAfterFrame(0), 0u);
    // The swap waited: frames a period apart, a little early or late, are never held.
    EXPECT_EQ(limiter.SleepAfterFrame(period - kMs), 0u);
    EXPECT_EQ(limiter.SleepAfterFrame(2 * period + kMs), 0u);
    // The driver did not wait after all: held to one period after the previous frame.
    EXPECT_EQ(limiter.SleepAfterFrame(2 * period + 3 * kMs), period - 2 * kMs);
}

TEST(FrameLimiter, ASlowRateHoldsTheFramesFurtherApartUntilItIsDropped) {
    constexpr std::uint64_t kDisplay = 16666666, kSlow = 41666666;  // 60 Hz, 24 a second
    struct Case {
        bool vsync;
        int slow;
        std::uint64_t period;
    };
    for (const Case c : {Case{false, 24, kSlow}, Case{true, 24, kSlow}, Case{false, 0, kDisplay},
                         Case{false, 60, kDisplay}, Case{false, 144, kDisplay}}) {
        FakeTime time;
        FrameLimiter limiter = MakeLimiter(time);
        limiter.Configure(60, c.vsync);
        limiter.Wait();
        limiter.SetSlowRate(c.slow);
        EXPECT_EQ(limiter.Period(), c.period) << c.slow;
        // Each frame's work takes 2 ms (the swap waits nothing here): the frames follow one
        // another a whole period apart from the first wait on.
        const std::uint64_t start = time.now;
        for (int frame = 1; frame <= 6; ++frame) {
            time.now += 2 * kMs;
            limiter.Wait();
            EXPECT_EQ(time.now - start, std::uint64_t(frame) * c.period) << c.vsync << " " << c.slow;
        }
        // Back at the display's rate the next frame comes one display period after the last.
        limiter.SetSlowRate(0);
        EXPECT_EQ(limiter.Period(), kDisplay);
        const std::uint64_t before = time.now;
        time.now += 2 * kMs;
        limiter.Wait();
        EXPECT_EQ(time.now - before, kDisplay) << c.vsync << " " << c.slow;
    }
}

TEST(FrameLimiter, TheFramesElapsedTimeIncludesTheSleep) {
    FakeTime time;
    g_Time = &time;
    FrameLimiter limiter = MakeLimiter(time);
    limiter.Configure(0, false);
    FrameClock clock(&FakeTicks);
    clock.Tick();
    limiter.Wait();
    std::vector<float> elapsed;
    for (int frame = 0; frame < 6; ++frame) {
        time.now += 3 * kMs;
        limiter.Wait();
        elapsed.push_back(clock.Tick());
    }
    // 16 or 17 ms a frame (whole milliseconds), 100 ms for six frames: real time.
    float total = 0.0f;
    for (float dt : elapsed) {
        EXPECT_TRUE(dt == 0.016f || dt == 0.017f) << dt;
        total += dt;
    }
    EXPECT_NEAR(total, 0.1f, 0.0011f);
    g_Time = nullptr;
}

}  // namespace

}  // namespace framelimiter
