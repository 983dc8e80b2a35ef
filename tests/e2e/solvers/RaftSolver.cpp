#include "e2e/solvers/RaftSolver.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <glm/common.hpp>

#include "core/ResourceXml.h"
#include "minigames/MinigameLevelFile.h"

namespace solvers {

namespace {

// The puzzle tests a target's point moved by this, against this distance.
constexpr glm::vec2 kCoverShift{10.0f, 5.0f};
// The search aims well inside the test, so a knot put down a unit off still covers.
constexpr float kAimDistance = 24.0f;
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
    if (length < 1.0f) return 1000.0f;
    const float u = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / (length * length);
    const float d = std::fabs((p.x - a.x) * ab.y - (p.y - a.y) * ab.x) / length;
    return std::max(0.0f, d - kAimDistance) + std::max(0.0f, kAimEnd - u) * length +
           std::max(0.0f, u - (1.0f - kAimEnd)) * length;
}

class Search {
public:
    explicit Search(const RaftLevel& level) : level_(level), random_(20261215u) {
        for (size_t k = 0; k < level.knots.size(); ++k)
            if (level.knots[k].type == 1) movable_.push_back(int(k));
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
                if (next <= cost)
                    cost = next;
                else
                    places[size_t(knot)] = old;
            }
            if (cost <= 0.0f) {
                for (glm::vec2& p : places) p = glm::vec2(std::round(p.x), std::round(p.y));
                if (RaftSolved(level_, places) && Cost(places) < 2.0f) return places;
            }
        }
        return std::nullopt;
    }

private:
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(random_); }

    glm::vec2 Clamp(glm::vec2 p) const {
        return glm::clamp(p, kRaftFieldMin + glm::vec2(kFieldMargin), kRaftFieldMax - glm::vec2(kFieldMargin));
    }
    glm::vec2 RandomPlace() {
        return {Uniform(kRaftFieldMin.x + kFieldMargin, kRaftFieldMax.x - kFieldMargin),
                Uniform(kRaftFieldMin.y + kFieldMargin, kRaftFieldMax.y - kFieldMargin)};
    }

    std::vector<glm::vec2> Start(int restart) {
        std::vector<glm::vec2> places;
        for (const RaftPoint& knot : level_.knots) places.push_back(knot.position);
        // The first try starts where the level puts the knots.
        if (restart > 0)
            for (const int k : movable_) places[size_t(k)] = RandomPlace();
        return places;
    }

    // A new place for the knot: anywhere, on the far side of a target seen from the rope's
    // other end (which lays the rope over it), or a step from where it is.
    glm::vec2 Propose(const std::vector<glm::vec2>& places, int knot, int step) {
        const float r = Uniform(0.0f, 1.0f);
        if (r < 0.15f) return RandomPlace();
        if (r < 0.5f && !level_.targets.empty()) {
            std::vector<int> others;
            for (const auto& [a, b] : level_.ropes) {
                if (a == knot) others.push_back(b);
                if (b == knot) others.push_back(a);
            }
            if (!others.empty()) {
                const glm::vec2 from = places[size_t(others[Pick(others.size())])];
                const glm::vec2 target = level_.targets[Pick(level_.targets.size())].position + kCoverShift;
                const glm::vec2 along = target - from;
                const float length = Length(along);
                if (length > 1.0f) return Clamp(target + along / length * Uniform(40.0f, 400.0f));
            }
        }
        const float sigma = step < 1000 ? 120.0f : (step < 2500 ? 40.0f : 10.0f);
        std::normal_distribution<float> d(0.0f, sigma);
        return Clamp(places[size_t(knot)] + glm::vec2(d(random_), d(random_)));
    }

    float Cost(const std::vector<glm::vec2>& places) const {
        float cost = 0.0f;
        for (const RaftPoint& target : level_.targets) {
            float best = 1e9f;
            for (const auto& [a, b] : level_.ropes)
                best = std::min(best, Shortfall(target.position, places[size_t(a)], places[size_t(b)]));
            cost += best;
        }
        for (size_t i = 0; i < places.size(); ++i) {
            if (level_.knots[i].type != 1) continue;
            for (size_t j = 0; j < places.size(); ++j) {
                if (i == j) continue;
                // Where j lies now, and, for a knot that moves, where it waits to be taken.
                cost += std::max(0.0f, kKnotGap - Length(places[i] - places[j]));
                if (level_.knots[j].type == 1)
                    cost += std::max(0.0f, kKnotGap - Length(places[i] - level_.knots[j].position));
            }
        }
        return cost;
    }

    const RaftLevel& level_;
    std::mt19937 random_;
    std::vector<int> movable_;
};

}  // namespace

