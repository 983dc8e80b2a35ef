/*
 * Searches for mirror turns that bring the beam to the crystal, checks given turns by the same
 * trace, and clicks the found turns into the running puzzle. Follow sorts the mirrors by distance
 * for one leg, Scan walks that order and picks turns, and Meet tests one mirror and either passes
 * the beam on to Scan or starts a new leg through Follow. These calls share the caller's list of
 * quarters and undo their choices on failure, so the search is a depth-first backtrack.
 */
#include "e2e/solvers/LightCaveSolver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

#include <glm/geometric.hpp>

#include "e2e/solvers/OpenPuzzle.h"
#include "minigames/lightcave/LightBeam.h"
#include "minigames/lightcave/LightCaveCore.h"
#include "minigames/lightcave/LightCaveData.h"
#include "minigames/lightcave/LightPuzzleMirror.h"

namespace solvers {

namespace {

constexpr float kQuarter = 1.5707964f;
constexpr float kNear = 16.0f;  // a leg ignores the mirror it starts on
constexpr int kMostLegs = 64;   // mirrors facing each other end the trace
constexpr glm::vec2 kMirrorReach{1624.0f, 1600.0f};
constexpr glm::vec2 kCrystalReach{1424.0f, 1400.0f};
constexpr glm::vec2 kLayout{1920.0f, 1080.0f};

// Snapped to whole units as the cave's scaled constants are.
float Snap(float v) { return float(int(v + 0.5f)); }

struct Mirror {
    glm::vec2 first, second, normal;
};

// A mirror at `centre` turned by `q` quarters: its segment runs corner to corner of a 40 by
// 40 box ("\" unturned, "/" after an odd number of quarters) and its face looks towards
// (1, -1) turned by the same angle.
Mirror MirrorAt(glm::vec2 centre, int q) {
    const float a = float(q) * kQuarter;
    const float s = 1.0f / std::sqrt(2.0f);
    // The vector (s, -s) rotated by `a`: one quarter turn gives about (0.71, 0.71).
    const glm::vec2 normal{s * std::cos(a) + s * std::sin(a), s * std::sin(a) - s * std::cos(a)};
    const glm::vec2 half = q % 2 == 0 ? glm::vec2(20.0f, 20.0f) : glm::vec2(-20.0f, 20.0f);
    return {centre - half, centre + half, normal};
}

// Keeps a reference to the level, and indexes centres and quarters alike in level order, so the
// list given to Light needs one entry per level item.
class Beam {
public:
    explicit Beam(const CLightCaveData& level) : level_(level) {
        for (const auto& item : level.items) centres_.push_back({Snap(float(item->posX)), Snap(float(item->posY))});
        crystal_ = {Snap(level.endPoint.x), Snap(level.endPoint.y)};
        start_ = {Snap(level.startPoint.x), Snap(level.startPoint.y)};
    }

    // Follows the beam; a mirror of quarters -1 is tried in its four turns where the beam
    // may meet it, and keeps the turn that lit the crystal.
    bool Light(std::vector<int>& quarters, int& reflections) {
        q_ = &quarters;
        reflections_ = 0;
        const glm::vec2 dir = level_.startDirection;
        // A zero direction cannot be normalized; `reflections` is then left as the caller set it.
        if (dir == glm::vec2(0.0f)) return false;
        const bool lit = Follow(start_, glm::normalize(dir), 0);
        reflections = reflections_;
        return lit;
    }

private:
    bool Follow(glm::vec2 from, glm::vec2 dir, int legs) {
        // Legs count from 0, so a lit path has at most 63 reflections.
        if (legs >= kMostLegs) return false;
        std::vector<std::size_t> order(centres_.size());
        std::iota(order.begin(), order.end(), 0);
        // Mirrors at equal distance keep their level order.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return glm::length(centres_[a] - from) < glm::length(centres_[b] - from);
        });
        const std::size_t first = !order.empty() && glm::length(centres_[order[0]] - from) < kNear ? 1 : 0;
        return Scan(from, dir, order, first, legs);
    }

    bool Scan(glm::vec2 from, glm::vec2 dir, const std::vector<std::size_t>& order, std::size_t k, int legs) {
        if (k == order.size()) return LeaveFreely(from, dir);
        const std::size_t m = order[k];
        int& q = (*q_)[m];
        // A turn fixed by the caller or earlier on this path must hold, because the beam may come
        // back to the same mirror.
        if (q >= 0) return Meet(from, dir, order, k, legs);
        // The turn is stored before Meet reads it. On success it stays, even in a mirror that the
        // beam only passed.
        for (int turn = 0; turn < 4; ++turn) {
            q = turn;
            if (Meet(from, dir, order, k, legs)) return true;
        }
        // Opens the mirror again for the other branches of the search.
        q = -1;
        return false;
    }

