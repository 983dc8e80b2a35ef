// The render device beside SDL_RenderGeometry, in one process: the same 64 x 64 textured
// quads per frame (1,000 and 5,000, one texture and two alternating quad by quad), and
// 1,000 sprites of one atlas through the engine's real sprite path (nodes with atlas-part
// geometry) beside the same quads handed to SDL one sprite per call.
//
// Each iteration is one frame: clear, submit every quad, then read one pixel back, which
// waits for the driver to finish the frame (nothing is presented). The CPU column is the
// main thread's CPU time (Google Benchmark's default); the driver's rasteriser threads are
// not in it. The Time column is wall time, rasterising included. Each case runs five times
// for at least half a second of wall time each; the minimum of the five is compared, and the
// program ends with the device / SDL ratio per case.
//
// The peer is SDL's own "opengl" renderer on a second window of the same size, with
// batching on and vsync off; the device's window has vsync off too. Needs a display: run
// under xvfb-run.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/Node.h"
#include "core/PartialRedraw.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"

namespace {

constexpr int kWidth = 1366;
constexpr int kHeight = 768;
constexpr int kQuadSize = 64;

// Both windows, opened once for the whole run.
struct Windows {
    SDL_GLContext deviceContext = nullptr;
    SDL_Window* peerWindow = nullptr;
    SDL_Renderer* peer = nullptr;
    std::vector<Texture*> textures;          // the device's two quad textures
    std::vector<SDL_Texture*> peerTextures;  // SDL's
    Texture* atlasTexture = nullptr;
    SDL_Texture* peerAtlas = nullptr;
    bool ok = false;

