// The shipped light-cave and bridge levels: every light-cave level reads cleanly, holds two
// to seven mirrors, has its start and its crystal on different sides and is won by some of
// its turns (all 4^n tried through the puzzle's trace) but not by all; a greedy player wins
// every bridge level on seeded deals by drags through the real core, choosing among the
// blocks the puzzle's rule accepts on the deck as the core shows it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PuzzleTestSupport.h"
#include "app/Globals.h"
#include "core/Random.h"
#include "minigames/bridgebuilder/BridgeBuilderCore.h"
#include "minigames/bridgebuilder/BridgeRule.h"
#include "minigames/lightcave/LightBeam.h"
#include "minigames/lightcave/LightCaveData.h"
#include "minigames/lightcave/LightPuzzleMirror.h"

namespace {

class ShippedPuzzleLevels : public puzzletest::PuzzleFolder {};

// The edge of the play area nearest to the point: 0 left, 1 top, 2 right, 3 bottom.
int Side(const glm::vec2& p) {
    const float distances[] = {p.x, p.y, 1366.0f - p.x, 768.0f - p.y};
    int side = 0;
    for (int i = 1; i < 4; ++i)
        if (distances[i] < distances[side]) side = i;
    return side;
}

}  // namespace

TEST_F(ShippedPuzzleLevels, EveryLightCaveLevelIsWonBySomeOfItsTurns) {
    for (int level = 0; level <= 8; ++level) {
        SCOPED_TRACE(level);
        CopyShipped("LightCave_" + std::to_string(level));
        testing::internal::CaptureStdout();
        const CLightCaveData data(level);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(log.empty()) << log;
        const size_t n = data.items.size();
        ASSERT_GE(n, 2u);
        ASSERT_LE(n, 7u);
        const glm::vec2 start = ScalePoint(data.startPoint);
        const glm::vec2 crystal = ScalePoint(data.endPoint);
        EXPECT_NE(Side(start), Side(crystal)) << "start and crystal on one side";

        int wins = 0;
        const int combinations = 1 << (2 * int(n));
        std::vector<LightMirrorShape> shapes(n);
        LightBeamTrace trace;
        for (int turns = 0; turns < combinations; ++turns) {
            for (size_t i = 0; i < n; ++i) {
                const int quarters = (turns >> (2 * i)) & 3;
                const glm::vec2 centre = ScalePointI(data.items[i]->posX, data.items[i]->posY);
                shapes[i] =
                    CLightPuzzleMirror::ShapeAt(centre.x, centre.y, float(quarters) * CLightPuzzleMirror::kQuarterTurn);
            }
            TraceLightBeam(start, data.startDirection, shapes, crystal, kPuzzleBeamRule, trace);
            wins += trace.litCrystal;
        }
        EXPECT_GT(wins, 0) << "no turns light the crystal";
        EXPECT_LT(wins, combinations / 4) << "too easy";
    }
}

TEST_F(ShippedPuzzleLevels, AGreedyPlayerWinsEveryBridgeLevel) {
    const size_t gapColumns[] = {4, 2, 3, 4};
    for (int level = 0; level <= 3; ++level) {
        CopyShipped("BridgeBuilder_" + std::to_string(level));
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
            Core::SeedRand(seed);
            auto core = std::make_shared<CBridgeBuilderCore>(level);
            testing::internal::CaptureStdout();
            core->Init();
            testing::internal::GetCapturedStdout();
            ASSERT_EQ(core->GetGaps().size(), 5 * gapColumns[level]);
            ASSERT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
            int moves = 0;
            while (core->GetOutcomeState() == CMiniGameCore::Running && moves < 60) {
                // The block the puzzle's rule accepts that covers the most missing tiles (the
                // smallest of those), else the smallest accepted block anywhere.
                const CBridgeRule deck = core->BoardRule();
                int best = -1, bestArea = 0;
                glm::ivec2 from, to;
                for (int a = 0; a < CBridgeRule::kRows; ++a)
                    for (int b = a + 1; b < CBridgeRule::kRows; ++b)
                        for (int i = 0; i < CBridgeRule::kColumns; ++i)
                            for (int j = i + 1; j < CBridgeRule::kColumns; ++j) {
                                const CBridgeRule::Move move{{i, a}, {j, b}};
                                if (!deck.Accepts(move)) continue;
                                int missing = 0;
                                for (const glm::ivec2& cell : CBridgeRule::BlockCells(move))
                                    missing += deck.IsMissing(cell);
                                const int area = (j - i + 1) * (b - a + 1);
                                if (missing > best || (missing == best && area < bestArea)) {
                                    best = missing;
                                    bestArea = area;
                                    from = {i, a};
                                    to = {j, b};
                                }
                            }
                ASSERT_GE(best, 0) << "the rule accepts no block";
                const glm::vec2 start = core->FindSlotByCell(from.x, from.y)->GetPosition();
                const glm::vec2 end = core->FindSlotByCell(to.x, to.y)->GetPosition();
                core->MouseDown(start);
                core->MouseMove(end);
                core->MouseUp(end);
                puzzletest::Run(*core, 1.6f);
                ++moves;
            }
            EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Won) << moves << " moves";
        }
    }
}
