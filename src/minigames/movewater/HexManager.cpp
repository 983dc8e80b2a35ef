#include "minigames/movewater/HexManager.h"

#include <cmath>

namespace {

// sqrt(3) / 2, computed once and kept as a float: every cell position is computed from this
// rounded value, so rows land where the level editor puts them.
float HexRowFactor() {
    static const float factor = float(std::sqrt(3.0) * 0.5);
    return factor;
}

}  // namespace

glm::vec2 CHexManager::CellToPixel(int x, int y) const {
    const float a = (float(x) + 0.5f * float(y)) * spacing;
    const float b = float(y) * spacing * HexRowFactor();
    return transposed != 0 ? glm::vec2(b, a) : glm::vec2(a, b);
}
