#pragma once
// The swap budget of each level: about twice the median number of swaps of seeded runs of
// the auto-player (docs/autoplay.md has the measurement).

namespace E2E {

inline int SwapBudget(int level) {
    constexpr int kBudget[] = {0, 400, 400, 400, 400, 400, 400, 400};
    return level >= 1 && level <= 7 ? kBudget[level] : 400;
}

}  // namespace E2E
