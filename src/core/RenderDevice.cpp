// The render device over our GPU layer: window, batch, states and frame bracketing.
#include "core/RenderDevice.h"
#include "core/PartialRedraw.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Log.h"
#include "core/Texture.h"
#include "platform/gpu/Gpu.h"

namespace Core {

// Internal to the texture code: destroys every texture of both lists (at shutdown).
void DestroyAllTextures();

namespace {

struct DeviceState {
    RenderDeviceParams params;
    SDL_Window* window = nullptr;
    bool open = false;
    bool sceneOpen = false;
    BatchVertex vertices[kBatchVertexCapacity];
    std::uint16_t indices[kBatchIndexCapacity];
    unsigned vertexCount = 0;
    unsigned indexCount = 0;
    int kind = PrimTriangleList;
    Texture* texture = nullptr;
    int filter = 0;  // sampler states of the bound texture
    int addressMode = 0;
    Texture* target = nullptr;
    bool batching = true;  // false: every call is drawn on its own
    int blendMode = BlendAlpha;
    std::uint64_t drawCalls = 0;
    std::uint64_t targetChoices = 0;  // scenes opened on another target than the one before
    // The window's viewport as fractions of its size (a letterbox in fullscreen); set again
    // whenever the window becomes the target.
    float viewport[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // What a draw is culled against: projection x view (as the device draws with it) and
    // the current viewport's size in pixels.
    glm::mat4 projection{1.0f};
    glm::mat4 view{1.0f};
    glm::mat4 matrix{1.0f};
    int viewportWidth = 1;
    int viewportHeight = 1;
    // StatesAheadSampleTextures: made at its first call, released with the device.
    std::vector<Texture*> statesAheadSamples;
};

// Built on first use (nothing global is built before main).
DeviceState& State() {
    static DeviceState* state = new DeviceState();
    return *state;
}

// The window's size in drawable pixels (on a high-density screen larger than its size in
// window units, which the mouse uses).
void ReadDrawableSize(DeviceState& s) { SDL_GL_GetDrawableSize(s.window, &s.params.width, &s.params.height); }

void ApplyWindowViewport(DeviceState& s) {
    const float* v = s.viewport;
    s.viewportWidth = int(float(s.params.width) * v[2]);
    s.viewportHeight = int(float(s.params.height) * v[3]);
    Gpu::SetViewport(int(float(s.params.width) * v[0]), int(float(s.params.height) * v[1]), s.viewportWidth,
                     s.viewportHeight);
}

const BatchVertex& VertexAt(const BatchVertex* vertices, unsigned i) { return vertices[i]; }
const BatchVertex& VertexAt(const BatchVertex* const (&vertices)[4], unsigned i) { return *vertices[i]; }

// True when every vertex lies beyond one and the same edge of the viewport (left, right,
// above or below; depth is not looked at): such a draw colours no pixel. The edges are
// pushed out by two pixels, more than the device's half-pixel shift of pixel centres and
// the rasteriser's reach past a line's or a triangle's ends, so a draw that could touch the
// viewport's outermost pixels is kept. A vertex at or behind the eye (w <= 0) or not a
// number keeps the draw.
template <typename Vertices>
bool LiesWhollyOutside(const DeviceState& s, const Vertices& vertices, unsigned count) {
    const glm::mat4& m = s.matrix;
    const float limitX = 1.0f + 4.0f / float(std::max(s.viewportWidth, 1));
    const float limitY = 1.0f + 4.0f / float(std::max(s.viewportHeight, 1));
    unsigned sides = 15;  // left, right, below, above: the sides every vertex so far lies on
    for (unsigned i = 0; i < count && sides; ++i) {
        const BatchVertex& v = VertexAt(vertices, i);
        const float x = m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0];
        const float y = m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1];
        const float w = m[0][3] * v.x + m[1][3] * v.y + m[2][3] * v.z + m[3][3];
        if (!(w > 0.0f)) return false;
        const float wx = limitX * w, wy = limitY * w;
        sides &= unsigned(x < -wx) | unsigned(x > wx) << 1 | unsigned(y < -wy) << 2 | unsigned(y > wy) << 3;
    }
    return sides != 0;
}

bool RenderDeviceSameVertex(const BatchVertex& a, const BatchVertex& b) {
    return std::memcmp(&a, &b, sizeof(BatchVertex)) == 0;
}

// Whether the six list vertices from `v` on are one quad's two triangles a b c, a c d.
bool IsListQuad(const BatchVertex* v) {
    return RenderDeviceSameVertex(v[3], v[0]) && RenderDeviceSameVertex(v[4], v[2]);
}

// The vertices StoreList keeps of a list's first `count` vertices (whole triangles).
unsigned StoredListVertices(const BatchVertex* v, unsigned count) {
    unsigned stored = 0;
    for (unsigned i = 0; i < count;) {
        const bool quad = i + 6 <= count && IsListQuad(v + i);
        stored += quad ? 4 : 3;
        i += quad ? 6 : 3;
    }
    return stored;
}

// Stores a list's first `count` vertices (whole triangles) at `out` and one index per list
// vertex at `indices`, raised by `base`; a quad's repeated corners are stored once.
void StoreList(const BatchVertex* v, unsigned count, BatchVertex* out, unsigned base, std::uint16_t* indices) {
    unsigned next = base;
    for (unsigned i = 0; i < count;) {
        if (i + 6 <= count && IsListQuad(v + i)) {
            out[0] = v[i], out[1] = v[i + 1], out[2] = v[i + 2], out[3] = v[i + 5];
            const std::uint16_t a = std::uint16_t(next), b = std::uint16_t(next + 1);
            const std::uint16_t c = std::uint16_t(next + 2), d = std::uint16_t(next + 3);
            indices[0] = a, indices[1] = b, indices[2] = c, indices[3] = a, indices[4] = c, indices[5] = d;
            out += 4, indices += 6, next += 4, i += 6;
        } else {
            out[0] = v[i], out[1] = v[i + 1], out[2] = v[i + 2];
            for (unsigned k = 0; k < 3; ++k) indices[k] = std::uint16_t(next + k);
            out += 3, indices += 3, next += 3, i += 3;
        }
    }
}

}  // namespace