    bool Meet(glm::vec2 from, glm::vec2 dir, const std::vector<std::size_t>& order, std::size_t k, int legs) {
        const std::size_t m = order[k];
        const Mirror mirror = MirrorAt(centres_[m], (*q_)[m]);
        // Each component is snapped by itself: direction (0.6, 0.8) reaches (974, 1280).
        const glm::vec2 reach{Snap(dir.x * kMirrorReach.x), Snap(dir.y * kMirrorReach.y)};
        glm::vec2 hit;
        if (!IntersectLightSegments(from, from + reach, mirror.first, mirror.second, hit))
            return Scan(from, dir, order, k + 1, legs);
        const glm::vec2 v = from - hit;
        const float facing = glm::dot(mirror.normal, v);
        if (facing <= -1.0f) return false;  // the back of the mirror
        if (hit.x < 0.0f || hit.y < 0.0f || hit.x > kLayout.x || hit.y > kLayout.y) return false;
        // Mirrors `v`, which points back along the beam, about the normal. With two quarters and a
        // beam going +x from 100 units away, v is (-100, 0), facing about 70.7 and the result
        // about (0, 100), so the beam goes on towards +y.
        const glm::vec2 reflected = 2.0f * facing * mirror.normal - v;
        if (reflected == glm::vec2(0.0f)) return false;
        ++reflections_;
        if (Follow(hit, glm::normalize(reflected), legs + 1)) return true;
        // Takes the count back with the failed branch, so it ends as the number of reflections on
        // the lit path.
        --reflections_;
        return false;
    }

    bool LeaveFreely(glm::vec2 from, glm::vec2 dir) const {
        glm::vec2 hit;
        const glm::vec2 corner{32.0f, 32.0f};
        // The target is one diagonal of a 64 by 64 box around the crystal's centre.
        return IntersectLightSegments(from, from + dir * kCrystalReach, crystal_ + corner, crystal_ - corner, hit);
    }

    const CLightCaveData& level_;
    std::vector<glm::vec2> centres_;
    glm::vec2 crystal_{0.0f}, start_{0.0f};
    std::vector<int>* q_ = nullptr;
    int reflections_ = 0;
};

// Rounding absorbs small float errors in the angle, and a full turn gives 4, which wraps to 0.
int Quarters(const CLightPuzzleMirror& mirror) { return int(std::lround(mirror.GetAngle() / kQuarter)) % 4; }

}  // namespace

LightCaveSolution SolveLightCave(const CLightCaveData& level) {
    LightCaveSolution solution;
    solution.quarters.assign(level.items.size(), -1);
    solution.solved = Beam(level).Light(solution.quarters, solution.reflections);
    if (!solution.solved) solution.quarters.assign(level.items.size(), -1);
    return solution;
}

bool LightCaveLit(const CLightCaveData& level, const std::vector<int>& quarters) {
    std::vector<int> fixed = quarters;
    if (fixed.size() != level.items.size()) return false;
    // Brings any count into 0 to 3, so -1 becomes 3 and 5 becomes 1. With no negative entry left,
    // Scan has nothing to choose and the trace only checks.
    for (int& q : fixed) q = ((q % 4) + 4) % 4;
    int reflections = 0;
    return Beam(level).Light(fixed, reflections);
}

bool ReplayLightCave(E2E::GameSession& game, const LightCaveSolution& solution) {
    const auto core = OpenPuzzleCore<CLightCaveCore>();
    if (!core || !solution.solved) return false;
    const auto& mirrors = core->GetMirrors();
    if (mirrors.size() != solution.quarters.size()) return false;
    for (std::size_t m = 0; m < mirrors.size(); ++m) {
        if (solution.quarters[m] < 0) continue;
        // Reads the mirror's angle again before each click; the limit of four ends the loop even
        // if the wanted turn never shows.
        for (int clicks = 0; clicks < 4 && !HostWon() && Quarters(*mirrors[m]) != solution.quarters[m]; ++clicks)
            ClickAndWait(game, PuzzleToScreen(mirrors[m]->GetPosition()), 0.25f);
    }
    game.Run(1.2f);
    return HostWon();
}

}  // namespace solvers
