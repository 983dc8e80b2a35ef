// The mini-map's repaint on a full 200 by 200 level (every cell explored, a ground of each
// kind, crates, chests and the playable area's edge all round). Each repaint follows a change:
// "cascade" clears the ground of 66 cells in the board's view (a cascade's worth, one frame's
// repaint), "whole" changes the ground of every cell (the worst case, as a revealed map).
// - MiniMapPaint: the 800 by 800 pixel buffer painted from the cells (what changed);
// - MiniMapRedraw: the paint and the upload of the changed rectangle through the render
//   device (needs a display: run under xvfb-run).
// Run from a Release build; the README gives the figures.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <rapidxml.hpp>

#include "BenchDevice.h"
#include "core/Geometry.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/panels/MiniMap.h"

namespace {

constexpr int kSide = 200;

void FillLevel(Core::Geometry& border) {
    Match::CreateGridCells();
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            Match::Cell* cell = Match::GetGridCell(x, y);
            cell->explored = true;
            cell->tileType = 1 + (x + y) % 5;
            cell->chipType = 1 + x % 5;
            cell->cellType = (x * 7 + y) % 23 == 0   ? Match::CT_Crate
                             : (x + y * 3) % 31 == 0 ? Match::CT_TreasureChest
                                                     : Match::CT_Normal;
            if (x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1) {
                cell->borderLayers.push_back(std::make_unique<Match::CellLayer>());
                cell->borderLayers.back()->geometry = &border;
                cell->borderLayers.back()->areaIndex = 0;
            }
        }
    }
}

std::shared_ptr<CMiniMap> MakeMap() {
    // rapidxml parses in place: a fresh copy each time.
    std::string text = "<MiniMap name=\"MiniMap\"><size width=\"376\" height=\"276\"/></MiniMap>";
    rapidxml::xml_document<> doc;
    doc.parse<0>(text.data());
    return std::make_shared<CMiniMap>("MiniMap", doc.first_node());
}

// Flips the ground of the changed cells between two kinds: a cascade's 66 cells in a 27 by 15
// view (rows of 11 across six rows), or every cell.
void Change(bool whole, int round) {
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool changed = whole || (y >= 90 && y < 96 && x >= 80 && x < 91);
            if (changed) Match::GetGridCell(x, y)->tileType = 1 + (x + y + round) % 2;
        }
}

void BM_MiniMapPaint(benchmark::State& state, bool whole) {
    Core::Geometry border;
    FillLevel(border);
    auto map = MakeMap();
    map->PaintCells();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Change(whole, ++round);
        state.ResumeTiming();
        benchmark::DoNotOptimize(map->PaintCells());
    }
    Match::ClearGameField();
}
BENCHMARK_CAPTURE(BM_MiniMapPaint, cascade, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MiniMapPaint, whole, true)->Unit(benchmark::kMillisecond);

void BM_MiniMapRedraw(benchmark::State& state, bool whole) {
    if (!bench::OpenLayoutDevice(state)) return;
    Core::Geometry border;
    FillLevel(border);
    auto map = MakeMap();
    map->RedrawMap();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Change(whole, ++round);
        state.ResumeTiming();
        map->RedrawMap();
        benchmark::DoNotOptimize(map->GetPixels().data());
    }
    Match::ClearGameField();
}
BENCHMARK_CAPTURE(BM_MiniMapRedraw, cascade, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MiniMapRedraw, whole, true)->Unit(benchmark::kMillisecond);

}  // namespace
