/*
 * Keeps the highest rate asked for since the last Take and the time of the last input, which
 * RateFor weighs against each other.
 */
#include "app/SlowFrames.h"

#include <algorithm>

namespace SlowFrames {
namespace {

int g_Asked = 0;
// Without this flag the initial g_LastInput of 0 would count as input at tick 0.
bool g_AnyInput = false;
std::uint32_t g_LastInput = 0;

}  // namespace

void Ask(int rate) { g_Asked = std::max(g_Asked, rate); }

int Take() {
    const int asked = g_Asked;
    g_Asked = 0;
    return asked;
}

void NoteInput(std::uint32_t ticks) {
    g_AnyInput = true;
    g_LastInput = ticks;
}

int RateFor(int asked, std::uint32_t ticks) {
    if (asked <= 0) return 0;
    // An unsigned difference, so the tick counter's wrap changes nothing.
    if (g_AnyInput && std::uint32_t(ticks - g_LastInput) < kIdleAfterMs) return 0;
    // With input at 5000, ticks up to 5999 give 0 and 6000 gives `asked`.
    return asked;
}

void Reset() {
    g_Asked = 0;
    g_AnyInput = false;
    g_LastInput = 0;
}

}  // namespace SlowFrames
