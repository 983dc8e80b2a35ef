// The light cave's beam rule on small fixtures of plain mirror shapes: reflection by the
// front face, the stop at the back face, the mirror skipped at a leg's start, a hit on a
// mirror's outer part, a hit outside the layout, the free leg's clamp and the crystal tested
// with its own reach, the bound on legs and a beam without direction.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "minigames/lightcave/LightBeam.h"
#include "minigames/lightcave/LightPuzzleMirror.h"

namespace {

using V = glm::vec2;

// A mirror turned `quarters` quarter turns: 0 "\" facing up-right, 1 "/" facing down-right,
// 2 "\" facing down-left, 3 "/" facing up-left.
LightMirrorShape Mirror(float x, float y, int quarters) {
    return CLightPuzzleMirror::ShapeAt(x, y, float(quarters) * CLightPuzzleMirror::kQuarterTurn);
}

void ExpectNear(const V& actual, const V& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

struct Case {
    const char* name;
    V start, direction;
    std::vector<LightMirrorShape> mirrors;
    V crystal;
    LightBeamRule rule;
    // The pieces' ends, in order (each piece starts where the one before ended, the first at
    // the start).
    std::vector<V> ends;
    std::vector<V> blinks;
    bool leftFreely;
    bool lit;
};

}  // namespace

// An odd number of quarters snaps (-20, 20) to whole units as every scaled constant is
// snapped: -20 + 0.5 truncated toward zero is -19.
TEST(LightBeamShape, EachQuarterTurnGivesItsSegmentAndFace) {
    const float r = 1.0f / std::sqrt(2.0f);
    const struct {
        int quarters;
        V halfExtent, normal;
    } turns[] = {{0, {20, 20}, {r, -r}},   {1, {-19, 20}, {r, r}}, {2, {20, 20}, {-r, r}},
                 {3, {-19, 20}, {-r, -r}}, {4, {20, 20}, {r, -r}}, {5, {-19, 20}, {r, r}}};
    for (const auto& turn : turns) {
        const LightMirrorShape shape = Mirror(300, 200, turn.quarters);
        ExpectNear(shape.halfExtent, turn.halfExtent, "half extent, turn " + std::to_string(turn.quarters));
        ExpectNear(shape.normal, turn.normal, "normal, turn " + std::to_string(turn.quarters));
        EXPECT_EQ(shape.centre, V(300, 200));
    }
}

TEST(LightBeam, FollowsTheRuleOnSmallFixtures) {
    const std::vector<Case> cases = {
        {"no mirror, crystal on the line",
         {40, 300},
         {1, 0},
         {},
         {900, 300},
         kPuzzleBeamRule,
         {{900, 300}},
         {},
         true,
         true},
        {"no mirror, crystal beside the line: the leg ends at the play area's edge",
         {40, 300},
         {1, 0},
         {},
         {900, 340},
         kPuzzleBeamRule,
         {{1366, 300}},
         {},
         true,
         false},
        {"the free leg is clamped per component",
         {100, 100},
         {1, 1},
         {},
         {2000, 2000},
         kPuzzleBeamRule,
         {{100 + 1624 / std::sqrt(2.0f), 768}},
         {},
         true,
         false},
        {"the front face turns the beam up",
         {900, 200},
         {-1, 0},
         {Mirror(400, 200, 0)},
         {400, 40},
         kPuzzleBeamRule,
         {{400, 200}, {400, 40}},
         {{400, 200}},
         true,
         true},
        {"the back face stops the beam with a sparkle",
         {40, 200},
         {1, 0},
         {Mirror(400, 200, 0)},
         {400, 40},
         kPuzzleBeamRule,
         {{400, 200}},
         {{400, 200}},
         false,
         false},
        {"a mirror within 16 of the start is skipped",
         {410, 200},
         {-1, 0},
         {Mirror(400, 200, 0)},
         {100, 200},
         kPuzzleBeamRule,
         {{100, 200}},
         {},
         true,
         true},
        {"only the free leg can light the crystal",
         {40, 200},
         {1, 0},
         {Mirror(400, 200, 2)},
         {700, 200},
         kPuzzleBeamRule,
         {{400, 200}, {400, 768}},
         {{400, 200}},
         true,
         false},
        // The leg reflected at (415, 215) starts 21 units from the mirror's centre: it must not
        // meet that mirror again at once.
        {"a hit on the mirror's outer part leaves that mirror",
         {900, 215},
         {-1, 0},
         {Mirror(400, 200, 0)},
         {415, 40},
         kPuzzleBeamRule,
         {{415, 215}, {415, 40}},
         {{415, 215}},
         true,
         true},
        {"a hit outside the layout ends the trace",
         {1000, 200},
         {1, 0},
         {Mirror(1950, 200, 2)},
         {1950, 700},
         kPuzzleBeamRule,
         {{1950, 200}},
         {},
         false,
         false},
        {"the puzzle's crystal reach stops short",
         {-100, 300},
         {1, 0},
         {},
         {1340, 300},
         kPuzzleBeamRule,
         {{1366, 300}},
         {},
         true,
         false},
        {"the editor's crystal reach gets there",
         {-100, 300},
         {1, 0},
         {},
         {1340, 300},
         kEditorBeamRule,
         {{1340, 300}},
         {},
         true,
         true},
    };
    LightBeamTrace trace;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceLightBeam(c.start, c.direction, c.mirrors, c.crystal, c.rule, trace);
        ASSERT_EQ(trace.to.size(), c.ends.size());
        ASSERT_EQ(trace.from.size(), c.ends.size());
        V from = c.start;
        for (size_t i = 0; i < c.ends.size(); ++i) {
            ExpectNear(trace.from[i], from, "start of piece " + std::to_string(i));
            ExpectNear(trace.to[i], c.ends[i], "end of piece " + std::to_string(i));
            from = c.ends[i];
        }
        ASSERT_EQ(trace.blinks.size(), c.blinks.size());
        for (size_t i = 0; i < c.blinks.size(); ++i) ExpectNear(trace.blinks[i], c.blinks[i], "sparkle");
        EXPECT_EQ(trace.leftFreely, c.leftFreely);
        EXPECT_EQ(trace.litCrystal, c.lit);
    }
}

TEST(LightBeam, ABeamRoundFourMirrorsStopsAfterItsLegLimit) {
    // Around the square (200, 200) - (600, 600), clockwise, for ever.
    const std::vector<LightMirrorShape> loop = {Mirror(600, 200, 2), Mirror(600, 600, 3), Mirror(200, 600, 0),
                                                Mirror(200, 200, 1)};
    LightBeamTrace trace;
    TraceLightBeam({400, 200}, {1, 0}, loop, {1000, 1000}, kPuzzleBeamRule, trace);
    EXPECT_EQ(trace.to.size(), size_t(kLightMaxLegs));
    EXPECT_FALSE(trace.leftFreely);
    ExpectNear(trace.to[4], V(600, 200), "the fifth leg meets the first mirror again");
}

TEST(LightBeam, ABeamWithoutDirectionDrawsNothing) {
    LightBeamTrace trace;
    trace.blinks.push_back({1, 1});  // a trace is cleared first
    TraceLightBeam({400, 200}, {0, 0}, {Mirror(600, 200, 2)}, {400, 200}, kPuzzleBeamRule, trace);
    EXPECT_TRUE(trace.to.empty());
    EXPECT_TRUE(trace.blinks.empty());
    EXPECT_FALSE(trace.litCrystal);
}