bool InitRenderDevice(RenderDeviceParams params) {
    DeviceState& s = State();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        LogPrint("Can't init SDL %s\n", SDL_GetError());
        return false;
    }
    s.params = params;
    if (params.width == 0 || params.height == 0) {
        LogPrint("Invalid size\n");
        return false;
    }
    Gpu::PrepareWindowAttributes();
    s.window = SDL_CreateWindow(
        params.title, params.x, params.y, params.width, params.height,
        SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL | (params.fullscreen ? Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u));
    if (!s.window) {
        LogPrint("Can't create window %s\n", SDL_GetError());
        return false;
    }
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(s.window), &mode) != 0 || mode.format == 0) {
        LogPrint("Can't determine desktop video mode\n");
        return false;
    }
    std::string error;
    if (!Gpu::Open(s.window, params.vsync, kBatchVertexCapacity, kBatchIndexCapacity, error)) {
        LogPrint("Can't create D3D device\n");
        LogSdl("OpenGL 3.3 core context: %s", error.c_str());
        return false;
    }
    LogPrint("D3D Driver : %s\n", Gpu::RendererName().c_str());
    LogPrint("Description : %s\n", Gpu::VendorName().c_str());
    LogPrint("Version : %s\n", Gpu::VersionName().c_str());
    LogPrint("Hardware Vertex-processing device selected\n");
    s.open = true;
    if (!CreateDeviceResources()) {
        LogPrint("Failed to init defaults\n");
        return false;
    }
    SetProjectionTransform(glm::mat4(1.0f));
    SetViewTransform(glm::mat4(1.0f));
    return true;
}

bool CreateDeviceResources() {
    DeviceState& s = State();
    if (!s.open) return false;
    // The window's frame buffer follows the window; render targets and buffers are never
    // lost on OpenGL, so only the size, the binding and the states are set again.
    ReadDrawableSize(s);
    Gpu::SetRenderTarget(nullptr, s.params.width, s.params.height);
    ApplyWindowViewport(s);
    s.target = nullptr;
    Gpu::SetFixedStates();
    s.blendMode = BlendAlpha;
    s.vertexCount = 0;
    s.indexCount = 0;
    s.kind = PrimTriangleList;
    s.texture = nullptr;
    s.filter = 0;
    s.addressMode = 0;
    Gpu::BindTexture(nullptr, 1, 0);
    return true;
}