    Windows() {
        Core::RenderDeviceParams params;
        params.title = "device";
        params.width = kWidth;
        params.height = kHeight;
        params.vsync = false;
        if (!Core::InitRenderDevice(params)) return;
        // Every frame is drawn whole, as SDL's renderer draws it (the benchmark measures the
        // drawing, not the skipping of an unchanged frame).
        Core::SetPartialRedraw(false);
        deviceContext = SDL_GL_GetCurrentContext();
        // SDL's renderer makes its own (compatibility) context.
        SDL_GL_ResetAttributes();
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        peerWindow =
            SDL_CreateWindow("SDL_RenderGeometry", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL);
        peer = peerWindow ? SDL_CreateRenderer(peerWindow, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        if (!peer) return;
        SDL_RenderSetLogicalSize(peer, 1920, 1080);
        std::vector<std::uint8_t> pixels(kQuadSize * kQuadSize * 4);
        for (int i = 0; i < 2; ++i) {
            for (std::size_t p = 0; p < pixels.size(); ++p) pixels[p] = std::uint8_t(p * (i + 3));
            MakeCurrent();
            textures.push_back(Core::CreateTexture(kQuadSize, kQuadSize));
            Core::UploadTexturePixels(textures.back(), 0, 0, kQuadSize, kQuadSize, pixels.data());
            peerTextures.push_back(MakePeerTexture(kQuadSize, kQuadSize, pixels));
        }
        // A 256 x 256 atlas of sixteen 64 x 64 parts.
        std::vector<std::uint8_t> atlas(256 * 256 * 4);
        for (std::size_t p = 0; p < atlas.size(); ++p) atlas[p] = std::uint8_t(p * 5 + p / 1024);
        MakeCurrent();
        atlasTexture = Core::CreateTexture(256, 256);
        Core::UploadTexturePixels(atlasTexture, 0, 0, 256, 256, atlas.data());
        peerAtlas = MakePeerTexture(256, 256, atlas);
        ok = true;
    }

    SDL_Texture* MakePeerTexture(int w, int h, const std::vector<std::uint8_t>& rgba) {
        SDL_Texture* t = SDL_CreateTexture(peer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
        SDL_UpdateTexture(t, nullptr, rgba.data(), w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }

    void MakeCurrent() const { SDL_GL_MakeCurrent(Core::GetRenderWindow(), deviceContext); }
};

Windows& Shared() {
    static auto* windows = new Windows();  // lives until the process ends
    return *windows;
}

// Where quad q of a frame lies on the 1920 x 1080 layout.
void QuadPosition(int q, float& x, float& y) {
    x = float((q * 37) % (1920 - kQuadSize));
    y = float((q * 53) % (1080 - kQuadSize));
}

void SetCounters(benchmark::State& state, int quads, std::uint64_t draws) {
    state.counters["draws_per_frame"] = benchmark::Counter(double(draws), benchmark::Counter::kAvgIterations);
    state.counters["quads"] = double(quads);
}

// One device frame per iteration (after a warm-up in which the driver builds its shader
// variants): clear, `draw`, end the scene, read one pixel back; counts the draw calls.
template <typename Draw>
void TimeDeviceFrames(benchmark::State& state, int quads, Draw&& draw) {
    std::vector<std::uint8_t> pixel;
    auto frame = [&] {
        Core::BeginRender(nullptr);
        Core::ClearRender(0, 0, 0, 255);
        draw();
        Core::EndRender();
        Core::ReadRenderPixels(0, 0, 1, 1, pixel);
    };
    for (int i = 0; i < 3; ++i) frame();
    std::uint64_t draws = 0;
    for (auto _ : state) {
        const std::uint64_t before = Core::GetDrawCallCount();
        frame();
        draws += Core::GetDrawCallCount() - before;
    }
    SetCounters(state, quads, draws);
}

void DeviceQuads(benchmark::State& state, int quads, int textureCount) {
    Windows& w = Shared();
    if (!w.ok) return state.SkipWithError("no display");
    w.MakeCurrent();
    Core::SetProjectionTransform(glm::ortho(0.0f, 1920.0f, 1080.0f, 0.0f, -100.0f, 100.0f));
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    TimeDeviceFrames(state, quads, [&] {
        for (int q = 0; q < quads; ++q) {
            float x = 0, y = 0;
            QuadPosition(q, x, y);
            const float s = kQuadSize;
            const Core::BatchVertex v[4] = {{x, y, 0, 0xffffffffu, 0, 0},
                                            {x + s, y, 0, 0xffffffffu, 1, 0},
                                            {x + s, y + s, 0, 0xffffffffu, 1, 1},
                                            {x, y + s, 0, 0xffffffffu, 0, 1}};
            Core::SetTexture(w.textures[std::size_t(q % textureCount)]);
            Core::DrawPrimitives(v, 4, indices, 6, Core::PrimIndexedTriangleList);
        }
    });
}

void PeerQuads(benchmark::State& state, int quads, int textureCount) {
    Windows& w = Shared();
    if (!w.ok) return state.SkipWithError("no display");
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    std::uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    auto frame = [&] {
        SDL_SetRenderDrawColor(w.peer, 0, 0, 0, 255);
        SDL_RenderClear(w.peer);
        for (int q = 0; q < quads; ++q) {
            float x = 0, y = 0;
            QuadPosition(q, x, y);
            const float s = kQuadSize;
            const SDL_Color white{255, 255, 255, 255};
            const SDL_Vertex v[4] = {{{x, y}, white, {0, 0}},
                                     {{x + s, y}, white, {1, 0}},
                                     {{x + s, y + s}, white, {1, 1}},
                                     {{x, y + s}, white, {0, 1}}};
            SDL_RenderGeometry(w.peer, w.peerTextures[std::size_t(q % textureCount)], v, 4, indices, 6);
        }
        SDL_RenderReadPixels(w.peer, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
    };
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
    SetCounters(state, quads, 0);
}

// 1,000 nodes showing parts of one atlas, drawn by rendering their root.
void DeviceAtlasSprites(benchmark::State& state, int sprites) {
    Windows& w = Shared();
    if (!w.ok) return state.SkipWithError("no display");
    w.MakeCurrent();
    Core::SetProjectionTransform(glm::ortho(0.0f, 1920.0f, 1080.0f, 0.0f, -100.0f, 100.0f));
    Core::TextureSlot slot{w.atlasTexture};
    Atlas atlas;
    atlas.texture = &slot;
    atlas.width = atlas.height = 256;
    for (int p = 0; p < 16; ++p) {
        auto part = std::make_unique<TexturePart>();
        part->atlas = &atlas;
        part->x = (p % 4) * 64;
        part->y = (p / 4) * 64;
        part->w = part->h = part->oW = part->oH = 64;
        atlas.parts.push_back(std::move(part));
    }
    std::shared_ptr<Core::CNode> root = Core::CreateNode();
    for (int q = 0; q < sprites; ++q) {
        std::shared_ptr<Core::CNode> n = Core::CreateNode();
        Core::BuildQuadFromTexturePart(n->GetGeometry(), *atlas.parts[std::size_t(q % 16)]);
        float x = 0, y = 0;
        QuadPosition(q, x, y);
        n->SetPosition({x, y});
        root->attach_node(n);
    }
    TimeDeviceFrames(state, sprites, [&] { root->Render(); });
}

void PeerAtlasSprites(benchmark::State& state, int sprites) {
    Windows& w = Shared();
    if (!w.ok) return state.SkipWithError("no display");
    // Each sprite's vertices kept ready, as the nodes keep theirs.
    std::vector<SDL_Vertex> vertices;
    for (int q = 0; q < sprites; ++q) {
        float x = 0, y = 0;
        QuadPosition(q, x, y);
        const float u = float(q % 4) * 0.25f, v = float((q % 16) / 4) * 0.25f, s = 64;
        const SDL_Color white{255, 255, 255, 255};
        const SDL_Vertex quad[6] = {{{x, y}, white, {u, v}},
                                    {{x + s, y}, white, {u + 0.25f, v}},
                                    {{x + s, y + s}, white, {u + 0.25f, v + 0.25f}},
                                    {{x, y}, white, {u, v}},
                                    {{x + s, y + s}, white, {u + 0.25f, v + 0.25f}},
                                    {{x, y + s}, white, {u, v + 0.25f}}};
        vertices.insert(vertices.end(), quad, quad + 6);
    }
    std::uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    auto frame = [&] {
        SDL_SetRenderDrawColor(w.peer, 0, 0, 0, 255);
        SDL_RenderClear(w.peer);
        for (int q = 0; q < sprites; ++q)
            SDL_RenderGeometry(w.peer, w.peerAtlas, vertices.data() + q * 6, 6, nullptr, 0);
        SDL_RenderReadPixels(w.peer, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
    };
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
    SetCounters(state, sprites, 0);
}

// The console table, then the device / SDL ratio of each case's minimum CPU time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "min") {
                const std::string name = run.run_name.str();
                minimum_[name.substr(0, name.find("/min_time"))] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nmain-thread CPU, device / SDL_RenderGeometry (minimum of the repetitions):\n");
        for (const auto& [name, time] : minimum_) {
            if (name.rfind("device/", 0) != 0) continue;
            const auto peer = minimum_.find("SDL_RenderGeometry/" + name.substr(7));
            if (peer == minimum_.end() || peer->second <= 0) continue;
            std::printf("  %-28s %.2f\n", name.substr(7).c_str(), time / peer->second);
        }
    }

private:
    std::map<std::string, double> minimum_;
};

void Register() {
    auto configure = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)
            ->UseRealTime()
            ->MinTime(0.5)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", [](const std::vector<double>& v) {
                double m = v.empty() ? 0 : v[0];
                for (double x : v) m = x < m ? x : m;
                return m;
            });
    };
    for (int quads : {1000, 5000})
        for (int textures : {1, 2}) {
            const std::string name = "quads:" + std::to_string(quads) + "/textures:" + std::to_string(textures);
            configure(benchmark::RegisterBenchmark(("device/" + name).c_str(), DeviceQuads, quads, textures));
            configure(benchmark::RegisterBenchmark(("SDL_RenderGeometry/" + name).c_str(), PeerQuads, quads, textures));
        }
    configure(benchmark::RegisterBenchmark("device/atlas_sprites:1000", DeviceAtlasSprites, 1000));
    configure(benchmark::RegisterBenchmark("SDL_RenderGeometry/atlas_sprites:1000", PeerAtlasSprites, 1000));
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
