#pragma once
// A simple player of the lockpicking puzzle for the tests that play it through: of the pairs
// that stand on the board now, it takes one with a piece on the lowest row that still holds
// a tumbler, else the lowest pair. With a seeded generator its games end the same way each
// run.

#include <optional>
#include <utility>

#include <glm/vec2.hpp>

#include "minigames/lockpicking/LockpickingCore.h"

namespace lockpickplay {

// The two cells to click, or none when the wanted pair stands nowhere.
inline std::optional<std::pair<glm::ivec2, glm::ivec2>> ChoosePair(const CLockpickingCore& core) {
    const CLockpickingRule rule = core.BoardRule();
    auto score = [&](int r) { return core.GetTumblerRows()[r] ? 100 + r : r; };
    std::optional<std::pair<glm::ivec2, glm::ivec2>> best;
    int bestScore = -1;
    for (int r = 0; r < kLockpickingRows; ++r)
        for (int c = 0; c < kLockpickingColumns; ++c) {
            const glm::ivec2 here(c, r);
            for (const glm::ivec2& next : {glm::ivec2(c + 1, r), glm::ivec2(c, r + 1)}) {
                if (!rule.CanTake(here, next)) continue;
                const int s = std::max(score(r), score(next.y));
                if (s > bestScore) {
                    bestScore = s;
                    best = std::make_pair(here, next);
                }
            }
        }
    return best;
}

}  // namespace lockpickplay
