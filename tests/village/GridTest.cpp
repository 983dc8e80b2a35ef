// The walk grid on small fixture maps: the two index orders, the scene geometry, each
// query's bounds, occupancy, ring search, the direction table, route search, waypoints,
// merging, and the treatment of short maps.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/Random.h"
#include "media/TMXLoader.h"
#include "village/characters/Grid.h"

namespace {

// Shorthand for the grid's size, 88 columns by 100 rows, so the last cell is (87, 99).
constexpr int W = CGrid::kWidth;
constexpr int H = CGrid::kHeight;

// Map data that outlives the grid built on it (the grid keeps references).
struct GridMap {
    // One id per cell, stored row by row, so cell (x, y) sits at y * W + x. The 0 that fills it
    // reads back as kGridOpen, which makes a fresh map open ground throughout.
    std::vector<uint32_t> ids = std::vector<uint32_t>(static_cast<size_t>(W * H), 0u);
    // The scene positions below follow from the first corner: 1056 less half a cell width of 16
    // gives x 1040 for cell (0, 0).
    std::vector<glm::vec2> corners = {{1056.0f, 0.0f}, {2466.0f, 706.0f}, {-544.0f, 802.0f}, {866.0f, 1506.0f}};
    std::vector<TileLayerData> layers;

    // Makes no bounds check: an x of W or more would land in a later row, and an index beyond the
    // vector is undefined behaviour.
    void Set(int x, int y, uint32_t id) { ids[static_cast<size_t>(y * W + x)] = id; }
    // Both corners are included: Fill(8, 8, 12, 12, id) writes 5 by 5 cells.
    void Fill(int x0, int y0, int x1, int y1, uint32_t id) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Set(x, y, id);
    }
    // The map must be held in a variable that lives longer than the returned grid; building from a
    // temporary would leave the grid with dangling references.
    std::unique_ptr<CGrid> Build() const { return std::make_unique<CGrid>(ids, corners, layers); }
};

// Replays a route from `start`; every cell entered must be free for the footprint.
glm::ivec2 Replay(const CGrid& grid, glm::ivec2 cell, const std::vector<int>& steps, int w, int h) {
    // The start cell itself isn't checked, only the cells stepped into. Subtracting half the
    // footprint turns the walker's cell into the rectangle's upper left cell, which IsFree
    // expects: a 2 by 2 walker at (10, 10) covers (9, 9) to (10, 10), while a 1 by 1 walker is not
    // shifted.
    for (const int code : steps) {
        CGrid::StepCell(code, cell);
        EXPECT_TRUE(grid.IsFree(cell - glm::ivec2(w / 2, h / 2), w, h, 0, kGridBlocked))
            << "step " << code << " into " << cell.x << "," << cell.y;
    }
    return cell;
}

}  // namespace

