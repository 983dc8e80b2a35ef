// The power-ups in the real game: on level 1 the debug keys fill the bomb's button (1; level 1
// unlocks the bomb) and unlock, then fill, the lightning's (3); a click on a ready button arms
// its power-up; the armed power-up's picture follows the pointer, hovering lights the cells it
// would hit, and a click fires it: the bomb clears its block, the lightning strikes every gem
// of the clicked colour on screen under two bolts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Node.h"
#include "e2e/GameSession.h"
#include "match3/board/BoardMouseState.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/powerups/Lightning.h"

namespace {

// Where the view shows a cell's centre (level 1 starts with its cell (7, 5) at the layout's
// centre; the view drifts after matches).
glm::ivec2 CellCentre(const Match::CMatchBoard& board, int x, int y) {
    const glm::vec2 p = board.GetZoomedOffset() + glm::vec2(76.0f * x, 76.0f * y) * board.GetScale();
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

class PowerUps : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The centre of a power-up's button in the column down the right edge.
glm::ivec2 ButtonCentre(int type) { return {1852, 300 + 95 * (type - 1)}; }

std::shared_ptr<Match::MatchLayerObject> Object() {
    auto layer = Core::GetLayer("match3_layer");
    return layer ? layer->GetChildAs<Match::MatchLayerObject>("match3_object") : nullptr;
}

// The strikes that power-ups report, by their cell counts: a power-up's match (kind 0) is the
// last one before its BVT_PowerUpStrikeEnd.
class Strikes : public Match::IBoardStrategy {
public:
    void OnMatch(Match::CMatchBoard&, int kind, glm::ivec2, const Match::CellList& cells) override {
        if (kind == Match::RF_None) last = static_cast<int>(cells.size());
    }
    void OnBoardValue(Match::CMatchBoard&, int type, int, float, const glm::ivec2&) override {
        if (type == Match::BVT_PowerUpStrikeEnd) sizes.push_back(last);
    }
    int last = -1;
    std::vector<int> sizes;
};

std::vector<glm::ivec2> Lit(Match::CMatchBoard& board) {
    std::vector<glm::ivec2> lit;
    const glm::ivec2 size = board.GetMapSize();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            if (board.GetCell(x, y)->highlighted) lit.push_back({x, y});
    return lit;
}

void BombAndLightningFromTheDebugKeys() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    g_Setting().GetTestLevelName() = "level=1";
    ASSERT_TRUE(game.Start());
    // The story's first dialog, which level 1 opens for a new player, is not in the way.
    g_Setting().SetTutorialShowed("StoryDialogue-1");
    g_Setting().SetTutorialShowed("Tutorial_5");  // no rune stone bubble over the gems
    // The level's set lines go off and new gems settle.
    ASSERT_TRUE(game.Run(4.0f));
    auto object = Object();
    ASSERT_NE(object, nullptr);
    const auto board = object->GetBoard();
    ASSERT_NE(board, nullptr);
    // The level's intro ends in play.
    ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 10.0f));
    // The bomb's button has unlocked by then (level 1 unlocks it); key 1 fills it.
    ASSERT_TRUE(game.Run(1.0f));
    game.PressKey(SDLK_1);
    ASSERT_TRUE(game.Run(0.5f));
    auto strikes = std::make_shared<Strikes>();
    board->AddStrategy(strikes);

    // A click on the ready button arms the bomb: its picture rides on the pointer. The cell is
    // clear of the rune stones' rings.
    const glm::ivec2 target = CellCentre(*board, 10, 3);
    game.MoveTo(target);
    ASSERT_TRUE(game.Step());
    const E2E::Frame plain = game.ReadFrame();
    game.Click(ButtonCentre(1));
    ASSERT_TRUE(game.Run(0.1f));

    EXPECT_EQ(board->GetActivePowerUp(), 1);
    EXPECT_EQ(object->GetMouseState()->GetKind(), Match::CBoardMouseStateBase::PowerUpKind);
    ASSERT_NE(GetCursorRoot()->GetChild("powerup"), nullptr);
    // Hovering lights the 3 by 3 block around the cell, drawn brighter.
    game.MoveTo(target + glm::ivec2(1, 1));
    ASSERT_TRUE(game.Run(0.1f));
    EXPECT_EQ(Lit(*board),
              (std::vector<glm::ivec2>{{9, 2}, {10, 2}, {11, 2}, {9, 3}, {10, 3}, {11, 3}, {9, 4}, {10, 4}, {11, 4}}));
    const E2E::Frame aimed = game.ReadFrame();
    // A corner of the block, clear of the bomb's picture on the pointer.
    const glm::ivec2 corner = CellCentre(*board, 9, 2) - glm::ivec2(38, 38);
    const double lit = aimed.MeanDifference(plain, corner.x, corner.y, 50, 50);
    EXPECT_GT(lit, 15.0) << "no highlight";

    // A click fires it: the block is one strike of nine cells; play goes on.
    game.Click(target);
    ASSERT_TRUE(game.Run(0.3f));
    EXPECT_EQ(strikes->sizes, std::vector<int>{9});
    EXPECT_EQ(board->GetActivePowerUp(), 0);
    EXPECT_EQ(object->GetMouseState()->GetKind(), Match::CBoardMouseStateBase::MatchingKind);
    EXPECT_EQ(GetCursorRoot()->GetChild("powerup"), nullptr);
    EXPECT_TRUE(Lit(*board).empty());
    ASSERT_TRUE(game.Run(2.5f));

    // Key 3 unlocks the lightning, again fills it, and its button arms it; hovering lights
    // every gem of the cell's colour on screen.
    const glm::ivec2 cell{4, 3};
    game.PressKey(SDLK_3);
    ASSERT_TRUE(game.Run(1.0f));
    game.PressKey(SDLK_3);
    ASSERT_TRUE(game.Run(0.2f));
    game.Click(ButtonCentre(3));
    game.MoveTo(CellCentre(*board, cell.x, cell.y));
    ASSERT_TRUE(game.Run(0.1f));
    ASSERT_EQ(board->GetActivePowerUp(), 3);
    const int colour = board->GetCell(cell.x, cell.y)->chipType;
    int sameColour = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 14; ++x) {
            const Match::Cell* c = board->GetCell(x, y);
            sameColour += c->enabled && !c->locked && c->chipType == colour;
        }
    EXPECT_EQ(static_cast<int>(Lit(*board).size()), sameColour);
    const E2E::Frame before = game.ReadFrame();
    game.Click(CellCentre(*board, cell.x, cell.y));
    ASSERT_TRUE(game.Run(0.2f));
    // Two bolts come down from the upper left onto the cell.
    const E2E::Frame bolts = game.ReadFrame();
    // 300 pixels above the cell the bolts run 55 and 68 pixels to its left, 26 wide.
    const glm::ivec2 mid = CellCentre(*board, cell.x, cell.y) + glm::ivec2(-50, -300);
    const double boltDifference = bolts.MeanDifference(before, mid.x - 40, mid.y - 20, 80, 40);
    EXPECT_GT(boltDifference, 30.0) << "no bolt";
    ASSERT_TRUE(game.Run(1.2f));
    ASSERT_EQ(strikes->sizes.size(), 2u);
    EXPECT_GE(strikes->sizes[1], sameColour);
    // The bolts are gone.
    for (const auto& child : board->GetTopNode()->GetChildren())
        EXPECT_EQ(std::dynamic_pointer_cast<CPowerUpLightningEffect>(child), nullptr);
    game.Shutdown();
}

TEST_F(PowerUps, TheButtonsArmTheBombAndTheLightningAndAClickFiresThem) {
    E2E_RUN_ISOLATED(BombAndLightningFromTheDebugKeys);
}

}  // namespace
