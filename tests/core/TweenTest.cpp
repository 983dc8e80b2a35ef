// Tween actions and interpolation strategies, stepped with fixed time steps.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/Action.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/MinigameComponent.h"
#include "core/Node.h"
#include "core/Tween.h"

namespace {

// Counts the setter calls that the fly action makes.
class CountingNode : public Core::CNode {
public:
    // Each override counts and then forwards to CNode, so the node still behaves normally. Calls
    // qualified with Core::CNode:: skip the counters.
    void SetPosition(const glm::vec2& p) override {
        ++positionWrites;
        Core::CNode::SetPosition(p);
    }
    void SetScale(const glm::vec2& s) override {
        ++scaleWrites;
        Core::CNode::SetScale(s);
    }
    void SetOpacity(float o) override {
        ++opacityWrites;
        Core::CNode::SetOpacity(o);
    }
    int positionWrites = 0, scaleWrites = 0, opacityWrites = 0;
};

// Checks the texture window as UV corners, where {0, 0} to {1, 1} is the whole picture. The ASSERT
// ends this helper alone, so the calling test goes on after it.
void ExpectWindow(Core::CNode& node, glm::vec2 min, glm::vec2 max) {
    glm::vec2 gotMin, gotMax;
    // Starts as true so that a GetUvRect which never writes the flag fails the check below.
    bool rotated = true;
    ASSERT_NE(node.GetGeometry(), nullptr);
    node.GetGeometry()->GetUvRect(gotMin, gotMax, rotated);
    EXPECT_FLOAT_EQ(gotMin.x, min.x);
    EXPECT_FLOAT_EQ(gotMin.y, min.y);
    EXPECT_FLOAT_EQ(gotMax.x, max.x);
    EXPECT_FLOAT_EQ(gotMax.y, max.y);
    EXPECT_FALSE(rotated);
    EXPECT_TRUE(node.GetGeometry()->IsDirty());
}

}  // namespace

TEST(Ease, CosineEaseAtKeyPoints) {
    struct Case {
        float t, expected;
    };
    // Progress past 1 stays at 1, which keeps a step beyond the duration from overshooting.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.5f, 0.5f}, Case{1.0f, 1.0f}, Case{1.5f, 1.0f}, Case{7.0f, 1.0f}}) {
        EXPECT_EQ(EaseProgress(c.t), c.expected) << "t = " << c.t;  // exact, not approximately
    }
    // A quarter of the way in time is about 0.146 of the way in value.
    EXPECT_NEAR(EaseProgress(0.25f), (1.0 - std::cos(M_PI / 4)) / 2, 1e-6);
    EXPECT_LT(EaseProgress(0.1f), 0.1f) << "slow start";
    EXPECT_GT(EaseProgress(0.9f), 0.9f) << "slow end";
}

// Evaluate returns true when it has written the value and false when it has left it alone. A line
// goes on past its ends: from 2 to 4 at 1.5 gives 2 + 2 * 1.5 = 5. Whoever runs a strategy must
// therefore limit the progress.
TEST(Interpolation, LineExtrapolatesAndNothingLeavesTheValue) {
    float f = 3.0f;
    EXPECT_TRUE(DoLine(2.0f, 4.0f)->Evaluate(f, 0.25f));
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_TRUE(DoLine(2.0f, 4.0f)->Evaluate(f, 1.5f));
    EXPECT_FLOAT_EQ(f, 5.0f) << "no clamping";

    glm::vec2 v(9.0f, 9.0f);
    EXPECT_TRUE(DoLineVec({0, 10}, {10, 30})->Evaluate(v, 0.5f));
    EXPECT_EQ(v, glm::vec2(5.0f, 20.0f));

    EXPECT_FALSE(MakeDoNothingFloatStrategy()->Evaluate(f, 0.5f));
    EXPECT_FALSE(MakeDoNothingVec2Strategy()->Evaluate(v, 0.5f));
    EXPECT_FLOAT_EQ(f, 5.0f);
    EXPECT_EQ(v, glm::vec2(5.0f, 20.0f));
    // Both temporaries live until the end of the statement, so equal pointers would mean a shared
    // object, not a reused address.
    EXPECT_NE(MakeDoNothingFloatStrategy(), MakeDoNothingFloatStrategy()) << "a fresh object each call";
}