TEST(WalkGrid, IndexOrdersLayerBytesAndSceneGeometry) {
    GridMap map;
    // The cell and its mirror (7, 3) are both read below, so swapping x and y in either index
    // order would show.
    map.Set(3, 7, kGridBenchSpot);
    TileLayerData layers{"persLayers", std::vector<std::vector<uint32_t>>(H, std::vector<uint32_t>(W, 0u)), {}};
    // Layer rows are indexed [y][x]. A layer value is the id's low byte minus 12: 15 gives 3,
    // 0x10B keeps 0x0B and gives 11 - 12 = -1, and an untouched 0 gives -12, the same answer as a
    // layer that is not there.
    layers.rows[7][3] = 15;     // byte 3
    layers.rows[3][7] = 0x10B;  // low byte 11: -1
    map.layers.push_back(layers);
    const auto grid = map.Build();
    EXPECT_EQ(grid->GetValue({3, 7}), kGridBenchSpot);
    EXPECT_EQ(grid->GetValue({7, 3}), kGridOpen);
    EXPECT_EQ(grid->GetLayer({3, 7}), 3);
    EXPECT_EQ(grid->GetLayer({7, 3}), -1);
    EXPECT_EQ(grid->GetLayer({0, 0}), -12);
    EXPECT_EQ(grid->GetAttr({3, 7}), -12);  // no "persAttr" layer

    EXPECT_EQ(grid->CellToScene({0, 0}), glm::vec2(1040.0f, 8.0f));
    // One step in x moves 16 right and 8 down, one step in y 16 left and 8 down. For (3, 7) that
    // is 1040 + (3 - 7) * 16 = 976 and 8 + (3 + 7) * 8 = 88.
    EXPECT_EQ(grid->CellToScene({3, 7}), glm::vec2(976.0f, 88.0f));
    EXPECT_EQ(grid->CellToScene({87, 99}), glm::vec2(1040.0f - 12 * 16, 186 * 8 + 8));
    map.corners[0].x = -3.5f;  // the corner term is truncated toward zero: -19.5 gives -19
    EXPECT_EQ(map.Build()->CellToScene({1, 0}), glm::vec2(16.0f - 19.0f, 16.0f));

    // Codes 1 to 4 are the unit steps, and their velocities have length 1 along the scene's 2 to 1
    // slope. Codes 5 to 8 are diagonals that join two unit steps, and their velocity is the mean
    // of the two: 2 and 3 give ((0.894 + 0.894) / 2, 0) for code 5. A diagonal therefore takes as
    // long as the two steps it replaces. Codes 0 and 9 stand still.
    const struct {
        int code;
        glm::vec2 velocity;
        glm::ivec2 moved;
        int opposite;
    } steps[] = {
        {0, {0, 0}, {5, 5}, 0},
        {1, {-0.894427f, -0.447214f}, {4, 5}, 2},
        {2, {0.894427f, 0.447214f}, {6, 5}, 1},
        {3, {0.894427f, -0.447214f}, {5, 4}, 4},
        {4, {-0.894427f, 0.447214f}, {5, 6}, 3},
        {5, {0.894427f, 0}, {6, 4}, 7},
        {6, {0, 0.447214f}, {6, 6}, 8},
        {7, {-0.894427f, 0}, {4, 6}, 5},
        {8, {0, -0.447214f}, {4, 4}, 6},
        {9, {0, 0}, {5, 5}, 0},
    };
    for (const auto& s : steps) {
        const glm::vec2 v = grid->StepVelocity(s.code);
        EXPECT_NEAR(v.x, s.velocity.x, 1e-5) << s.code;
        EXPECT_NEAR(v.y, s.velocity.y, 1e-5) << s.code;
        // StepCell changes its argument in place, so each code starts from a fresh (5, 5).
        glm::ivec2 cell{5, 5};
        CGrid::StepCell(s.code, cell);
        EXPECT_EQ(cell, s.moved) << s.code;
        EXPECT_EQ(CGrid::Opposite(s.code), s.opposite) << s.code;
    }
}

