// Spline path strategies and the named fly-path lookup.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FaultWatch.h"
#include "core/Action.h"
#include "core/Node.h"
#include "core/Spline.h"
#include "core/Tween.h"

namespace {

// The value starts at (-1, -1), so a strategy that returns true without writing a result shows up
// as a wrong position. The parameter type picks the position side of strategies that also give an
// angle.
glm::vec2 PositionAt(DoBaseStrategy<glm::vec2>& s, float t) {
    glm::vec2 v(-1.0f, -1.0f);
    EXPECT_TRUE(s.Evaluate(v, t));
    return v;
}

void ExpectNear(glm::vec2 got, glm::vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
}

}  // namespace

TEST(Spline, PassesThroughItsPointsAndBendsBetweenThem) {
    DoSplineCalcStrategy s;
    s.SetLength(1.0f);
    s.SetPoints({{0, 0}, {1, 2}, {3, 3}, {4, 0}});
    // Four points make three segments, so a length of 1 gives a step of 1/3 and t = 1/3 and 2/3
    // fall on the inner points. At t = 1 the last segment is evaluated at its own end.
    ASSERT_FLOAT_EQ(s.GetStep(), 1.0f / 3.0f);
    ExpectNear(PositionAt(s, 0.0f), {0, 0}, "t = 0");
    ExpectNear(PositionAt(s, 1.0f / 3.0f), {1, 2}, "t = 1/3");
    ExpectNear(PositionAt(s, 2.0f / 3.0f), {3, 3}, "t = 2/3");
    ExpectNear(PositionAt(s, 1.0f), {4, 0}, "t = 1");
    // Middle of the first segment (P0 = P1 = (0,0), P2 = (1,2), P3 = (3,3)), worked by hand:
    // 0.5 x (c u + b u^2 + a u^3) with a = (0,-3), b = (1,5), c = (1,2), u = 0.5.
    ExpectNear(PositionAt(s, 1.0f / 6.0f), {0.375f, 0.9375f}, "t = 1/6");
    // Segments are revisited in any order (the coefficients follow the segment).
    ExpectNear(PositionAt(s, 0.0f), {0, 0}, "back to t = 0");
}

