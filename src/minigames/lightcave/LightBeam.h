#pragma once
// The light cave's beam rule, shared by the puzzle and its level editor, which differ only in
// the few points that LightBeamRule holds. TraceLightBeam works on plain mirror shapes and
// returns what to draw, so the puzzle turns its result into sprites and tests and benchmarks
// trace without a scene.
//
// A beam leaves the start point; each leg looks for the nearest-first mirror its reach
// crosses. The mirror's back face (normal . v <= -1, with v = leg start - hit point, not
// normalised) stops the beam with a sparkle; the front face reflects it (a sparkle at the
// hit point, unless the hit lies outside the layout, which ends the trace). A leg that meets
// no mirror leaves freely: its end is clamped to the play area per component, and only this
// free leg can light the crystal, a diagonal segment from E + (32, 32) to E - (32, 32) tested
// with its own reach.

#include <cstddef>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

// One leg of the beam: where it starts and its unit direction.
class CLightPuzzleRay {
public:
    // Stores the direction divided by its length; a zero direction stays zero (a beam that
    // goes nowhere: the trace ends).
    CLightPuzzleRay(const glm::vec2& position, const glm::vec2& direction);
    // Position and direction (-99999, -99999), finished: the trace takes no further leg.
    void Terminate();

    bool finished = false;
    glm::vec2 direction{0.0f, 0.0f};
    glm::vec2 position{0.0f, 0.0f};
};

// A mirror as the rule sees it: the reflecting segment centre +- halfExtent and the unit
// normal of its face.
struct LightMirrorShape {
    glm::vec2 centre{0.0f, 0.0f};
    glm::vec2 halfExtent{0.0f, 0.0f};
    glm::vec2 normal{0.0f, 0.0f};
};

// Where the puzzle and the editor trace differently.
struct LightBeamRule {
    // The mirror reach (direction x (1624, 1600)) snapped to whole units (puzzle) or not.
    bool snapMirrorReach = true;
    // The crystal test's reach: (1424, 1400) in the puzzle, (1624, 1600) in the editor.
    glm::vec2 crystalReach{1424.0f, 1400.0f};
    // The free leg's end is clamped to 0..x by 0..y.
    glm::vec2 playArea{1366.0f, 768.0f};
};

inline constexpr LightBeamRule kPuzzleBeamRule{};
inline constexpr LightBeamRule kEditorBeamRule{false, {1624.0f, 1600.0f}, {1366.0f, 768.0f}};

// A leg stops looking for mirrors within this distance of its start (the mirror it leaves).
inline constexpr float kLightNearMirror = 16.0f;
// A trace ends after this many legs (mirrors facing each other would bounce for ever).
inline constexpr int kLightMaxLegs = 64;

struct LightBeamTrace {
    // The drawn pieces, from -> to, in order; the last one is the free leg when the beam left
    // freely (shortened to the crystal's centre when it hit the crystal).
    std::vector<glm::vec2> from;
    std::vector<glm::vec2> to;
    // The sparkles at the reflection points and where the beam met a back face.
    std::vector<glm::vec2> blinks;
    bool leftFreely = false;
    bool litCrystal = false;
};

// The segment intersection of the rule: P1 -> P2 against A -> B, both bounds included;
// false when parallel or apart. `hit` is set on success.
bool IntersectLightSegments(const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& a, const glm::vec2& b,
                            glm::vec2& hit);

// The distance of the centre of mirror `index` to `point`, which orders a leg's mirrors
// nearest first. The puzzle measures on its mirrors (which keep the value); without one the
// trace measures the shapes' centres.
using LightMirrorDistance = std::function<float(std::size_t index, const glm::vec2& point)>;

// Traces the beam from `start` in `direction` among the mirrors towards the crystal at
// `crystal`. `trace` is cleared first (its buffers are reused).
void TraceLightBeam(const glm::vec2& start, const glm::vec2& direction, const std::vector<LightMirrorShape>& mirrors,
                    const glm::vec2& crystal, const LightBeamRule& rule, LightBeamTrace& trace,
                    const LightMirrorDistance& distanceOf = {});