TEST(WalkGrid, QueryBounds) {
    GridMap map;
    map.Set(20, 20, kGridOccupied);
    map.Set(30, 30, kGridBenchSpot);
    map.Set(31, 30, kGridExit);
    const auto grid = map.Build();
    // For these rectangles p is the upper left cell. IsFree lets x + w reach W, while IsRectInside
    // wants it to stay below: a 2 by 2 rectangle at (86, 98) ends at 88 and 100, so it is free but
    // not inside. IsRectInside looks at the bounds alone, hence a blocked bench cell still counts
    // as inside.
    const struct {
        glm::ivec2 p;
        int w, h, mode, key;
        bool free, inside;
    } cases[] = {
        {{0, 0}, 1, 1, 0, 1, true, true},
        {{87, 99}, 1, 1, 0, 1, true, false},  // free, but one cell looser than "inside"
        {{86, 98}, 2, 2, 0, 1, true, false},
        {{85, 97}, 2, 2, 0, 1, true, true},
        {{87, 99}, 2, 1, 0, 1, false, false},
        {{-1, 0}, 1, 1, 0, 1, false, false},
        {{0, 100}, 1, 1, 0, 1, false, false},
        {{5, 5}, 0, 0, 0, 1, true, true},     // no cells: free
        {{0, 0}, 0, 0, 0, 1, false, true},    // ... but x0 + w must reach 1
        {{19, 19}, 2, 2, 0, 1, true, true},   // occupied cells are passable
        {{19, 19}, 2, 2, 0, 3, false, true},  // ... unless they are the key
        {{19, 19}, 2, 2, 1, 1, false, true},  // any other mode passes nothing
        {{30, 30}, 1, 1, 0, 1, false, true},  // bench spots block
        {{31, 30}, 1, 1, 0, 1, true, true},   // exits do not
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grid->IsFree(c.p, c.w, c.h, c.mode, c.key), c.free) << c.p.x << "," << c.p.y << " " << c.w;
        EXPECT_EQ(CGrid::IsRectInside(c.p, c.w, c.h), c.inside) << c.p.x << "," << c.p.y << " " << c.w;
    }

    // Another character's footprint counts only outside the own one.
    EXPECT_TRUE(grid->IsBlockedByOther({21, 21}, {23, 23}, 2, 2, kGridOccupied));
    // Here p is the walker's cell, so the footprint at (21, 21) covers 20 to 21 on both axes and
    // holds the occupied (20, 20). The own footprint at (21, 20) covers that cell too, so it is
    // not counted; the one at (23, 23) above does not.
    EXPECT_FALSE(grid->IsBlockedByOther({21, 21}, {21, 20}, 2, 2, kGridOccupied));
    EXPECT_FALSE(grid->IsBlockedByOther({0, 0}, {5, 5}, 2, 2, kGridOccupied));  // leaves the grid

    EXPECT_EQ(grid->CountFreeNeighbours({30, 31}, 0, 1, 1), 3);  // the bench above blocks
    // In the corner two of the four side neighbours fall outside the grid and are not counted.
    EXPECT_EQ(grid->CountFreeNeighbours({0, 0}, 0, 1, 1), 2);
    EXPECT_EQ(grid->CountFreeNeighbours({5, 5}, 1, 1, 1), 0);

    // A box reaches the radius to each side and is clipped to the grid: 1 - 2 becomes 0, and 98 +
    // 2 becomes 99.
    EXPECT_EQ(CGrid::BoxAround({1, 98}, 2).minX, 0);
    EXPECT_EQ(CGrid::BoxAround({1, 98}, 2).maxY, 99);
    // The box reaches 2 cells from (10, 10) and keeps the half that the step heads for, with the
    // centre's own row or column included. A diagonal follows just one of its two axes: 6 and 8 go
    // by x, 5 and 7 by y. Code 0 keeps the whole box.
    const struct {
        int code;
        GridBox box;
    } sides[] = {{0, {8, 8, 12, 12}},  {1, {8, 8, 10, 12}},  {8, {8, 8, 10, 12}},
                 {2, {10, 8, 12, 12}}, {6, {10, 8, 12, 12}}, {3, {8, 8, 12, 10}},
                 {5, {8, 8, 12, 10}},  {4, {8, 10, 12, 12}}, {7, {8, 10, 12, 12}}};
    for (const auto& s : sides) {
        const GridBox b = CGrid::SideBox({10, 10}, s.code);
        EXPECT_EQ(std::vector<int>({b.minX, b.minY, b.maxX, b.maxY}),
                  std::vector<int>({s.box.minX, s.box.minY, s.box.maxX, s.box.maxY}))
            << s.code;
    }
    // Box limits are inclusive and cells come row by row. The bench at (30, 30) is left out, the
    // exit at (31, 30) stays in.
    EXPECT_EQ(grid->PassableCellsInBox({30, 29, 31, 30}, 0), (std::vector<glm::ivec2>{{30, 29}, {31, 29}, {31, 30}}));
}

