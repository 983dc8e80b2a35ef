// The shipped walk grid: its layers read as the village expects, and characters with a
// 2 by 2 footprint can walk between every exit, wander spot and bench.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "media/TiledGrid.h"
#include "village/characters/Grid.h"

namespace {

const std::filesystem::path kShipped = std::filesystem::path(STONEROW_GAME_DIR) / "data/persGrid/persgrid.tmx";

class ShippedGrid : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::internal::CaptureStdout();
    tiled_ = new TiledGrid(kShipped.string());
    testing::internal::GetCapturedStdout();
    grid_ = new CGrid(*tiled_);
  }
  static void TearDownTestSuite() {
    delete grid_;
    delete tiled_;
  }
  static TiledGrid* tiled_;
  static CGrid* grid_;
};
TiledGrid* ShippedGrid::tiled_ = nullptr;
CGrid* ShippedGrid::grid_ = nullptr;

}  // namespace

TEST_F(ShippedGrid, HoldsEveryKindOfCellAndItsBytes) {
  ASSERT_EQ(tiled_->GetCells().size(), 88u * 100u);
  EXPECT_FALSE(grid_->CellsWithValue(kGridExit).empty());
  EXPECT_GE(grid_->GetWaypoints().size(), 4u);
  EXPECT_GE(grid_->CellsWithValue(kGridWanderSpot).size(), 4u);
  const std::vector<glm::ivec2> benches = grid_->CellsWithValue(kGridBenchSpot);
  EXPECT_GE(benches.size(), 6u);
  int seats = 0;
  for (const glm::ivec2& b : benches) {
    bool seat = false;
    for (const glm::ivec2& d : {glm::ivec2{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) seat = seat || grid_->GetAttr(b + d) == 7;
    seats += seat;
  }
  EXPECT_EQ(seats, static_cast<int>(benches.size())) << "every bench has a seat beside it";
  int bands[4] = {}, lawn = 0, activities = 0;
  for (int y = 0; y < CGrid::kHeight; ++y) {
    for (int x = 0; x < CGrid::kWidth; ++x) {
      if (!grid_->IsPassable(0, grid_->GetValue({x, y}))) continue;
      const int layer = grid_->GetLayer({x, y});
      ASSERT_TRUE(layer >= 1 && layer <= 3) << "walkable cell " << x << "," << y << " is drawn in no band";
      ++bands[layer];
      const int attr = grid_->GetAttr({x, y});
      lawn += attr == 5;
      activities += attr >= 2 && attr <= 4;
    }
  }
  EXPECT_GT(bands[1], 0);
  EXPECT_GT(bands[2], 0);
  EXPECT_GT(bands[3], 0);
  EXPECT_GT(lawn, 10);
  EXPECT_GE(activities, 3);
  EXPECT_FALSE(grid_->FindFreeCellsAround({9, 23}, 0, kGridBlocked, 2, 2).empty());
}

TEST_F(ShippedGrid, EveryExitSpotAndBenchReachesEveryOther) {
  std::vector<glm::ivec2> places;
  for (const int32_t value : {kGridExit, kGridWanderSpot, kGridBenchSpot}) {
    for (const glm::ivec2& spot : grid_->CellsWithValue(value)) {
      const std::vector<glm::ivec2> free = grid_->FindFreeCellsAround(spot, 0, kGridBlocked, 2, 2);
      ASSERT_FALSE(free.empty()) << "no room beside " << spot.x << "," << spot.y;
      places.push_back(free.front());
    }
  }
  std::vector<int> steps;
  for (const glm::ivec2& from : places) {
    for (const glm::ivec2& to : places) {
      EXPECT_TRUE(grid_->FindRoute(from, to, 0, 2, 2, steps))
          << from.x << "," << from.y << " -> " << to.x << "," << to.y;
    }
  }
}
