// The level on the board. Run from the build folder, whose staged game folder ("game") holds
// the maps, the scripts and the sheets (both benchmarks work inside it):
//   BuildLevel200   the 200 by 200 benchmark map (data/levels/bench_200.tmx: two layers,
//                   every cell a tile, most with a ground, a random or set gem, the border and
//                   its decorations) built through the real "init_cell" of match3.script, with
//                   the sixteen strategies a level registers (Match::AddLevelStrategies; their
//                   panels and layers are not loaded, so each skips what needs them); the
//                   map is loaded again before each iteration (not timed), since the build
//                   writes the plain tile ids back into it.
//   RenderBusiestWindow  the board's five passes over the largest window the layout shows at
//                   scale 0.8 (34 by 19 cells plus the two-cell margin), every cell with its
//                   base tile, a ground, a gem, a border and a picture; needs a display. A
//                   frame ends with one pixel read back, which waits for the driver as the
//                   game's present does: without it the main thread runs frames ahead of the
//                   rasteriser and the driver's queue grows by about 400 kB a frame, freshly
//                   faulted memory that the game never pays for. It
//                   runs first: the level build loads the board's sheets without a device,
//                   and a device opened after that would draw them untextured. "draws" is
//                   the draw calls per frame. Two runs: "whole" is the frame as the game
//                   draws it; "without_driver_draws" the same frame with the driver's GL
//                   clears, vertex uploads and draws left out (Gpu::SetDriverDrawsSkipped):
//                   the board's passes and the render device's own share of the frame.
//                   Each run opens the sheets again on its own device (ReopenEmptiedSheets).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchDevice.h"
#include "core/Atlas.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "core/TextureOpen.h"
#include "match3/board/Cell.h"
#include "match3/board/DefaultMatchStrategy.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/MatchScriptInterface.h"
#include "media/TiledMap.h"
#include "platform/gpu/DriverDraws.h"
#include "script/ScriptHost.h"
#include "script/ScriptInterface.h"

