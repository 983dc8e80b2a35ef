// The start's freed memory handed back once: only past the splash and the loading screen,
// with no transition pending, after the screen has stayed so for the settle time, never
// twice, and not over a level's board (where the storing worker still opens); through the
// application's frames, with the groups, transitions and layers the layers controller holds.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/Application.h"
#include "app/Constants.h"
#include "app/Globals.h"
#include "app/StartTrim.h"
#include "core/Layer.h"
#include "core/LayersController.h"
#include "core/Node.h"
#include "core/Texture.h"
#include "platform/gpu/Gpu.h"

namespace {

TEST(StartTrim, OnlyTheFirstScreenPastTheStartCounts) {
    struct Case {
        const char* group;
        bool pending;
        bool past;
    };
    const Case cases[] = {
        {"splash_group", false, false},   {"loading_group", false, false}, {"main_menu_group", true, false},
        {"main_menu_group", false, true}, {"newuser_group", false, true},  {"village_group", false, true},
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
        {"settled and waited",
         {{false, 0, false},
          {true, 100, false},
          {true, 100 + kSettle - 1, false},
          {true, 100 + kSettle, true},
          {true, 100 + 5 * kSettle, false}}},
        {"a transition begins the wait again",
         {{true, 0, false},
          {true, kSettle - 10, false},
          {false, kSettle - 5, false},
          {true, kSettle, false},
          {true, 2 * kSettle - 1, false},
          {true, 2 * kSettle, true}}},
        {"never past the start", {{false, 0, false}, {false, 10 * kSettle, false}, {false, 100 * kSettle, false}}},
        {"across the tick counter's wrap",
         {{true, 0xFFFFFF00u, false}, {true, kSettle - 0x101u, false}, {true, kSettle - 0x100u, true}}},
        {"a later screen after the trim",
         {{true, 0, false},
          {true, kSettle, true},
          {false, 2 * kSettle, false},
          {true, 3 * kSettle, false},
          {true, 9 * kSettle, false}}},
    };
    for (const Case& c : cases) {
        StartTrim trim;
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(trim.Due(c.steps[i].past, c.steps[i].ticks), c.steps[i].due) << c.what << ", step " << i;
    }
}

std::uint32_t g_TrimTicks = 0;
std::uint32_t TrimTicks() { return g_TrimTicks; }

// One frame of the application per step: the current group, a transition pending or not, a
// level's board on the layer stack or not, the time since the step before; then the trims
// made so far and whether the storing worker is still held.
struct FrameStep {
    const char* group;
    bool pending;
    bool board;
    std::uint32_t advance;
    int trims;
    bool workerHeld;
};

void PlayFrames(const char* what, const std::vector<FrameStep>& steps) {
    const std::string group = g_CurrentGroup;
    const auto stack = g_LayerStack;
    const auto board = std::make_shared<Core::CLayer>(kMatch3LayerName, "match3", 1);
    Core::HoldTextureStoringWorker(true);
    {
        Application app;
        g_TrimTicks = 5000;
        app.SetTickSource(&TrimTicks);
        for (const FrameStep& s : steps) {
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
            g_LayerStack.clear();
            if (s.board) g_LayerStack.push_back(board);
            g_TrimTicks += s.advance;
            app.Frame(false);
            EXPECT_EQ(app.StartTrims(), s.trims) << what << ": " << s.group << " at " << g_TrimTicks;
            EXPECT_EQ(Gpu::StoringWorkerHeld(), s.workerHeld) << what << ": " << s.group << " at " << g_TrimTicks;
        }
    }
    Core::HoldTextureStoringWorker(false);
    g_LayerStack = stack;
    g_Transitions.clear();
    g_CurrentGroup = group;
    g_CursorRoot.reset();
}

TEST(StartTrim, TheApplicationsFramesTrimOnceAtTheTitle) {
    constexpr std::uint32_t kSettle = StartTrim::kSettleMs;
    PlayFrames("the title settles", {
                                        {"splash_group", false, false, 16, 0, true},
                                        {"splash_group", false, false, 4000, 0, true},
                                        {"loading_group", false, false, 4000, 0, true},
                                        {"main_menu_group", true, false, 100, 0, true},
                                        {"main_menu_group", true, false, 4000, 0, true},
                                        {"main_menu_group", false, false, 100, 0, true},
                                        {"main_menu_group", false, false, kSettle - 1, 0, true},
                                        {"main_menu_group", false, false, 1, 1, false},
                                        {"main_menu_group", false, false, 4000, 1, false},
                                        {"village_group", true, false, 100, 1, false},
                                        {"village_group", false, false, 100, 1, false},
                                        {"village_group", false, false, 4000, 1, false},
                                    });
}

// A player who goes through the title and the village before either settled: the worker opens
// on the level's first settled screen, and the trim waits for the village after the level
// (a board over which the trim would cost a frame of play).
TEST(StartTrim, TheApplicationsFramesTrimNotOverALevelsBoard) {
    constexpr std::uint32_t kSettle = StartTrim::kSettleMs;
    PlayFrames("a level started at once", {
                                              {"loading_group", false, false, 4000, 0, true},
                                              {"main_menu_group", false, false, kSettle - 100, 0, true},
                                              {"village_group", true, false, 100, 0, true},
                                              {"village_group", false, false, kSettle - 100, 0, true},
                                              {"match3", true, true, 100, 0, true},
                                              {"ModeSelector", false, true, 100, 0, true},
                                              {"ModeSelector", false, true, kSettle, 0, false},
                                              {"match3", false, true, 60000, 0, false},
                                              {"village_group", true, false, 100, 0, false},
                                              {"village_group", false, false, 100, 0, false},
                                              {"village_group", false, false, kSettle - 1, 0, false},
                                              {"village_group", false, false, 1, 1, false},
                                              {"match3", false, true, 60000, 1, false},
                                          });
}

}  // namespace
