#pragma once
// Interpolation strategies: map an action's progress t (0 to 1) to a value. A fly action
// (Tween.h) drives each property of a node through one of these.

#include <memory>

#include <glm/vec2.hpp>

template <typename T>
class DoBaseStrategy {
public:
    virtual ~DoBaseStrategy() = default;
    // Writes the value for progress t and returns true, or leaves it and returns false.
    virtual bool Evaluate(T& value, const float& t) { return false; }
};

using FloatStrategy = DoBaseStrategy<float>;
using Vec2Strategy = DoBaseStrategy<glm::vec2>;
using FloatStrategyPtr = std::shared_ptr<DoBaseStrategy<float>>;
using Vec2StrategyPtr = std::shared_ptr<DoBaseStrategy<glm::vec2>>;

// Straight line from -> to; t outside 0..1 extrapolates.
template <typename T>
class DoLineStrategy : public DoBaseStrategy<T> {
public:
    DoLineStrategy(const T& from, const T& to) : m_from(from), m_to(to) {}
    bool Evaluate(T& value, const float& t) override {
        value = (1.0f - t) * m_from + t * m_to;
        return true;
    }

private:
    T m_from;
    T m_to;
};

// Leaves the value as it is (a channel that is not to change).
template <typename T>
class DoNothingStrategy : public DoBaseStrategy<T> {
public:
    bool Evaluate(T& value, const float& t) override { return false; }
};

// A new do-nothing strategy each call.
FloatStrategyPtr MakeDoNothingFloatStrategy();
Vec2StrategyPtr MakeDoNothingVec2Strategy();

// Line strategies from -> to.
FloatStrategyPtr DoLine(float from, float to);
Vec2StrategyPtr DoLineVec(const glm::vec2& from, const glm::vec2& to);
