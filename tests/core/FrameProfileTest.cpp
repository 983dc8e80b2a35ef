// The frame profile: what a pass records while it is on, and that it records nothing while off.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/FrameProfile.h"

namespace {

namespace FP = Core::FrameProfile;

class FrameProfileTest : public ::testing::Test {
protected:
    void TearDown() override { FP::SetEnabled(false); }
};

TEST_F(FrameProfileTest, SpansAddUpPerNameAndDetailAndNestInsideEachOther) {
    FP::SetEnabled(true);
    FP::BeginFrame();
    {
        FP::Span outer("update");
        for (const char* layer : {"board", "panels", "board"}) {
            FP::Span inner("layer update", layer);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        FP::Count("matched cells", 3);
        FP::Count("matched cells", 4);
    }
    const FP::Entry* board = FP::Find("layer update", "board");
    const FP::Entry* panels = FP::Find("layer update", "panels");
    const FP::Entry* update = FP::Find("update");
    ASSERT_TRUE(board && panels && update);
    EXPECT_EQ(board->count, 2);
    EXPECT_EQ(panels->count, 1);
    EXPECT_GE(board->ms, 4.0);
    EXPECT_GE(panels->ms, 2.0);
    EXPECT_GE(update->ms, board->ms + panels->ms);
    ASSERT_NE(FP::Find("matched cells"), nullptr);
    EXPECT_EQ(FP::Find("matched cells")->count, 7);
    EXPECT_EQ(FP::Find("layer update"), nullptr) << "an entry is found by its detail too";

    // The next pass starts empty.
    FP::BeginFrame();
    EXPECT_TRUE(FP::Entries().empty());
}

TEST_F(FrameProfileTest, RecordsNothingWhileOffNorForASpanThatOutlivesSwitchingOff) {
    FP::SetEnabled(false);
    {
        FP::Span span("update");
        FP::Count("matched cells", 3);
    }
    EXPECT_TRUE(FP::Entries().empty());
    FP::SetEnabled(true);
    {
        FP::Span span("update");
        FP::SetEnabled(false);
    }
    EXPECT_TRUE(FP::Entries().empty());
    FP::Add("textures stored", 5.0, 2);
    EXPECT_TRUE(FP::Entries().empty());
}

// A span tells the thread's own work from its waiting: a wait counts in its wall time only,
// work in both.
TEST_F(FrameProfileTest, ASpanSeparatesTheThreadsProcessorTimeFromItsWaits) {
    FP::SetEnabled(true);
    FP::BeginFrame();
    {
        FP::Span span("waited");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    {
        FP::Span span("worked");
        const double until = FP::ThreadCpuMs() + 20.0;
        volatile unsigned sink = 0;
        while (FP::ThreadCpuMs() < until) sink = sink + 1;
    }
    const FP::Entry* waited = FP::Find("waited");
    const FP::Entry* worked = FP::Find("worked");
    ASSERT_TRUE(waited && worked);
    EXPECT_GE(waited->ms, 20.0);
    EXPECT_LT(waited->cpuMs, 5.0);
    EXPECT_GE(worked->cpuMs, 20.0);
    EXPECT_LE(worked->cpuMs, worked->ms + 0.5);
}

// Time measured elsewhere (another clock, another layer) adds to an entry as spans do; an
// addition of no time and no count makes no entry.
TEST_F(FrameProfileTest, TimeMeasuredElsewhereAddsToItsEntry) {
    FP::SetEnabled(true);
    FP::BeginFrame();
    FP::Add("textures stored", 5.0, 2, "4 KB");
    FP::Add("textures stored", 1.5, 1, "4 KB");
    FP::Add("read back", 0.0, 0);
    const FP::Entry* stored = FP::Find("textures stored", "4 KB");
    ASSERT_NE(stored, nullptr);
    EXPECT_DOUBLE_EQ(stored->ms, 6.5);
    EXPECT_EQ(stored->count, 3);
    EXPECT_EQ(FP::Find("read back"), nullptr);
    EXPECT_EQ(FP::Entries().size(), 1u);
}

}  // namespace
