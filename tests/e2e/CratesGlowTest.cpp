// Crates, the glow cursor and the power-up refill in the running game: the pointer walks
// along level 1's row of the hidden amber toward it and the "Cursor glow" node's opacity
// follows the distance to the nearest item, then drops when the amber is dug out; on level 2 a scripted swap
// makes a line of gold that breaks the three crates above it and leaves the one diagonal to
// it; on level 1 with village upgrade 11 bought and a draw that wins, a fired bomb's button
// fills again half a second after it drained.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/GameDatabase.h"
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
#include "ui/TutorialTip.h"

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

// The glow's opacity with the pointer over cell (x, y) and items under the given cells: full
// within 3 cells of the nearest, 0.2 less for every further cell, 0 from 8 cells on.
float GlowAt(int x, int y, const std::vector<glm::ivec2>& items) {
    float nearest = -1.0f;
    for (const glm::ivec2& c : items) {
        const float k = std::hypot(static_cast<float>(c.x - x), static_cast<float>(c.y - y));
        if (nearest < 0.0f || k < nearest) nearest = k;
    }
    if (nearest < 0.0f || nearest > 8.0f) return 0.0f;
    return std::max(0.0f, 1.0f - 0.2f * std::max(nearest - 3.0f, 0.0f));
}

void GlowFollowsThePointerToLevelOnesItem() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    StartLevel(game, 1);
    const auto board = Board();
    // The level's amber, and the other items (the instant charge named with its cell).
    const int amber = g_GameDatabase().GetItemNumber("Amber");
    glm::ivec2 item{-1, -1};
    std::vector<glm::ivec2> others;
    for (int x = 0; x < board->GetMapSize().x; ++x)
        for (int y = 0; y < board->GetMapSize().y; ++y) {
            const int hidden = board->GetCell(x, y)->hiddenItem;
            if (hidden == amber) {
                ASSERT_LT(item.x, 0) << "a second amber at (" << x << ", " << y << ")";
                item = {x, y};
            } else if (hidden >= 0) {
                others.emplace_back(x, y);
            }
        }
    ASSERT_GE(item.x, 0);
    // The camera's opening hint points at a rune stone, and its bubble takes the pointer
    // over the cells it covers until it goes.
    auto tip = std::dynamic_pointer_cast<Core::CTutorialTip>(Core::GetLayer("tutorials_layer")->GetControl("boardTip"));
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return !tip->IsShowed(); }, 12.0f)) << "the hint stays";
    std::vector<glm::ivec2> all = others;
    all.push_back(item);
    auto glow = GetCursorRoot()->GetChild("Cursor glow");
    ASSERT_NE(glow, nullptr);
    // From the far side of the field along the amber's row, one cell at a time: the glow
    // follows the distance to the nearest item and is full over the amber.
    const int from = item.x < board->GetMapSize().x / 2 ? board->GetMapSize().x - 1 : 0;
    const int step = from > item.x ? -1 : 1;
    int walked = 0;
    float darkest = 1.0f;
    for (int x = from; x != item.x + step; x += step) {
        game.MoveTo(CellCentre(x, item.y));
        ASSERT_TRUE(game.Run(0.1f));
        ASSERT_EQ(board->GetHoveredCell(), board->GetCell(x, item.y)) << "cell " << x << " of row " << item.y;
        const float expected = GlowAt(x, item.y, all);
        EXPECT_NEAR(glow->GetOpacity(), expected, 1e-4f) << "cell " << x << " of row " << item.y;
        darkest = std::min(darkest, expected);
        ++walked;
    }
    EXPECT_GE(walked, 8) << "the walk starts far enough for a dark pointer";
    EXPECT_LT(darkest, 0.5f) << "the walk starts far from every item";
    EXPECT_EQ(glow->GetOpacity(), 1.0f);
    // W digs the amber out under the pointer, and its glow goes: what is left is the other
    // items' glow, here and on the cell within 3 of the amber (along its row or column) that
    // lies furthest from them, where the amber alone gave a full glow.
    glm::ivec2 beside = item;
    for (int d = -3; d <= 3; ++d)
        for (const glm::ivec2& c : {glm::ivec2(item.x + d, item.y), glm::ivec2(item.x, item.y + d)})
            if (board->GetCell(c.x, c.y) && GlowAt(c.x, c.y, others) < GlowAt(beside.x, beside.y, others)) beside = c;
    ASSERT_LT(GlowAt(beside.x, beside.y, others), 1.0f) << "every cell beside the amber lies by another item";
    game.PressKey(SDLK_w);
    ASSERT_TRUE(game.Run(0.3f));
    EXPECT_EQ(board->GetCell(item.x, item.y)->hiddenItem, -1);
    EXPECT_NEAR(glow->GetOpacity(), GlowAt(item.x, item.y, others), 1e-4f);
    game.MoveTo(CellCentre(beside.x, beside.y));
    ASSERT_TRUE(game.Run(0.1f));
    ASSERT_EQ(board->GetHoveredCell(), board->GetCell(beside.x, beside.y));
    EXPECT_NEAR(glow->GetOpacity(), GlowAt(beside.x, beside.y, others), 1e-4f)
        << "cell (" << beside.x << ", " << beside.y << ")";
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
