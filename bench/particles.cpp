// 20,000 live particles of five emitters that share one atlas texture and one blend:
// - ParticleSimulation: one 16 ms step of every emitter (emit, age, move, retire);
// - ParticleFrame: the same step, then each emitter drawn through the drawing adapter into
//   the render device, with the frame begun, ended and presented (needs a display: run under
//   xvfb-run, or with SDL_VIDEODRIVER=offscreen).
// Reports CPU time per particle and, for frames, batches per frame (draws_per_frame) and the
// driver's draw calls per frame (driver_draws_per_frame: no more than the batches, as quad
// runs are not taken for turned quads).
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "media/ParticleSystem.h"
#include "platform/gpu/Gpu.h"
#include "platform/particles/ParticleEmitter.h"

namespace {

constexpr int kEmitters = 5;
constexpr int kPerEmitter = 4000;

// A looped emitter that keeps 4,000 particles alive: its burst refills every run, each
// particle lives as long as a run, moves, falls and spins.
std::shared_ptr<const Particles::EmitterDesc> BusyEmitter() {
    std::string xml =
        "<Effects><Emitter name=\"busy\" duration=\"60\" looped=\"true\"><area shape=\"rect\" width=\"1600\" "
        "height=\"900\"/><Particles image=\"dot.png\" blend=\"add\" burst=\"4000\" max=\"4000\" life=\"60\" "
        "speed=\"20\" speedvar=\"10\" spread=\"360\" gravity=\"0 1\" spin=\"30\" spinvar=\"20\">"
        "<size>0:8 0.5:16 1:8</size><color>0:#FFFFFF 1:#FFD070</color><alpha>0:1 1:0.5</alpha>"
        "</Particles></Emitter></Effects>";
    std::vector<Particles::EmitterDesc> out;
    std::string message;
    Particles::ReadEffects(xml.data(), out, message);
    return std::make_shared<const Particles::EmitterDesc>(out.at(0));
}

std::vector<std::unique_ptr<Particles::Emitter>> MakeEmitters(const Particles::ParticleImage& image) {
    const auto desc = BusyEmitter();
    std::vector<std::unique_ptr<Particles::Emitter>> emitters;
    for (int i = 0; i < kEmitters; ++i) {
        emitters.push_back(
            std::make_unique<Particles::Emitter>(desc, std::vector<Particles::ParticleImage>{image}, nullptr));
        emitters.back()->SetPosition(960, 540);
        emitters.back()->SetState(1);
        emitters.back()->Update(16);  // the burst: every particle is alive from here on
    }
    return emitters;
}

// Particles live a minute of game time; before that is up (3,000 frames of 16 ms) the
// emitters start a new run, outside the measured time, so every frame holds all 20,000.
void RestartBeforeTheyDie(benchmark::State& state, std::vector<std::unique_ptr<Particles::Emitter>>& emitters,
                          int& frames) {
    if (++frames < 3000) return;
    frames = 0;
    state.PauseTiming();
    for (auto& e : emitters) {
        e->SetState(0);
        e->SetState(1);
        e->Update(16);
    }
    state.ResumeTiming();
}

void SetPerParticle(benchmark::State& state) {
    state.counters["particles"] = kEmitters * kPerEmitter;
    state.counters["time_per_particle"] = benchmark::Counter(double(state.iterations()) * kEmitters * kPerEmitter,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ParticleSimulation(benchmark::State& state) {
    auto emitters = MakeEmitters({});
    int frames = 0;
    for (auto _ : state) {
        for (auto& e : emitters) e->Update(16);
        benchmark::DoNotOptimize(emitters.front()->ParticleCount());
        RestartBeforeTheyDie(state, emitters, frames);
    }
    if (emitters.front()->ParticleCount() != kPerEmitter) state.SkipWithError("particles died");
    SetPerParticle(state);
}
BENCHMARK(ParticleSimulation)->Unit(benchmark::kMicrosecond);

void ParticleFrame(benchmark::State& state) {
    if (!bench::OpenLayoutDevice(state)) return;
    // An atlas-sized texture; every particle shows the same part of it.
    Texture* atlas = Core::CreateTexture(256, 128);
    std::vector<std::uint8_t> pixels(256 * 128 * 4, 200);
    Core::UploadTexturePixels(atlas, 0, 0, 256, 128, pixels.data());
    Core::TextureSlot slot{atlas};
    Particles::ParticleImage image;
    image.texture = &slot;
    image.u0 = 190.0f / 256, image.v0 = 2.0f / 128, image.u1 = 222.0f / 256, image.v1 = 34.0f / 128;
    auto emitters = MakeEmitters(image);
    Core::CParticleDrawer drawer;
    auto frame = [&] {
        for (auto& e : emitters) e->Update(16);
        Core::BeginRender(nullptr);
        Core::ClearRender(0, 0, 0, 255);
        for (auto& e : emitters) e->Draw(glm::mat4(1.0f), 1.0f, drawer);
        Core::EndRender();
        Core::PresentFrame();
    };
    for (int i = 0; i < 3; ++i) frame();  // the driver builds its shader variants on first use
    std::uint64_t draws = 0, driverDraws = 0;
    int frames = 0;
    for (auto _ : state) {
        const std::uint64_t before = Core::GetDrawCallCount(), driverBefore = Gpu::DriverDrawCount();
        frame();
        draws += Core::GetDrawCallCount() - before;
        driverDraws += Gpu::DriverDrawCount() - driverBefore;
        RestartBeforeTheyDie(state, emitters, frames);
    }
    if (emitters.front()->ParticleCount() != kPerEmitter) state.SkipWithError("particles died");
    state.counters["draws_per_frame"] = benchmark::Counter(double(draws), benchmark::Counter::kAvgIterations);
    state.counters["driver_draws_per_frame"] =
        benchmark::Counter(double(driverDraws), benchmark::Counter::kAvgIterations);
    SetPerParticle(state);
    Core::ShutdownRenderDevice();
}
BENCHMARK(ParticleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
