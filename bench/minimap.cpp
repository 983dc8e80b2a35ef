// The mini-map's repaint on a full 200 by 200 level (every cell explored, a ground of each
// kind, crates, chests and the playable area's edge all round):
// - MiniMapPaint: the 800 by 800 pixel buffer painted from the cells;
// - MiniMapRedraw: the paint and the upload of the whole texture through the render device
//   (needs a display: run under xvfb-run).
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
            cell->cellType = (x * 7 + y) % 23 == 0 ? Match::CT_Crate : (x + y * 3) % 31 == 0 ? Match::CT_TreasureChest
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

void BM_MiniMapPaint(benchmark::State& state) {
    Core::Geometry border;
    FillLevel(border);
    auto map = MakeMap();
    for (auto _ : state) benchmark::DoNotOptimize(map->PaintCells());
    Match::ClearGameField();
}
BENCHMARK(BM_MiniMapPaint)->Unit(benchmark::kMillisecond);

void BM_MiniMapRedraw(benchmark::State& state) {
    if (!bench::OpenLayoutDevice(state)) return;
    Core::Geometry border;
    FillLevel(border);
    auto map = MakeMap();
    for (auto _ : state) {
        map->RedrawMap();
        benchmark::DoNotOptimize(map->GetPixels().data());
    }
    Match::ClearGameField();
}
BENCHMARK(BM_MiniMapRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
