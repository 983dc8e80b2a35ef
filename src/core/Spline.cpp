/*
 * Moves things along smooth curves through a list of points, giving a position and a heading for a
 * time t. The base strategy evaluates the curve in its own coordinates; the line strategy lays it
 * between a start and an end, which may be a moving node. Named point lists come from a
 * replaceable source or the game database, and the factory functions at the end assemble ready
 * strategies. Evaluation caches the current segment's coefficients in the object, so even reading
 * a position changes its state.
 */
#include "core/Spline.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/GameDatabase.h"
#include "core/Log.h"
#include "core/Node.h"

// ---- spline ----

void DoSplineCalcStrategy::SetLength(const float& length) {
    // The cached coefficients stay valid here because they depend on the points alone, not on the
    // length.
    m_length = length;
    if (!m_points.empty()) m_step = m_length / static_cast<float>(m_points.size() - 1);
}

void DoSplineCalcStrategy::SetPoints(const std::vector<glm::vec2>& points) {
    if (points.size() >= 2) {
        m_points = points;
    } else {
        // One point (or none) has no segment and would divide the length by zero.
        m_points = {glm::vec2(0.0f, 0.0f), glm::vec2(1.0f, 0.0f)};
    }
    m_step = m_length / static_cast<float>(m_points.size() - 1);
    // No segment has the number -1, so the next evaluation recomputes the coefficients from the
    // new points.
    m_segment = -1;
}

// Loads the coefficients of the segment holding t and returns the position u within it. With
// length 1 and five points the step is 0.25, so t = 0.6 gives segment 2 and u = 0.4. A t outside 0
// to m_length uses an end segment, but u is not clamped.
float DoSplineCalcStrategy::SelectSegment(float t) {
    const int n = static_cast<int>(m_points.size());
    float whole;
    if (t > m_length) {
        // With length and step both zero this is 0/0, a NaN, which the negated comparison below
        // turns into 0.
        whole = std::trunc(m_length / m_step);
    } else if (t <= 0.0f) {
        whole = 0.0f;
    } else {
        whole = std::trunc(t / m_step);
    }
    // A zero step (no length set) or rounding must not index outside the points.
    if (!(whole >= 0.0f)) whole = 0.0f;
    // The last index n - 1 is allowed: at t = m_length the neighbours beyond the end collapse onto
    // the last point and u = 0 yields exactly that point.
    if (whole > static_cast<float>(n - 1)) whole = static_cast<float>(n - 1);
    const int segment = static_cast<int>(whole);

    if (segment != m_segment) {
        m_segment = segment;
        const glm::vec2& p0 = m_points[std::max(segment - 1, 0)];
        const glm::vec2& p1 = m_points[segment];
        const glm::vec2& p2 = m_points[std::min(segment + 1, n - 1)];
        const glm::vec2& p3 = m_points[std::min(segment + 2, n - 1)];
        // Catmull-Rom coefficients, all doubled; SplinePoint applies the half. The curve passes
        // through p1 at u = 0 and p2 at u = 1, with p0 and p3 shaping the tangents.
        m_a = 3.0f * p1 - p0 - 3.0f * p2 + p3;
        m_b = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3;
        m_c = p2 - p0;
        m_d = 2.0f * p1;
    }
    if (!(m_step > 0.0f)) return 0.0f;
    return (t - static_cast<float>(segment) * m_step) / m_step;
}

glm::vec2 DoSplineCalcStrategy::SplinePoint(float t) {
    if (m_points.empty()) return m_lastPoint;
    const float u = SelectSegment(t);
    const float u2 = u * u;
    const float u3 = u2 * u;
    m_lastPoint = 0.5f * (m_d + m_c * u + m_b * u2 + m_a * u3);
    return m_lastPoint;
}

float DoSplineCalcStrategy::SplineAngle(float t) {
    if (m_points.empty()) return m_lastAngle;
    const float u = SelectSegment(t);
    const float u2 = u * u;
    // The derivative of the curve. The common factor of one half is left out because it does not
    // change the direction.
    const float dx = 3.0f * u2 * m_a.x + 2.0f * u * m_b.x + m_c.x;
    const float dy = 3.0f * u2 * m_a.y + 2.0f * u * m_b.y + m_c.y;
    // With x given first, the angle is measured from the +y axis: direction (0, 1) gives 0 and (1,
    // 0) gives a quarter turn.
    m_lastAngle = static_cast<float>(std::atan2(static_cast<double>(dx), static_cast<double>(dy)));
    return m_lastAngle;
}

bool DoSplineCalcStrategy::Evaluate(glm::vec2& value, const float& t) {
    value = SplinePoint(t);
    return true;
}

bool DoSplineCalcStrategy::Evaluate(float& value, const float& t) {
    value = SplineAngle(t);
    return true;
}

