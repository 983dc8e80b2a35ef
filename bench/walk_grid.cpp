// Route planning on the shipped village walk grid (the map source, read from
// content/data/persGrid/persgrid.tmx below the working folder or its parents; run it from
// the repository or a build folder). Two cases:
// - an unreachable target: the direct search runs out (its 8800 passes or its stack), then
//   every waypoint is tried, which is the worst a single call costs;
// - a dodge: a character that finds another in its way plans from each free cell of the
//   side box beside it (up to 15 calls) to its target.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "media/TiledGrid.h"
#include "village/characters/Grid.h"

namespace {

std::string FindMap() {
    std::filesystem::path dir = std::filesystem::current_path();
    for (int up = 0; up < 4; ++up, dir = dir.parent_path()) {
        const std::filesystem::path candidate = dir / "content/data/persGrid/persgrid.tmx";
        if (std::filesystem::is_regular_file(candidate)) return candidate.string();
    }
    std::fprintf(stderr, "walk_grid: content/data/persGrid/persgrid.tmx not found\n");
    std::exit(1);
}

struct Shipped {
    std::unique_ptr<TiledGrid> tiled;
    std::unique_ptr<CGrid> grid;
    Shipped() {
        tiled = std::make_unique<TiledGrid>(FindMap());
        grid = std::make_unique<CGrid>(*tiled);
    }
};

Shipped& Grid() {
    static Shipped shipped;
    return shipped;
}

// A start on the village green and its wander spot and exits.
glm::ivec2 Free(const CGrid& grid, const glm::ivec2& near) {
    const auto cells = grid.FindFreeCellsAround(near, 0, kGridBlocked, 2, 2);
    return cells.empty() ? near : cells.front();
}

void BM_FindRouteUnreachable(benchmark::State& state) {
    CGrid& grid = *Grid().grid;
    const glm::ivec2 start = Free(grid, grid.CellsWithValue(kGridWanderSpot).front());
    const glm::ivec2 target{0, 0};  // blocked ground outside the village
    std::vector<int> steps;
    // The direct search alone: a partial route means it ran all its passes.
    grid.SearchRoute(start, target, 0, 2, 2, steps);
    state.counters["direct_partial_route"] = static_cast<double>(steps.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid.FindRoute(start, target, 0, 2, 2, steps));
    }
    state.counters["waypoints"] = static_cast<double>(grid.GetWaypoints().size());
}
BENCHMARK(BM_FindRouteUnreachable)->Unit(benchmark::kMillisecond);

void BM_DodgeThroughTheSideBox(benchmark::State& state) {
    CGrid& grid = *Grid().grid;
    const std::vector<glm::ivec2> exits = grid.CellsWithValue(kGridExit);
    const glm::ivec2 start = Free(grid, grid.CellsWithValue(kGridWanderSpot).back());
    const glm::ivec2 target = Free(grid, exits.front());
    const std::vector<glm::ivec2> cells = grid.PassableCellsInBox(CGrid::SideBox(start, 2), 0);
    std::vector<int> steps;
    for (auto _ : state) {
        for (const glm::ivec2& cell : cells) benchmark::DoNotOptimize(grid.FindRoute(cell, target, 0, 2, 2, steps));
    }
    state.counters["calls"] = static_cast<double>(cells.size());
}
BENCHMARK(BM_DodgeThroughTheSideBox)->Unit(benchmark::kMillisecond);

}  // namespace
