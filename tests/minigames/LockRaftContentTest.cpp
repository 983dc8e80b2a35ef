// The shipped lockpicking and raft levels: each lockpicking level puts its tumblers where its
// comment says, and each raft level opens unsolved and is won by a recorded arrangement of
// its knots, dragged through the real core with the pointer.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LockRaftTestSupport.h"
#include "minigames/lockpicking/LockpickingData.h"

namespace {

using lockrafttest::ListeningRaft;

// Stages shipped level files in the fixture's private folder and checks them through the real
// loaders. The lockpicking test reads only the level data, while the raft test opens a core,
// checks its piece counts and replays a list of drags until the puzzle is won.
class ShippedLevels : public lockrafttest::PuzzleFolder {
protected:
    // Copies the staged level file into the test's folder.
    static void Stage(const std::string& name) {
        // Throws when the source is missing, so an absent lockpicking level fails here instead of
        // passing as the built-in {6}. It also throws when the target exists, so a name can be
        // staged once per folder.
        std::filesystem::copy_file(std::filesystem::path(STONEROW_GAME_DIR) / "Data/MinigameLevels" / name,
                                   std::filesystem::path("Data/MinigameLevels") / name);
    }
};

TEST_F(ShippedLevels, LockpickingLevelsPlaceOneToThreeTumblers) {
    const std::vector<std::vector<int>> rows = {{6}, {5, 6}, {3, 6}, {1, 4, 6}};
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        Stage("Lockpicking_" + std::to_string(level));
        testing::internal::CaptureStdout();
        const CLockpickingData data(level);
        // Rows outside 0 to 6 are reported on stdout and skipped, so silence shows that none was
        // dropped.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(data.rows, rows[level]);
    }
}

TEST_F(ShippedLevels, EachRaftLevelIsWonByItsRecordedArrangement) {
    struct Drag {
        int knot;  // the knot's id
        glm::vec2 to;
    };
    struct Level {
        int targets, knots, ropes, fixed;
        std::vector<Drag> solution;
    };
    // Level 3 has 5 knots, 2 of them fixed, so its solution drags the remaining three: 1, 3 and 4.
    const Level levels[] = {
        {4, 4, 2, 0, {{0, {630, 80}}, {1, {630, 440}}, {2, {1070, 80}}, {3, {1070, 440}}}},
        {3, 2, 1, 0, {{0, {300, 135}}, {1, {900, 525}}}},
        {4, 3, 2, 0, {{0, {250, 150}}, {1, {680, 600}}, {2, {1150, 150}}}},
        {6, 5, 3, 2, {{1, {690, 120}}, {3, {840, 588}}, {4, {1160, 652}}}},
    };
    for (int number = 0; number < 4; ++number) {
        SCOPED_TRACE(number);
        const Level& level = levels[number];
        Stage("RaftBuilder_" + std::to_string(number));
        auto core = Open<ListeningRaft>(number);
        EXPECT_EQ(log, "");
        ASSERT_EQ(int(core->GetTargets().size()), level.targets);
        ASSERT_EQ(int(core->GetKnots().size()), level.knots);
        ASSERT_EQ(int(core->GetLines().size()), level.ropes);
        int fixed = 0;
        for (const auto& knot : core->GetKnots()) fixed += knot->movable ? 0 : 1;
        EXPECT_EQ(fixed, level.fixed);
        EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running) << "solved as it opens";

        for (const Drag& drag : level.solution) {
            // Checked before every drag, so a level that is won early fails: the last drag has to
            // be the winning one.
            ASSERT_EQ(core->GetOutcomeState(), CMiniGameCore::Running) << "won before knot " << drag.knot;
            WirePointPtr knot;
            for (const auto& k : core->GetKnots())
                if (k->id == drag.knot) knot = k;
            ASSERT_NE(knot, nullptr);
            // Kept as a copy, since the midpoint below still needs the starting place once the
            // knot moves.
            const glm::vec2 from = knot->GetPosition();
            core->MouseMove(from);
            core->MouseDown(from);
            ASSERT_EQ(core->GetSelectedKnot(), knot) << "knot " << drag.knot;
            core->MouseMove((from + drag.to) * 0.5f);
            core->MouseMove(drag.to);
            core->MouseUp(drag.to);
            // Exact equality: the knot must rest on the drop point itself, neither clamped nor
            // snapped elsewhere.
            EXPECT_EQ(knot->GetPosition(), drag.to);
        }
        // No Update runs in between, so the pointer events alone must settle the win.
        EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Won);
        for (const auto& target : core->GetTargets()) EXPECT_TRUE(target->covered);
    }
}

}  // namespace
