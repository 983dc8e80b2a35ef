#pragma once
// The swap budget of each level: twice the median number of swaps of ten seeded runs of the
// auto-player, raised to a quarter more than the most any measured run needed where a run
// needed more (docs/autoplay.md has the measurement).

#include <cstdlib>

namespace E2E {

// STONEROW_AUTOPLAY_BUDGET replaces every level's budget (to measure runs that go past it).
inline int SwapBudget(int level) {
    if (const char* env = std::getenv("STONEROW_AUTOPLAY_BUDGET"); env && *env) return std::atoi(env);
    constexpr int kBudget[] = {0, 162, 385, 326, 133, 63, 149, 88};
    return level >= 1 && level <= 7 ? kBudget[level] : 400;
}

}  // namespace E2E