// The strategies are given in the order position, scale, rotation, opacity, and the final false
// selects linear progress. One step of 0.25 gives 25 of 100 and 22.5 of 90 degrees.
TEST(FlyAction, LinearRunWritesTheEndValuesAndFinishes) {
    auto node = Core::CreateNode();
    CActionWorker worker;
    auto fly = worker.AddAction(DoFly(node, 1.0f, DoLineVec({0, 0}, {100, 50}), DoLineVec({1, 1}, {2, 3}),
                                      DoLine(0.0f, 90.0f), DoLine(1.0f, 0.5f), false));
    worker.UpdateActions(0.25f);
    EXPECT_FLOAT_EQ(node->GetPosition().x, 25.0f);
    EXPECT_FLOAT_EQ(node->GetRotation(), 22.5f);
    // Elapsed time is now 2.25 for a duration of 1. The lines themselves do not clamp, so the
    // action has to, or x would end at 225.
    worker.UpdateActions(2.0f);  // past the end
    EXPECT_TRUE(fly->IsFinished());
    EXPECT_EQ(node->GetPosition(), glm::vec2(100.0f, 50.0f));
    EXPECT_EQ(node->GetScale(), glm::vec2(2.0f, 3.0f));
    EXPECT_EQ(node->GetRotation(), 90.0f);
    EXPECT_EQ(node->GetOpacity(), 0.5f);
}

TEST(FlyAction, SmoothRunIsAtTheMidpointAtHalfTime) {
    auto node = Core::CreateNode();
    auto fly = DoMove(node, 2.0f, DoLineVec({0, 0}, {100, -40}), true);
    // The eased progress is about 0.146, which puts x near 14.6 instead of 25.
    fly->Update(0.5f);  // t = 0.25: eased below a quarter
    EXPECT_LT(node->GetPosition().x, 25.0f);
    fly->Update(0.5f);  // t = 0.5
    // Eased and linear progress meet at half time, so the midpoint can be compared exactly.
    EXPECT_EQ(node->GetPosition(), glm::vec2(50.0f, -20.0f));
    EXPECT_FALSE(fly->IsFinished());
    fly->Update(1.0f);
    EXPECT_TRUE(fly->IsFinished());
    EXPECT_EQ(node->GetPosition(), glm::vec2(100.0f, -40.0f));
}

TEST(FlyAction, OpacityOnlyRewritesTheOtherChannelsUnchanged) {
    auto node = std::make_shared<CountingNode>();
    // The qualified calls set the start values without going through the counters.
    node->Core::CNode::SetPosition({7, 8});
    node->Core::CNode::SetScale({2, 2});
    node->SetRotation(30.0f);
    node->positionWrites = node->scaleWrites = node->opacityWrites = 0;

    // Position, scale and rotation have nothing to animate here, yet two updates give two writes
    // of position and scale. The values written must be the node's current ones, or a fade would
    // move or resize its node.
    auto fade = DoOpacity(node, 1.0f, DoLine(1.0f, 0.0f), false);
    fade->Update(0.5f);
    fade->Update(0.5f);
    EXPECT_EQ(node->GetOpacity(), 0.0f);
    EXPECT_EQ(node->GetPosition(), glm::vec2(7.0f, 8.0f));
    EXPECT_EQ(node->GetScale(), glm::vec2(2.0f, 2.0f));
    EXPECT_EQ(node->GetRotation(), 30.0f);
    EXPECT_EQ(node->positionWrites, 2) << "every channel is written back each step";
    EXPECT_EQ(node->scaleWrites, 2);
    EXPECT_EQ(node->opacityWrites, 2);
}