// Time is not held to the length: with a step of 1, t = 1.5 runs the only segment on to u = 1.5,
// which is finite but no longer the end point. Before the start only y is checked; it stays 0
// because both points have y = 0.
TEST(Spline, BeyondTheLengthContinuesTheLastCubic) {
    DoSplineCalcStrategy s;
    s.SetLength(1.0f);
    s.SetPoints({{0, 0}, {1, 0}});
    const glm::vec2 past = PositionAt(s, 1.5f);
    EXPECT_TRUE(std::isfinite(past.x));
    EXPECT_NE(past, glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(PositionAt(s, -0.5f).y, 0.0f);
}

// Evaluate still returns true without points and writes the stored result, which is zero in a new
// strategy. The start values (-1, -1) and 5 prove that it was written.
TEST(Spline, WithoutPointsReturnsTheLastResult) {
    DoSplineCalcStrategy s;
    EXPECT_EQ(PositionAt(s, 0.5f), glm::vec2(0.0f, 0.0f));
    float angle = 5.0f;
    EXPECT_TRUE(static_cast<DoBaseStrategy<float>&>(s).Evaluate(angle, 0.5f));
    EXPECT_EQ(angle, 0.0f);
}

TEST(LineSpline, StraightPathRunsFromStartToEnd) {
    auto s = MakeFlyPathStrategy({100, 100}, {300, 200}, {{0, 0}, {1, 0}});
    ExpectNear(PositionAt(*s, 0.0f), {100, 100}, "start");
    ExpectNear(PositionAt(*s, 0.5f), {200, 150}, "midpoint");
    ExpectNear(PositionAt(*s, 1.0f), {300, 200}, "end");
    // Only the line is checked here, because the progress along it is not even: at t = 0.1 the
    // share is 0.5 x (0.1 + 3 x 0.01 - 2 x 0.001) = 0.064, which gives (112.8, 106.4).
    for (float t : {0.1f, 0.3f, 0.7f, 0.9f}) {
        const glm::vec2 p = PositionAt(*s, t);
        EXPECT_NEAR((p.y - 100.0f) * 2.0f, p.x - 100.0f, 1e-3) << "on the line at t = " << t;
    }
}

// Three points make the step 0.5, so t = 0.5 falls exactly on the middle point and the result
// needs no curve arithmetic.
TEST(LineSpline, SecondCoordinateBendsAlongTheNormal) {
    auto s = MakeFlyPathStrategy({10, 20}, {110, 20}, {{0, 0}, {0.5f, 0.5f}, {1, 0}});
    // start + axis x 0.5 + normal x 0.5 with axis (100, 0) and normal (0, 100).
    ExpectNear(PositionAt(*s, 0.5f), {60, 70}, "t = 0.5");
}

TEST(LineSpline, EndFollowsAMovingTargetButTheBaseAngleDoesNot) {
    auto target = Core::CreateNode();
    target->SetPosition({100, 0});
    auto s = std::make_shared<DoLineSplineStrategy>();
    s->SetStart({0, 0});
    s->SetTargetOffset({0, 10});
    s->SetTarget(target);
    // The axis is worked out from the start, target and offset, so it has to be updated after
    // those are set and before the base angle reads it. Here it is (100, 10).
    s->UpdateAxis();
    s->SetBaseAngle(std::atan2(s->GetAxis().x, s->GetAxis().y));
    s->SetLength(1.0f);
    s->SetPoints({{0, 0}, {1, 0}});
    ExpectNear(PositionAt(*s, 1.0f), {100, 10}, "end at the target plus offset");
    const float baseBefore = s->GetBaseAngle();
    float angleBefore = 0.0f;
    static_cast<DoBaseStrategy<float>&>(*s).Evaluate(angleBefore, 0.5f);

    target->SetPosition({0, 200});
    // UpdateAxis is not called again: the evaluation itself picks up the new target position, (0,
    // 200) plus the offset (0, 10).
    ExpectNear(PositionAt(*s, 1.0f), {0, 210}, "end moved with the target");
    EXPECT_EQ(s->GetBaseAngle(), baseBefore);
    float angleAfter = 0.0f;
    static_cast<DoBaseStrategy<float>&>(*s).Evaluate(angleAfter, 0.5f);
    // The angle stays equal because its tangent comes from the path's own points, which did not
    // move, and the base angle is fixed.
    EXPECT_EQ(angleAfter, angleBefore);
}

TEST(LineSpline, AngleIsTwoPiMinusTangentAnglePlusBase) {
    auto s = MakeFlyPathStrategy({0, 0}, {0, 100}, {{0, 0}, {1, 0}});
    // The straight path's tangent points along +x: spline angle atan2(dx > 0, 0) = pi / 2;
    // base angle atan2(0, 100) = 0.
    float angle = 0.0f;
    static_cast<DoBaseStrategy<float>&>(*s).Evaluate(angle, 0.5f);
    // That is 3 pi / 2, about 4.712.
    EXPECT_NEAR(angle, 2.0 * M_PI - M_PI / 2, 1e-5);
}

// Too short a list is replaced by two points, as the size shows. The single point (0.3, 0.8)
// leaves no trace: the middle is still (20, 10).
TEST(LineSpline, PathsOfFewerThanTwoPointsFlyStraightToTheEnd) {
    const std::vector<std::vector<glm::vec2>> shortPaths = {{}, {{0.3f, 0.8f}}};
    for (const auto& points : shortPaths) {
        auto s = MakeFlyPathStrategy({0, 0}, {40, 20}, points);
        EXPECT_EQ(s->GetPoints().size(), 2u);
        ExpectNear(PositionAt(*s, 0.0f), {0, 0}, "start");
        ExpectNear(PositionAt(*s, 0.5f), {20, 10}, "midpoint");
        ExpectNear(PositionAt(*s, 1.0f), {40, 20}, "end");
    }
}

TEST(LineSpline, DrivesAMoveActionToTheEndPoint) {
    auto node = Core::CreateNode();
    CActionWorker worker;
    worker.AddAction(DoMove(node, 1.0f, MakeFlyPathStrategy({0, 0}, {50, -50}, {{0, 0}, {0.5f, 0.2f}, {1, 0}}), true));
    // Four steps of 0.25 add up to exactly 1.0 in binary floating point, so the move reaches its
    // full duration without a rounding gap.
    for (int i = 0; i < 4; ++i) worker.UpdateActions(0.25f);
    ExpectNear(node->GetPosition(), {50, -50}, "landed");
}

TEST(FlyPaths, MissingNameIsReportedOnceAndNotAdded) {
    const ExpectFault expectedFault("Can't find fly path : NoSuchPath");
    std::map<std::string, std::vector<glm::vec2>> table = {{"RuneCollect", {{0, 0}, {0.5f, 0.3f}, {1, 0}}}};
    // The source refers to the local table, so it must be taken out again before the table goes
    // out of scope. It uses find because operator[] would add the missing name.
    SetFlyPathSource([&table](const std::string& name, std::vector<glm::vec2>& points) {
        const auto it = table.find(name);
        if (it == table.end()) return false;
        points = it->second;
        return true;
    });

    EXPECT_EQ(GetFlyPathPoints("RuneCollect").size(), 3u);

    // Both lookups run under one capture, so a single line in the output shows that the second one
    // was silent.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(GetFlyPathPoints("NoSuchPath").empty());
    EXPECT_TRUE(GetFlyPathPoints("NoSuchPath").empty());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[fault] Can't find fly path : NoSuchPath \n");
    EXPECT_EQ(table.size(), 1u);

    SetFlyPathSource(nullptr);
}

TEST(FlyPaths, AFlightByNameBendsAcrossItsLineByTheShareOfItsLength) {
    const ExpectFault expectedFault("Can't find fly path : NoSuchArc");
    SetFlyPathSource([](const std::string& name, std::vector<glm::vec2>& points) {
        if (name != "Arc") return false;
        points = {{0, 0}, {0.5f, 0.5f}, {1, 0}};
        return true;
    });
    // The axis is (0, 200) and its normal (-200, 0), so the middle point lands at (100, 0) + (0,
    // 100) + (-100, 0) = (0, 100).
    auto arc = MakeFlyPathStrategy({100, 0}, {100, 200}, "Arc");
    EXPECT_FLOAT_EQ(arc->GetLength(), 1.0f);
    EXPECT_FLOAT_EQ(arc->GetStep(), 0.5f);
    EXPECT_FLOAT_EQ(arc->GetBaseAngle(), std::atan2(0.0f, 200.0f));
    ExpectNear(PositionAt(*arc, 0.0f), {100, 0}, "start");
    // Half way along the line and half its length to the side of the normal (-axis.y, axis.x).
    ExpectNear(PositionAt(*arc, 0.5f), {0, 100}, "middle");
    ExpectNear(PositionAt(*arc, 1.0f), {100, 200}, "end");

    // The capture keeps the expected message out of the test's output; its text is not compared
    // here.
    testing::internal::CaptureStdout();
    auto straight = MakeFlyPathStrategy({0, 0}, {40, 0}, "NoSuchArc");
    testing::internal::GetCapturedStdout();
    ExpectNear(PositionAt(*straight, 0.5f), {20, 0}, "a missing path flies straight");
    // The source is shared by all lookups, so it is cleared to keep "Arc" from being found by
    // later tests.
    SetFlyPathSource(nullptr);
}