bool RaftCovers(glm::vec2 target, glm::vec2 a, glm::vec2 b) {
    // As the puzzle computes it: floats, square roots in double.
    const glm::vec2 p = target + kCoverShift;
    const float x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
    const float cross = std::fabs(x1 * y2 - y1 * x2 + p.y * (x2 - x1) + p.x * (y1 - y2));
    const float length = float(std::sqrt(double((x2 - x1) * (x2 - x1) + (y1 - y2) * (y1 - y2))));
    if (cross / length > 34.0f) return false;
    auto norm = [](float dx, float dy) { return float(std::sqrt(double(dx * dx + dy * dy))); };
    const float pa = norm(p.x - x1, p.y - y1);
    const float pb = norm(p.x - x2, p.y - y2);
    const float ab = norm(x2 - x1, y2 - y1);
    if (pa >= float(std::sqrt(double(pb * pb + ab * ab)))) return false;
    if (pb >= float(std::sqrt(double(pa * pa + ab * ab)))) return false;
    return true;
}

bool RaftSolved(const RaftLevel& level, const std::vector<glm::vec2>& knots) {
    for (const RaftPoint& target : level.targets) {
        bool covered = false;
        for (const auto& [a, b] : level.ropes)
            covered = covered || RaftCovers(target.position, knots[size_t(a)], knots[size_t(b)]);
        if (!covered) return false;
    }
    return true;
}

std::optional<RaftLevel> ReadRaftLevel(const std::string& path, std::string& error) {
    CMinigameLevelFile file;
    if (!file.Read(path)) {
        error = "cannot be read";
        return std::nullopt;
    }
    RaftLevel level;
    for (const MinigameLevelElement& item : file.GetChildren()) {
        RaftPoint point;
        const int* id = item.FindAttribute("id");
        const int* type = item.FindAttribute("type");
        const int* x = item.FindAttribute("posX");
        const int* y = item.FindAttribute("posY");
        if (!id || !type || !x || !y) {
            error = "has an item without its id, type, posX or posY";
            return std::nullopt;
        }
        point.id = *id;
        point.type = *type;
        point.position = glm::vec2(float(*x), float(*y));
        for (const MinigameLevelElement& link : item.children) point.links.push_back(Core::ParseLeadingInt(link.name));
        (point.type == 0 ? level.targets : level.knots).push_back(point);
    }
    for (size_t k = 0; k < level.knots.size(); ++k)
        for (const int id : level.knots[k].links) {
            int partner = -1;
            for (size_t j = 0; j < level.knots.size() && partner < 0; ++j)
                if (level.knots[j].id == id) partner = int(j);
            if (partner < 0) {
                error = "ties knot " + std::to_string(level.knots[k].id) + " to " + std::to_string(id) +
                        ", which no knot carries";
                return std::nullopt;
            }
            level.ropes.emplace_back(int(k), partner);
        }
    if (level.targets.empty() || level.ropes.empty()) {
        error = "has no target or no rope: there is nothing to do";
        return std::nullopt;
    }
    std::vector<glm::vec2> places;
    for (const RaftPoint& knot : level.knots) places.push_back(knot.position);
    if (RaftSolved(level, places)) {
        error = "is covered as it opens: there is nothing to do";
        return std::nullopt;
    }
    return level;
}

std::optional<std::vector<RaftMove>> SolveRaft(const RaftLevel& level) {
    const std::optional<std::vector<glm::vec2>> places = Search(level).Run();
    if (!places) return std::nullopt;
    std::vector<RaftMove> moves;
    for (size_t k = 0; k < level.knots.size(); ++k)
        if (level.knots[k].type == 1 && (*places)[k] != level.knots[k].position) moves.push_back({int(k), (*places)[k]});
    return moves;
}

}  // namespace solvers