// ---- spline between two points ----

void DoLineSplineStrategy::UpdateAxis() {
    // The target's position is read at each position evaluation, so the end of the flight follows
    // a moving node.
    const glm::vec2 end = m_target ? m_target->GetPosition() + m_targetOffset : m_end;
    m_axis = end - m_start;
    m_normal = glm::vec2(-m_axis.y, m_axis.x);
}

bool DoLineSplineStrategy::Evaluate(glm::vec2& value, const float& t) {
    const glm::vec2 pq = SplinePoint(t);
    UpdateAxis();
    // Path x runs along the axis and path y across it, both scaled by the axis length. From (100,
    // 100) to (300, 100), the path point (0.5, 0.25) lands on (200, 150).
    value = glm::vec2(m_start.x + m_axis.x * pq.x - m_axis.y * pq.y, m_start.y + m_axis.y * pq.x + m_axis.x * pq.y);
    return true;
}

bool DoLineSplineStrategy::Evaluate(float& value, const float& t) {
    // 6.2831855 is one full turn. The base angle is not refreshed from the axis, so a moving
    // target bends the path without changing this heading.
    value = 6.2831855f - SplineAngle(t) + m_baseAngle;
    return true;
}

// ---- named fly paths ----

namespace {

bool ReadDatabaseFlyPath(const std::string& name, std::vector<glm::vec2>& points) {
    const auto& paths = g_GameDatabase().FlyPaths;
    const auto it = paths.find(name);
    if (it == paths.end()) return false;
    points.clear();
    points.reserve(it->second.Points.size());
    for (const FlyPoint& p : it->second.Points) points.emplace_back(p.X, p.Y);
    return true;
}

struct FlyPathLookup {
    FlyPathSource source;
    std::set<std::string> reported;
};

// Created on first use (nothing global is built before main).
FlyPathLookup& Lookup() {
    static FlyPathLookup lookup;
    return lookup;
}

}  // namespace

void SetFlyPathSource(FlyPathSource source) {
    Lookup().source = std::move(source);
    // Names missing from the previous source are reported again if the new one lacks them too.
    Lookup().reported.clear();
}

std::vector<glm::vec2> GetFlyPathPoints(const std::string& name) {
    FlyPathLookup& lookup = Lookup();
    std::vector<glm::vec2> points;
    // An installed source replaces the database entirely; there is no fallback between them.
    const bool found = lookup.source ? lookup.source(name, points) : ReadDatabaseFlyPath(name, points);
    if (!found) {
        // Drops whatever a failing source may have left. SetPoints turns the empty list into the
        // straight line (0, 0) to (1, 0), so the flight still takes place.
        points.clear();
        if (lookup.reported.insert(name).second) Core::LogFault("Can't find fly path : %s \n", name.c_str());
    }
    return points;
}

// ---- flights between two points ----

std::shared_ptr<DoLineSplineStrategy> MakeFlyPathStrategy(const glm::vec2& start, const glm::vec2& end,
                                                          const std::vector<glm::vec2>& points) {
    auto strategy = std::make_shared<DoLineSplineStrategy>();
    strategy->SetStart(start);
    strategy->SetEnd(end);
    const glm::vec2 axis = end - start;
    strategy->SetAxis(axis);
    strategy->SetNormalFromAxis();
    // Same argument order as SplineAngle, so both angles are measured from the +y axis and can be
    // combined.
    strategy->SetBaseAngle(std::atan2(axis.x, axis.y));
    // The length first: SetPoints derives the segment step from it.
    strategy->SetLength(1.0f);
    strategy->SetPoints(points);
    return strategy;
}

std::shared_ptr<DoLineSplineStrategy> MakeFlyPathStrategy(const glm::vec2& start, const glm::vec2& end,
                                                          const std::string& pathName) {
    return MakeFlyPathStrategy(start, end, GetFlyPathPoints(pathName));
}

std::shared_ptr<DoLineSplineStrategy> MakeFlyPathToNodeStrategy(const glm::vec2& start,
                                                                const std::shared_ptr<Core::CNode>& target,
                                                                const std::vector<glm::vec2>& points,
                                                                const glm::vec2& offset) {
    // Without a target the flight ends at start + offset, and the base angle below becomes
    // atan2(0, 0), which is 0.
    const glm::vec2 end = (target ? target->GetPosition() : start) + offset;
    auto strategy = MakeFlyPathStrategy(start, end, points);
    // The base angle stays the one aimed at the target's place now.
    strategy->SetBaseAngle(std::atan2(target ? target->GetPosition().x - start.x : 0.0f,
                                      target ? target->GetPosition().y - start.y : 0.0f));
    strategy->SetTarget(target);
    strategy->SetTargetOffset(offset);
    return strategy;
}
