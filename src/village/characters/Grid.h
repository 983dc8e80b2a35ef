#pragma once
// The village walk grid: 88 by 100 cells read from the Tiled map "data/persGrid/persgrid.tmx"
// ("tilesLayer" gives each cell's value, "persLayers" the depth layer a character standing
// there is drawn in, "persAttr" the activity the cell invites). Built with the scene's
// TiledGrid and shared by every walking character: it answers footprint queries, occupies
// and releases the cells characters stand on, finds cells by value and in rings, and plans
// routes as lists of step codes.
//
// Planning is a greedy depth-first search toward the target with backtracking, not a
// shortest-path search; when it fails the route is tried through each waypoint and the
// shortest such route wins.
//
// Two index orders, on purpose: the cell table is x * 100 + y, the map ids and the two byte
// layers are y * 88 + x (the map's rows).

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "core/ActionRandom.h"  // RandomIndex, RandomRange
#include "core/Random.h"

class TiledGrid;
struct TileLayerData;

// One node of the route search: a cell and a tried flag per unit step (codes 1 to 4).
struct RouteNode {
    int32_t x = 0;
    int32_t y = 0;
    std::array<uint8_t, 4> tried{};
};

// Cell values of "tilesLayer".
enum GridValue : int32_t {
    kGridOpen = 0,
    kGridBlocked = 1,
    kGridWaypoint = 2,
    kGridOccupied = 3,
    kGridExit = 4,
    kGridWanderSpot = 5,
    kGridBenchSpot = 6,
};

// An inclusive box of cells.
struct GridBox {
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
};

class CGrid {
public:
    static constexpr int kWidth = 88;
    static constexpr int kHeight = 100;
    static constexpr int kCells = kWidth * kHeight;

    // Keeps references to the grid's ids and corners (they must outlive this object).
    explicit CGrid(const TiledGrid& grid);
    // The same from the parts: map ids row by row (88 per row), the corner points (the first
    // is the scene origin) and the map's tile layers, searched for "persLayers"/"persAttr".
    CGrid(const std::vector<uint32_t>& mapIds, const std::vector<glm::vec2>& corners,
          const std::vector<TileLayerData>& layers);
    virtual ~CGrid();

    // ---- geometry ----
    // X = (x - y) * 16 + int(origin.x - 16), Y = (x + y) * 8 + 8 (int() truncates).
    glm::vec2 CellToScene(const glm::ivec2& cell) const;
    // The screen direction of a step code; (0, 0) for 0 and unknown codes.
    glm::vec2 StepVelocity(int code) const;
    static void StepCell(int code, glm::ivec2& cell);
    static int Opposite(int code);

    // ---- queries ----
    // Mode 0 passes 0, 2, 3, 4, 5; every other mode passes nothing.
    virtual bool IsPassable(int mode, int32_t value) const;
    int32_t GetValue(const glm::ivec2& cell) const;
    int8_t GetLayer(const glm::ivec2& cell) const;
    int8_t GetAttr(const glm::ivec2& cell) const;
    // Inside the grid (x0 + w up to 88, y0 + h up to 100), no cell holds `key`, every cell is
    // passable in the mode. An empty rectangle inside the grid is free.
    bool IsFree(const glm::ivec2& topLeft, int w, int h, int mode, int32_t key) const;
    // Some cell of the footprint at `next` holds `key` outside the footprint at `own`; false
    // when the footprint at `next` leaves the grid.
    bool IsBlockedByOther(const glm::ivec2& next, const glm::ivec2& own, int w, int h, int32_t key) const;
    // One cell stricter than IsFree: x0 + w at most 87, y0 + h at most 99.
    static bool IsRectInside(const glm::ivec2& topLeft, int w, int h);
    int CountFreeNeighbours(const glm::ivec2& cell, int mode, int w, int h) const;
    // Rows first (y 0..99), x 0..87 within a row.
    std::vector<glm::ivec2> CellsWithValue(int32_t value) const;
    bool RandomCellWithValue(int32_t value, glm::ivec2& out) const;
    static GridBox BoxAround(const glm::ivec2& cell, int r);
    // BoxAround(cell, 2) cut to the side the step code points to.
    static GridBox SideBox(const glm::ivec2& cell, int code);
    // x outer, y inner; occupancy is not considered.
    std::vector<glm::ivec2> PassableCellsInBox(const GridBox& box, int mode) const;

