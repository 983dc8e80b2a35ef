// The minigame core base: start values and modes, the outcome of Win and Lose, the frame
// order of Update (own runner, then countdowns), StopActions, and the pointer operations
// beside the control's.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Action.h"
#include "minigames/MinigameCore.h"
#include "ui/Control.h"

namespace {

// A core that keeps a log of its hooks and walks its countdowns as a puzzle does.
class LoggingCore : public CMiniGameCore {
public:
    explicit LoggingCore(int level) : CMiniGameCore(level) {}
    void RunDelayedFunctions(float dt) override {
        log.push_back("countdowns " + std::to_string(dt));
        TickDelayedFunctions(m_delayedFunctions, dt, [this](CDelayedFunction& f) { log.push_back("step " + f.name); });
    }
    void OnWin() override { log.push_back("OnWin state " + std::to_string(GetOutcomeState())); }
    void OnLose() override { log.push_back("OnLose state " + std::to_string(GetOutcomeState())); }
    std::vector<std::string> log;
};

// A child control that notes the control-walk calls it receives.
class NotingControl : public Core::CControl {
public:
    bool MouseDown(const glm::ivec2& position, int button) override {
        notes.push_back("down");
        return true;
    }
    bool MouseMove(const glm::ivec2& position) override {
        notes.push_back("move");
        return true;
    }
    void MouseUp(const glm::ivec2& position, int button) override { notes.push_back("up"); }
    std::vector<std::string> notes;
};

ActionPtr Execute(std::function<void()> f) { return std::make_shared<CExecuteAction>(std::move(f)); }

}  // namespace

TEST(MiniGameCore, StartsRunningInGameModeAndSwitchesModes) {
    auto core = std::make_shared<CMiniGameCore>(7);
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
    EXPECT_EQ(core->GetLevel(), 7);
    EXPECT_FALSE(core->IsFinished());
    EXPECT_FALSE(core->IsEditorMode());
    EXPECT_EQ(core->GetOrigin(), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(core->GetBackground(), nullptr);
    EXPECT_TRUE(core->GetDelayedFunctions().empty());
    EXPECT_FALSE(core->HasActions());
    EXPECT_TRUE(core->GetEnable());

    core->SetEditorMode();
    EXPECT_TRUE(core->IsEditorMode());
    core->SetGameMode();
    EXPECT_FALSE(core->IsEditorMode());

    // The control part does not sit at the start of the object (the runner comes first): the
    // shared pointer handed out must still be the core itself, sharing the owner's count.
    std::shared_ptr<CMiniGameCore> self = core->GetSharedCore();
    EXPECT_EQ(self.get(), core.get());
    EXPECT_EQ(core.use_count(), 2);
}

TEST(MiniGameCore, WinAndLoseSetTheStateAndTheFinishedFlagBeforeTheirHook) {
    struct Case {
        const char* calls;  // W = Win, L = Lose, in order
        int state;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"W", CMiniGameCore::Won, {"OnWin state 2"}},
        {"L", CMiniGameCore::Lost, {"OnLose state 3"}},
        {"LW", CMiniGameCore::Won, {"OnLose state 3", "OnWin state 2"}},  // in one frame: Won
        {"WL", CMiniGameCore::Lost, {"OnWin state 2", "OnLose state 3"}},
    };
    for (const Case& c : cases) {
        auto core = std::make_shared<LoggingCore>(1);
        for (const char* k = c.calls; *k; ++k) {
            if (*k == 'W')
                core->Win();
            else
                core->Lose();
        }
        EXPECT_EQ(core->GetOutcomeState(), c.state) << c.calls;
        EXPECT_TRUE(core->IsFinished()) << c.calls;
        EXPECT_EQ(core->log, c.log) << c.calls;
    }
}

TEST(MiniGameCore, UpdateTicksTheRunnerBeforeTheCountdowns) {
    auto core = std::make_shared<LoggingCore>(1);
    // An action that schedules a countdown due at once: because the runner goes first, the
    // countdown falls due in the same Update.
    core->AddAction(Execute([&] {
        core->log.push_back("action");
        core->AddDelayedFunction(MakeDelayedFunction(0.0f, "Now"));
    }));
    core->AddDelayedFunction(MakeDelayedFunction(0.5f, "Later"));

    core->Update(0.25f);
    EXPECT_EQ(core->log, (std::vector<std::string>{"action", "countdowns 0.250000", "step Now"}));
    ASSERT_EQ(core->GetDelayedFunctions().size(), 1u);

    core->log.clear();
    core->Update(0.25f);
    EXPECT_EQ(core->log, (std::vector<std::string>{"countdowns 0.250000", "step Later"}));
    EXPECT_TRUE(core->GetDelayedFunctions().empty());
}

TEST(MiniGameCore, AControlWalkThatReachesTheCoreStepsItOnce) {
    // The host attaches the core as its child; a control walk over the host reaches the
    // core's Update, which is the control's update slot.
    auto host = std::make_shared<Core::CControl>("host");
    auto core = std::make_shared<LoggingCore>(1);
    host->attach_node(core);
    int steps = 0;
    core->AddAction(std::make_shared<CWaitAction>(1.0f))->AddNext(Execute([&] { ++steps; }));
    // The wait ends in the second frame and its follow-up runs in the third; a core stepped
    // twice per frame would run it in the second.
    std::vector<int> stepsAfterFrame;
    for (int frame = 0; frame < 3; ++frame) {
        host->Update(0.6f);
        stepsAfterFrame.push_back(steps);
    }
    EXPECT_EQ(stepsAfterFrame, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(core->log, (std::vector<std::string>(3, "countdowns 0.600000")));
}

TEST(MiniGameCore, StopActionsDropsRunningAndQueuedActions) {
    auto core = std::make_shared<CMiniGameCore>(1);
    bool followUpRan = false;
    core->AddAction(std::make_shared<CWaitAction>(10.0f));
    core->AddAction(Execute([&] { followUpRan = true; }));
    ASSERT_TRUE(core->HasActions());
    core->StopActions();
    EXPECT_FALSE(core->HasActions());
    core->Update(20.0f);
    EXPECT_FALSE(followUpRan);
    // The runner is usable again afterwards.
    core->AddAction(Execute([&] { followUpRan = true; }));
    core->Update(0.0f);
    EXPECT_TRUE(followUpRan);
}

TEST(MiniGameCore, HostPointerOperationsStandBesideTheControlWalk) {
    auto core = std::make_shared<CMiniGameCore>(1);
    auto child = std::make_shared<NotingControl>();
    core->attach_node(child);

    // The host's operations: layout-space points, false in the base, no walk.
    EXPECT_FALSE(core->MouseDown(glm::vec2(10.5f, 20.5f)));
    EXPECT_FALSE(core->MouseMove(glm::vec2(10.5f, 20.5f)));
    EXPECT_FALSE(core->MouseUp(glm::vec2(10.5f, 20.5f)));
    EXPECT_TRUE(child->notes.empty());

    // The control's operations are not hidden by them: they still walk the children.
    EXPECT_TRUE(core->MouseDown(glm::ivec2(10, 20), 1));
    EXPECT_TRUE(core->MouseMove(glm::ivec2(10, 20)));
    core->MouseUp(glm::ivec2(10, 20), 1);
    EXPECT_EQ(child->notes, (std::vector<std::string>{"down", "move", "up"}));
}
