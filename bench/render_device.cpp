// Textured quads submitted through the render device per frame, with one texture and with
// two textures alternating quad by quad (which flushes the batch at every change).
// Reports CPU time per quad and draw calls per frame. Needs a display: run under xvfb-run,
// or with SDL_VIDEODRIVER=offscreen.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"

namespace {

void QuadsPerFrame(benchmark::State& state) {
    const int quads = int(state.range(0));
    const int textureCount = int(state.range(1));
    if (!bench::OpenLayoutDevice(state)) return;
    std::vector<Texture*> textures;
    std::vector<std::uint8_t> pixels(64 * 64 * 4, 200);
    for (int i = 0; i < textureCount; ++i) {
        textures.push_back(Core::CreateTexture(64, 64));
        Core::UploadTexturePixels(textures.back(), 0, 0, 64, 64, pixels.data());
    }
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    auto frame = [&] {
        Core::BeginRender(nullptr);
        Core::ClearRender(0, 0, 0, 255);
        for (int q = 0; q < quads; ++q) {
            const float x = float((q * 37) % 1856), y = float((q * 53) % 1016);
            const Core::BatchVertex v[4] = {{x, y, 0, 0xffffffffu, 0, 0},
                                            {x + 64, y, 0, 0xffffffffu, 1, 0},
                                            {x + 64, y + 64, 0, 0xffffffffu, 1, 1},
                                            {x, y + 64, 0, 0xffffffffu, 0, 1}};
            Core::SetTexture(textures[q % textureCount]);
            Core::DrawPrimitives(v, 4, indices, 6, Core::PrimIndexedTriangleList);
        }
        Core::EndRender();
        Core::PresentFrame();
    };
    // Warm-up: the driver builds its shader variants on first use.
    for (int i = 0; i < 3; ++i) frame();
    std::uint64_t draws = 0;
    for (auto _ : state) {
        const std::uint64_t before = Core::GetDrawCallCount();
        frame();
        draws += Core::GetDrawCallCount() - before;
    }
    state.counters["draws_per_frame"] =
        benchmark::Counter(double(draws), benchmark::Counter::kAvgIterations);
    state.counters["time_per_quad"] = benchmark::Counter(
        double(state.iterations()) * quads, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Core::ShutdownRenderDevice();
}

BENCHMARK(QuadsPerFrame)
    ->ArgNames({"quads", "textures"})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Args({5000, 1})
    ->Args({5000, 2})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