bool BeginRender(Texture* target) {
    DeviceState& s = State();
    if (s.sceneOpen) {
        LogPrint("Already rendering\n");
        return false;
    }
    if (!s.open) return false;
    if (target && !target->renderTarget) return false;
    if (target != s.target) {
        ++s.targetChoices;
        if (!Gpu::SetRenderTarget(target ? target->gpu : nullptr, s.params.width, s.params.height)) {
            LogPrint("Can't set render target\n");
            return false;
        }
        s.target = target;
        // A render target is drawn whole; the window keeps its letterbox.
        if (target) {
            s.viewportWidth = target->gpu ? target->gpu->width : target->width;
            s.viewportHeight = target->gpu ? target->gpu->height : target->height;
        } else {
            ApplyWindowViewport(s);
        }
    }
    s.sceneOpen = true;
    return true;
}

void ClearRender(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (!State().open) return;
    Gpu::Clear(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

bool IsSceneOpen() { return State().sceneOpen; }

namespace {

// A break in the open scene for a scene of another kind: made, it saves the open scene's
// target and transforms and ends it (drawing what it batched); gone, it opens that scene
// again on its target and sets its projection and view back. With no scene open, none is
// opened again: the target left as the break's draws left it, or bound again (its viewport
// set again) and left closed.
class SceneBreak {
public:
    enum class Unopened { TargetLeft, TargetBound };

    explicit SceneBreak(Unopened unopened)
        : open_(IsSceneOpen()),
          bindTarget_(unopened == Unopened::TargetBound),
          target_(GetRenderTarget()),
          projection_(GetProjectionTransform()),
          view_(GetViewTransform()) {
        EndRender();
    }
    ~SceneBreak() {
        if (open_) {
            BeginRender(target_);
        } else if (bindTarget_ && BeginRender(target_)) {
            EndRender();
        }
        SetProjectionTransform(projection_);
        SetViewTransform(view_);
    }
    SceneBreak(const SceneBreak&) = delete;
    SceneBreak& operator=(const SceneBreak&) = delete;

private:
    bool open_;
    bool bindTarget_;
    Texture* target_;
    glm::mat4 projection_;
    glm::mat4 view_;
};

void StatesAhead(const std::function<void()>& draw, bool makeTextures, bool targets) {
    DeviceState& s = State();
    if (!s.open || (s.sceneOpen && !targets)) return;
    // A scene open is closed meanwhile and opened again on its target, with its transforms.
    const SceneBreak saved(SceneBreak::Unopened::TargetLeft);
    Gpu::BeginStatesAhead(targets);
    if (BeginRender(nullptr)) {
        draw();
        EndRender();
    }
    Gpu::EndStatesAhead(makeTextures);
}

}  // namespace

void MakeWindowDrawingStatesAhead(const std::function<void()>& draw, bool makeTextures) {
    StatesAhead(draw, makeTextures, false);
}

void MakeDrawingStatesAhead(const std::function<void()>& draw, bool makeTextures) {
    StatesAhead(draw, makeTextures, true);
}

void DrawStatesAheadQuad(std::uint32_t color, float reach) {
    static constexpr std::uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    const BatchVertex v[4] = {{0.3f, 0.3f, 0.0f, color, 0.0f, 0.0f},
                              {9.7f, 0.3f, 0.0f, color, reach, 0.0f},
                              {9.7f, 9.7f, 0.0f, color, reach, reach},
                              {0.3f, 9.7f, 0.0f, color, 0.0f, reach}};
    DrawPrimitives(v, 4, kQuad, 6, PrimIndexedTriangleList);
}

const std::vector<Texture*>& StatesAheadSampleTextures() {
    std::vector<Texture*>& textures = State().statesAheadSamples;
    // One destroyed meanwhile (its record emptied) has them made again.
    if (std::all_of(textures.begin(), textures.end(), [](const Texture* t) { return t->gpu; }) &&
        (!textures.empty() || !State().open))
        return textures;
    for (Texture* texture : textures) DestroyTexture(texture);
    textures.clear();
    struct Sample {
        int width, height;
        std::uint8_t r, g, b;
    };
    constexpr Sample kSamples[] = {{4, 4, 255, 255, 255}, {3, 5, 255, 255, 255}, {4, 4, 128, 128, 128},
                                   {3, 5, 128, 128, 128}, {4, 4, 200, 120, 40},  {3, 5, 200, 120, 40}};
    for (const Sample& sample : kSamples) {
        std::vector<std::uint8_t> rgba(std::size_t(sample.width * sample.height) * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = sample.r;
            rgba[i + 1] = sample.g;
            rgba[i + 2] = sample.b;
            rgba[i + 3] = std::uint8_t(i * 13);
        }
        if (Texture* texture = CreateTexture(sample.width, sample.height, rgba.data())) textures.push_back(texture);
    }
    return textures;
}

Texture* GetRenderTarget() { return State().target; }

bool RenderInto(Texture* target, const std::function<void()>& draw) {
    // Back to the window (or the target that was open) after it, its viewport set again.
    const SceneBreak saved(SceneBreak::Unopened::TargetBound);
    const bool drawn = BeginRender(target);
    if (drawn) {
        draw();
        EndRender();
    }
    return drawn;
}

void EndRender() {
    DeviceState& s = State();
    if (!s.sceneOpen) return;
    FlushBatch();
    s.sceneOpen = false;
}

void PresentFrame() {
    DeviceState& s = State();
    if (s.sceneOpen || !s.open) return;
    Gpu::Present(s.window);
}

void ShowWholeFrame() { Gpu::ShowWholeFrame(); }

void SetPartialRedraw(bool on) {
    FlushBatch();
    Gpu::SetPartialRedraw(on);
}

long long GetLastShownPixels() { return Gpu::LastRedrawnPixels(); }

bool IsPartialRedrawOn() { return Gpu::IsPartialRedraw(); }

bool IsSoftwareDrawPath() { return Gpu::IsSoftwarePath(); }

void KeepRenderTargetFrames(Texture* target) {
    if (target && target->renderTarget) Gpu::KeepTargetFrames(target->gpu, true);
}

long long GetLastTargetRedrawnPixels(const Texture* target) {
    return target ? Gpu::LastTargetRedrawnPixels(target->gpu) : 0;
}

std::vector<std::array<int, 4>> GetKeptTargetDrawnBoxes(Texture* target) {
    if (!target || !target->renderTarget) return {};
    FlushBatch();
    return Gpu::KeptTargetDrawnBoxes(target->gpu);
}

void DrawPrimitives(const BatchVertex* vertices, unsigned vertexCount, const std::uint16_t* indices,
                    unsigned indexCount, PrimitiveKind kind) {
    DeviceState& s = State();
    if (!s.sceneOpen) {
        LogPrint("Start before rendering\n");
        return;
    }
    const bool indexed = kind == PrimIndexedTriangleList;
    if (indexed && (!indices || indexCount == 0)) {
        LogPrint("Failed processing indexed vertices\n");
        return;
    }
    if (!vertices) return;
    // Only the indexed kind reads indices; each call adds whole triangles only, so that a
    // stray index never shifts the triangles of the calls batched after it.
    if (!indexed) indexCount = 0;
    // An index past the call's vertices would make the driver read outside the buffer.
    for (unsigned i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) {
            LogPrint("Index %u past the %u vertices of a draw\n", unsigned(indices[i]), vertexCount);
            return;
        }
    }
    if (vertexCount == 0) return;
    // A draw wholly outside the viewport changes no pixel: it is left out of the batch (the
    // margin cells of the board, sprites scrolled off screen).
    if (LiesWhollyOutside(s, vertices, vertexCount)) return;
    // Triangle lists join the indexed batch with indices of their own, so sprites and quads
    // of one texture draw in one call whichever kind they were built as.
    const bool list = kind == PrimTriangleList;
    const int batchKind = list ? int(PrimIndexedTriangleList) : int(kind);
    const unsigned added = list ? vertexCount / 3 * 3 : indexCount / 3 * 3;
    // A call larger than the buffers could never fit, even after a flush.
    if (vertexCount > kBatchVertexCapacity || indexCount > kBatchIndexCapacity) {
        LogPrint("Too many vertices or indices in one draw (%u, %u)\n", vertexCount, indexCount);
        return;
    }
    // A list's quads (corners a b c, then a c d, as sprites are built) are stored as their
    // four corners: the same two triangles, two vertices fewer for the driver to shade.
    const unsigned stored = list ? StoredListVertices(vertices, added) : vertexCount;
    if (s.vertexCount + stored > kBatchVertexCapacity || s.indexCount + added > kBatchIndexCapacity ||
        batchKind != s.kind)
        FlushBatch();
    std::uint16_t* out = s.indices + s.indexCount;
    const unsigned base = s.vertexCount;
    if (list) {
        StoreList(vertices, added, s.vertices + base, base, out);
    } else {
        for (unsigned i = 0; i < added; ++i) out[i] = std::uint16_t(indices[i] + base);
        std::memcpy(s.vertices + base, vertices, vertexCount * sizeof(BatchVertex));
    }
    s.indexCount += added;
    s.vertexCount += stored;
    s.kind = batchKind;
    if (!s.batching) FlushBatch();
}

void DrawQuad(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, const BatchVertex& d) {
    DeviceState& s = State();
    if (!s.sceneOpen) {
        LogPrint("Start before rendering\n");
        return;
    }
    const BatchVertex* corners[4] = {&a, &b, &c, &d};
    if (LiesWhollyOutside(s, corners, 4)) return;
    if (s.vertexCount + 4 > kBatchVertexCapacity || s.indexCount + 6 > kBatchIndexCapacity ||
        s.kind != int(PrimIndexedTriangleList))
        FlushBatch();
    BatchVertex* out = s.vertices + s.vertexCount;
    out[0] = a, out[1] = b, out[2] = c, out[3] = d;
    std::uint16_t* indices = s.indices + s.indexCount;
    const auto first = std::uint16_t(s.vertexCount);
    indices[0] = first, indices[1] = std::uint16_t(first + 1), indices[2] = std::uint16_t(first + 2);
    indices[3] = first, indices[4] = std::uint16_t(first + 2), indices[5] = std::uint16_t(first + 3);
    s.vertexCount += 4;
    s.indexCount += 6;
    s.kind = PrimIndexedTriangleList;
    if (!s.batching) FlushBatch();
}

void FlushBatch() {
    DeviceState& s = State();
    if (!s.sceneOpen) return;
    if (Gpu::Draw(s.kind, s.vertices, s.vertexCount, s.indices, s.indexCount)) ++s.drawCalls;
    s.vertexCount = 0;
    s.indexCount = 0;
}

void SetBatching(bool on) {
    FlushBatch();
    State().batching = on;
}

void SetBlendMode(int mode) {
    DeviceState& s = State();
    if (mode == s.blendMode) return;
    FlushBatch();
    s.blendMode = mode;
    Gpu::SetBlendMode(mode);
}

void SetTexture(Texture* texture) {
    DeviceState& s = State();
    // The sampler states travel with the texture: the same texture with another filter or
    // address mode is a change too.
    const int filter = texture ? texture->filter : 0;
    const int address = texture ? texture->addressMode : 0;
    if (texture == s.texture && filter == s.filter && address == s.addressMode) return;
    FlushBatch();
    s.texture = texture;
    s.filter = filter;
    s.addressMode = address;
    if (texture)
        Gpu::BindTexture(texture->gpu, texture->filter, texture->addressMode);
    else
        Gpu::BindTexture(nullptr, 1, 0);
}

void DrawPendingUses(const Texture* texture) {
    const DeviceState& s = State();
    if (texture && (texture == s.texture || texture == s.target)) FlushBatch();
}

void SetProjectionTransform(const glm::mat4& matrix) {
    DeviceState& s = State();
    FlushBatch();
    s.projection = matrix;
    s.matrix = s.projection * s.view;
    Gpu::SetProjection(matrix);
}

void SetViewTransform(const glm::mat4& matrix) {
    DeviceState& s = State();
    FlushBatch();
    s.view = matrix;
    s.matrix = s.projection * s.view;
    Gpu::SetView(matrix);
}

glm::mat4 GetProjectionTransform() { return State().projection; }

glm::mat4 GetViewTransform() { return State().view; }

WindowPixels GetWindowPixels() {
    const DeviceState& s = State();
    WindowPixels p;
    const float* v = s.viewport;
    p.viewport[0] = int(float(s.params.width) * v[0]);
    p.viewport[1] = int(float(s.params.height) * v[1]);
    p.viewport[2] = int(float(s.params.width) * v[2]);
    p.viewport[3] = int(float(s.params.height) * v[3]);
    // A window pixel's centre lies half a pixel in from its edges (the device's shift), so
    // normalised x maps to left + (x + 1) / 2 x width pixels and y to top + (1 - y) / 2 x
    // height rows.
    const glm::mat4& m = s.projection;
    const float w = float(p.viewport[2]), h = float(p.viewport[3]);
    p.scale = {m[0][0] * 0.5f * w, -m[1][1] * 0.5f * h};
    p.origin = {float(p.viewport[0]) + (m[3][0] + 1.0f) * 0.5f * w, float(p.viewport[1]) + (1.0f - m[3][1]) * 0.5f * h};
    return p;
}

void SetViewport(float x, float y, float width, float height) {
    DeviceState& s = State();
    FlushBatch();
    if (s.target) {
        s.viewportWidth = int(float(s.params.width) * width);
        s.viewportHeight = int(float(s.params.height) * height);
        Gpu::SetViewport(int(float(s.params.width) * x), int(float(s.params.height) * y), s.viewportWidth,
                         s.viewportHeight);
        return;
    }
    s.viewport[0] = x;
    s.viewport[1] = y;
    s.viewport[2] = width;
    s.viewport[3] = height;
    ApplyWindowViewport(s);
}

void RecreateSwapChain() {
    DeviceState& s = State();
    if (!s.open) return;
    FlushBatch();
    ReadDrawableSize(s);
    // The new frame buffer is shown whole until the window mode sets its viewport.
    s.viewport[0] = s.viewport[1] = 0.0f;
    s.viewport[2] = s.viewport[3] = 1.0f;
    Gpu::SetRenderTarget(nullptr, s.params.width, s.params.height);
    s.target = nullptr;
    s.viewportWidth = s.params.width;
    s.viewportHeight = s.params.height;
}

bool IsWideScreen() {
    const DeviceState& s = State();
    if (s.params.height == 0) return false;
    return float(s.params.width) / float(s.params.height) > 1.4f;
}

SDL_Window* GetRenderWindow() { return State().window; }

bool IsSwapSynchronised() { return State().open && Gpu::IsSwapSynchronised(); }

int GetDisplayRefreshRate() {
    const DeviceState& s = State();
    if (!s.window) return 0;
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(s.window, &mode) != 0) return 0;
    return mode.refresh_rate;
}

