// Crates, the glow cursor and the power-up refill in the running game: the pointer walks
// along level 1's row of the hidden amber toward it and the "Cursor glow" node's opacity
// follows the distance, then drops when the item is dug out; on level 2 a scripted swap
// makes a line of gold that breaks the three crates above it and leaves the one diagonal to
// it; on level 1 with village upgrade 11 bought and a draw that wins, a fired bomb's button
// fills again half a second after it drained.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Node.h"
#include "core/Random.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/Cell.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/panels/PowerUpPanel.h"

namespace cratesglow {
namespace {

class CratesGlow : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<Match::CMatchBoard> Board() {
    auto object = Core::GetLayer("match3_layer")->GetChildAs<Match::MatchLayerObject>("match3_object");
    return object ? object->GetBoard() : nullptr;
}

// The layout point over the centre of cell (x, y) as the board stands now.
glm::ivec2 CellCentre(int x, int y) {
    const auto board = Board();
    const glm::vec2 p = board->GetZoomedOffset() + board->GetScale() * glm::vec2(76.0f * x, 76.0f * y);
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

// A player who has seen level 1's first dialog starts the level through the village, with the
// random sequence seeded, and waits until the opening lines' cascade and the view's drift rest.
void StartLevel(E2E::GameSession& game, int level) {
    E2E::StartLevelSeeded(game, level);
    ASSERT_TRUE(game.Run(3.0f));
}

void GlowFollowsThePointerToLevelOnesItem() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    StartLevel(game, 1);
    const auto board = Board();
    glm::ivec2 item{-1, -1};
    for (int x = 0; x < board->GetMapSize().x; ++x)
        for (int y = 0; y < board->GetMapSize().y; ++y)
            if (board->GetCell(x, y)->hiddenItem >= 0) item = {x, y};
    ASSERT_GE(item.x, 0);
    auto glow = GetCursorRoot()->GetChild("Cursor glow");
    ASSERT_NE(glow, nullptr);
    // From the far side of the field along the item's row, one cell at a time.
    const int from = item.x < board->GetMapSize().x / 2 ? board->GetMapSize().x - 1 : 0;
    const int step = from > item.x ? -1 : 1;
    int walked = 0;
    for (int x = from; x != item.x + step; x += step) {
        game.MoveTo(CellCentre(x, item.y));
        ASSERT_TRUE(game.Run(0.1f));
        ASSERT_EQ(board->GetHoveredCell(), board->GetCell(x, item.y));
        const float k = static_cast<float>(std::abs(x - item.x));
        const float expected = k > 8.0f ? 0.0f : std::max(0.0f, 1.0f - 0.2f * std::max(k - 3.0f, 0.0f));
        EXPECT_NEAR(glow->GetOpacity(), expected, 1e-4f) << "cell " << x << " of row " << item.y;
        ++walked;
    }
    EXPECT_GE(walked, 8) << "the walk starts far enough for a dark pointer";
    EXPECT_EQ(glow->GetOpacity(), 1.0f);
    // W digs the item out under the pointer: level 1 has no other, and the glow goes.
    game.PressKey(SDLK_w);
    ASSERT_TRUE(game.Run(0.3f));
    EXPECT_EQ(board->GetCell(item.x, item.y)->hiddenItem, -1);
    EXPECT_EQ(glow->GetOpacity(), 0.0f);
}

void CratesBreakBesideALineOnLevelTwo() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    StartLevel(game, 2);
    const auto board = Board();
    for (int x = 20; x <= 23; ++x) ASSERT_EQ(board->GetCell(x, 10)->cellType, Match::CT_Crate) << x;
    ASSERT_EQ(board->GetCell(22, 12)->chipType, 1);
    ASSERT_EQ(board->GetCell(22, 11)->chipType, 2);
    // The gold below the wood moves up: gold, gold, gold under the first three crates.
    game.Click(CellCentre(22, 12));
    ASSERT_TRUE(game.Run(0.2f));
    game.Click(CellCentre(22, 11));
    ASSERT_TRUE(game.RunUntil(
        [&] {
            return board->GetCell(20, 10)->cellType == Match::CT_Normal &&
                   board->GetCell(21, 10)->cellType == Match::CT_Normal &&
                   board->GetCell(22, 10)->cellType == Match::CT_Normal;
        },
        2.0f, 16));
    EXPECT_EQ(board->GetCell(23, 10)->cellType, Match::CT_Crate) << "only diagonal to the line";
    EXPECT_EQ(board->GetCell(23, 10)->tileType, Match::TT_Crate);
    for (int x = 20; x <= 22; ++x) {
        EXPECT_TRUE(board->GetCell(x, 10)->enabled) << x;
        EXPECT_EQ(board->GetCell(x, 10)->tileType, Match::TT_Normal_2) << x;
    }
    // Gems fall into the broken crates' cells.
    ASSERT_TRUE(game.RunUntil([&] { return board->GetCell(21, 10)->HasChip(); }, 4.0f));
}

void AFiredBombRefillsWithUpgradeEleven() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    StartLevel(game, 1);
    auto panel = Core::GetLayer("match3_ui")->GetChildAs<CPowerUpPanel>("PowerUpPanel");
    ASSERT_NE(panel, nullptr);
    auto bomb = panel->GetPowerUpButton(1);
    ASSERT_TRUE(game.RunUntil([&] { return bomb->GetState() == PowerUpBtnState::Charging; }, 3.0f));
    // The debug key ' buys upgrade 11; key 1 fills the bomb.
    game.PressKey(SDLK_QUOTE);
    ASSERT_TRUE(game.Run(0.1f));
    ASSERT_TRUE(g_Setting().IsUpgradeBought(11));
    game.PressKey(SDLK_1);
    ASSERT_TRUE(game.Run(0.7f));
    ASSERT_EQ(bomb->GetState(), PowerUpBtnState::Ready);
    game.Click({1852, 300});
    ASSERT_TRUE(game.Run(0.1f));
    ASSERT_EQ(Board()->GetActivePowerUp(), 1);
    // A sequence whose first draw wins the 10 %: the bomb's start draws it.
    uint32_t seed = 1;
    for (;; ++seed) {
        Core::SeedRand(seed);
        if (RandomChance(10)) break;
    }
    Core::SeedRand(seed);
    game.Click({960, 540});
    ASSERT_TRUE(game.Run(0.3f));
    EXPECT_LT(g_Setting().User().ListEntry(IdList::PowerUpCharges, 1, -99), 1000) << "draining";
    ASSERT_TRUE(game.Run(0.7f));
    EXPECT_EQ(g_Setting().User().ListEntry(IdList::PowerUpCharges, 1, -99), 1000);
    EXPECT_EQ(bomb->GetState(), PowerUpBtnState::Ready);
}

TEST_F(CratesGlow, TheGlowFollowsThePointerToLevelOnesItemAndGoesWithIt) {
    E2E_RUN_ISOLATED(GlowFollowsThePointerToLevelOnesItem);
}
TEST_F(CratesGlow, ALineBreaksTheCratesBesideItOnLevelTwo) { E2E_RUN_ISOLATED(CratesBreakBesideALineOnLevelTwo); }
TEST_F(CratesGlow, AFiredBombFillsAgainWithUpgradeEleven) { E2E_RUN_ISOLATED(AFiredBombRefillsWithUpgradeEleven); }

}  // namespace

}  // namespace cratesglow
