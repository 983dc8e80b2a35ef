// The shipped move-water levels: each reads without a complaint and is solved as written
// (the puzzle's shuffle hides it); level 0 is a short run of one colour with an outlet and
// level 3 uses all four colours, bolted pipes and cells without a place. For several seeds,
// the shuffle is undone by drags through the real core on the real art, which wins.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "MoveWaterTestSupport.h"

namespace {

class ShippedMoveWaterLevels : public movewatertest::MoveWaterFolder {
protected:
    void SetUp() override {
        MoveWaterFolder::SetUp();
        for (int level = 0; level <= 3; ++level) {
            const std::string name = "MoveWater_" + std::to_string(level);
            std::filesystem::copy_file(std::filesystem::path(STONEROW_GAME_DIR) / "Data/MinigameLevels" / name,
                                       std::filesystem::path("Data/MinigameLevels") / name);
        }
    }
};

std::vector<int> SidesOf(const CMoveWaterPipe& pipe) {
    std::vector<int> sides;
    for (int e = 0; e < 6; ++e) sides.push_back(pipe.GetSideValue(e));
    return sides;
}

std::vector<int> SidesOf(const CMoveWaterItemData& item) { return {item.m, item.m + 6}; }

}  // namespace

TEST_F(ShippedMoveWaterLevels, AreSolvedAsWritten) {
    for (int level = 0; level <= 3; ++level) {
        SCOPED_TRACE(level);
        testing::internal::CaptureStdout();
        const CMoveWaterData data(level);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(log.empty()) << log;
        EXPECT_EQ(data.w, 7);
        EXPECT_EQ(data.h, 7);
        ASSERT_EQ(data.items.size(), 25u);

        // Every pipe put back on its own cell: the board holds.
        auto core = Open(level);
        size_t next = 0;
        for (size_t k = 0; k < 25; ++k) {
            if (data.items[k]->t < 0) continue;
            core->GetSlot(1 + int(k) / 5, 1 + int(k) % 5)->SetPipe(core->GetPipes()[next++]);
        }
        ASSERT_EQ(next, core->GetPipes().size());
        EXPECT_TRUE(core->IsSolved());

        std::set<int> colours;
        int outlets = 0, fixed = 0, hidden = 0;
        for (const auto& item : data.items) {
            fixed += item->t == 1;
            hidden += item->t == -1;
            for (int side : item->m) {
                EXPECT_GE(side, -1);
                EXPECT_LE(side, 4);
                if (side >= 0 && side <= 3) colours.insert(side);
                outlets += side == 4;
            }
        }
        if (level == 0) {
            EXPECT_EQ(colours, (std::set<int>{0, 1, 2, 3}));
            EXPECT_GE(outlets, 1);
        }
        if (level == 3) {
            EXPECT_EQ(colours, (std::set<int>{0, 1, 2, 3}));
            EXPECT_GT(fixed, 0);
            EXPECT_GT(hidden, 0);
        }
    }
}

TEST_F(ShippedMoveWaterLevels, UndoingTheShuffleByDragsWins) {
    for (int level = 0; level <= 3; ++level) {
        for (uint32_t seed : {3u, 41u}) {
            SCOPED_TRACE(testing::Message() << "level " << level << " seed " << seed);
            testing::internal::CaptureStdout();
            const CMoveWaterData data(level);
            testing::internal::GetCapturedStdout();
            auto core = Open(level, seed);
            ASSERT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
            int drags = 0;
            // Cell by cell in column order: fetch a movable pipe with the cell's own sides from a
            // later cell.
            for (int k = 0; k < 25 && core->GetOutcomeState() == CMiniGameCore::Running; ++k) {
                const int x = 1 + k / 5, y = 1 + k % 5;
                const auto& item = *data.items[size_t(k)];
                if (item.t != 0 || SidesOf(*core->GetSlot(x, y)->GetPipe()) == SidesOf(item)) continue;
                bool found = false;
                for (int j = k + 1; j < 25 && !found; ++j) {
                    const int fx = 1 + j / 5, fy = 1 + j % 5;
                    const auto& slot = core->GetSlot(fx, fy);
                    if (slot->GetType() != 0 || SidesOf(*slot->GetPipe()) != SidesOf(item)) continue;
                    Drag(*core, fx, fy, At(*core, x, y));
                    Run(*core, 0.3f);
                    ++drags;
                    found = true;
                }
                ASSERT_TRUE(found) << "no pipe for cell " << x << ", " << y;
            }
            // A shuffle that moved nothing is won at the first put-down.
            if (drags == 0) Drag(*core, 2, 3, At(*core, 2, 3) + glm::vec2(200.0f, 0.0f));
            EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Won);
            EXPECT_EQ(std::count(core->sounds.begin(), core->sounds.end(), "move_water_complete"), 1);
        }
    }
}
