/*
 * Builds the float and vec2 strategies as shared pointers to their base class; halfway along,
 * DoLine(2, 6) evaluates to 0.5 * 2 + 0.5 * 6 = 4.
 */
#include "core/Interpolation.h"

FloatStrategyPtr MakeDoNothingFloatStrategy() { return std::make_shared<DoNothingStrategy<float>>(); }

Vec2StrategyPtr MakeDoNothingVec2Strategy() { return std::make_shared<DoNothingStrategy<glm::vec2>>(); }

FloatStrategyPtr DoLine(float from, float to) { return std::make_shared<DoLineStrategy<float>>(from, to); }

Vec2StrategyPtr DoLineVec(const glm::vec2& from, const glm::vec2& to) {
    return std::make_shared<DoLineStrategy<glm::vec2>>(from, to);
}
