/*
 * Follows a beam leg by leg among mirror segments and records the pieces and sparkles in the
 * caller's trace. Each pass of the leg loop sorts the mirrors by distance from the leg's start and
 * takes the first one crossed, which either replaces the ray by its reflection or terminates it. A
 * leg that crosses none is clamped to the play area, tested against the crystal and ends the
 * trace. The ray and the index of the mirror just left are what one leg hands to the next.
 */
#include "minigames/lightcave/LightBeam.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <glm/geometric.hpp>

#include "app/Globals.h"

CLightPuzzleRay::CLightPuzzleRay(const glm::vec2& position, const glm::vec2& direction) : position(position) {
    const float length = glm::length(direction);
    // An infinite or NaN length also keeps the default (0, 0), so no NaN reaches the intersection
    // test and the trace returns before its first leg.
    if (length > 0.0f && std::isfinite(length)) this->direction = direction / length;
}

void CLightPuzzleRay::Terminate() {
    position = {-99999.0f, -99999.0f};
    direction = {-99999.0f, -99999.0f};
    finished = true;
}

bool IntersectLightSegments(const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& a, const glm::vec2& b,
                            glm::vec2& hit) {
    const glm::vec2 d = p2 - p1;
    const glm::vec2 e = b - a;
    // The cross product of the two directions; 0 also covers overlapping collinear segments and a
    // segment of no length. Example: (0, 0) to (10, 0) against (4, -2) to (4, 2) gives denom 40, t
    // = 16 / 40 = 0.4, u = 20 / 40 = 0.5 and the hit (4, 0).
    const float denom = e.y * d.x - e.x * d.y;
    if (denom == 0.0f) return false;
    const float t = ((a.x - p1.x) * e.y - (a.y - p1.y) * e.x) / denom;
    const float u = ((a.x - p1.x) * d.y - (a.y - p1.y) * d.x) / denom;
    if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f) return false;
    hit = p1 + t * d;
    return true;
}

namespace {

bool InsideLayout(const glm::vec2& p) {
    const glm::ivec2 layout = GetLayoutSize();
    return p.x >= 0.0f && p.y >= 0.0f && p.x <= float(layout.x) && p.y <= float(layout.y);
}

}  // namespace

void TraceLightBeam(const glm::vec2& start, const glm::vec2& direction, const std::vector<LightMirrorShape>& mirrors,
                    const glm::vec2& crystal, const LightBeamRule& rule, LightBeamTrace& trace,
                    const LightMirrorDistance& distanceOf) {
    trace.from.clear();
    trace.to.clear();
    trace.blinks.clear();
    trace.leftFreely = false;
    trace.litCrystal = false;

    CLightPuzzleRay ray(start, direction);
    // The mirror the current leg leaves: never a candidate for that leg, however far the
    // reflection point lies from its centre (else the leg meets it again at t = 0).
    int leftMirror = -1;
    std::vector<int> order(mirrors.size());
    std::vector<float> distance(mirrors.size());
    // When the leg limit ends the loop, leftFreely and litCrystal stay false and the pieces
    // gathered so far remain in the trace.
    for (int leg = 0; leg < kLightMaxLegs && !ray.finished; ++leg) {
        if (ray.direction == glm::vec2(0.0f, 0.0f)) return;
        for (size_t i = 0; i < mirrors.size(); ++i)
            distance[i] = distanceOf ? distanceOf(i, ray.position) : glm::length(mirrors[i].centre - ray.position);
        std::iota(order.begin(), order.end(), 0);
        // Stable, so mirrors at equal distances keep their index order and a tie is settled the
        // same way on each trace.
        std::stable_sort(order.begin(), order.end(), [&](int l, int r) { return distance[l] < distance[r]; });
        // Skips at most one mirror, the nearest. Unlike leftMirror this also works on the first
        // leg, where a mirror centred within 16 units of the beam's start is passed over.
        size_t first = (!order.empty() && distance[order[0]] < kLightNearMirror) ? 1 : 0;

        const glm::vec2 reach = rule.snapMirrorReach ? ScalePointF(ray.direction.x * 1624.0f, ray.direction.y * 1600.0f)
                                                     : glm::vec2(ray.direction.x * 1624.0f, ray.direction.y * 1600.0f);
        const glm::vec2 p1 = ray.position;
        const glm::vec2 p2 = p1 + reach;
        bool reflected = false;
        for (size_t k = first; k < order.size(); ++k) {
            const int index = order[k];
            if (index == leftMirror) continue;
            const LightMirrorShape& mirror = mirrors[size_t(index)];
            glm::vec2 hit;
            if (!IntersectLightSegments(p1, p2, mirror.centre - mirror.halfExtent, mirror.centre + mirror.halfExtent,
                                        hit))
                continue;
            const glm::vec2 v = p1 - hit;
            // Since v is not normalised, this is the signed distance in units from the leg's start
            // to the mirror's line: positive in front, negative behind. A start less than one unit
            // behind still counts as the front.
            const float facing = glm::dot(mirror.normal, v);
            // Recorded before the face and the layout are checked, so a beam that stops here is
            // still drawn up to the hit.
            trace.from.push_back(p1);
            trace.to.push_back(hit);
            if (facing <= -1.0f) {
                // The back of the mirror: the beam stops here.
                trace.blinks.push_back(hit);
                ray.Terminate();
                break;
            }
            if (!InsideLayout(hit)) {
                ray.Terminate();
                break;
            }
            trace.blinks.push_back(hit);
            // Mirrors v about the normal. With normal (-1, 0) and v = (-10, -5), facing is 10 and
            // the result (-20, 0) - (-10, -5) = (-10, 5): a beam arriving along (10, 5) has its x
            // reversed. The constructor brings it back to unit length.
            ray = CLightPuzzleRay(hit, 2.0f * facing * mirror.normal - v);
            leftMirror = index;
            reflected = true;
            break;
        }
        if (reflected || ray.finished) continue;

        // No mirror on this leg: it leaves freely.
        glm::vec2 end = ray.position + ray.direction * 1624.0f;
        // Each axis is clamped on its own, so the drawn end can lie off the ray: from (1000, 700)
        // along (0.6, 0.8) the end (1974.4, 1999.2) becomes (1366, 768).
        end.x = std::clamp(end.x, 0.0f, rule.playArea.x);
        end.y = std::clamp(end.y, 0.0f, rule.playArea.y);
        trace.from.push_back(ray.position);
        trace.to.push_back(end);
        trace.leftFreely = true;
        // Uses the unclamped direction, not the drawn end. A mirror crossed anywhere within its
        // reach, even beyond the crystal, has already taken this leg, so the crystal is tested
        // only when no mirror was met.
        const glm::vec2 crystalReach = ray.position + ray.direction * rule.crystalReach;
        glm::vec2 hit;
        if (IntersectLightSegments(ray.position, crystalReach, crystal + glm::vec2(32.0f, 32.0f),
                                   crystal - glm::vec2(32.0f, 32.0f), hit)) {
            // The piece keeps its turn and ends at the crystal's distance.
            const glm::vec2 along = end - ray.position;
            const float length = glm::length(along);
            // The guard avoids a division by zero when clamping has put the end on the leg's
            // start; the piece then keeps that end.
            if (length > 0.0f) trace.to.back() = ray.position + along / length * glm::length(crystal - ray.position);
            trace.litCrystal = true;
        }
        ray.Terminate();
    }
}
