/*
 * Turns a millisecond counter into capped frame times in seconds.
 */
#include "app/FrameClock.h"

#include <algorithm>

FrameClock::FrameClock(TickSource source) : m_Source(source) {}

float FrameClock::Tick() {
    if (!m_Started) {
        m_LastTick = m_Source();
        m_Started = true;
    }
    const std::uint32_t now = m_Source();
    // Unsigned subtraction survives the counter's wrap: from 4294967290 to 10 is 16 ms.
    const float elapsed = float(std::uint32_t(now - m_LastTick)) / 1000.0f;
    m_LastTick = now;
    return std::min(elapsed, kMaxElapsed);
}