TEST(WalkGrid, CellsByValueAndRandomHelpers) {
    GridMap map;
    map.Set(5, 2, kGridWanderSpot);
    map.Set(2, 5, kGridWanderSpot);
    map.Set(9, 2, kGridWanderSpot);
    const auto grid = map.Build();
    // The result is in row order, not in the order the cells were set: both cells of row 2 come
    // before the one in row 5.
    EXPECT_EQ(grid->CellsWithValue(kGridWanderSpot), (std::vector<glm::ivec2>{{5, 2}, {9, 2}, {2, 5}}));
    glm::ivec2 cell{-1, -1};
    // With no matching cell the call fails and leaves the output argument untouched.
    EXPECT_FALSE(grid->RandomCellWithValue(kGridBenchSpot, cell));
    EXPECT_EQ(cell, glm::ivec2(-1, -1));
    // Seeding again replays the same numbers, so the pick can be foretold: one draw, modulo the
    // three matching cells.
    Core::SeedRand(7);
    const int expected = Core::Rand() % 3;
    Core::SeedRand(7);
    ASSERT_TRUE(grid->RandomCellWithValue(kGridWanderSpot, cell));
    EXPECT_EQ(cell, grid->CellsWithValue(kGridWanderSpot)[static_cast<size_t>(expected)]);

    // The three draws are taken in the order the helpers use them, one each, so the calls below
    // must keep their order. RandomIndex includes its upper limit (4 gives five results), and
    // RandomRange includes both ends (-3 to 3 gives seven).
    Core::SeedRand(11);
    const int r0 = Core::Rand(), r1 = Core::Rand(), r2 = Core::Rand();
    Core::SeedRand(11);
    EXPECT_EQ(RandomIndex(4), r0 % 5);
    EXPECT_EQ(RandomRange(-3, 3), -3 + r1 % 7);
    std::vector<int> items{0, 1};
    RandomShuffle(items);  // one exchange: the second with position r2 % 2
    EXPECT_EQ(items, (r2 % 2 == 0 ? std::vector<int>{1, 0} : std::vector<int>{0, 1}));
    EXPECT_EQ(RandomIndex(-1), 0);    // no division by zero
    EXPECT_EQ(RandomRange(5, 4), 5);  // an empty range gives its start
    std::vector<int> many(50);
    for (int i = 0; i < 50; ++i) many[static_cast<size_t>(i)] = i;
    RandomShuffle(many);
    std::vector<int> sorted = many;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NE(many, sorted);
    EXPECT_EQ(sorted.front(), 0);
    EXPECT_EQ(sorted.back(), 49);
}

TEST(WalkGrid, OccupyNeverCoversExitsAndRestoreBringsBackTheMap) {
    GridMap map;
    map.Set(10, 10, kGridExit);
    map.Set(11, 10, kGridWaypoint);
    map.Set(10, 11, kGridBenchSpot);
    map.Set(11, 11, kGridWanderSpot);
    auto grid = map.Build();
    EXPECT_EQ(grid->GetWaypoints(), (std::vector<glm::ivec2>{{11, 10}}));
    // OccupyRect counts from the upper left cell, so this covers x 10 to 11 and y 10 to 12: six
    // cells, of which the exit alone keeps its value.
    grid->OccupyRect({10, 10}, 2, 3, kGridOccupied);
    EXPECT_EQ(grid->GetValue({10, 10}), kGridExit);
    for (const glm::ivec2& c : {glm::ivec2{11, 10}, {10, 11}, {11, 11}, {10, 12}, {11, 12}})
        EXPECT_EQ(grid->GetValue(c), kGridOccupied);
    // Restoring takes each cell's value from the map data, so waypoint, bench and wander spot
    // return as themselves and not as open ground.
    grid->RestoreRect({10, 10}, 2, 3);
    EXPECT_EQ(grid->GetValue({11, 10}), kGridWaypoint);
    EXPECT_EQ(grid->GetValue({10, 11}), kGridBenchSpot);
    EXPECT_EQ(grid->GetValue({11, 11}), kGridWanderSpot);
    EXPECT_EQ(grid->GetValue({10, 12}), kGridOpen);
    EXPECT_EQ(grid->GetWaypoints().size(), 1u);
}

TEST(WalkGrid, ShortMapsReadAsBlockedCellsAndEmptyBytes) {
    GridMap map;
    // That leaves 88 * 50 + 10 = 4410 ids; (9, 50) has index 4409 and is the last one present.
    map.ids.resize(static_cast<size_t>(W * 50 + 10));  // 50 rows and 10 cells of row 50
    // Layer rows may differ in length: row 0 is full (19 - 12 = 7), row 1 has three cells (17 - 12
    // = 5), and the rows after it don't exist. Reads past either end give -12.
    map.layers.push_back({"persAttr", {std::vector<uint32_t>(W, 19u), std::vector<uint32_t>(3, 17u)}, {}});
    const auto grid = map.Build();
    EXPECT_EQ(grid->GetValue({9, 50}), kGridOpen);
    EXPECT_EQ(grid->GetValue({10, 50}), kGridBlocked);
    EXPECT_EQ(grid->GetValue({0, 99}), kGridBlocked);
    EXPECT_EQ(grid->GetAttr({87, 0}), 7);
    EXPECT_EQ(grid->GetAttr({2, 1}), 5);
    EXPECT_EQ(grid->GetAttr({3, 1}), -12);
    EXPECT_EQ(grid->GetAttr({0, 2}), -12);
    EXPECT_EQ(grid->GetLayer({0, 0}), -12);
}

