#pragma once
// Paces the main loop to the display's refresh rate when the swap does not. Driven by
// `Application::Run` once after every presented frame.
//
// Without vsync (the driver refused the swap interval, as Xvfb's does) frames are held to
// deadlines one refresh period apart, so the loop runs at the refresh rate and not as fast
// as the driver can draw; a late frame starts the deadlines over instead of being followed
// by a burst. With vsync the swap already waits for the display: the limiter only steps in
// when a frame comes back much sooner than one period (the driver did not wait after all),
// so it never makes a synchronised frame miss its refresh. The frame's own clock still
// measures the real elapsed time, sleeps included.
//
// A screen whose motion is all slow (the title's drifting backdrop) may ask for a lower rate
// (`SetSlowRate`), which then holds the frames a longer period apart the same way, with vsync
// too; the deadlines run on from the frame before, so going slow or back is never a burst.

#include <cstdint>
#include <functional>

class FrameLimiter {
public:
    using Clock = std::function<std::uint64_t()>;        // monotonic nanoseconds
    using Sleeper = std::function<void(std::uint64_t)>;  // sleeps that many nanoseconds

    static constexpr int kDefaultRefreshRate = 60;  // used when the display's is unknown

    // The steady clock and a thread sleep.
    FrameLimiter();
    FrameLimiter(Clock clock, Sleeper sleeper);

    // `refreshRate` in Hz (0 or less: unknown, 60 Hz); `swapSynchronised`: the swap waits
    // for the display. Starts the pacing over.
    void Configure(int refreshRate, bool swapSynchronised);

    // The sleep, in nanoseconds, after a frame that ended at `now` (0 after the first frame
    // and after a late one); moves the pacing on as if that sleep was taken in full.
    std::uint64_t SleepAfterFrame(std::uint64_t now);

    // Reads the clock, decides and sleeps.
    void Wait();

    // Frames `rate` a second from the next wait on, while that is below the display's rate;
    // 0 (or any rate at or above the display's) goes back to the display's.
    void SetSlowRate(int rate);

    // The period the next wait holds to: the display's, or the slow rate's.
    std::uint64_t Period() const { return slowPeriod_ > period_ ? slowPeriod_ : period_; }

private:
    Clock clock_;
    Sleeper sleeper_;
    std::uint64_t period_ = 1000000000ull / kDefaultRefreshRate;
    std::uint64_t slowPeriod_ = 0;  // 0: no slow rate asked for
    bool synchronised_ = false;
    bool started_ = false;
    std::uint64_t next_ = 0;  // deadline of the next frame (without vsync)
    std::uint64_t last_ = 0;  // when the previous frame went on (with vsync)
};
