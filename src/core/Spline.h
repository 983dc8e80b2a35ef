#pragma once
// Spline path strategies: curved flights of items, runes, chips and resources.
//
// The curve is a Catmull-Rom spline through the control points of a named fly path, in a
// frame where the flight starts at (0, 0) and ends at (1, 0). DoLineSplineStrategy maps that
// frame onto the real start and end (turning and scaling it), optionally following a moving
// target node. One object serves as a position strategy (vec2 face) and as an angle
// strategy (float face, the direction of flight in radians).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Interpolation.h"

namespace Core {
class CNode;
}

class DoSplineCalcStrategy : public DoBaseStrategy<glm::vec2>, public DoBaseStrategy<float> {
public:
    DoSplineCalcStrategy() = default;

    // The parameter length of the whole path (1.0 for a fly action's progress); recomputes
    // the segment step when there are points.
    void SetLength(const float& length);
    // Replaces the control points, recomputes the step and forgets the current segment.
    // A path of fewer than two points would have no segment: it is taken as the straight
    // path (0, 0) -> (1, 0), i.e. the flight goes straight from its start to its end.
    void SetPoints(const std::vector<glm::vec2>& points);

    // Position on the spline at parameter t (the last result unchanged without points).
    bool Evaluate(glm::vec2& value, const float& t) override;
    // Direction of the spline at t: atan2(dx, dy) of the tangent, x first (the last result
    // unchanged without points).
    bool Evaluate(float& value, const float& t) override;

    const std::vector<glm::vec2>& GetPoints() const { return m_points; }
    float GetLength() const { return m_length; }
    float GetStep() const { return m_step; }

protected:
    glm::vec2 SplinePoint(float t);
    float SplineAngle(float t);

private:
    // Selects the segment of t (recomputing the coefficients when it changes) and returns
    // the position inside it.
    float SelectSegment(float t);

    glm::vec2 m_a{0.0f, 0.0f};
    glm::vec2 m_b{0.0f, 0.0f};
    glm::vec2 m_c{0.0f, 0.0f};
    glm::vec2 m_d{0.0f, 0.0f};
    std::vector<glm::vec2> m_points;
    float m_length = 0.0f;
    float m_step = 0.0f;
    int m_segment = -1;
    glm::vec2 m_lastPoint{0.0f, 0.0f};
    float m_lastAngle = 0.0f;
};

class DoLineSplineStrategy : public DoSplineCalcStrategy {
public:
    DoLineSplineStrategy() = default;

    void SetStart(const glm::vec2& start) { m_start = start; }
    void SetEnd(const glm::vec2& end) { m_end = end; }
    void SetAxis(const glm::vec2& axis) { m_axis = axis; }
    // normal = the axis turned a quarter turn: (-axis.y, axis.x).
    void SetNormalFromAxis() { m_normal = glm::vec2(-m_axis.y, m_axis.x); }
    void SetBaseAngle(float radians) { m_baseAngle = radians; }
    // A target node makes the flight end at its position plus the offset, read anew at
    // every evaluation.
    void SetTarget(const std::shared_ptr<Core::CNode>& target) { m_target = target; }
    void SetTargetOffset(const glm::vec2& offset) { m_targetOffset = offset; }

    // axis = (target position + offset, or the end point) - start; normal follows.
    void UpdateAxis();

    // start + axis x p + normal x q for the spline point (p, q) at t; the axis is recomputed
    // first, so a flight aimed at a node follows it.
    bool Evaluate(glm::vec2& value, const float& t) override;
    // 2 pi - spline angle at t + base angle. The base angle does not follow a moving target.
    bool Evaluate(float& value, const float& t) override;

    const glm::vec2& GetStart() const { return m_start; }
    const glm::vec2& GetEnd() const { return m_end; }
    const glm::vec2& GetAxis() const { return m_axis; }
    const glm::vec2& GetNormal() const { return m_normal; }
    float GetBaseAngle() const { return m_baseAngle; }

private:
    float m_baseAngle = 0.0f;
    glm::vec2 m_axis{0.0f, 0.0f};
    glm::vec2 m_normal{0.0f, 0.0f};
    glm::vec2 m_start{0.0f, 0.0f};
    std::shared_ptr<Core::CNode> m_target;
    glm::vec2 m_end{0.0f, 0.0f};
    glm::vec2 m_targetOffset{0.0f, 0.0f};
};

// ---- named fly paths ----

// Where fly paths come from: fills `points` with the named path's control points and
// returns true, or returns false when there is no such path. Must not add entries.
using FlyPathSource = std::function<bool(const std::string& name, std::vector<glm::vec2>& points)>;

// Installs the source of fly paths (tests install tables of their own); an empty function
// restores the default, the game database's fly-path table. Forgets which missing names
// were already reported.
void SetFlyPathSource(FlyPathSource source);

// The control points of the named fly path. A name that is not there gives an empty list
// and is reported once per name ("Can't find fly path : <name> \n"); the table is left as
// it was. An empty list flies straight from start to end (SetPoints).
std::vector<glm::vec2> GetFlyPathPoints(const std::string& name);

// A flight from start to end shaped by fly-path control points (u along the line from start
// to end, v across it, both in units of its length): path length 1, so a move action's
// progress runs the whole path; the base angle is atan2 of the line's x and y. Fewer than two
// points fly straight.
std::shared_ptr<DoLineSplineStrategy> MakeFlyPathStrategy(const glm::vec2& start, const glm::vec2& end,
                                                          const std::vector<glm::vec2>& points);
// The same along the named fly path (GetFlyPathPoints: a missing name flies straight).
std::shared_ptr<DoLineSplineStrategy> MakeFlyPathStrategy(const glm::vec2& start, const glm::vec2& end,
                                                          const std::string& pathName);
// A flight that ends on a moving node: the end is the target's position plus the offset,
// read anew at every evaluation (the axis follows it); the base angle is aimed at the
// target's position at build time. A missing target ends on start + offset.
std::shared_ptr<DoLineSplineStrategy> MakeFlyPathToNodeStrategy(const glm::vec2& start,
                                                                const std::shared_ptr<Core::CNode>& target,
                                                                const std::vector<glm::vec2>& points,
                                                                const glm::vec2& offset);
