#include "app/FrameLimiter.h"

#include <chrono>
#include <thread>
#include <utility>

FrameLimiter::FrameLimiter()
    : FrameLimiter(
          [] {
              return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count());
          },
          [](std::uint64_t ns) { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }) {}

FrameLimiter::FrameLimiter(Clock clock, Sleeper sleeper) : clock_(std::move(clock)), sleeper_(std::move(sleeper)) {}

void FrameLimiter::Configure(int refreshRate, bool swapSynchronised) {
    const int rate = refreshRate > 0 ? refreshRate : kDefaultRefreshRate;
    period_ = 1000000000ull / std::uint64_t(rate);
    synchronised_ = swapSynchronised;
    started_ = false;
}

void FrameLimiter::SetSlowRate(int rate) {
    const std::uint64_t period = rate > 0 ? 1000000000ull / std::uint64_t(rate) : 0;
    if (period == slowPeriod_) return;
    // The deadline already set was a display period after the frame before: it moves to
    // the new period's.
    const std::uint64_t before = Period();
    slowPeriod_ = period;
    if (started_ && !synchronised_) next_ = next_ - before + Period();
}

std::uint64_t FrameLimiter::SleepAfterFrame(std::uint64_t now) {
    const std::uint64_t period = Period();
    if (!started_) {
        started_ = true;
        next_ = now + period;
        last_ = now;
        return 0;
    }
    if (synchronised_) {
        // A quarter of a display period of slack: the display's real rate may differ a
        // little from the nominal one, and sleeping then would cost a whole refresh.
        std::uint64_t sleep = 0;
        if (now + period_ / 4 < last_ + period) sleep = last_ + period - now;
        last_ = now + sleep;
        return sleep;
    }
    if (now < next_) {
        const std::uint64_t sleep = next_ - now;
        next_ += period;
        return sleep;
    }
    // Late: the next deadline counts from now when more than a whole period was lost, so
    // the loop does not race to catch up.
    next_ = now - next_ > period ? now + period : next_ + period;
    return 0;
}

void FrameLimiter::Wait() {
    const std::uint64_t sleep = SleepAfterFrame(clock_());
    if (sleep > 0) sleeper_(sleep);
}
