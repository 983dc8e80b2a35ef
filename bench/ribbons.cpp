// The ribbons that trail gathered gems, each a 20-point strip along a curved fly path:
// - RibbonUpdate/100: 100 ribbons in flight, each updated (alpha and strip rebuilt) per frame;
// - RibbonUpdate/50: the same with 50 live ribbons; the per-ribbon figure is one strip rebuild;
// - RibbonFrame/50 and /100: every ribbon drawn through the render device (19 indexed quads
//   each, the strips standing still), with the frame begun, cleared, ended and one pixel read
//   back, as the render device's own benchmark does (needs a display: run under xvfb-run).
// Ribbons are staggered over their second of life and restarted when they finish, so every
// frame holds the full count. Reports CPU time per ribbon, per quad and draw calls per frame.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "core/RenderDevice.h"
#include "core/Spline.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "match3/strategies/RibbonMesh.h"

namespace {

constexpr float kFrame = 0.016f;
constexpr const char* kTexture = "bench/ribbon_streak.png";

std::vector<std::unique_ptr<CDeformLoft>> MakeRibbons(int count) {
    const std::vector<glm::vec2> shape = {{0.0f, 0.0f}, {0.3f, -0.2f}, {0.7f, 0.15f}, {1.0f, 0.0f}};
    std::vector<std::unique_ptr<CDeformLoft>> ribbons;
    for (int i = 0; i < count; ++i) {
        auto ribbon = std::make_unique<CDeformLoft>();
        ribbon->Init(20, 1.0f, kTexture, {0.0f, 0.0f}, {1.0f, 1.0f});
        const glm::vec2 start(200.0f + 15.0f * float(i), 900.0f - 4.0f * float(i));
        ribbon->SetPathStrategy(MakeFlyPathStrategy(start, {1130.0f + 2.0f * float(i % 3), 30.0f}, shape));
        ribbon->width = 30.0f;
        ribbon->tail = 0.8f;
        ribbon->color[0] = 255;
        ribbon->color[1] = 216;
        ribbon->color[2] = 58;
        // Staggered over the second (below 0.75 s, so they stay visible when drawn).
        ribbon->Update(0.7f * float(i) / float(count));
        ribbons.push_back(std::move(ribbon));
    }
    return ribbons;
}

// One frame of the owner's update: a finished ribbon starts again at once (the panel would
// replace it with a new one).
void UpdateAll(std::vector<std::unique_ptr<CDeformLoft>>& ribbons) {
    for (auto& ribbon : ribbons) {
        ribbon->Update(kFrame);
        if (ribbon->IsFinished()) ribbon->Update(0.0f);
    }
}

void BM_RibbonUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto ribbons = MakeRibbons(count);
    for (auto _ : state) {
        UpdateAll(ribbons);
        benchmark::DoNotOptimize(ribbons.front()->Point(0, 0).x);
    }
    state.counters["per_ribbon"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RibbonUpdate)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_RibbonFrame(benchmark::State& state) {
    if (!bench::OpenLayoutDevice(state)) return;
    {
        Texture* streak = Core::CreateTexture(128, 32);
        std::vector<std::uint8_t> white(128 * 32 * 4, 255);
        Core::UploadTexturePixels(streak, 0, 0, 128, 32, white.data());
        Core::GetTextureByPath(kTexture, false)->texture = streak;
        const int count = static_cast<int>(state.range(0));
        auto ribbons = MakeRibbons(count);
        std::vector<std::uint8_t> pixel;
        std::uint64_t calls = 0;
        for (auto _ : state) {
            Core::BeginRender(nullptr);
            Core::ClearRender(0, 0, 0, 255);
            const std::uint64_t before = Core::GetDrawCallCount();
            for (auto& ribbon : ribbons) ribbon->Render();
            Core::EndRender();
            calls = Core::GetDrawCallCount() - before;
            Core::ReadRenderPixels(0, 0, 1, 1, pixel);
        }
        state.counters["draw_calls"] = double(calls);
        state.counters["per_quad"] = benchmark::Counter(
            double(count) * 19.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        Core::GetTextureByPath(kTexture, false)->texture = nullptr;
    }
    Core::ShutdownRenderDevice();
}
BENCHMARK(BM_RibbonFrame)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
