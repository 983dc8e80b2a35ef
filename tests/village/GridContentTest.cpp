// The shipped walk grid: its layers read as the village expects, characters with a 2 by 2
// footprint can walk between every exit, wander spot and bench, and those that arrive or
// leave by the west and east roads walk on the roads the village picture paints.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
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
        for (const glm::ivec2& d : {glm::ivec2{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            seat = seat || grid_->GetAttr(b + d) == 7;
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

TEST_F(ShippedGrid, VillagersFromTheWestAndEastWalkOnThePaintedRoads) {
    int w = 0, h = 0, n = 0;
    const std::string picture =
        (std::filesystem::path(STONEROW_GAME_DIR) / "art/village/images/background.png").string();
    unsigned char* rgba = stbi_load(picture.c_str(), &w, &h, &n, 4);
    ASSERT_NE(rgba, nullptr) << picture;
    // Road is sand (red above green), the green and the meadow are grass (green above red).
    auto road = [&](glm::vec2 p) {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        const unsigned char* c = rgba + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return c[0] > c[1] + 10;
    };
    const struct {
        const char* side;
        bool (*onArm)(float x);  // the arm's stretch, off the village green (scene x 260..1700)
    } sides[] = {{"west", [](float x) { return x < 260.0f; }}, {"east", [](float x) { return x > 1700.0f; }}};
    const glm::vec2 feet(16.0f, 8.0f);  // the middle of a 2 by 2 footprint, where the figure stands
    for (const auto& side : sides) {
        SCOPED_TRACE(side.side);
        std::vector<glm::ivec2> exits;
        for (const glm::ivec2& e : grid_->CellsWithValue(kGridExit))
            if (side.onArm(grid_->CellToScene(e).x)) exits.push_back(e);
        ASSERT_FALSE(exits.empty()) << "no exit on this side";
        // The arm's cells where a villager may stand lie on the road.
        int cells = 0;
        for (int y = 0; y < CGrid::kHeight; ++y)
            for (int x = 0; x < CGrid::kWidth; ++x) {
                const glm::vec2 p = grid_->CellToScene({x, y});
                if (!side.onArm(p.x) || !grid_->IsFree({x, y}, 2, 2, 0, kGridBlocked)) continue;
                ++cells;
                if (!road(p + feet)) {
                    ADD_FAILURE() << "cell " << x << "," << y << " stands on grass at " << p.x + feet.x << ","
                                  << p.y + feet.y;
                }
            }
        EXPECT_GT(cells, 20);
        // One arriving at the exit walks to the green (a waypoint) along the road.
        const std::vector<glm::ivec2> start = grid_->FindFreeCellsAround(exits.front(), 0, kGridBlocked, 2, 2);
        ASSERT_FALSE(start.empty());
        glm::ivec2 cell = start.front();
        const glm::ivec2 target = grid_->GetWaypoints().front();
        std::vector<int> steps;
        ASSERT_TRUE(grid_->FindRoute(cell, target, 0, 2, 2, steps));
        int onArm = 0;
        for (const int code : steps) {
            CGrid::StepCell(code, cell);
            const glm::vec2 p = grid_->CellToScene(cell) + feet;
            if (!side.onArm(p.x)) continue;
            ++onArm;
            EXPECT_TRUE(road(p)) << "the walk crosses grass at " << p.x << "," << p.y;
        }
        EXPECT_GT(onArm, 3);
    }
    stbi_image_free(rgba);
}

TEST_F(ShippedGrid, TheRoadsRunOnIntoOneStreetThroughTheVillage) {
    int w = 0, h = 0, n = 0;
    const std::string picture =
        (std::filesystem::path(STONEROW_GAME_DIR) / "art/village/images/background.png").string();
    unsigned char* rgba = stbi_load(picture.c_str(), &w, &h, &n, 4);
    ASSERT_NE(rgba, nullptr) << picture;
    auto sand = [&](int x, int y) {
        const unsigned char* c = rgba + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return c[0] > c[1] + 10;
    };
    // The sand reached from the west exit, stepping from pixel to pixel.
    // The exits' cells: the west one furthest left, the east one furthest right, the north one
    // highest up.
    std::vector<glm::vec2> exits;
    for (const glm::ivec2& e : grid_->CellsWithValue(kGridExit))
        exits.push_back(grid_->CellToScene(e) + glm::vec2(16.0f, 8.0f));
    ASSERT_FALSE(exits.empty());
    auto most = [&](auto better) { return *std::min_element(exits.begin(), exits.end(), better); };
    const glm::vec2 west = most([](glm::vec2 a, glm::vec2 b) { return a.x < b.x; });
    const glm::vec2 east = most([](glm::vec2 a, glm::vec2 b) { return a.x > b.x; });
    const glm::vec2 north = most([](glm::vec2 a, glm::vec2 b) { return a.y < b.y; });
    std::vector<unsigned char> reached(static_cast<size_t>(w) * static_cast<size_t>(h));
    std::vector<glm::ivec2> open{{static_cast<int>(west.x), static_cast<int>(west.y)}};
    ASSERT_TRUE(sand(open[0].x, open[0].y)) << "the west exit stands on grass";
    reached[static_cast<size_t>(open[0].y) * static_cast<size_t>(w) + static_cast<size_t>(open[0].x)] = 1;
    while (!open.empty()) {
        const glm::ivec2 p = open.back();
        open.pop_back();
        for (const glm::ivec2& d : {glm::ivec2(1, 0), glm::ivec2(-1, 0), glm::ivec2(0, 1), glm::ivec2(0, -1)}) {
            const glm::ivec2 q = p + d;
            if (q.x < 0 || q.y < 0 || q.x >= w || q.y >= h) continue;
            unsigned char& seen = reached[static_cast<size_t>(q.y) * static_cast<size_t>(w) + static_cast<size_t>(q.x)];
            if (seen || !sand(q.x, q.y)) continue;
            seen = 1;
            open.push_back(q);
        }
    }
    auto reachedNear = [&](glm::vec2 at, int across) {
        for (int dx = -across; dx <= across; ++dx) {
            const int x = static_cast<int>(at.x) + dx, y = static_cast<int>(at.y);
            if (x >= 0 && x < w && y >= 0 && y < h &&
                reached[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)])
                return true;
        }
        return false;
    };
    // The west road runs on through the green to the east road, and the north road (from where
    // it comes over the hill, at the north exit's x) joins them: no road stops at the green.
    EXPECT_TRUE(reachedNear(east, 0)) << "no sand from the west exit to the east one at " << east.x << "," << east.y;
    EXPECT_TRUE(reachedNear({north.x, 330.0f}, 32)) << "no sand from the west exit to the north road at x " << north.x;
    // The street crosses the green's middle, not only its rim.
    int middle = 0;
    for (int x = 700; x < 1300; ++x)
        for (int y = 500; y < 800; ++y)
            middle += reached[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    EXPECT_GT(middle, 600 * 40) << "the street does not cross the village's middle";
    stbi_image_free(rgba);
}
