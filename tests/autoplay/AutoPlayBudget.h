#pragma once
// The swap budget of each level: twice the median number of swaps of ten seeded runs of the
// auto-player, raised to a quarter more than the most any measured run needed where a run
// needed more (docs/autoplay.md has the measurement).

namespace E2E {

inline int SwapBudget(int level) {
    constexpr int kBudget[] = {0, 145, 485, 312, 58, 32, 125, 80};
    return level >= 1 && level <= 7 ? kBudget[level] : 400;
}

}  // namespace E2E
