#pragma once
// Elapsed time between frames, in seconds, capped so that a frame after a long stall
// (debugger, dragging the window) advances by at most 0.2 seconds.

#include <cstdint>

class FrameClock {
public:
    using TickSource = std::uint32_t (*)();  // milliseconds, wrapping at 2^32

    static constexpr float kMaxElapsed = 0.2f;

    explicit FrameClock(TickSource source);

    // Seconds since the previous call (0 on the first call), at most kMaxElapsed.
    float Tick();

private:
    TickSource m_Source;
    std::uint32_t m_LastTick = 0;
    bool m_Started = false;
};
