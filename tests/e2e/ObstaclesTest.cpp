// Obstacles in the real game: level 4 starts with its lianas shown and the cave behind them
// hidden; paying for the lianas (the board value the popup's button sends) plays the unlock,
// opens the field behind and shows the cave, whose own unlock opens the last field.
#include <gtest/gtest.h>
#include <cstdlib>

#include <memory>
#include <string>

#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "match3/board/Cell.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/strategies/BoardObstaclesStrategy.h"

namespace obstacles {
namespace {

class Obstacles : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<Match::CMatchBoard> Board() {
    auto layer = Core::GetLayer("match3_layer");
    auto object = layer ? layer->GetChildAs<Match::MatchLayerObject>("match3_object") : nullptr;
    return object ? object->GetBoard() : nullptr;
}

void LianasThenTheCaveOpenTheirFields() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    g_Setting().GetTestLevelName() = "level=4";
    ASSERT_TRUE(game->Start());
    ASSERT_TRUE(game->Run(2.0f));
    ASSERT_EQ(game->TopLayer(), "ModeSelector");
    game->Click({960, 620});
    ASSERT_TRUE(game->Run(3.0f));
    game->Click({1700, 900});
    const auto board = Board();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(game->RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 5.0f));

    const ObstacleUnlockingData* lians = Match::FindObstacle(1);
    const ObstacleUnlockingData* cave = Match::FindObstacle(2);
    ASSERT_TRUE(lians && cave);
    EXPECT_EQ(lians->type, "lians");
    EXPECT_EQ(cave->type, "cave");
    EXPECT_TRUE(lians->ambientEffect);
    EXPECT_FALSE(cave->ambientEffect);
    const Match::Cell* caveCell = board->GetCell(15, 6);
    const Match::Cell* field1 = board->GetCell(11, 2);
    const Match::Cell* field2 = board->GetCell(20, 2);
    ASSERT_TRUE(caveCell && caveCell->ownLayer);
    EXPECT_FALSE(caveCell->ownLayer->shown);
    EXPECT_FALSE(field1->visible);

    board->SetBoardValue(Match::BVT_UnlockObstacle, 1, 0.0f, {0, 0});
    ASSERT_TRUE(game->Run(3.5f));
    EXPECT_TRUE(lians->opened);
    EXPECT_TRUE(field1->visible);
    EXPECT_FALSE(field1->locked);
    EXPECT_TRUE(caveCell->ownLayer->shown);
    EXPECT_TRUE(cave->ambientEffect);
    EXPECT_FALSE(field2->visible);
    // The lianas' rim is open ground with gems now; their inner cells keep the cleared
    // picture and no gem.
    EXPECT_TRUE(board->GetCell(6, 6)->enabled);
    EXPECT_GT(board->GetCell(6, 6)->chipType, 0);
    EXPECT_FALSE(board->GetCell(7, 6)->HasChip());
    EXPECT_FALSE(board->GetCell(8, 6)->HasChip());

    board->SetBoardValue(Match::BVT_UnlockObstacle, 2, 0.0f, {0, 0});
    ASSERT_TRUE(game->Run(3.5f));
    EXPECT_TRUE(cave->opened);
    EXPECT_TRUE(field2->visible);
    EXPECT_FALSE(field2->locked);
    game->Shutdown();
}

// Level 3's only rune stone lies in the strip behind its rock pile: hidden with the strip at
// first, drawn once the pile is paid for, its ring on open cells with gems that matches clear.
void TheRockPileOfLevelThreeOpensOnItsRuneStone() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    g_Setting().GetTestLevelName() = "level=3";
    ASSERT_TRUE(game->Start());
    ASSERT_TRUE(game->Run(2.0f));
    ASSERT_EQ(game->TopLayer(), "ModeSelector");
    game->Click({960, 620});
    ASSERT_TRUE(game->Run(3.0f));
    game->Click({1700, 900});
    const auto board = Board();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(game->RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 5.0f));
    const Match::Cell* rune = board->GetCell(14, 8);
    ASSERT_TRUE(rune);
    ASSERT_EQ(rune->cellType, Match::CT_Rune);
    EXPECT_FALSE(rune->visible);
    EXPECT_TRUE(rune->locked);
    // The middle of the stone's cell on screen, and how far two frames differ around two points.
    auto spot = [&] {
        const glm::vec2 p =
            board->GetZoomedOffset() + glm::vec2(76.0f * 14 + 38.0f, 76.0f * 8 + 38.0f) * board->GetScale();
        return glm::ivec2(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    auto difference = [](const E2E::Frame& a, glm::ivec2 pa, const E2E::Frame& b, glm::ivec2 pb) {
        double sum = 0.0;
        int n = 0;
        for (int dy = -16; dy < 16; dy += 2)
            for (int dx = -16; dx < 16; dx += 2, ++n) {
                const glm::ivec3 d = a.Pixel(pa + glm::ivec2(dx, dy)) - b.Pixel(pb + glm::ivec2(dx, dy));
                sum += std::abs(d.x) + std::abs(d.y) + std::abs(d.z);
            }
        return sum / n / 3.0;
    };
    const glm::ivec2 before = spot();
    const E2E::Frame hidden = game->ReadFrame();
    board->SetBoardValue(Match::BVT_UnlockObstacle, 1, 0.0f, {0, 0});
    ASSERT_TRUE(game->Run(3.5f));
    const ObstacleUnlockingData* pile = Match::FindObstacle(1);
    ASSERT_TRUE(pile);
    EXPECT_TRUE(pile->opened);
    EXPECT_TRUE(rune->visible);
    EXPECT_FALSE(rune->locked);
    EXPECT_EQ(rune->cellType, Match::CT_Rune);
    // Where the level's picture showed through, the stone is drawn now (the board stays
    // zoomed out after the unlock until the next match: the middles of the cell are compared).
    const E2E::Frame shown = game->ReadFrame();
    EXPECT_GT(difference(shown, spot(), hidden, before), 30.0) << "no stone drawn where it lies";
    for (int y = 7; y <= 9; ++y)
        for (int x = 13; x <= 15; ++x) {
            if (x == 14 && y == 8) continue;
            const Match::Cell* ring = board->GetCell(x, y);
            EXPECT_TRUE(ring->enabled && !ring->locked && ring->HasChip()) << x << "," << y;
        }
    game->Shutdown();
}

TEST_F(Obstacles, LianasThenTheCaveOpenTheirFields) { E2E_RUN_ISOLATED(LianasThenTheCaveOpenTheirFields); }
TEST_F(Obstacles, TheRockPileOfLevelThreeOpensOnItsRuneStone) {
    E2E_RUN_ISOLATED(TheRockPileOfLevelThreeOpensOnItsRuneStone);
}

}  // namespace

}  // namespace obstacles
