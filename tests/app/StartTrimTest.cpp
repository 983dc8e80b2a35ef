// The start's freed memory handed back once: only past the splash and the loading screen,
// with no transition pending, after the screen has stayed so for the settle time, never
// twice; through the application's frames, with the groups and transitions the layers
// controller holds.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/StartTrim.h"
#include "core/LayersController.h"
#include "core/Node.h"

namespace {

TEST(StartTrim, OnlyTheFirstScreenPastTheStartCounts) {
    struct Case {
        const char* group;
        bool pending;
        bool past;
    };
    const Case cases[] = {
        {"splash_group", false, false},
        {"loading_group", false, false},
        {"main_menu_group", true, false},
        {"main_menu_group", false, true},
        {"newuser_group", false, true},
        {"village_group", false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartTrim::PastTheStart(c.group, c.pending), c.past) << c.group << (c.pending ? " pending" : "");
}

TEST(StartTrim, DueOnceWhenTheScreenHasSettled) {
    constexpr std::uint32_t kSettle = StartTrim::kSettleMs;
    struct Step {
        bool past;
        std::uint32_t ticks;
        bool due;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"settled and waited", {{false, 0, false}, {true, 100, false}, {true, 100 + kSettle - 1, false},
                                {true, 100 + kSettle, true}, {true, 100 + 5 * kSettle, false}}},
        {"a transition begins the wait again",
         {{true, 0, false}, {true, kSettle - 10, false}, {false, kSettle - 5, false}, {true, kSettle, false},
          {true, 2 * kSettle - 1, false}, {true, 2 * kSettle, true}}},
        {"never past the start", {{false, 0, false}, {false, 10 * kSettle, false}, {false, 100 * kSettle, false}}},
        {"across the tick counter's wrap", {{true, 0xFFFFFF00u, false}, {true, kSettle - 0x101u, false},
                                            {true, kSettle - 0x100u, true}}},
        {"a later screen after the trim", {{true, 0, false}, {true, kSettle, true}, {false, 2 * kSettle, false},
                                           {true, 3 * kSettle, false}, {true, 9 * kSettle, false}}},
    };
    for (const Case& c : cases) {
        StartTrim trim;
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(trim.Due(c.steps[i].past, c.steps[i].ticks), c.steps[i].due) << c.what << ", step " << i;
    }
}

std::uint32_t g_TrimTicks = 0;
std::uint32_t TrimTicks() { return g_TrimTicks; }

TEST(StartTrim, TheApplicationsFramesTrimOnceAtTheTitle) {
    const std::string group = g_CurrentGroup;
    {
        Application app;
        g_TrimTicks = 5000;
        app.SetTickSource(&TrimTicks);
        struct Step {
            const char* group;
            bool pending;
            std::uint32_t advance;
            int trims;
        };
        const Step steps[] = {
            {"splash_group", false, 16, 0},
            {"splash_group", false, 4000, 0},
            {"loading_group", false, 4000, 0},
            {"main_menu_group", true, 100, 0},
            {"main_menu_group", true, 4000, 0},
            {"main_menu_group", false, 100, 0},
            {"main_menu_group", false, StartTrim::kSettleMs - 1, 0},
            {"main_menu_group", false, 1, 1},
            {"main_menu_group", false, 4000, 1},
            {"village_group", true, 100, 1},
            {"village_group", false, 100, 1},
            {"village_group", false, 4000, 1},
        };
        for (const Step& s : steps) {
            g_CurrentGroup = s.group;
            g_Transitions.clear();
            // A transition that lasts the whole test: pending in every frame it is queued in.
            if (s.pending) {
                auto t = std::make_shared<LayerTransition>();
                t->from = t->to = s.group;
                t->duration = 1.0e6f;
                t->switched = t->madeAhead = true;
                g_Transitions.push_back(t);
            }
            g_TrimTicks += s.advance;
            app.Frame(false);
            EXPECT_EQ(app.StartTrims(), s.trims) << s.group << " at " << g_TrimTicks;
        }
    }
    g_Transitions.clear();
    g_CurrentGroup = group;
    g_CursorRoot.reset();
}

}  // namespace
