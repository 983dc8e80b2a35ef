/*
 * Decides coverage and the win on plain numbers, without scene nodes. FromLevel copies the points
 * into targets and knots and turns links into ropes held as knot indexes, so a knot moved by
 * MoveKnot takes its ropes along. IsSolved asks IsCovered about the targets in turn, which tries
 * Covers on the ropes at the knots' current places. MoveKnot does not call ClampToField; the
 * caller clamps first.
 */
#include "minigames/raftbuilder/RaftRule.h"

#include <cmath>

#include "app/Globals.h"
#include "minigames/raftbuilder/WireData.h"

CRaftRule CRaftRule::FromLevel(const CWireData& data) {
    CRaftRule rule;
    std::vector<const CWireItemData*> knots;
    for (const WireItemDataPtr& item : data.items) {
        const Point point{item->id, item->type, ScalePointI(item->posX, item->posY)};
        if (item->type == Target) {
            rule.m_targets.push_back(point);
        } else {
            rule.m_knots.push_back(point);
            knots.push_back(item.get());
        }
    }
    // The list knots runs parallel to m_knots, so k and j index both. With ids 5, 7, 7, a link
    // from the first knot to 7 gives only rope (0, 1), because the break stops at the first match.
    for (size_t k = 0; k < knots.size(); ++k)
        for (const int id : knots[k]->links)
            for (size_t j = 0; j < knots.size(); ++j)
                if (knots[j]->id == id) {
                    rule.m_ropes.emplace_back(k, j);
                    break;
                }
    return rule;
}

bool CRaftRule::Covers(glm::vec2 target, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 p = target + glm::vec2(kWireCoverShiftX, kWireCoverShiftY);
    const float x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
    // Distance of the point from the straight line through both ends.
    const float cross = std::fabs(x1 * y2 - y1 * x2 + p.y * (x2 - x1) + p.x * (y1 - y2));
    const float length = float(std::sqrt(double((x2 - x1) * (x2 - x1) + (y1 - y2) * (y1 - y2))));
    if (cross / length > kWireCoverDistance) return false;
    auto norm = [](float dx, float dy) { return float(std::sqrt(double(dx * dx + dy * dy))); };
    // With a (0, 0), b (100, 0) and target (95, 20), the tested point is (105, 25): only 25 from
    // the line, but pa is about 107.9 against a bound of about 103.2, so it lies past b.
    const float pa = norm(p.x - x1, p.y - y1);
    const float pb = norm(p.x - x2, p.y - y2);
    const float ab = norm(x2 - x1, y2 - y1);
    // An obtuse (or right) angle at an end puts the point beyond that end.
    if (pa >= float(std::sqrt(double(pb * pb + ab * ab)))) return false;
    if (pb >= float(std::sqrt(double(pa * pa + ab * ab)))) return false;
    return true;
}

bool CRaftRule::IsCovered(size_t target) const {
    for (const auto& [a, b] : m_ropes)
        if (Covers(m_targets[target].position, m_knots[a].position, m_knots[b].position)) return true;
    return false;
}

bool CRaftRule::IsSolved() const {
    for (size_t t = 0; t < m_targets.size(); ++t)
        if (!IsCovered(t)) return false;
    return true;
}

glm::vec2 CRaftRule::FieldCentre() { return ScalePointI(683, 384); }

std::array<CRaftRule::Segment, 4> CRaftRule::FieldBorder() {
    const glm::vec2 corners[4] = {ScalePointI(160, 38), ScalePointI(1236, 38), ScalePointI(1236, 710),
                                  ScalePointI(160, 710)};
    std::array<Segment, 4> border;
    for (int i = 0; i < 4; ++i) border[size_t(i)] = {corners[i], corners[(i + 1) % 4]};
    return border;
}

glm::vec2 CRaftRule::ClampToField(glm::vec2 point) {
    const glm::vec2 c = FieldCentre();
    const glm::vec2 d = point - c;
    // t runs from the centre (0) to the point (1), u along the edge. Before scaling, point (1789,
    // 384) meets the right edge at t = 0.5, giving (1236, 384). From a point inside, the border is
    // reached only at t above 1, so no edge matches.
    for (const Segment& edge : FieldBorder()) {
        const glm::vec2 p0 = edge.first;
        const glm::vec2 e = edge.second - edge.first;
        const float denom = e.y * d.x - e.x * d.y;
        // Zero when the edge is parallel to d or the point is the centre itself; dividing would be
        // meaningless.
        if (denom == 0.0f) continue;
        const float t = ((p0.x - c.x) * e.y - (p0.y - c.y) * e.x) / denom;
        const float u = ((p0.x - c.x) * d.y - (p0.y - c.y) * d.x) / denom;
        if (t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f) return c + t * d;
    }
    return point;
}

bool CRaftRule::MoveKnot(size_t knot, glm::vec2 point) {
    if (!IsMovable(knot)) return false;
    m_knots[knot].position = point;
    return true;
}
