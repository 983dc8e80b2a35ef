#pragma once
// CRaftRule: the raft-builder puzzle's rule on plain data, the one the puzzle plays by, its
// level editor lights its targets by and the tests' solver searches with.
//
//   set-up   FromLevel takes the level's points in file order: targets (type 0) and knots
//            (type 1 movable, any other fixed), and one rope per link of every knot, in
//            that order, to the first knot with the linked id (a link to an id no knot
//            carries makes no rope).
//   moves    a movable knot goes anywhere inside the field (ClampToField pulls a point
//            outside back to the border, towards the field's centre); a fixed knot stays.
//   solved   every target lies on a rope (Covers, IsSolved).

#include <array>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

class CWireData;

// How far from a rope's line a target still counts as covered, and the shift from a
// target's place to the point that is tested.
inline constexpr float kWireCoverDistance = 34.0f;
inline constexpr float kWireCoverShiftX = 10.0f;
inline constexpr float kWireCoverShiftY = 5.0f;

class CRaftRule {
public:
    enum Kind : int { Target = 0, Movable = 1 };

    struct Point {
        int id = 0;
        int type = 0;
        glm::vec2 position{0.0f, 0.0f};
    };
    using Segment = std::pair<glm::vec2, glm::vec2>;

    static CRaftRule FromLevel(const CWireData& data);

    // Whether the rope from a to b covers the target: the target's point shifted by (10, 5)
    // lies at most 34 units from the rope's line and between its ends (no obtuse or right
    // angle at either end). Computed in floats with the square roots in double, as it always
    // was: a target on the limit keeps its verdict.
    static bool Covers(glm::vec2 target, glm::vec2 a, glm::vec2 b);
    // Every target covered by some rope with the knots where they are.
    bool IsSolved() const;
    bool IsCovered(size_t target) const;

    // The field a knot is kept in: its centre and its four edges.
    static glm::vec2 FieldCentre();
    static std::array<Segment, 4> FieldBorder();
    // A point outside the field is pulled back to where the line from the field's centre to
    // it crosses the border; a point inside stays.
    static glm::vec2 ClampToField(glm::vec2 point);

    bool IsMovable(size_t knot) const { return knot < m_knots.size() && m_knots[knot].type == Movable; }
    // Moves a movable knot to the point (the caller keeps it inside the field); false, nothing
    // moved, for a fixed knot.
    bool MoveKnot(size_t knot, glm::vec2 point);

    const std::vector<Point>& Targets() const { return m_targets; }
    const std::vector<Point>& Knots() const { return m_knots; }
    // Ropes as indexes into Knots().
    const std::vector<std::pair<size_t, size_t>>& Ropes() const { return m_ropes; }

private:
    std::vector<Point> m_targets;
    std::vector<Point> m_knots;
    std::vector<std::pair<size_t, size_t>> m_ropes;
};
