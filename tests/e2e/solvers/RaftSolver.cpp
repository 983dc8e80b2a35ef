/*
 * Searches for knot places by random descent on a cost and turns a layout that passes into drags.
 * ReadRaftLevel loads a level and turns away one with nothing to solve; SolveRaft runs a
 * RaftSearch and lists the movable knots whose place changed. Within the search, Start lays out
 * the knots, Propose shifts one, and Cost, built on Shortfall, decides whether the shift stays.
 * The rule's IsSolved must still agree with the rounded result.
 */
#include "e2e/solvers/RaftSolver.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <glm/common.hpp>

#include "minigames/raftbuilder/WireData.h"

namespace solvers {

namespace {

// The puzzle tests a target's point moved by this.
constexpr glm::vec2 kCoverShift{kWireCoverShiftX, kWireCoverShiftY};
// The search aims well inside the test, so a knot put down a unit off still covers.
constexpr float kAimDistance = 24.0f;
// On a rope 200 units long this keeps the target 12 units clear of either knot.
constexpr float kAimEnd = 0.06f;  // of the rope's length, kept clear of each end
// Knots apart from each other and from where unmoved knots wait: a press takes one knot.
constexpr float kKnotGap = 90.0f;
constexpr float kFieldMargin = 30.0f;

float Length(glm::vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// How far a target is from being covered by the rope from a to b (0: well covered).
float Shortfall(glm::vec2 target, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 p = target + kCoverShift;
    const glm::vec2 ab = b - a;
    const float length = Length(ab);
    // Knots this close give the rope no usable direction and the divisions below a near-zero
    // divisor, so the rope gets a high flat cost.
    if (length < 1.0f) return 1000.0f;
    // u runs from 0 at a to 1 at b, and d is the distance to the rope's line. For a rope from (0,
    // 0) to (100, 0) and p at (50, 30), u is 0.5 and d is 30, so the shortfall is 30 - 24 = 6.
    const float u = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / (length * length);
    const float d = std::fabs((p.x - a.x) * ab.y - (p.y - a.y) * ab.x) / length;
    return std::max(0.0f, d - kAimDistance) + std::max(0.0f, kAimEnd - u) * length +
           std::max(0.0f, u - (1.0f - kAimEnd)) * length;
}

// Holds the level by reference, so the level must outlive the search. Places are indexed like the
// rule's knots, fixed ones included, because ropes look up both ends there.
class RaftSearch {
public:
    explicit RaftSearch(const CRaftRule& level) : level_(level), random_(20261215u) {
        for (size_t k = 0; k < level.Knots().size(); ++k)
            if (level.IsMovable(k)) movable_.push_back(int(k));
        const auto border = CRaftRule::FieldBorder();
        fieldMin_ = border[0].first;
        fieldMax_ = border[2].first;
    }

    std::optional<std::vector<glm::vec2>> Run() {
        if (movable_.empty()) return std::nullopt;
        for (int restart = 0; restart < 200; ++restart) {
            std::vector<glm::vec2> places = Start(restart);
            float cost = Cost(places);
            for (int step = 0; step < 4000 && cost > 0.0f; ++step) {
                const int knot = movable_[Pick(movable_.size())];
                const glm::vec2 old = places[size_t(knot)];
                places[size_t(knot)] = Propose(places, knot, step);
                const float next = Cost(places);
                // Equal cost is accepted too, which lets the layout drift across flat stretches
                // instead of sticking.
                if (next <= cost)
                    cost = next;
                else
                    places[size_t(knot)] = old;
            }
            if (cost <= 0.0f) {
                // Rounding shifts a knot by up to half a unit on each axis and can raise a cost
                // that was zero. The rounded layout is therefore tested again, by the rule and
                // with a little slack in the cost.
                for (glm::vec2& p : places) p = glm::vec2(std::round(p.x), std::round(p.y));
                CRaftRule placed = level_;
                for (const int k : movable_) placed.MoveKnot(size_t(k), places[size_t(k)]);
                if (placed.IsSolved() && Cost(places) < 2.0f) return places;
            }
        }
        return std::nullopt;
    }

private:
    // n must not be zero, or n - 1 wraps to the largest size_t; callers check for empty lists
    // first.
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(random_); }

    glm::vec2 Clamp(glm::vec2 p) const {
        return glm::clamp(p, fieldMin_ + glm::vec2(kFieldMargin), fieldMax_ - glm::vec2(kFieldMargin));
    }
    glm::vec2 RandomPlace() {
        return {Uniform(fieldMin_.x + kFieldMargin, fieldMax_.x - kFieldMargin),
                Uniform(fieldMin_.y + kFieldMargin, fieldMax_.y - kFieldMargin)};
    }

    std::vector<glm::vec2> Start(int restart) {
        std::vector<glm::vec2> places;
        for (const CRaftRule::Point& knot : level_.Knots()) places.push_back(knot.position);
        // The first try starts where the level puts the knots.
        if (restart > 0)
            for (const int k : movable_) places[size_t(k)] = RandomPlace();
        return places;
    }

    // A new place for the knot: anywhere, on the far side of a target seen from the rope's
    // other end (which lays the rope over it), or a step from where it is.
    glm::vec2 Propose(const std::vector<glm::vec2>& places, int knot, int step) {
        // One draw picks the kind of move: 15% a fresh place, 35% a rope laid over a target, the
        // rest a nudge. A knot without ropes, or one whose other end sits on the target, falls
        // through to the nudge.
        const float r = Uniform(0.0f, 1.0f);
        if (r < 0.15f) return RandomPlace();
        if (r < 0.5f && !level_.Targets().empty()) {
            std::vector<int> others;
            for (const auto& [a, b] : level_.Ropes()) {
                if (int(a) == knot) others.push_back(int(b));
                if (int(b) == knot) others.push_back(int(a));
            }
            if (!others.empty()) {
                const glm::vec2 from = places[size_t(others[Pick(others.size())])];
                const glm::vec2 target = level_.Targets()[Pick(level_.Targets().size())].position + kCoverShift;
                const glm::vec2 along = target - from;
                const float length = Length(along);
                // With the other end at (100, 100) and the shifted target at (400, 100), a draw of
                // 50 puts the knot at (450, 100). Clamp may pull it off that line near the border.
                if (length > 1.0f) return Clamp(target + along / length * Uniform(40.0f, 400.0f));
            }
        }
        // The nudges shrink as the descent goes on, from wide moves to fine settling.
        const float sigma = step < 1000 ? 120.0f : (step < 2500 ? 40.0f : 10.0f);
        std::normal_distribution<float> d(0.0f, sigma);
        return Clamp(places[size_t(knot)] + glm::vec2(d(random_), d(random_)));
    }

    float Cost(const std::vector<glm::vec2>& places) const {
        float cost = 0.0f;
        for (const CRaftRule::Point& target : level_.Targets()) {
            // Only the rope that comes closest counts for a target. Without ropes this huge value
            // stays, so the cost cannot reach zero.
            float best = 1e9f;
            for (const auto& [a, b] : level_.Ropes())
                best = std::min(best, Shortfall(target.position, places[size_t(a)], places[size_t(b)]));
            cost += best;
        }
        // Two movable knots are charged from both sides: 60 units apart, they add 30 twice. A knot
        // may stay near its own starting place, since i and j differ.
        for (size_t i = 0; i < places.size(); ++i) {
            if (!level_.IsMovable(i)) continue;
            for (size_t j = 0; j < places.size(); ++j) {
                if (i == j) continue;
                // Where j lies now, and, for a knot that moves, where it waits to be taken.
                cost += std::max(0.0f, kKnotGap - Length(places[i] - places[j]));
                if (level_.IsMovable(j))
                    cost += std::max(0.0f, kKnotGap - Length(places[i] - level_.Knots()[j].position));
            }
        }
        return cost;
    }

    const CRaftRule& level_;
    std::mt19937 random_;
    std::vector<int> movable_;
    glm::vec2 fieldMin_;
    glm::vec2 fieldMax_;
};

}  // namespace

std::optional<CRaftRule> ReadRaftLevel(const std::string& path, std::string& error) {
    const CWireData data(path);
    if (data.refused) {
        error = "is refused by the puzzle's level record (see the log)";
        return std::nullopt;
    }
    size_t links = 0;
    for (const WireItemDataPtr& item : data.items) links += item->links.size();
    const CRaftRule level = CRaftRule::FromLevel(data);
    // The rule is expected to hold one rope per link, so 5 links but 4 ropes means a link found no
    // knot.
    if (level.Ropes().size() != links) {
        error = "ties a knot to an id no knot carries";
        return std::nullopt;
    }
    if (level.Targets().empty() || level.Ropes().empty()) {
        error = "has no target or no rope: there is nothing to do";
        return std::nullopt;
    }
    if (level.IsSolved()) {
        error = "is covered as it opens: there is nothing to do";
        return std::nullopt;
    }
    return level;
}

std::optional<std::vector<RaftMove>> SolveRaft(const CRaftRule& level) {
    const std::optional<std::vector<glm::vec2>> places = RaftSearch(level).Run();
    if (!places) return std::nullopt;
    std::vector<RaftMove> moves;
    // Index order is the order of the drags. A knot that starts on a fraction counts as moved even
    // if the search left it alone, since its place was rounded. An empty list means no drag is
    // needed, while nothing means the search failed.
    for (size_t k = 0; k < level.Knots().size(); ++k)
        if (level.IsMovable(k) && (*places)[k] != level.Knots()[k].position) moves.push_back({int(k), (*places)[k]});
    return moves;
}

}  // namespace solvers