TEST(WalkGrid, RingSearchTakesTheNearestRingRowsFirst) {
    GridMap map;
    map.Fill(0, 0, W - 1, H - 1, kGridBlocked);
    for (const glm::ivec2& c : {glm::ivec2{10, 24}, {8, 22}, {10, 23}, {9, 25}}) map.Set(c.x, c.y, kGridOpen);
    // Near the top edge: (42, 0) lies on ring 2 of (40, 0) but its row is above the grid.
    map.Set(42, 0, kGridOpen);
    map.Set(45, 5, kGridOpen);
    auto grid = map.Build();
    // Three open cells lie on ring 1; (9, 25) lies on ring 2 and is left out, because the search
    // ends with the first ring that has a free cell.
    EXPECT_EQ(grid->FindFreeCellsAround({9, 23}, 0, kGridBlocked, 1, 1),
              (std::vector<glm::ivec2>{{8, 22}, {10, 24}, {10, 23}}));
    // The centre is tried first: being free itself, it is the sole answer although (10, 23) is
    // next to it.
    EXPECT_EQ(grid->FindFreeCellsAround({10, 24}, 0, kGridBlocked, 1, 1), (std::vector<glm::ivec2>{{10, 24}}));
    EXPECT_EQ(grid->FindFreeCellsAround({40, 0}, 0, kGridBlocked, 1, 1), (std::vector<glm::ivec2>{{45, 5}}));
    EXPECT_TRUE(grid->FindFreeCellsAround({9, 23}, 0, kGridBlocked, 2, 2).empty());  // exhausted

    GridMap open;
    // The block fills the centre and all of ring 1, which pushes the search out to ring 2, x 7 to
    // 11 and y 21 to 25. On its bottom row only x 7 fits, since a footprint at (8, 25) would cover
    // the blocked (8, 24).
    open.Fill(8, 22, 10, 24, kGridBlocked);
    auto openGrid = open.Build();
    // A 2 by 2 footprint at p covers p - (1, 1) to p: on ring 2 the cells left of and above
    // the block are free, rows (top, then bottom, left to right) before columns.
    EXPECT_EQ(
        openGrid->FindFreeCellsAround({9, 23}, 0, kGridBlocked, 2, 2),
        (std::vector<glm::ivec2>{{7, 21}, {7, 25}, {8, 21}, {9, 21}, {10, 21}, {11, 21}, {7, 22}, {7, 23}, {7, 24}}));
}

TEST(WalkGrid, DirectionOrderFollowsTheMainAxis) {
    // The order is: toward the target on the longer axis, toward it on the other, away on the
    // other, away on the longer. From (5, 5) to (6, 0) the y distance is longer, which gives 3
    // (up), 2 (right), 1 (left), 4 (down).
    const struct {
        glm::ivec2 c, t;
        std::array<int, 4> order;
    } cases[] = {
        {{5, 5}, {5, 10}, {4, 1, 2, 3}},  // equal x: the decreasing step counts as toward
        {{5, 5}, {9, 5}, {2, 3, 4, 1}},  {{5, 5}, {2, 2}, {1, 3, 4, 2}},  // ties take x first
        {{5, 5}, {6, 0}, {3, 2, 1, 4}},  {{5, 5}, {0, 7}, {1, 4, 3, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(CGrid::ChooseDirectionOrder(c.c, c.t), c.order) << c.t.x << "," << c.t.y;
}

TEST(WalkGrid, MergingPairsUnitStepsIntoDiagonals) {
    // Merging runs once from left to right and uses each step at most once: in 1, 1, 4 the first
    // pair can't merge, so 1 stays and 1 with 4 becomes 7. Opposite steps such as 3 and 4 stay as
    // they are.
    const struct {
        std::vector<int> in, out;
    } cases[] = {
        {{2, 3, 3, 2}, {5, 5}},
        {{1, 1, 4}, {1, 7}},
        {{3, 4}, {3, 4}},
        {{4, 1, 1, 3}, {7, 8}},
        {{2, 4, 4}, {6, 4}},
        {{}, {}},
        {{0}, {0}},
        {{1, 3, 2, 4}, {8, 6}},
    };
    // Each case is copied because MergeDiagonals rewrites the vector it is given.
    for (auto c : cases) {
        CGrid::MergeDiagonals(c.in);
        EXPECT_EQ(c.in, c.out);
    }
    std::vector<int> steps;
    // No nodes at all append a single 0, while one node appends nothing: a route of n nodes has n
    // - 1 steps.
    CGrid::NodesToSteps({}, steps);
    EXPECT_EQ(steps, std::vector<int>{0});
    steps.clear();
    CGrid::NodesToSteps({{1, 1, {}}}, steps);
    EXPECT_TRUE(steps.empty());
    // The nodes circle back to (1, 1) and then repeat it; two equal nodes in a row give the
    // standing step 0.
    CGrid::NodesToSteps({{1, 1, {}}, {2, 1, {}}, {2, 0, {}}, {1, 0, {}}, {1, 1, {}}, {1, 1, {}}}, steps);
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 1, 4, 0}));
}