void ShutdownRenderDevice() {
    DeviceState& s = State();
    // Pictures still being decoded are not waited for: they go with their textures.
    Gpu::WaitForDecodes(false);
    DestroyAllTextures();
    s.statesAheadSamples.clear();
    Gpu::Close();
    Gpu::WaitForDecodes(true);
    if (s.window) SDL_DestroyWindow(s.window);
    s.window = nullptr;
    s.open = false;
    s.sceneOpen = false;
    s.vertexCount = 0;
    s.indexCount = 0;
    s.texture = nullptr;
    s.filter = 0;
    s.addressMode = 0;
    s.target = nullptr;
    s.blendMode = BlendAlpha;
    s.kind = PrimTriangleList;
    s.batching = true;
    s.viewport[0] = s.viewport[1] = 0.0f;
    s.viewport[2] = s.viewport[3] = 1.0f;
    s.projection = s.view = s.matrix = glm::mat4(1.0f);
    s.viewportWidth = s.viewportHeight = 1;
    SDL_Quit();
}

int GetBlendMode() { return State().blendMode; }
Texture* GetCurrentTexture() { return State().texture; }
int GetRenderWidth() { return State().params.width; }
int GetRenderHeight() { return State().params.height; }
unsigned GetBatchedVertexCount() { return State().vertexCount; }
unsigned GetBatchedIndexCount() { return State().indexCount; }
const std::uint16_t* GetBatchedIndices() { return State().indices; }
std::uint64_t GetRenderTargetChoices() { return State().targetChoices; }

std::uint64_t GetDrawCallCount() { return State().drawCalls; }

bool ReadRenderPixels(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba) {
    if (!State().open) {
        rgba.clear();
        return false;
    }
    return Gpu::ReadPixels(x, y, width, height, rgba);
}

}  // namespace Core