    // ---- occupancy ----
    // Every cell but exits (4) takes the value.
    void OccupyRect(const glm::ivec2& topLeft, int w, int h, int32_t value);
    // Every cell takes its map id again.
    void RestoreRect(const glm::ivec2& topLeft, int w, int h);

    // ---- searches ----
    // The free cells (footprint w by h, free of `key`) of the nearest square ring around the
    // centre that has any: rows before columns; the centre alone when it is free itself.
    std::vector<glm::ivec2> FindFreeCellsAround(const glm::ivec2& centre, int mode, int32_t key, int w, int h) const;
    // Clears `out` and plans a route of step codes. The direct search first; then through
    // each waypoint, the shortest (before merging; ties keep the earlier waypoint). False
    // when no route was found: `out` is then empty when there are waypoints, else holds what
    // the direct search appended (the single step 0, or a partial route).
    bool FindRoute(const glm::ivec2& start, const glm::ivec2& target, int mode, int w, int h, std::vector<int>& out);
    // One search, appending to `out` (see FindRoute).
    bool SearchRoute(const glm::ivec2& start, const glm::ivec2& target, int mode, int w, int h, std::vector<int>& out);
    // The main axis toward the target, the other axis toward and away, the main axis away.
    static std::array<int, 4> ChooseDirectionOrder(const glm::ivec2& cell, const glm::ivec2& target);
    static void NodesToSteps(const std::vector<RouteNode>& nodes, std::vector<int>& out);
    // Pairs of unit steps become diagonals ({4,1} 7, {3,1} 8, {3,2} 5, {4,2} 6, either order);
    // the index moves on after every pair, merged or not.
    static void MergeDiagonals(std::vector<int>& steps);

    const std::vector<glm::ivec2>& GetWaypoints() const { return waypoints_; }
    float GetCellWidth() const { return cellW_; }
    float GetCellHeight() const { return cellH_; }

    // A search stops after this many passes (the number of cells).
    static constexpr int kMaxPasses = kCells;

private:
    static int CellIndex(const glm::ivec2& c) { return c.x * kHeight + c.y; }
    static int MapIndex(const glm::ivec2& c) { return c.y * kWidth + c.x; }
    static bool InGrid(const glm::ivec2& c) { return c.x >= 0 && c.x < kWidth && c.y >= 0 && c.y < kHeight; }
    void ReadPersLayers(const std::vector<TileLayerData>& layers);

    std::array<int32_t, kCells> cells_{};
    const std::vector<uint32_t>& mapIds_;
    const std::vector<glm::vec2>& corners_;
    float cellW_ = 16.0f;
    float cellH_ = 8.0f;
    glm::vec2 unit_{};
    std::vector<glm::ivec2> waypoints_;
    std::array<int8_t, kCells> layers_{};
    std::array<int8_t, kCells> attrs_{};

    // Search scratch, kept to avoid allocating per search: the stack, the tried flags
    // recorded per visited cell (bit d - 1 for code d), the waypoint route being measured.
    std::vector<RouteNode> stack_;
    std::array<uint8_t, kCells> visited_{};
    std::vector<int> candidate_;
};

// Shuffles over the game's generator: each element from the second on is exchanged with a
// uniformly chosen element at or before it.
template <typename T>
void RandomShuffle(std::vector<T>& items) {
    for (size_t i = 1; i < items.size(); ++i) {
        const size_t j = static_cast<size_t>(Core::Rand()) % (i + 1);
        std::swap(items[i], items[j]);
    }
}
