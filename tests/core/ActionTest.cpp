// The action worker's pass rules, the elementary actions and the random helpers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Action.h"
#include "core/ActionRandom.h"
#include "core/Random.h"

namespace {

// Records every call into a shared log as "<name>.<event>"; finishes after `updates` updates
// (0: never by itself), or in Start when finishInStart is set.
class ProbeAction : public CActionBase {
public:
    // The log is a borrowed pointer that Finish still writes to, so it must live longer than every
    // worker or shared pointer that may finish this probe.
    ProbeAction(std::string name, std::vector<std::string>* log, int updates = 0, bool finishInStart = false)
        : m_name(std::move(name)), m_log(log), m_updatesLeft(updates), m_finishInStart(finishInStart) {}
    void Start() override {
        m_log->push_back(m_name + ".start");
        if (m_finishInStart) SetFinished();
    }
    void Finish() override { m_log->push_back(m_name + ".finish"); }
    // Counts calls and ignores the time step, so a test says in how many updates a probe ends,
    // whatever the step's length.
    void Update(const float&) override {
        m_log->push_back(m_name + ".update");
        // The test for more than zero comes first, so a count of 0 is never decremented and never
        // finishes. A count of 2 goes to 1 in the first update and to 0 in the second, which sets
        // the flag.
        if (m_updatesLeft > 0 && --m_updatesLeft == 0) SetFinished();
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    int m_updatesLeft;
    bool m_finishInStart;
};

using Log = std::vector<std::string>;

ActionPtr Probe(const std::string& name, Log* log, int updates = 0, bool finishInStart = false) {
    return std::make_shared<ProbeAction>(name, log, updates, finishInStart);
}

// Half a second is exact in binary floating point, so sums of steps hit 1.0 exactly and the update
// counts below do not hang on rounding.
constexpr float kStep = 0.5f;

}  // namespace

TEST(ActionWorker, ChainOfOneShotActionsRunsOneLinkPerPass) {
    CActionWorker worker;
    std::vector<char> ran;
    worker.AddAction(DoExecute([&] { ran.push_back('A'); }));
    worker.AddAction(DoExecute([&] { ran.push_back('B'); }));
    worker.AddAction(DoExecute([&] { ran.push_back('C'); }));
    EXPECT_TRUE(ran.empty()) << "an execute action never runs inside AddAction";
    EXPECT_EQ(worker.GetActionCount(), 1u) << "B and C wait as follow-ups";

    // A link runs in its update and leaves only in the next pass, which starts and steps its
    // follow-up. So pass 1 runs A, pass 2 drops A and runs B, pass 3 drops B and runs C, and a
    // fourth pass is needed to empty the list.
    const std::vector<std::vector<char>> expected = {{'A'}, {'A', 'B'}, {'A', 'B', 'C'}};
    for (const auto& after : expected) {
        worker.UpdateActions(kStep);
        EXPECT_EQ(ran, after);
    }
    worker.UpdateActions(kStep);  // C leaves
    EXPECT_FALSE(worker.HasActions());
    EXPECT_EQ(ran.size(), 3u);
}

TEST(ActionWorker, FollowUpStartsAndIsSteppedInTheLeavingPass) {
    Log log;  // outlives the worker, whose destructor finishes actions that log
    CActionWorker worker;
    worker.AddAction(Probe("A", &log, 1));
    worker.AddAction(Probe("B", &log));
    EXPECT_EQ(log, (Log{"A.start"}));
    worker.UpdateActions(kStep);
    // A has used its one update and set its flag, yet its Finish is not called here: that waits
    // for A's turn in the next pass.
    EXPECT_EQ(log, (Log{"A.start", "A.update"}));
    log.clear();
    worker.UpdateActions(kStep);
    // B gets its first update in the pass that removes A, so no step is lost between two links of
    // a chain.
    EXPECT_EQ(log, (Log{"A.finish", "B.start", "B.update"}));
}

TEST(ActionWorker, AddActionChainsBehindLastQueuedNotBehindParallel) {
    Log log;  // outlives the worker, whose destructor finishes actions that log
    CActionWorker worker;
    worker.AddAction(Probe("A", &log, 2));
    worker.AddParallelAction(Probe("P", &log, 5));
    // P was added last but is not queued, so B hangs behind A. Had B been chained to P, it would
    // wait for five updates instead of two.
    worker.AddAction(Probe("B", &log));
    EXPECT_EQ(log, (Log{"A.start", "P.start"}));

    log.clear();
    worker.UpdateActions(kStep);
    worker.UpdateActions(kStep);  // A finishes here
    EXPECT_EQ(log, (Log{"A.update", "P.update", "A.update", "P.update"}));

    log.clear();
    worker.UpdateActions(kStep);  // A leaves and starts B, which runs behind the still running P
    // B joins at the end of the list and not in A's place, which is why P is stepped before it.
    EXPECT_EQ(log, (Log{"A.finish", "B.start", "P.update", "B.update"}));
}

TEST(ActionWorker, AddActionBehindFinishedLastQueuedStartsAtOnce) {
    Log log;  // outlives the worker, whose destructor finishes actions that log
    CActionWorker worker;
    auto a = worker.AddAction(Probe("A", &log, 1));
    worker.UpdateActions(kStep);  // A sets its flag but stays listed until its next turn
    ASSERT_TRUE(a->IsFinished());
    // A follow-up starts when the action before it leaves, but A is already flagged, so B is
    // listed and started inside AddAction and not hung on A. The count is then 2: A awaiting its
    // removal, and B.
    worker.AddAction(Probe("B", &log));
    EXPECT_EQ(log.back(), "B.start");
    EXPECT_TRUE(a->GetNextActions().empty());
    EXPECT_EQ(worker.GetActionCount(), 2u);
}

TEST(ActionWorker, ActionFinishedInStartLeavesWithoutUpdate) {
    Log log;  // outlives the worker, whose destructor finishes actions that log
    CActionWorker worker;
    auto a = Probe("A", &log, 0, true);
    a->AddNext(Probe("B", &log));
    worker.AddAction(a);
    worker.UpdateActions(kStep);
    // There is no A.update because a pass looks at the flag before it steps an action. A is
    // finished and replaced by B within the first pass.
    EXPECT_EQ(log, (Log{"A.start", "A.finish", "B.start", "B.update"}));
}

TEST(ActionWorker, ClearActionsFinishesRunningButNotWaitingFollowUps) {
    Log log;  // outlives the worker, whose destructor finishes actions that log
    CActionWorker worker;
    worker.AddAction(Probe("A", &log));
    worker.AddAction(Probe("B", &log));
    worker.AddParallelAction(Probe("P", &log));
    worker.ClearActions();
    // B was never started, so it gets no Finish either. The running actions are finished in the
    // order of the list.
    EXPECT_EQ(log, (Log{"A.start", "P.start", "A.finish", "P.finish"}));
    EXPECT_FALSE(worker.HasActions());

    log.clear();
    worker.AddAction(Probe("C", &log));
    EXPECT_EQ(log, (Log{"C.start"})) << "no last queued action remains after a clear";
}

TEST(ActionWorker, DestructorFinishesRunningActions) {
    Log log;
    {
        // The inner scope ends the worker while the log still lives, so what its destructor writes
        // can be checked.
        CActionWorker worker;
        worker.AddAction(Probe("A", &log));
        worker.AddParallelAction(Probe("P", &log));
    }
    EXPECT_EQ(log, (Log{"A.start", "P.start", "A.finish", "P.finish"}));
}

TEST(ActionWorker, EntriesAppendedDuringAPassAreVisitedInThatPass) {
    Log log;  // outlives the worker, whose destructor finishes actions that log
    CActionWorker worker;
    // The last entry of the list adds another action while it is stepped.
    worker.AddParallelAction(Probe("A", &log));
    // The list grows while the pass walks it, and the walk must reach the new entry. If N had to
    // wait for the next pass, the log would end at N.start.
    worker.AddParallelAction(DoExecute([&] { worker.AddParallelAction(Probe("N", &log)); }));
    log.clear();
    worker.UpdateActions(kStep);
    EXPECT_EQ(log, (Log{"A.update", "N.start", "N.update"}));
}

TEST(ActionWorker, PassStopsWhenAnActionClearsItsWorker) {
    Log log;  // outlives the worker, whose destructor finishes actions that log
    CActionWorker worker;
    worker.AddParallelAction(Probe("A", &log));
    worker.AddParallelAction(DoExecute([&] { worker.ClearActions(); }));
    worker.AddParallelAction(Probe("C", &log));
    log.clear();
    worker.UpdateActions(kStep);
    // A was stepped before the clear, so it shows an update and a finish. C, behind the clearing
    // action, is finished without ever being stepped.
    EXPECT_EQ(log, (Log{"A.update", "A.finish", "C.finish"}));
    EXPECT_FALSE(worker.HasActions());
}

TEST(ActionWorker, FinishThatClearsItsWorkerFinishesEachActionOnce) {
    Log log;  // outlives the worker, whose destructor finishes actions that log
    CActionWorker worker;
    // Its Finish calls back into the worker that is just removing it. The worker must have let go
    // of the action by then, or ClearActions would finish it again and X.finish would be logged
    // twice.
    struct ClearingAction : CActionBase {
        CActionWorker* worker = nullptr;
        Log* log = nullptr;
        void Update(const float&) override { SetFinished(); }
        void Finish() override {
            log->push_back("X.finish");
            worker->ClearActions();
        }
    };
    auto x = std::make_shared<ClearingAction>();
    x->worker = &worker;
    x->log = &log;
    // The follow-up checks the step after Finish: once the worker has been cleared, the pass must
    // not go on to start F.
    x->AddNext(Probe("F", &log));
    worker.AddParallelAction(x);
    worker.AddParallelAction(Probe("P", &log));
    worker.UpdateActions(kStep);  // x sets its flag
    log.clear();
    worker.UpdateActions(kStep);  // x leaves; its Finish clears the worker
    EXPECT_EQ(log, (Log{"X.finish", "P.finish"})) << "x is finished once, its follow-up never starts";
    EXPECT_FALSE(worker.HasActions());
}

TEST(ActionWorker, WorkerDestroyedByItsOwnActionEndsThePassSafely) {
    Log log;
    auto worker = std::make_unique<CActionWorker>();
    // The worker is deleted while its own UpdateActions is still on the call stack, so once the
    // function returns the pass may not touch any member of the worker. B is finished by the
    // destructor and never stepped.
    worker->AddParallelAction(DoExecute([&] { worker.reset(); }));
    worker->AddParallelAction(Probe("B", &log));
    log.clear();
    worker->UpdateActions(kStep);
    EXPECT_EQ(worker, nullptr);
    EXPECT_EQ(log, (Log{"B.finish"}));
}

TEST(ElementaryActions, WaitFinishesWhenItsTimeIsUsed) {
    struct Case {
        float seconds;
        int updatesToFinish;
    };
    // With steps of 0.5 s, 1.0 s is used up exactly at the second update, and 1.2 s only at the
    // third, when 1.5 s have passed. Zero and negative times still take one update.
    for (const Case& c : {Case{1.0f, 2}, Case{1.2f, 3}, Case{0.0f, 1}, Case{-1.0f, 1}}) {
        auto wait = MakeWaitAction(c.seconds);
        int updates = 0;
        // The cap of 10 updates makes a wait that never finishes fail the count below instead of
        // hanging the test.
        while (!wait->IsFinished() && updates < 10) {
            wait->Update(kStep);
            ++updates;
        }
        EXPECT_EQ(updates, c.updatesToFinish) << c.seconds << " s";
    }
}

TEST(ElementaryActions, ExecuteCallsItsFunctionOnce) {
    int calls = 0;
    auto exec = DoExecute([&] { ++calls; });
    exec->Update(kStep);
    exec->Update(kStep);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(exec->IsFinished());
}

TEST(ElementaryActions, FadeOutMultipliesTheTargetDown) {
    float value = 1.0f;
    auto fade = std::make_shared<CFadeOutValueAction>(&value, 1.0f);
    fade->Update(kStep);
    // Each update multiplies the value by one minus the fraction of the duration passed so far: 1
    // x (1 - 0.5) here, then 0.5 x (1 - 1) = 0 at the end.
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FALSE(fade->IsFinished());
    fade->Update(kStep);
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(fade->IsFinished());

    // Not linear: after a quarter the value is 0.75, after half 0.75 x (1 - 0.5).
    value = 1.0f;
    auto slow = std::make_shared<CFadeOutValueAction>(&value, 1.0f);
    slow->Update(0.25f);
    EXPECT_FLOAT_EQ(value, 0.75f);
    slow->Update(0.25f);
    // The result depends on the step's length: two steps of 0.25 s leave 0.375 where one step of
    // 0.5 s left 0.5.
    EXPECT_FLOAT_EQ(value, 0.375f);
    // By now 5.5 s of a 1 s fade have passed. Without a limit the factor would be 1 - 5.5 and the
    // value would turn negative.
    slow->Update(5.0f);
    EXPECT_EQ(value, 0.0f) << "an overshooting step writes exactly 0";
}

TEST(ElementaryActions, FadeInWritesTheFractionWhateverTheTargetHeld) {
    // A start value outside 0..1 tells writing from multiplying: 0.5 s of 2 s writes 0.25, where
    // scaling the old value would give 1.75.
    float value = 7.0f;
    auto fade = std::make_shared<CFadeInValueAction>(&value, 2.0f);
    fade->Update(kStep);
    EXPECT_FLOAT_EQ(value, 0.25f);
    fade->Update(5.0f);
    EXPECT_EQ(value, 1.0f) << "an overshooting step writes exactly 1";
    EXPECT_TRUE(fade->IsFinished());
}

TEST(ElementaryActions, FadesOfZeroDurationWriteTheirEndValue) {
    float in = 0.3f, out = 0.3f;
    auto fadeIn = std::make_shared<CFadeInValueAction>(&in, 0.0f);
    auto fadeOut = std::make_shared<CFadeOutValueAction>(&out, 0.0f);
    // With no duration and no time passed the fraction would be 0 / 0, so the fades must count as
    // complete without dividing.
    fadeIn->Update(0.0f);
    fadeOut->Update(0.0f);
    EXPECT_EQ(in, 1.0f);
    EXPECT_EQ(out, 0.0f);
    EXPECT_TRUE(fadeIn->IsFinished() && fadeOut->IsFinished());
}

TEST(ElementaryActions, SetValueWritesWhenStartedAndLeavesAtItsFirstTurn) {
    CActionWorker worker;
    bool moving = true;
    // The zero wait keeps the set-value action queued as a follow-up, so the test can tell the
    // write at its start from a write when it is added.
    worker.AddAction(DoWait(0.0f));
    worker.AddAction(MakeSetValueAction(&moving, false));
    worker.UpdateActions(kStep);  // the wait finishes
    EXPECT_TRUE(moving);
    worker.UpdateActions(kStep);  // the wait leaves, the set-value starts
    EXPECT_FALSE(moving);
    worker.UpdateActions(kStep);
    EXPECT_FALSE(worker.HasActions());
}

TEST(RandomHelpers, StayInRangeOver10000Draws) {
    // A fixed seed gives the same draws in every run, so a failure can be repeated.
    Core::SeedRand(12345u);
    bool sawLowFloat = false, sawHighFloat = false;
    // RandomIndex(3) includes 3, hence four counters. RandomRange(-1, 1) has three results,
    // shifted by one below to index 0..2.
    std::vector<int> indexHits(4, 0), rangeHits(3, 0);
    for (int i = 0; i < 10000; ++i) {
        const float f = RandomFloat(5.0f, 10.0f);
        ASSERT_GE(f, 5.0f);
        ASSERT_LE(f, 10.0f);
        sawLowFloat |= f < 5.5f;
        sawHighFloat |= f > 9.5f;

        const int idx = RandomIndex(3);
        // The range checks are ASSERTs because the draw then indexes a vector: a wrong value has
        // to end the test before it writes out of bounds.
        ASSERT_GE(idx, 0);
        ASSERT_LE(idx, 3);
        ++indexHits[idx];

        const int r = RandomRange(-1, 1);
        ASSERT_GE(r, -1);
        ASSERT_LE(r, 1);
        ++rangeHits[r + 1];
    }
    EXPECT_TRUE(sawLowFloat && sawHighFloat);
    for (int hits : indexHits) EXPECT_GT(hits, 0) << "every index 0..3 is drawn";
    for (int hits : rangeHits) EXPECT_GT(hits, 0) << "both ends of the range are drawn";
}

TEST(RandomHelpers, EndsOfTheGeneratorMapToTheEndsOfTheRange) {
    // Find seeds whose first draw is 0 and 32767, then check the mapping at both ends.
    uint32_t zeroSeed = 0, maxSeed = 0;
    bool haveZero = false, haveMax = false;
    // The search ends as soon as both seeds are known, and the upper bound keeps it finite if one
    // end is never drawn.
    for (uint32_t seed = 0; seed < 5000000u && !(haveZero && haveMax); ++seed) {
        Core::SeedRand(seed);
        const int v = Core::Rand();
        if (v == 0 && !haveZero) zeroSeed = seed, haveZero = true;
        if (v == Core::kRandMax && !haveMax) maxSeed = seed, haveMax = true;
    }
    ASSERT_TRUE(haveZero && haveMax);
    // Seeding again rewinds the generator, so the draw inside RandomFloat is the very one found by
    // the search. The comparisons are exact: both 5 and 10 belong to the range.
    Core::SeedRand(zeroSeed);
    EXPECT_EQ(RandomFloat(5.0f, 10.0f), 5.0f);
    Core::SeedRand(maxSeed);
    EXPECT_EQ(RandomFloat(5.0f, 10.0f), 10.0f);
}

TEST(RandomHelpers, EmptyRangesDoNotDivideByZero) {
    // An inclusive upper end of -1 leaves -1 + 1 = 0 values to choose from, and the range 4..3
    // leaves 3 - 4 + 1 = 0. The results are then 0 and the lower end. The range 7..7 holds one
    // value and is not empty.
    EXPECT_EQ(RandomIndex(-1), 0);
    EXPECT_EQ(RandomRange(4, 3), 4);
    EXPECT_EQ(RandomRange(7, 7), 7);
}