namespace {

constexpr const char* kMap = "data/levels/bench_200.tmx";

// Works inside the staged game folder; false when there is none.
bool EnterGameFolder(benchmark::State& state) {
    static const bool entered = std::filesystem::exists("game/" + std::string(kMap)) && ::chdir("game") == 0;
    if (!entered && !std::filesystem::exists(kMap)) {
        state.SkipWithError("run from a build folder with its staged game folder");
        return false;
    }
    return true;
}

// The board's layer with the game's level script.
bool LoadMatchLayer() {
    static const bool loaded = [] {
        Core::SetGameScriptRegistrar(&Match::RegisterMatchScriptInterface);
        if (!Core::RegisterScriptInterface()) return false;
        const std::string list = "/tmp/stonerow_bench_layers_" + std::to_string(::getpid()) + ".xml";
        std::ofstream(list) << R"(<Layers><Layer name="match3_layer" group="match3" script="match3.script"/></Layers>)";
        const bool ok = Core::LoadLayers(list);
        std::filesystem::remove(list);
        return ok;
    }();
    return loaded;
}

// The textures go with the device that made them: a run after the first (Google Benchmark
// runs a benchmark several times) finds the sheets' textures emptied by the device before
// and would draw them untextured. Their slots get a texture opened on this device instead;
// true when one did (the map's quads were then made with the emptied sizes).
bool ReopenEmptiedSheets(const TiledMap& map) {
    bool reopened = false;
    auto reopen = [&](Core::TextureSlot* slot, const std::string& path) {
        if (!slot || !slot->texture || slot->texture->gpu) return;
        slot->texture = Core::OpenTextureFile(path);
        reopened = true;
    };
    for (const auto& tileset : map.GetLoader()->GetTileSets()) reopen(tileset->texture, tileset->imagePath);
    for (const char* path :
         {"art/match3/board/cells_sheet.xml", "art/match3/board/chips_sheet.xml", "art/ui/items/items_atlas.xml"})
        if (Atlas* atlas = Core::IsAtlasLoaded(path) ? get_atlas(path) : nullptr)
            reopen(atlas->texture, atlas->imagePath);
    return reopened;
}

void RenderBusiestWindow(benchmark::State& state, bool withoutDriverDraws) {
    if (!EnterGameFolder(state) || !bench::OpenLayoutDevice(state)) return;
    {
        auto map = std::make_shared<TiledMap>(kMap);
        if (ReopenEmptiedSheets(*map)) map = std::make_shared<TiledMap>(kMap);
        Match::CreateGridCells();
        auto board = std::make_unique<Match::CMatchBoard>();
        board->SetMapSize(200, 200);
        board->SetScale(0.8f, 0.8f);
        board->SetOffset(-76.0f * 80, -76.0f * 80);
        board->FitViewWindowToLayout();
        Core::Geometry* border = map->GetTileGeometry(37);
        Core::Geometry* picture = map->GetTileGeometry(47);
        const Match::CellWindow& w = board->GetUpdateWindow();
        int cells = 0;
        for (int y = w.y0; y <= w.y1; ++y)
            for (int x = w.x0; x <= w.x1; ++x) {
                Match::Cell* cell = board->GetCell(x, y);
                cell->cellType = Match::CT_Normal;
                cell->tileType = 2 + (x + y) % 3;
                cell->chipType = 1 + (x * 3 + y) % 5;
                cell->updateTileTransform();
                cell->updateChipTransform();
                cell->setBorderGeometry(border, -1, 0.0f, {1.0f, 1.0f});
                cell->setCellGeometry(picture, -1, 0.0f, {1.0f, 1.0f});
                ++cells;
            }
        // One frame first: it decodes the sheets (textures load at their first draw) and
        // lets the driver build its shader variants, work the timed frames never repeat.
        Core::BeginRender(nullptr);
        board->Render();
        Core::EndRender();
        Gpu::SetDriverDrawsSkipped(withoutDriverDraws);
        std::vector<std::uint8_t> pixel;
        const std::uint64_t drawsBefore = Core::GetDrawCallCount();
        for (auto _ : state) {
            Core::BeginRender(nullptr);
            Core::ClearRender(0, 0, 0, 255);
            board->Render();
            Core::EndRender();
            Core::ReadRenderPixels(0, 0, 1, 1, pixel);  // waits for the frame, as a present would
        }
        // STONEROW_BENCH_FRAME=<file>: the whole frame's pixels (rows from the top, R, G, B, A)
        // written there, to compare the frame of two builds byte for byte.
        // A frame with no pixel drawn (now and then the window's frame reads back as the clear
        // colour alone) is an error, not a frame: two such files would compare equal.
        if (const char* out = std::getenv("STONEROW_BENCH_FRAME"); out && !withoutDriverDraws) {
            bool drawn = false;
            if (Core::ReadRenderPixels(0, 0, Core::GetRenderWidth(), Core::GetRenderHeight(), pixel)) {
                for (std::size_t i = 0; i + 3 < pixel.size() && !drawn; i += 4)
                    drawn = pixel[i] != 0 || pixel[i + 1] != 0 || pixel[i + 2] != 0;
                if (drawn)
                    std::ofstream(out, std::ios::binary)
                        .write(reinterpret_cast<const char*>(pixel.data()), std::streamsize(pixel.size()));
            }
            if (!drawn) {
                std::filesystem::remove(out);
                state.SkipWithError("the frame read back holds no drawn pixel; run again");
            }
        }
        state.counters["cells"] = cells;
        state.counters["draws"] =
            benchmark::Counter(double(Core::GetDrawCallCount() - drawsBefore), benchmark::Counter::kAvgIterations);
        board->TearDown();
    }
    Core::ShutdownRenderDevice();
}
BENCHMARK_CAPTURE(RenderBusiestWindow, whole, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderBusiestWindow, without_driver_draws, true)->Unit(benchmark::kMillisecond);

void BuildLevel200(benchmark::State& state) {
    if (!EnterGameFolder(state)) return;
    if (!LoadMatchLayer()) {
        state.SkipWithError("the level script did not load");
        return;
    }
    int chips = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto map = std::make_shared<TiledMap>(kMap);
        auto board = std::make_unique<Match::CMatchBoard>();
        board->SetMatchStrategy(Match::MakeDefaultMatchStrategy());
        Match::AddLevelStrategies(*board, true);
        state.ResumeTiming();

        board->BuildLevel(map);

        state.PauseTiming();
        chips = 0;
        for (const auto& cell : Match::GetGameField().cells) chips += cell->HasChip();
        board->TearDown();
        board.reset();
        state.ResumeTiming();
    }
    state.counters["chips"] = chips;
}
BENCHMARK(BuildLevel200)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
