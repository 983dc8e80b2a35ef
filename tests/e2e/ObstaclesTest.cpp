// Obstacles in the real game: level 4 starts with its lianas shown and the cave behind them
// hidden; paying for the lianas (the board value the popup's button sends) plays the unlock,
// opens the field behind and shows the cave, whose own unlock opens the last field.
#include <gtest/gtest.h>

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
    // The lianas' inner cells are open ground with gems now.
    EXPECT_TRUE(board->GetCell(7, 6)->enabled);
    EXPECT_GT(board->GetCell(7, 6)->chipType, 0);

    board->SetBoardValue(Match::BVT_UnlockObstacle, 2, 0.0f, {0, 0});
    ASSERT_TRUE(game->Run(3.5f));
    EXPECT_TRUE(cave->opened);
    EXPECT_TRUE(field2->visible);
    EXPECT_FALSE(field2->locked);
    game->Shutdown();
}

TEST_F(Obstacles, LianasThenTheCaveOpenTheirFields) { E2E_RUN_ISOLATED(LianasThenTheCaveOpenTheirFields); }

}  // namespace