TEST(WalkGrid, RoutesOnOpenGroundAndAtTheTarget) {
    GridMap map;
    auto grid = map.Build();
    // The leftover 9 must not survive: FindRoute replaces what the vector held.
    std::vector<int> steps{9};
    ASSERT_TRUE(grid->FindRoute({10, 10}, {14, 12}, 0, 1, 1, steps));
    // In total this moves 4 in x and 2 in y: three steps of code 2, one 6 that holds a 2 and a 4,
    // and a last 4.
    EXPECT_EQ(steps, (std::vector<int>{2, 2, 2, 6, 4}));
    ASSERT_TRUE(grid->FindRoute({10, 10}, {10, 10}, 0, 1, 1, steps));
    EXPECT_TRUE(steps.empty());
    ASSERT_TRUE(grid->FindRoute({10, 10}, {11, 9}, 0, 2, 2, steps));  // within the footprint's halves
    EXPECT_TRUE(steps.empty());
}

TEST(WalkGrid, RoutesFindTheGapInAWall) {
    GridMap map;
    // The wall starts at the grid's upper edge, so the way round it leads below row 60.
    map.Fill(12, 0, 12, 60, kGridBlocked);
    auto grid = map.Build();
    std::vector<int> steps;
    ASSERT_TRUE(grid->FindRoute({10, 10}, {14, 10}, 0, 2, 2, steps));
    glm::ivec2 end = {10, 10};
    // Diagonal steps cut corners, so only the unit form is replayed cell by cell.
    std::vector<int> units;
    // SearchRoute gives unit steps without merging them.
    ASSERT_TRUE(grid->SearchRoute({10, 10}, {14, 10}, 0, 2, 2, units));
    end = Replay(*grid, {10, 10}, units, 2, 2);
    // A 2 by 2 walker has arrived once it is within one cell of the target on both axes, so the
    // end need not be (14, 10) itself.
    EXPECT_LE(std::abs(end.x - 14), 1);
    EXPECT_LE(std::abs(end.y - 10), 1);
    bool passedGap = false;
    glm::ivec2 cell{10, 10};
    for (const int code : units) {
        CGrid::StepCell(code, cell);
        // At x 12 the footprint covers rows y - 1 and y of the wall's column; both lie below row
        // 60 from y 62 on.
        if (cell.x == 12) passedGap = passedGap || cell.y > 61;
    }
    EXPECT_TRUE(passedGap);
}

TEST(WalkGrid, AnEnclosedStartFailsAndFallsBackOnWaypoints) {
    GridMap map;
    map.Fill(8, 8, 12, 12, kGridBlocked);
    map.Set(10, 10, kGridOpen);
    {
        auto grid = map.Build();
        std::vector<int> steps;
        EXPECT_FALSE(grid->FindRoute({10, 10}, {30, 30}, 0, 1, 1, steps));
        EXPECT_EQ(steps, std::vector<int>{0});  // no waypoints: what the search appended
    }
    // Set only after the first grid is gone; a new grid is built so that its waypoint list
    // includes this cell.
    map.Set(40, 40, kGridWaypoint);
    auto grid = map.Build();
    std::vector<int> steps;
    EXPECT_FALSE(grid->FindRoute({10, 10}, {30, 30}, 0, 1, 1, steps));
    // A failed route can be empty, and so can a successful one whose start is already at the
    // target. Only the return value tells them apart.
    EXPECT_TRUE(steps.empty());
}