TEST(FlyAction, RotatesAComponentInDegrees) {
    // The fly action turns any node in degrees through the node's virtual setter.
    auto component = std::make_shared<CMinigameComponent>();
    auto turn = DoRotate(component, 1.0f, DoLine(0.0f, 90.0f), false);
    turn->Update(1.0f);
    EXPECT_FLOAT_EQ(component->GetRotationDegrees(), 90.0f);
    // And the do-nothing rotation of a move keeps a component's turn as it is.
    component->SetRotationDegrees(45.0f);
    // A move reads the current rotation and writes it back at each step. Both sides must use
    // degrees, or the 45 would change although the move does not animate it.
    auto move = DoMove(component, 1.0f, DoLineVec({0, 0}, {1, 1}), false);
    move->Update(0.5f);
    EXPECT_FLOAT_EQ(component->GetRotationDegrees(), 45.0f);
}

TEST(FlyAction, TargetIsReleasedWhenTheActionLeaves) {
    auto node = Core::CreateNode();
    CActionWorker worker;
    worker.AddAction(DoScale(node, 0.5f, DoLineVec({1, 1}, {0, 0}), true));
    // One reference is the test's, the other belongs to the action in the worker. The action
    // returned by AddAction is not kept here, so nothing else prolongs its life.
    EXPECT_EQ(node.use_count(), 2);
    // Reaching the end and leaving the worker are two separate updates: this one writes the final
    // scale, and the next drops the action and its hold on the node.
    worker.UpdateActions(0.5f);  // finishes
    EXPECT_EQ(node.use_count(), 2) << "held until its next turn";
    worker.UpdateActions(0.5f);  // leaves: Finish releases the node
    EXPECT_EQ(node.use_count(), 1);
    EXPECT_FALSE(worker.HasActions());
}

TEST(FlyAction, ZeroDurationJumpsToTheEnd) {
    auto node = Core::CreateNode();
    // With no duration, elapsed over duration would be 0/0 for the first step and infinite for the
    // second. Both must count as complete, even when no time has passed.
    for (float dt : {0.0f, 0.016f}) {
        auto move = DoMove(node, 0.0f, DoLineVec({0, 0}, {10, 10}), true);
        move->Update(dt);
        EXPECT_TRUE(move->IsFinished());
        EXPECT_EQ(node->GetPosition(), glm::vec2(10.0f, 10.0f));
    }
}

TEST(ComponentTweens, MoveStepsThroughHalfwayToTheEnd) {
    auto component = std::make_shared<CMinigameComponent>();
    auto move = MakeMoveAction(component, 1.0f, {0, 0}, {100, 0});
    move->Update(0.5f);
    // The qualified call reads the position stored in CNode and bypasses any GetPosition of the
    // component's own.
    EXPECT_EQ(component->Core::CNode::GetPosition(), glm::vec2(50.0f, 0.0f));
    EXPECT_FALSE(move->IsFinished());
    move->Update(0.5f);
    EXPECT_EQ(component->Core::CNode::GetPosition(), glm::vec2(100.0f, 0.0f));
    EXPECT_TRUE(move->IsFinished());
}

TEST(ComponentTweens, ScaleOpacityAndRotateUseTheComponentSetters) {
    auto component = std::make_shared<CMinigameComponent>();
    CActionWorker worker;
    // Parallel actions advance together, so a single update of 0.5 takes scale, opacity and
    // rotation to their midpoints. Queued one after another, the later two would still be waiting.
    worker.AddParallelAction(MakeScaleAction(component, 1.0f, {1, 1}, {3, 0}));
    worker.AddParallelAction(MakeOpacityAction(component, 1.0f, 0.0f, 1.0f));
    // This action takes radians, unlike DoRotate: a turn to pi reads back as 180 degrees.
    worker.AddParallelAction(MakeRotateAction(component, 1.0f, 0.0f, static_cast<float>(M_PI)));
    worker.UpdateActions(0.5f);
    EXPECT_EQ(component->GetScale(), glm::vec2(2.0f, 0.5f));
    EXPECT_FLOAT_EQ(component->GetOpacity(), 0.5f);
    EXPECT_NEAR(component->GetRotationDegrees(), 90.0f, 1e-4);
    worker.UpdateActions(0.5f);
    EXPECT_EQ(component->GetScale(), glm::vec2(3.0f, 0.0f));
    EXPECT_EQ(component->GetOpacity(), 1.0f);
    EXPECT_NEAR(component->GetRotationDegrees(), 180.0f, 1e-4);
    // The actions finished in the previous update; this one lets them leave, after which the test
    // holds the last reference to the component.
    worker.UpdateActions(0.5f);
    EXPECT_FALSE(worker.HasActions());
    EXPECT_EQ(component.use_count(), 1);
}

