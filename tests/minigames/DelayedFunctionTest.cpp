// Named countdowns: ticking, the builders' payloads and the owner's walk order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Node.h"
#include "minigames/DelayedFunction.h"

// Checks single countdown records first, then the walk an owner makes over a list of them. Tick
// takes the elapsed time off a record and returns whether it is due; TickDelayedFunctions applies
// that to a list, passes the due records to a callback and leaves the others in place. The
// callbacks here capture the same list by reference, so a step can add or clear records in the
// middle of the walk.
TEST(DelayedFunction, TickCountsDownWithoutClamping) {
    struct Case {
        float delay, dt;
        int dueAtTick;
    };
    // Reaching exactly zero counts as due: 1.0 less 0.5 twice gives 0 at tick 2, while 0.5 less
    // 0.2 goes 0.3, 0.1, -0.1 and is due at tick 3.
    for (const Case& c : {Case{0.0f, 0.0f, 1}, Case{0.0f, 0.5f, 1}, Case{0.5f, 0.2f, 3}, Case{1.0f, 0.5f, 2}}) {
        auto record = MakeDelayedFunction(c.delay, "Step");
        int tick = 0;
        bool due = false;
        // The cap of ten ends the loop for a record that never falls due, so the test fails
        // instead of hanging.
        while (!due && tick < 10) {
            due = record->Tick(c.dt);
            ++tick;
        }
        EXPECT_EQ(tick, c.dueAtTick) << "delay " << c.delay << " dt " << c.dt;
        EXPECT_TRUE(record->Tick(0.0f)) << "stays due when ticked again";
    }
}

TEST(DelayedFunction, BuildersFillOnlyTheirPayload) {
    auto node = Core::CreateNode();
    auto text = MakeDelayedFunctionWithText(1.0f, "SetText", L"hello");
    EXPECT_EQ(text->name, "SetText");
    EXPECT_EQ(text->text, L"hello");
    EXPECT_EQ(text->node, nullptr);
    EXPECT_EQ(text->point, glm::vec2(0.0f, 0.0f));
    EXPECT_TRUE(text->text8.empty());

    auto withNode = MakeDelayedFunctionWithNode(0.5f, "RemoveCharacter", node);
    EXPECT_EQ(withNode->node, node);
    // Two owners: the local pointer and the record.
    EXPECT_EQ(node.use_count(), 2) << "the record shares the node";
    EXPECT_TRUE(withNode->text.empty());

    EXPECT_EQ(MakeDelayedFunctionWithPoint(0.1f, "SetTextPos", {3, 4})->point, glm::vec2(3.0f, 4.0f));
    auto withFloat = MakeDelayedFunctionWithFloat(0.2f, "Fade", 0.75f);
    EXPECT_EQ(withFloat->value, 0.75f);
    EXPECT_EQ(withFloat->delay, 0.2f);
}

TEST(DelayedFunction, DueInTheSameFrameRunNewestFirst) {
    std::vector<DelayedFunctionPtr> list;
    list.push_back(MakeDelayedFunction(0.1f, "First"));
    list.push_back(MakeDelayedFunction(0.5f, "Later"));
    list.push_back(MakeDelayedFunction(0.0f, "Second"));
    list.push_back(MakeDelayedFunction(0.05f, "Third"));
    std::vector<std::string> ran;
    TickDelayedFunctions(list, 0.2f, [&](CDelayedFunction& f) { ran.push_back(f.name); });
    // The order comes from list position, back to front, not from how overdue a record is: Third
    // stands at -0.15 and still runs before Second at -0.2.
    EXPECT_EQ(ran, (std::vector<std::string>{"Third", "Second", "First"}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name, "Later");
}

TEST(DelayedFunction, StepScheduledDuringATickRunsNextFrame) {
    std::vector<DelayedFunctionPtr> list;
    list.push_back(MakeDelayedFunction(0.0f, "Begin"));
    std::vector<std::string> ran;
    auto run = [&](CDelayedFunction& f) {
        ran.push_back(f.name);
        // This grows the vector during the walk, so the walk must survive a reallocation; the zero
        // delay still waits for the next call.
        if (f.name == "Begin") list.push_back(MakeDelayedFunction(0.0f, "Next"));
    };
    TickDelayedFunctions(list, 0.016f, run);
    EXPECT_EQ(ran, (std::vector<std::string>{"Begin"}));
    ASSERT_EQ(list.size(), 1u);
    TickDelayedFunctions(list, 0.016f, run);
    EXPECT_EQ(ran, (std::vector<std::string>{"Begin", "Next"}));
    EXPECT_TRUE(list.empty());
}

TEST(DelayedFunction, StepThatClearsTheListEndsTheWalk) {
    std::vector<DelayedFunctionPtr> list;
    list.push_back(MakeDelayedFunction(0.0f, "A"));
    list.push_back(MakeDelayedFunction(0.0f, "B"));
    // Added last, so it runs first and drops A and B, though both are due.
    list.push_back(MakeDelayedFunction(0.0f, "Reset"));
    std::vector<std::string> ran;
    TickDelayedFunctions(list, 0.1f, [&](CDelayedFunction& f) {
        ran.push_back(f.name);
        if (f.name == "Reset") list.clear();
    });
    EXPECT_EQ(ran, (std::vector<std::string>{"Reset"}));
    EXPECT_TRUE(list.empty());
}