TEST(WalkGrid, AnUnreachableTargetStopsAtThePassLimitWithAPartialRoute) {
    GridMap map;
    // A 5 by 5 block with a single open cell in the middle: the target is passable but closed in
    // on every side.
    map.Fill(60, 60, 64, 64, kGridBlocked);
    map.Set(62, 62, kGridOpen);
    auto grid = map.Build();
    std::vector<int> steps;
    // Despite the failure the steps hold a walkable part of the way, so a caller that looks only
    // at the steps would set off.
    EXPECT_FALSE(grid->FindRoute({5, 5}, {62, 62}, 0, 1, 1, steps));
    ASSERT_GT(steps.size(), 1u);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 0), 0);
    std::vector<int> units;
    EXPECT_FALSE(grid->SearchRoute({5, 5}, {62, 62}, 0, 1, 1, units));
    Replay(*grid, {5, 5}, units, 1, 1);
    EXPECT_LT(units.size(), static_cast<size_t>(CGrid::kMaxPasses));
}

namespace {

// Start and target at the west ends of two corridors (y 10 and y 14, x 10 to 30) that open
// into a yard (x 30 to 60, y 5 to 40). The direct search backtracks after 8 moves, short of
// the yard, and fails; routes through yard waypoints succeed.
GridMap CorridorMap(const std::vector<glm::ivec2>& waypoints) {
    GridMap map;
    // Everything is blocked first and the open areas are cut out afterwards; the waypoints come
    // last because a later Fill would overwrite them.
    map.Fill(0, 0, W - 1, H - 1, kGridBlocked);
    map.Fill(10, 10, 30, 10, kGridOpen);
    map.Fill(10, 14, 30, 14, kGridOpen);
    map.Fill(30, 5, 60, 40, kGridOpen);
    for (const glm::ivec2& w : waypoints) map.Set(w.x, w.y, kGridWaypoint);
    return map;
}

std::vector<int> ViaWaypoint(CGrid& grid, const glm::ivec2& start, const glm::ivec2& waypoint,
                             const glm::ivec2& target) {
    // SearchRoute appends to the vector, so the second call continues the first half and the
    // result is one unmerged route from start to target.
    std::vector<int> route;
    EXPECT_TRUE(grid.SearchRoute(start, waypoint, 0, 1, 1, route));
    EXPECT_TRUE(grid.SearchRoute(waypoint, target, 0, 1, 1, route));
    return route;
}

}  // namespace

TEST(WalkGrid, WaypointsTakeTheStrictlyShorterRouteAndKeepTheEarlierOnTies) {
    const glm::ivec2 start{10, 10}, target{10, 14};
    // (20, 10) and (20, 14) lie in the corridors: one half of each of their routes fails.
    const GridMap tieMap = CorridorMap({{40, 8}, {40, 16}, {45, 20}, {20, 10}, {20, 14}});
    auto grid = tieMap.Build();
    std::vector<int> direct;
    EXPECT_FALSE(grid->SearchRoute(start, target, 0, 1, 1, direct));
    EXPECT_EQ(direct, std::vector<int>{0});

    const std::vector<int> north = ViaWaypoint(*grid, start, {40, 8}, target);
    const std::vector<int> south = ViaWaypoint(*grid, start, {40, 16}, target);
    ASSERT_EQ(north.size(), south.size());  // a tie before merging
    ASSERT_NE(north, south);
    EXPECT_GT(ViaWaypoint(*grid, start, {45, 20}, target).size(), north.size());
    EXPECT_EQ(Replay(*grid, start, north, 1, 1), target);
    // The halves are joined before merging, so the step into the waypoint and the step out of it
    // can form a diagonal too.
    std::vector<int> expected = north;
    CGrid::MergeDiagonals(expected);
    std::vector<int> steps;
    ASSERT_TRUE(grid->FindRoute(start, target, 0, 1, 1, steps));
    EXPECT_EQ(steps, expected);

    // The waypoint (31, 12) is just inside the yard, 23 cells from both start and target. Its 46
    // beat the 68 of the other two, although (40, 8) lies in an earlier row.
    const GridMap shortMap = CorridorMap({{40, 8}, {40, 16}, {31, 12}});
    auto shorter = shortMap.Build();
    expected = ViaWaypoint(*shorter, start, {31, 12}, target);
    EXPECT_LT(expected.size(), north.size());
    CGrid::MergeDiagonals(expected);
    ASSERT_TRUE(shorter->FindRoute(start, target, 0, 1, 1, steps));
    EXPECT_EQ(steps, expected);
}
