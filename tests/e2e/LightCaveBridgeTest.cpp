// The light cave and the bridge in the real game: a new player opens light-cave level 0 from
// the puzzles screen, closes the instructions, turns the mirrors by clicks until the beam
// lights the crystal, sees the cave brighten and the caption, and returns; the same player
// opens bridge level 0 and mends the deck by drags until the bridge is won.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "e2e/PuzzleSession.h"
#include "minigames/MiniGameLayerObject.h"
#include "minigames/WinAnim.h"
#include "minigames/bridgebuilder/BridgeBuilderCore.h"
#include "minigames/lightcave/LightCaveCore.h"
#include "ui/Text.h"

namespace lightcavebridge {
namespace {

// Layout points (data/layers/menu.xml and minigames.xml; the host's layer stands at
// (277, 156)).
constexpr glm::ivec2 kHost{277, 156};
glm::ivec2 LightCaveButton(int index) { return {1072 + 160 * index, 880}; }
glm::ivec2 BridgeButton(int index) { return {1072 + 160 * index, 950}; }

class LightCaveAndBridge : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

int Quarters(const CLightPuzzleMirror& mirror) {
    return int(std::lround(mirror.GetAngle() / CLightPuzzleMirror::kQuarterTurn)) % 4;
}

void ANewPlayerLightsTheCrystal() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::OpenFromPuzzles(game, LightCaveButton(0), L"Bring the light to the crystal.");
    const auto core = E2E::PuzzleCore<CLightCaveCore>();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->GetLevel(), 0);
    const auto& mirrors = core->GetMirrors();
    ASSERT_EQ(mirrors.size(), 2u);
    // Level 0: the beam from the left wall must turn down at the first mirror (two quarters)
    // and right at the second (none) to reach the crystal.
    const int wanted[] = {2, 0};
    const glm::ivec2 crystal = glm::ivec2(core->GetCrystal()->GetPosition()) + kHost;
    const E2E::Frame dark = game.ReadFrame();
    for (size_t m = 0; m < mirrors.size(); ++m) {
        const glm::ivec2 at = glm::ivec2(mirrors[m]->GetPosition()) + kHost;
        for (int clicks = 0; Quarters(*mirrors[m]) != wanted[m] && clicks < 4; ++clicks) {
            ASSERT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
            game.Click(at);
            ASSERT_TRUE(game.Run(0.3f));
        }
        ASSERT_EQ(Quarters(*mirrors[m]), wanted[m]);
    }
    // The beam lights the crystal: the cave brightens around it, then the caption follows.
    EXPECT_NE(core->GetOutcomeState(), CMiniGameCore::Running);
    EXPECT_EQ(core->GetRaySegments().size(), 3u);
    ASSERT_TRUE(game.Run(0.5f));
    EXPECT_FALSE(E2E::PuzzleHost()->IsBusy()) << "the caption waits for the cave to brighten";
    ASSERT_TRUE(game.Run(0.7f));
    const E2E::Frame lit = game.ReadFrame();
    EXPECT_GT(lit.MeanDifference(dark, crystal.x - 60, crystal.y - 60, 120, 120), 20.0) << "the crystal did not light";
    EXPECT_GT(lit.MeanDifference(dark, 400, 300, 300, 300), 8.0) << "the cave did not brighten";
    ASSERT_TRUE(game.Run(0.3f));
    ASSERT_TRUE(E2E::PuzzleHost()->IsBusy());
    EXPECT_TRUE(E2E::PuzzleHost()->IsWon());
    EXPECT_FLOAT_EQ(E2E::PuzzleHost()->GetWinAnim()->GetCaption()->GetOpacity(), 1.0f);
    ASSERT_TRUE(game.Run(3.0f));
    EXPECT_EQ(game.TopLayer(), "puzzles_layer");
}

void ANewPlayerMendsTheBridge() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::OpenFromPuzzles(game, BridgeButton(0), L"Mend the rope bridge.");
    const auto core = E2E::PuzzleCore<CBridgeBuilderCore>();
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->GetGaps().size(), 20u);
    const E2E::Frame before = game.ReadFrame();
    int drags = 0;
    while (!E2E::PuzzleHost()->IsWon() && drags < 30) {
        // The smallest block with four equal corners over the most missing tiles.
        auto type = [&](int c, int r) { return core->FindSlotByCell(c, r)->GetPlankType(); };
        int best = -1, bestArea = 0;
        glm::ivec2 from{0, 0}, to{0, 0};
        for (int a = 0; a < 5; ++a)
            for (int b = a + 1; b < 5; ++b)
                for (int i = 0; i < 17; ++i)
                    for (int j = i + 1; j < 17; ++j) {
                        if (type(i, a) != type(j, b) || type(i, a) != type(i, b) || type(i, a) != type(j, a)) continue;
                        int missing = 0;
                        for (int c = i; c <= j; ++c)
                            for (int r = a; r <= b; ++r) missing += core->GetDeckTile(c, r)->GetOpacity() < 0.95f;
                        const int area = (j - i + 1) * (b - a + 1);
                        if (missing > best || (missing == best && area < bestArea)) {
                            best = missing;
                            bestArea = area;
                            from = {i, a};
                            to = {j, b};
                        }
                    }
        ASSERT_GE(best, 0);
        const glm::ivec2 start = glm::ivec2(core->FindSlotByCell(from.x, from.y)->GetPosition()) + kHost;
        const glm::ivec2 end = glm::ivec2(core->FindSlotByCell(to.x, to.y)->GetPosition()) + kHost;
        game.MoveTo(start);
        game.Press(start);
        ASSERT_TRUE(game.Run(0.05f));
        game.MoveTo(end);
        ASSERT_TRUE(game.Run(0.05f));
        if (drags == 0) {
            EXPECT_TRUE(core->GetCornerNet()->IsVisible()) << "no net over the drag";
            EXPECT_GT(game.ReadFrame().MeanDifference(before, start.x, start.y, end.x - start.x, end.y - start.y), 8.0)
                << "the net was not drawn";
        }
        game.Release(end);
        ASSERT_TRUE(game.Run(1.7f));
        ++drags;
    }
    ASSERT_TRUE(E2E::PuzzleHost()->IsWon()) << drags << " drags";
    for (int row = 0; row < 5; ++row) EXPECT_FLOAT_EQ(core->GetDeckTile(8, row)->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(E2E::PuzzleHost()->GetWinAnim()->GetCaption()->GetOpacity(), 1.0f);
    ASSERT_TRUE(game.Run(3.2f));
    EXPECT_EQ(game.TopLayer(), "puzzles_layer");
}

}  // namespace

TEST_F(LightCaveAndBridge, ANewPlayerLightsTheCrystalOfLevelZeroByClicks) {
    E2E_RUN_ISOLATED(ANewPlayerLightsTheCrystal);
}

TEST_F(LightCaveAndBridge, ANewPlayerMendsBridgeLevelZeroByDrags) { E2E_RUN_ISOLATED(ANewPlayerMendsTheBridge); }

}  // namespace lightcavebridge