// The window's lower corner runs from {1, 1} to {0, 0} while the other stays at {1, 1}. The scale
// follows the window's size, so a half-open window goes with a half-size node and the picture is
// revealed without being stretched.
TEST(WindowTweens, ChipFallGrowsFromAnEmptyWindowToTheWholePicture) {
    auto node = Core::CreateNode();
    auto fall = MakeChipFallAction(node, 1.0f, {1, 1}, {0, 0});
    // A step of zero advances nothing but still writes the start state: an empty window and zero
    // scale.
    fall->Update(0.0f);
    EXPECT_EQ(node->GetScale(), glm::vec2(0.0f, 0.0f));
    ExpectWindow(*node, {1, 1}, {1, 1});
    fall->Update(0.5f);
    ExpectWindow(*node, {0.5f, 0.5f}, {1, 1});
    fall->Update(0.5f);
    EXPECT_TRUE(fall->IsFinished());
    EXPECT_EQ(node->GetScale(), glm::vec2(1.0f, 1.0f));
    ExpectWindow(*node, {0, 0}, {1, 1});
}

// Here the {0, 0} corner stays and the opposite one moves from {1, 1} to {0, 1}. The width closes
// while the height stays whole, and the scale ends at the window's size, {0, 1}.
TEST(WindowTweens, HideShrinksTheTopLeftWindow) {
    auto node = Core::CreateNode();
    auto hide = MakeYsoldeHideAction(node, 0.4f, {1, 1}, {0, 1});
    hide->Update(0.4f);
    EXPECT_TRUE(hide->IsFinished());
    EXPECT_EQ(node->GetScale(), glm::vec2(0.0f, 1.0f));
    ExpectWindow(*node, {0, 0}, {0, 1});
}

TEST(WindowTweens, MoveRectSlidesLinearlyUnlessSmooth) {
    auto node = Core::CreateNode();
    // The arguments after the duration are the start corner, the end corner and the fixed window
    // size. A quarter of the way the corner is {0.125, 0.0625}, and adding the size of 0.5 gives
    // {0.625, 0.5625}.
    auto linear = MakeMoveRectAction(node, 1.0f, {0, 0}, {0.5f, 0.25f}, {0.5f, 0.5f}, false);
    linear->Update(0.25f);
    ExpectWindow(*node, {0.125f, 0.0625f}, {0.625f, 0.5625f});
    linear->Update(0.75f);
    ExpectWindow(*node, {0.5f, 0.25f}, {1.0f, 0.75f});
    EXPECT_TRUE(linear->IsFinished());

    auto smooth = MakeMoveRectAction(node, 1.0f, {0, 0}, {0.5f, 0.25f}, {0.5f, 0.5f}, true);
    smooth->Update(0.25f);
    glm::vec2 min, max;
    bool rotated;
    node->GetGeometry()->GetUvRect(min, max, rotated);
    // Eased progress of about 0.146 puts the corner near 0.073.
    EXPECT_LT(min.x, 0.125f) << "eased start is slower";
}

TEST(WindowTweens, NodeWithoutGeometryIsScaledOnly) {
    auto node = Core::CreateNode();
    // Without geometry there is no window to set. The action must skip that part, still write the
    // scale, and not create a geometry of its own.
    node->SetGeometry(nullptr);
    auto fall = MakeChipFallAction(node, 1.0f, {1, 1}, {0, 0});
    fall->Update(1.0f);
    EXPECT_EQ(node->GetScale(), glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(node->GetGeometry(), nullptr);
}
