// OpenGL 3.3 core implementation of the device. Functions are linked directly from
// libOpenGL (GL_GLEXT_PROTOTYPES).
#include "platform/gpu/Gpu.h"

#include <GL/glcorearb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <future>
#include <utility>

#include <glm/gtc/type_ptr.hpp>

#include <SDL_syswm.h>

#include "platform/os/Memory.h"

#include <dlfcn.h>
#if defined(__SANITIZE_ADDRESS__)
#include <link.h>
#endif

namespace Gpu {

// Set only through DriverDraws.h (benchmarks and tests): the GL calls that clear, upload and
// draw are left out.
bool g_DriverDrawsSkipped = false;

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec4 a_Color;
layout(location = 2) in vec2 a_Uv;
uniform mat4 u_Matrix;
// xy: shift (in clip units per w) that puts pixel centres on whole window coordinates;
// z: 1 for the window, -1 for render targets (whose rows are stored from the top).
uniform vec3 u_Target;
out vec4 v_Color;
out vec2 v_Uv;
void main() {
    vec4 p = u_Matrix * vec4(a_Position, 1.0);
    p.y *= u_Target.z;
    p.xy += u_Target.xy * p.w;
    gl_Position = p;
    v_Color = a_Color;
    v_Uv = a_Uv;
}
)";

// Stage 0: colour = texture x diffuse (or texture + diffuse), alpha = texture x diffuse;
// alpha test: pixels whose alpha is below 1 of 255 are discarded.
const char* kFragmentShader = R"(#version 330 core
in vec4 v_Color;
in vec2 v_Uv;
uniform sampler2D u_Texture;
uniform int u_AddColor;
out vec4 o_Color;
void main() {
    vec4 t = texture(u_Texture, v_Uv);
    vec4 c;
    c.rgb = (u_AddColor != 0) ? min(t.rgb + v_Color.rgb, vec3(1.0)) : t.rgb * v_Color.rgb;
    c.a = t.a * v_Color.a;
    if (c.a < 0.5 / 255.0) discard;
    o_Color = c;
}
)";

using CopySubBuffer = void (*)(Display*, ::Window, int, int, int, int);

// A rectangle of the window's frame buffer: x0, y0, x1, y1 (GL rows).
using Box = std::array<int, 4>;

// A draw (or a clear) with every state it is drawn with.
struct Command {
    bool clear = false;
    float color[4] = {};
    GLenum mode = GL_TRIANGLES;
    bool indexed = false;
    long count = 0;
    Texture* texture = nullptr;  // null: the white texture
    std::uint64_t version = 0;
    GLint filter = GL_LINEAR;
    GLint address = GL_CLAMP_TO_EDGE;
    int blend = 1;
    glm::mat4 matrix{1.0f};
    Texture* target = nullptr;   // null: the window
    int viewport[4] = {};        // x, y (GL, from the bottom), width, height
    unsigned firstVertex = 0;    // into the frame's vertex and index copies
    unsigned vertexCount = 0;
    unsigned firstIndex = 0;
    unsigned indexCount = 0;
    int box[4] = {};             // pixels the command may touch: x0, y0, x1, y1 (GL rows)
    int cover[4] = {};           // pixels it surely paints opaque (whatever was below), or none
};

// The window's draws of one frame, in order, with copies of their vertices and indices.
struct FrameRecord {
    std::vector<Command> commands;
    std::vector<BatchVertex> vertices;
    std::vector<std::uint16_t> indices;
    // Some of its commands were issued with the driver's draws skipped: the frame buffer
    // does not hold this frame, so the next one is not compared with it.
    bool undrawn = false;
    // A texture one of its draws reads was released since: the record may not be drawn again.
    bool released = false;
    void Clear() {
        commands.clear();
        vertices.clear();
        indices.clear();
        undrawn = false;
        released = false;
    }
};

// What the GL context is set to (so that states are set only when they change).
struct Applied {
    GLuint framebuffer = ~0u;
    GLuint texture = 0;
    GLint filter = GL_LINEAR;
    GLint address = GL_CLAMP_TO_EDGE;
    int blend = -1;
    bool matrixSet = false;
    glm::mat4 matrix{1.0f};
    float target[3] = {0.0f, 0.0f, 0.0f};
    bool targetSet = false;
    int viewport[4] = {-1, -1, -1, -1};
};

struct State {
    SDL_GLContext context = nullptr;
    // GL_MAX_TEXTURE_SIZE, read once when the context opens so that image loaders on worker
    // threads can check sizes without a GL call.
    int maxTextureSize = 0;
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint sampler = 0;
    GLuint whiteTexture = 0;
    GLint matrixLocation = -1;
    GLint targetLocation = -1;
    GLint addColorLocation = -1;
    unsigned vertexCapacity = 0;
    unsigned indexCapacity = 0;
    unsigned vertexOffset = 0;  // where the next batch is appended in the dynamic buffers
    unsigned indexOffset = 0;
    unsigned orphans = 0;       // times the dynamic buffers were given up for fresh storage
    bool swapSynchronised = false;  // vsync was asked for and the driver took it
    // The states the next draw is made with.
    glm::mat4 projection{1.0f};
    glm::mat4 view{1.0f};
    Texture* texture = nullptr;
    GLint filter = GL_LINEAR;
    GLint address = GL_CLAMP_TO_EDGE;
    int blend = 1;
    Texture* target = nullptr;  // null: the window
    int targetWidth = 0;
    int targetHeight = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    int viewport[4] = {0, 0, 1, 1};  // GL coordinates
    Applied applied;
    // Partial redraw: the window's back buffer is never swapped, only the rectangles that
    // changed are copied to the window (GLX_MESA_copy_sub_buffer), so it keeps the last frame.
    CopySubBuffer copySubBuffer = nullptr;
    Display* display = nullptr;
    ::Window drawable = 0;
    bool partialAllowed = true;  // SetPartialRedraw
    bool partialRedraw = false;  // allowed, and the window can show part of its back buffer
    // The next frame is shown by a real swap (which also takes a new window size); the back
    // buffer is then undefined, so the frame after it is drawn and copied whole.
    bool swapNext = true;
    std::vector<Box> shown;      // what this frame changed in the back buffer, apart
    FrameRecord frame;        // this frame's window draws
    FrameRecord previous;     // the frame the window's frame buffer holds
    bool previousValid = false;
    std::size_t issued = 0;   // commands of `frame` already drawn
    bool drawAtOnce = false;  // the rest of this frame is drawn as it comes
    long long lastRedrawn = 0;
    // A texture of 1 MB or more went this frame: the heap may hold its storage (textures made
    // at the start come from there), handed back after the frame.
    bool releaseFreed = false;
};

State g_State;

GLuint CompileShader(GLenum type, const char* source, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

std::string GlString(GLenum name) {
    if (!g_State.context) return {};
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

// Under AddressSanitizer: the GL driver and the libraries SDL loads are unloaded again when
// the display closes, and allocations they keep for the process then show up as leaks of an
// unknown module that no suppression can name. Pinning every library loaded so far keeps
// them named (tests/lsan.supp lists them).
void PinLoadedLibraries() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0])
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

// GLX_MESA_copy_sub_buffer on an X11 window, when the display offers it.
void FindCopySubBuffer(SDL_Window* window) {
    State& s = g_State;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    using QueryExtensions = const char* (*)(Display*, int);
    auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    auto copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    if (!query || !copy) return;
    const char* extensions = query(info.info.x11.display, DefaultScreen(info.info.x11.display));
    if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer")) return;
    s.display = info.info.x11.display;
    s.drawable = info.info.x11.window;
    s.copySubBuffer = copy;
    s.partialRedraw = s.partialAllowed;
}

// True unless the X server holds the window at another size than the frame was drawn for
// (a size change still on its way, or one the window never got, as a full screen asked for
// without a window manager): copying a part of the frame then names pixels outside the
// window's buffer, which the server refuses with an error that ends the program. When the
// server cannot be asked, the sizes count as equal.
bool DrawableHasFrameSize() {
    using GetGeometry = int (*)(Display*, ::Window, ::Window*, int*, int*, unsigned*, unsigned*,
                                unsigned*, unsigned*);
    static const GetGeometry getGeometry = [] {
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return x11 ? reinterpret_cast<GetGeometry>(dlsym(x11, "XGetGeometry")) : nullptr;
    }();
    const State& s = g_State;
    if (!getGeometry || !s.display || !s.drawable) return true;
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!getGeometry(s.display, s.drawable, &root, &x, &y, &width, &height, &border, &depth)) return true;
    return int(width) == s.windowWidth && int(height) == s.windowHeight;
}

std::uint64_t NextVersion() {
    static std::uint64_t version = 0;
    return ++version;
}

// --- Applying the states of a command to the context ---

GLuint WindowFramebuffer();

void ApplyFramebuffer(GLuint framebuffer) {
    if (g_State.applied.framebuffer == framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    g_State.applied.framebuffer = framebuffer;
}

void ApplyBlend(int mode) {
    if (g_State.applied.blend == mode) return;
    switch (mode) {
        case 0:
        case 1:
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case 2: glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ONE, GL_ONE); break;
        case 3: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
        case 4: glBlendFunc(GL_ONE, GL_ZERO); break;
        default: return;
    }
    const bool addWas = g_State.applied.blend == 0;
    if (g_State.applied.blend < 0 || addWas != (mode == 0))
        glUniform1i(g_State.addColorLocation, mode == 0 ? 1 : 0);
    g_State.applied.blend = mode;
}

void ApplyTexture(const Command& c) {
    Applied& a = g_State.applied;
    const GLuint id = c.texture ? c.texture->id : g_State.whiteTexture;
    if (a.texture != id) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, id);
        a.texture = id;
    }
    if (!c.texture) return;  // the white texture reads the same with any sampler state
    if (a.filter != c.filter) {
        glSamplerParameteri(g_State.sampler, GL_TEXTURE_MIN_FILTER, c.filter);
        glSamplerParameteri(g_State.sampler, GL_TEXTURE_MAG_FILTER, c.filter);
        a.filter = c.filter;
    }
    if (a.address != c.address) {
        glSamplerParameteri(g_State.sampler, GL_TEXTURE_WRAP_S, c.address);
        glSamplerParameteri(g_State.sampler, GL_TEXTURE_WRAP_T, c.address);
        a.address = c.address;
    }
}

void ApplyTarget(const Command& c) {
    Applied& a = g_State.applied;
    ApplyFramebuffer(c.target ? c.target->framebuffer : WindowFramebuffer());
    if (!std::equal(c.viewport, c.viewport + 4, a.viewport)) {
        glViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        std::copy(c.viewport, c.viewport + 4, a.viewport);
    }
    // Shift (in clip units per w) that puts pixel centres on whole window coordinates;
    // render targets are drawn upside down so that their rows are stored from the top.
    const bool window = c.target == nullptr;
    const float ox = 1.0f / float(std::max(c.viewport[2], 1));
    const float oy = 1.0f / float(std::max(c.viewport[3], 1));
    const float t[3] = {ox, window ? -oy : oy, window ? 1.0f : -1.0f};
    if (!a.targetSet || !std::equal(t, t + 3, a.target)) {
        glUniform3f(g_State.targetLocation, t[0], t[1], t[2]);
        std::copy(t, t + 3, a.target);
        a.targetSet = true;
    }
}

void ApplyDrawStates(const Command& c) {
    ApplyTarget(c);
    Applied& a = g_State.applied;
    if (!a.matrixSet || a.matrix != c.matrix) {
        glUniformMatrix4fv(g_State.matrixLocation, 1, GL_FALSE, glm::value_ptr(c.matrix));
        a.matrix = c.matrix;
        a.matrixSet = true;
    }
    ApplyBlend(c.blend);
    ApplyTexture(c);
}

// Binds a texture for an upload or a read-back, then puts stage 0 back as it was.
void BindForTransfer(GLuint id) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
}
void RestoreBinding() { glBindTexture(GL_TEXTURE_2D, g_State.applied.texture); }

// --- Making textures ---

// What a plain texture keeps of its pixels, worked out where they were decoded (possibly on
// a worker thread): its opaque mask, and the channels the device stores with, in the order
// GL reads them.
struct PixelLayout {
    int channels = 4;
    bool opaque = false;
    std::vector<std::uint8_t> opaqueMask;  // empty when opaque
    std::vector<std::uint8_t> narrow;      // 2 channels: grey, alpha; 1 channel: alpha
};

std::size_t MaskBytes(std::size_t count) { return (count + 7) / 8; }

bool MaskBit(const std::vector<std::uint8_t>& mask, std::size_t i) {
    return (mask[i >> 3] >> (i & 7)) & 1u;
}

void SetMaskBit(std::vector<std::uint8_t>& mask, std::size_t i, bool on) {
    const auto bit = std::uint8_t(1u << (i & 7));
    mask[i >> 3] = std::uint8_t(on ? mask[i >> 3] | bit : mask[i >> 3] & ~bit);
}

PixelLayout ScanPixels(const std::uint8_t* pixels, std::size_t count) {
    PixelLayout layout;
    bool white = true, grey = true, opaque = true;
    for (std::size_t i = 0; i < count && (grey || opaque); ++i) {
        const std::uint8_t* p = pixels + i * 4;
        if (p[0] != p[1] || p[1] != p[2]) grey = white = false;
        else if (p[0] != 255) white = false;
        if (p[3] != 255) opaque = false;
    }
    layout.opaque = opaque;
    if (!opaque) {
        layout.opaqueMask.assign(MaskBytes(count), 0);
        for (std::size_t i = 0; i < count; ++i)
            if (pixels[i * 4 + 3] == 255) layout.opaqueMask[i >> 3] |= std::uint8_t(1u << (i & 7));
    }
    if (white) {
        layout.channels = 1;
        layout.narrow.resize(count);
        for (std::size_t i = 0; i < count; ++i) layout.narrow[i] = pixels[i * 4 + 3];
    } else if (grey) {
        layout.channels = 2;
        layout.narrow.resize(count * 2);
        for (std::size_t i = 0; i < count; ++i) {
            layout.narrow[i * 2] = pixels[i * 4];
            layout.narrow[i * 2 + 1] = pixels[i * 4 + 3];
        }
    }
    return layout;
}

GLenum NarrowFormat(int channels) { return channels == 1 ? GL_RED : GL_RG; }

// How the sampler reads a texture stored with `channels` as R, G, B, A.
void SetSwizzle(int channels) {
    static const GLint kWide[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    static const GLint kWhite[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    static const GLint kGrey[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA,
                     channels == 1 ? kWhite : channels == 2 ? kGrey : kWide);
}

// B, G, R, A pixels of a texture's device storage read back with `channels`.
void Widen(const std::vector<std::uint8_t>& narrow, int channels, std::uint8_t* bgra) {
    const std::size_t count = narrow.size() / std::size_t(channels);
    for (std::size_t i = 0; i < count; ++i, bgra += 4) {
        const std::uint8_t grey = channels == 1 ? 255 : narrow[i * 2];
        bgra[0] = bgra[1] = bgra[2] = grey;
        bgra[3] = narrow[i * std::size_t(channels) + std::size_t(channels - 1)];
    }
}

// Reads a plain texture's device storage into `bgra` (width * height * 4 bytes).
void ReadTexture(Texture* texture, std::uint8_t* bgra) {
    BindForTransfer(texture->id);
    if (texture->channels == 4) {
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    } else {
        std::vector<std::uint8_t> narrow(std::size_t(texture->width) * std::size_t(texture->height) *
                                         std::size_t(texture->channels));
        glGetTexImage(GL_TEXTURE_2D, 0, NarrowFormat(texture->channels), GL_UNSIGNED_BYTE, narrow.data());
        Widen(narrow, texture->channels, bgra);
    }
    RestoreBinding();
}

// Gives a narrow texture four channels, same pixels, before anything is written into it.
void StoreWide(Texture* texture) {
    if (texture->channels == 4 || !texture->id) return;
    std::vector<std::uint8_t> bgra(std::size_t(texture->width) * std::size_t(texture->height) * 4);
    ReadTexture(texture, bgra.data());
    BindForTransfer(texture->id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, bgra.data());
    SetSwizzle(4);
    RestoreBinding();
    texture->channels = 4;
}

// Gives the texture GL storage filled with `pixels` (zeros when null) and keeps its opaque
// mask (`layout`, when the caller scanned the pixels already). A plain texture made from
// white or grey pixels is stored narrow. False when GL refuses.
bool StoreTexture(Texture* texture, bool renderTarget, const std::uint8_t* pixels, bool rgbaOrder,
                  PixelLayout* scanned = nullptr) {
    const int width = texture->width, height = texture->height;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    // A render target is cleared through its frame buffer below; a plain texture without
    // contents is sent zeros (GL leaves new storage undefined) and stays wide for the
    // uploads that fill it.
    std::vector<std::uint8_t> zeros;
    if (!pixels && !renderTarget) {
        zeros.assign(count * 4, 0);
        pixels = zeros.data();
    }
    PixelLayout layout;
    if (!renderTarget) {
        // An opaque image keeps no mask: every alpha reads 255.
        layout = scanned ? std::move(*scanned) : ScanPixels(pixels, count);
        if (!zeros.empty()) layout.channels = 4;
        texture->opaque = layout.opaque;
        texture->opaqueMask = std::move(layout.opaqueMask);
        std::vector<std::uint8_t>().swap(texture->alpha);
    }
    texture->channels = layout.channels;
    glGenTextures(1, &texture->id);
    BindForTransfer(texture->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (texture->channels == 4) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, rgbaOrder ? GL_RGBA : GL_BGRA,
                     GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, texture->channels == 1 ? GL_R8 : GL_RG8, width, height, 0,
                     NarrowFormat(texture->channels), GL_UNSIGNED_BYTE, layout.narrow.data());
        SetSwizzle(texture->channels);
    }
    RestoreBinding();
    bool ok = glGetError() == GL_NO_ERROR;
    if (ok && renderTarget) {
        GLint previous = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &texture->framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, texture->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->id,
                               0);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (ok) {
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    }
    texture->version = NextVersion();
    return ok;
}

// A deferred texture's pixels with their layout, both made on the thread that ran its source.
struct MadePixels {
    SourcePixels source;
    PixelLayout layout;
};

MadePixels MakePixels(const PixelSource& source, int width, int height) {
    MadePixels made{source(), {}};
    if (made.source.rgba && made.source.width == width && made.source.height == height)
        made.layout = ScanPixels(made.source.rgba.get(), std::size_t(width) * std::size_t(height));
    return made;
}

// The second half of making a deferred texture, on the main thread.
void StoreSourcePixels(Texture* texture, MadePixels made) {
    PixelSource source = std::move(texture->source);
    FailureReport report = std::move(texture->report);
    texture->source = nullptr;
    texture->report = nullptr;
    const SourcePixels& pixels = made.source;
    const bool fits = pixels.rgba && pixels.width == texture->width && pixels.height == texture->height;
    if (!fits && report) report(pixels.failure.empty() ? "Can't create texture : the image changed\n" : pixels.failure);
    // A texture that cannot be made stays transparent.
    StoreTexture(texture, false, fits ? pixels.rgba.get() : nullptr, true, fits ? &made.layout : nullptr);
}

// Deferred textures whose pixels a worker is making ahead of their first use (StartMaking).
std::vector<std::pair<const Texture*, std::future<MadePixels>>>& Started() {
    static std::vector<std::pair<const Texture*, std::future<MadePixels>>> started;
    return started;
}

// The entry of `t` in the started list, or the list's end.
auto FindStarted(const Texture* t) {
    auto& started = Started();
    return std::find_if(started.begin(), started.end(), [t](const auto& entry) { return entry.first == t; });
}

// The pixels started for `t` ahead of time, taken out of the list; an invalid future when none.
std::future<MadePixels> TakeStarted(const Texture* t) {
    const auto it = FindStarted(t);
    if (it == Started().end()) return {};
    std::future<MadePixels> made = std::move(it->second);
    Started().erase(it);
    return made;
}

// Makes the deferred textures among `textures` (each once), their sources side by side.
void MakeTextures(std::vector<Texture*> textures) {
    std::sort(textures.begin(), textures.end());
    textures.erase(std::unique(textures.begin(), textures.end()), textures.end());
    textures.erase(std::remove_if(textures.begin(), textures.end(),
                                  [](Texture* t) { return !t || !t->source; }),
                   textures.end());
    std::vector<std::future<MadePixels>> made;
    made.reserve(textures.size());
    for (Texture* t : textures) made.push_back(TakeStarted(t));
    if (textures.size() == 1 && !made[0].valid()) {
        Texture* t = textures[0];
        StoreSourcePixels(t, MakePixels(t->source, t->width, t->height));
        return;
    }
    for (std::size_t i = 0; i < textures.size(); ++i) {
        Texture* t = textures[i];
        if (!made[i].valid()) made[i] = std::async(std::launch::async, MakePixels, t->source, t->width, t->height);
    }
    // Pixels already made (started ahead) are stored while the workers finish the others.
    for (bool waiting : {false, true}) {
        for (std::size_t i = 0; i < textures.size(); ++i) {
            if (!made[i].valid()) continue;
            if (!waiting && made[i].wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
            StoreSourcePixels(textures[i], made[i].get());
        }
    }
}

// --- The window's frame ---

// Draws go to the window's back buffer or to a render target's frame buffer.
GLuint WindowFramebuffer() { return 0; }

void UploadAndDraw(const Command& c, const BatchVertex* vertices, const std::uint16_t* indices);

void IssueCommand(const Command& c, const FrameRecord& record) {
    if (g_DriverDrawsSkipped) {
        if (&record == &g_State.frame) g_State.frame.undrawn = true;
        if (!c.clear) MakeTexture(c.texture);
        return;
    }
    if (c.clear) {
        ApplyFramebuffer(c.target ? c.target->framebuffer : WindowFramebuffer());
        glClearColor(c.color[0], c.color[1], c.color[2], c.color[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    UploadAndDraw(c, record.vertices.data() + c.firstVertex,
                  c.indexCount ? record.indices.data() + c.firstIndex : nullptr);
}

bool SameCommand(const Command& a, const FrameRecord& ra, const Command& b, const FrameRecord& rb) {
    if (a.clear != b.clear) return false;
    if (a.clear) return std::equal(a.color, a.color + 4, b.color);
    return a.mode == b.mode && a.indexed == b.indexed && a.count == b.count &&
           a.texture == b.texture && a.version == b.version && a.filter == b.filter &&
           a.address == b.address && a.blend == b.blend && a.matrix == b.matrix &&
           std::equal(a.viewport, a.viewport + 4, b.viewport) && a.vertexCount == b.vertexCount &&
           a.indexCount == b.indexCount &&
           std::memcmp(ra.vertices.data() + a.firstVertex, rb.vertices.data() + b.firstVertex,
                       a.vertexCount * sizeof(BatchVertex)) == 0 &&
           std::memcmp(ra.indices.data() + a.firstIndex, rb.indices.data() + b.firstIndex,
                       a.indexCount * sizeof(std::uint16_t)) == 0;
}

long long Area(const Box& b) { return (long long)(b[2] - b[0]) * (b[3] - b[1]); }

Box Union(const Box& a, const Box& b) {
    return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
}

// Boxes that overlap or lie within this many pixels of each other are redrawn as one.
constexpr int kNearBoxes = 16;
// At most this many boxes a frame: past it the two whose union adds the fewest pixels join.
constexpr std::size_t kMaxBoxes = 8;

bool Near(const Box& a, const Box& b) {
    return a[0] < b[2] + kNearBoxes && b[0] < a[2] + kNearBoxes && a[1] < b[3] + kNearBoxes &&
           b[1] < a[3] + kNearBoxes;
}

// Adds `box` to the apart boxes of `boxes`, joining it with every box near it.
void AddBox(std::vector<Box>& boxes, const int* box) {
    if (box[0] >= box[2] || box[1] >= box[3]) return;
    Box b{box[0], box[1], box[2], box[3]};
    for (std::size_t i = 0; i < boxes.size();) {
        if (Near(boxes[i], b)) {
            b = Union(boxes[i], b);
            boxes.erase(boxes.begin() + std::ptrdiff_t(i));
            i = 0;
        } else {
            ++i;
        }
    }
    boxes.push_back(b);
    if (boxes.size() <= kMaxBoxes) return;
    std::size_t bestI = 0, bestJ = 1;
    long long bestGrowth = -1;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const long long growth = Area(Union(boxes[i], boxes[j])) - Area(boxes[i]) - Area(boxes[j]);
            if (bestGrowth < 0 || growth < bestGrowth) bestGrowth = growth, bestI = i, bestJ = j;
        }
    }
    const Box joined = Union(boxes[bestI], boxes[bestJ]);
    boxes.erase(boxes.begin() + std::ptrdiff_t(bestJ));
    boxes.erase(boxes.begin() + std::ptrdiff_t(bestI));
    AddBox(boxes, joined.data());
}

bool Touches(const int* box, const int* damage) {
    return box[0] < damage[2] && box[2] > damage[0] && box[1] < damage[3] && box[3] > damage[1];
}

// Occluders taken into account: draws covering at least this many pixels, the largest few.
constexpr long long kLeastOccluder = 16 * 16;
constexpr std::size_t kMostOccluders = 16;

// Adds the part of `box` (changed by the command at `index`) that the occluders from
// `occluders[k]` on, drawn after that command, leave visible: up to four boxes around each.
void AddVisibleBox(std::vector<Box>& damage, const int* box, std::size_t index,
                   const std::vector<std::size_t>& occluders, std::size_t k) {
    if (box[0] >= box[2] || box[1] >= box[3]) return;
    const auto& now = g_State.frame.commands;
    for (; k < occluders.size(); ++k) {
        if (occluders[k] <= index) continue;
        const int* o = now[occluders[k]].cover;
        if (!Touches(box, o)) continue;
        const int cx0 = std::max(box[0], o[0]), cx1 = std::min(box[2], o[2]);
        const int below[4] = {box[0], box[1], box[2], std::max(box[1], o[1])};
        const int above[4] = {box[0], std::min(box[3], o[3]), box[2], box[3]};
        const int y0 = std::max(box[1], o[1]), y1 = std::min(box[3], o[3]);
        const int left[4] = {box[0], y0, cx0, y1};
        const int right[4] = {cx1, y0, box[2], y1};
        for (const int* piece : {below, above, left, right})
            AddVisibleBox(damage, piece, index, occluders, k + 1);
        return;
    }
    AddBox(damage, box);
}

void BoundVertices(const Command& c, const BatchVertex* v, unsigned count, int* box);

// Whether two window draws differ at most in their vertices and how many there are: both
// triangle lists, drawn with the same states.
bool SameDrawStates(const Command& a, const Command& b) {
    return !a.clear && !b.clear && a.mode == GL_TRIANGLES && b.mode == GL_TRIANGLES &&
           a.indexed == b.indexed && a.texture == b.texture && a.version == b.version &&
           a.filter == b.filter && a.address == b.address && a.blend == b.blend &&
           a.target == b.target && a.matrix == b.matrix &&
           std::equal(a.viewport, a.viewport + 4, b.viewport);
}

// Past this many triangles a changed draw counts as changed wherever it lies.
constexpr unsigned kMostComparedTriangles = 4096;

// Calls `add` with boxes holding every pixel where draw `a` of this frame and draw `b` of the
// frame before (standing at the same place in the frames' order) may differ. When both are
// triangle lists drawn with the same states, the k-th triangle of one is compared with the
// k-th of the other by its three vertices, and only the places of the triangles that differ
// (and of those only one of them has) count: elsewhere the same triangles cover the same
// pixels in the same order. A batch of particles of which a few moved is redrawn around
// those. Otherwise both whole draws count.
template <typename Add>
void ForChangedPlaces(const Command& a, const Command& b, Add add) {
    const unsigned na = unsigned(a.count / 3), nb = unsigned(b.count / 3);
    if (!SameDrawStates(a, b) || std::max(na, nb) > kMostComparedTriangles) {
        add(a.box);
        add(b.box);
        return;
    }
    const FrameRecord& ra = g_State.frame;
    const FrameRecord& rb = g_State.previous;
    auto corners = [](const Command& c, const FrameRecord& r, unsigned triangle, BatchVertex* out) {
        for (unsigned k = 0; k < 3; ++k) {
            const unsigned at = triangle * 3 + k;
            out[k] = r.vertices[c.firstVertex + (c.indexed ? r.indices[c.firstIndex + at] : at)];
        }
    };
    // Neighbouring changed triangles (particles of one batch often are) are gathered into one
    // box before it is handed on.
    Box run{};
    bool running = false;
    auto gather = [&](const Command& c, const BatchVertex* v) {
        int box[4];
        BoundVertices(c, v, 3, box);
        if (box[0] >= box[2] || box[1] >= box[3]) return;
        const Box b{box[0], box[1], box[2], box[3]};
        if (running && Near(run, b)) {
            run = Union(run, b);
            return;
        }
        if (running) add(run.data());
        run = b;
        running = true;
    };
    for (unsigned t = 0; t < std::max(na, nb); ++t) {
        BatchVertex va[3], vb[3];
        if (t < na) corners(a, ra, t, va);
        if (t < nb) corners(b, rb, t, vb);
        if (t < na && t < nb && std::memcmp(va, vb, sizeof(va)) == 0) continue;
        if (t < na) gather(a, va);
        if (t < nb) gather(b, vb);
    }
    if (running) add(run.data());
}

// Where this frame's commands from `first` on differ from the frame the window's frame
// buffer holds, as a few apart boxes: every pixel outside them is covered by the same draws,
// in the same order, in both. False when it cannot be told (the whole frame is drawn then).
bool FindDamage(std::size_t first, std::vector<Box>& damage) {
    const State& s = g_State;
    const auto& now = s.frame.commands;
    const auto& before = s.previous.commands;
    damage.clear();
    // Only frames that begin with a clear are whole pictures of their own.
    if (first != 0 || !s.previousValid || now.empty() || before.empty() || !now[0].clear ||
        !before[0].clear)
        return false;
    auto same = [&](std::size_t i, std::size_t j) {
        return SameCommand(now[i], s.frame, before[j], s.previous);
    };
    if (now.size() == before.size()) {
        // A change hidden in both frames under a later draw that is the same in both and
        // paints its pixels opaque (a dialog's panel over the animated backdrop) changes
        // nothing there.
        std::vector<std::size_t> occluders;
        std::vector<char> changed(now.size(), 0);
        auto coverArea = [&](std::size_t i) {
            const int* c = now[i].cover;
            return Area(Box{c[0], c[1], c[2], c[3]});
        };
        for (std::size_t i = 0; i < now.size(); ++i) {
            changed[i] = !same(i, i);
            if (!changed[i] && coverArea(i) >= kLeastOccluder) occluders.push_back(i);
        }
        if (occluders.size() > kMostOccluders) {
            std::partial_sort(occluders.begin(), occluders.begin() + kMostOccluders, occluders.end(),
                              [&](std::size_t a, std::size_t b) { return coverArea(a) > coverArea(b); });
            occluders.resize(kMostOccluders);
            std::sort(occluders.begin(), occluders.end());
        }
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (!changed[i]) continue;
            ForChangedPlaces(now[i], before[i], [&](const int* box) {
                AddVisibleBox(damage, box, i, occluders, 0);
            });
        }
        return true;
    }
    // Commands added or taken away: between the common beginning and the common end, the
    // longest run of equal commands kept in the same order in both frames (when that part is
    // short) covers the same pixels in both; every other command there differs. Past that
    // size, everything between the beginning and the end differs.
    std::size_t head = 0;
    while (head < now.size() && head < before.size() && same(head, head)) ++head;
    std::size_t tail = 0;
    while (tail < now.size() - head && tail < before.size() - head &&
           same(now.size() - 1 - tail, before.size() - 1 - tail))
        ++tail;
    const std::size_t n = now.size() - tail - head, m = before.size() - tail - head;
    constexpr std::size_t kMostPairs = 4096;
    if (n * m > kMostPairs) {
        for (std::size_t i = head; i < head + n; ++i) AddBox(damage, now[i].box);
        for (std::size_t j = head; j < head + m; ++j) AddBox(damage, before[j].box);
        return true;
    }
    // kept[i][j]: the longest such run in now[head + i ..] and before[head + j ..].
    const std::size_t w = m + 1;
    std::vector<unsigned short> kept((n + 1) * w, 0);
    std::vector<char> equal(n * m + 1, 0);
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            equal[i * m + j] = same(head + i, head + j);
            kept[i * w + j] = equal[i * m + j]
                                  ? static_cast<unsigned short>(kept[(i + 1) * w + j + 1] + 1)
                                  : std::max(kept[(i + 1) * w + j], kept[i * w + j + 1]);
        }
    }
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && equal[i * m + j]) {
            ++i, ++j;
        } else if (i < n && j < m && kept[(i + 1) * w + j + 1] == kept[i * w + j] &&
                   SameDrawStates(now[head + i], before[head + j])) {
            // The same draw with other vertices, pairing them keeps every equal run.
            ForChangedPlaces(now[head + i], before[head + j],
                             [&](const int* box) { AddBox(damage, box); });
            ++i, ++j;
        } else if (j == m || (i < n && kept[(i + 1) * w + j] >= kept[i * w + j + 1])) {
            AddBox(damage, now[head + i++].box);
        } else {
            AddBox(damage, before[head + j++].box);
        }
    }
    return true;
}

// Draws this frame's held commands: only inside the boxes where they differ from the frame
// before when that can be told (each box scissored, with every command that touches it, so
// each is drawn as the whole frame draws it), else all of them.
void DrawHeldCommands() {
    State& s = g_State;
    const std::size_t first = s.issued;
    if (first >= s.frame.commands.size()) return;
    std::vector<Box> damage;
    const bool partial = FindDamage(first, damage);
    const Box full{0, 0, s.windowWidth, s.windowHeight};
    long long area = 0;
    for (const Box& b : damage) area += Area(b);
    // Boxes that add up to the window are drawn as one whole frame.
    const bool scissor = partial && area < Area(full);
    if (!scissor) damage.assign(1, full);
    auto touches = [&](const Command& c) {
        if (!scissor) return true;
        for (const Box& b : damage)
            if (Touches(c.box, b.data())) return true;
        return false;
    };
    std::vector<Texture*> needed;
    for (std::size_t i = first; i < s.frame.commands.size(); ++i) {
        const Command& c = s.frame.commands[i];
        if (!c.clear && c.texture && c.texture->source && touches(c)) needed.push_back(c.texture);
    }
    MakeTextures(std::move(needed));
    for (const Box& b : damage) {
        // Within a box that a later draw paints opaque all over (the sky, the cliffs, the
        // banner under its sparkles), what comes before that draw never shows.
        std::size_t from = first;
        if (scissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(b[0], b[1], b[2] - b[0], b[3] - b[1]);
            for (std::size_t i = s.frame.commands.size(); i-- > first;) {
                const int* o = s.frame.commands[i].cover;
                if (o[0] < o[2] && o[0] <= b[0] && o[1] <= b[1] && o[2] >= b[2] && o[3] >= b[3]) {
                    from = i;
                    break;
                }
            }
        }
        for (std::size_t i = from; i < s.frame.commands.size(); ++i) {
            const Command& c = s.frame.commands[i];
            if (!scissor || c.clear || Touches(c.box, b.data())) IssueCommand(c, s.frame);
        }
        AddBox(s.shown, b.data());
    }
    if (scissor) glDisable(GL_SCISSOR_TEST);
    s.issued = s.frame.commands.size();
}

// Draws what this frame holds and draws the rest of the frame as it comes: something is
// about to read the window or change pixels a held draw reads.
void DrawFrameNow() {
    State& s = g_State;
    if (!s.partialRedraw || s.frame.commands.empty()) return;
    DrawHeldCommands();
    s.drawAtOnce = true;
}

// Before the pixels of `texture` change (or it goes): the window's held draws that read it
// are drawn first.
void BeforeTextureChanges(const Texture* texture) {
    const State& s = g_State;
    for (std::size_t i = s.issued; i < s.frame.commands.size(); ++i) {
        if (s.frame.commands[i].texture == texture) {
            DrawFrameNow();
            return;
        }
    }
}

// The pixels the command may touch, in the frame buffer's pixels (GL rows), with a margin
// for the rasteriser's rounding.
void BoundCommand(Command& c, const BatchVertex* v, unsigned count) {
    BoundVertices(c, v, count, c.box);
}

void BoundVertices(const Command& c, const BatchVertex* v, unsigned count, int* box) {
    const int fw = g_State.windowWidth, fh = g_State.windowHeight;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool whole = false;
    const float ox = 1.0f / float(std::max(c.viewport[2], 1));
    const float oy = -1.0f / float(std::max(c.viewport[3], 1));
    for (unsigned i = 0; i < count; ++i) {
        const glm::vec4 p = c.matrix * glm::vec4(v[i].x, v[i].y, v[i].z, 1.0f);
        if (!(p.w > 1e-6f) || !std::isfinite(p.x) || !std::isfinite(p.y)) {
            whole = true;
            break;
        }
        const float nx = p.x / p.w + ox, ny = p.y / p.w + oy;
        x0 = std::min(x0, nx);
        x1 = std::max(x1, nx);
        y0 = std::min(y0, ny);
        y1 = std::max(y1, ny);
    }
    if (whole || count == 0) {
        box[0] = 0, box[1] = 0, box[2] = fw, box[3] = fh;
        return;
    }
    auto toX = [&](float n) { return float(c.viewport[0]) + (n * 0.5f + 0.5f) * float(c.viewport[2]); };
    auto toY = [&](float n) { return float(c.viewport[1]) + (n * 0.5f + 0.5f) * float(c.viewport[3]); };
    auto clampTo = [](float value, int limit) {
        return int(std::clamp(value, -1.0f, float(limit) + 1.0f));
    };
    box[0] = std::clamp(clampTo(std::floor(toX(x0)), fw) - 2, 0, fw);
    box[1] = std::clamp(clampTo(std::floor(toY(y0)), fh) - 2, 0, fh);
    box[2] = std::clamp(clampTo(std::ceil(toX(x1)), fw) + 2, 0, fw);
    box[3] = std::clamp(clampTo(std::ceil(toY(y1)), fh) + 2, 0, fh);
}

// The largest rectangle of fully opaque texels found around the middle of texels
// [x0, x1) x [y0, y1) of `t` (grown from the middle row's opaque run, then shrunk at its
// see-through edges; grown from the middle texel instead when see-through texels remain
// inside), or an empty one. Remembered for the texture's version.
struct OpaqueCore {
    const Texture* texture = nullptr;
    std::uint64_t version = 0;
    int from[4] = {};
    int core[4] = {};
};

bool FindOpaqueCore(const Texture* t, const int* from, int* core) {
    // A frame looks up every quad of its draws that could cover: room for a screen's worth.
    constexpr unsigned kCached = 128;
    static OpaqueCore cache[kCached];
    static unsigned next = 0;
    for (const OpaqueCore& c : cache) {
        if (c.texture == t && c.version == t->version && std::equal(from, from + 4, c.from)) {
            std::copy(c.core, c.core + 4, core);
            return core[0] < core[2] && core[1] < core[3];
        }
    }
    std::copy(from, from + 4, core);
    if (!t->opaque) {
        const bool full = !t->pixels.empty();
        if (!full && t->opaqueMask.size() != MaskBytes(std::size_t(t->width) * std::size_t(t->height))) {
            core[2] = core[0];
        } else {
            auto opaque = [&](int x, int y) {
                const std::size_t i = std::size_t(y) * std::size_t(t->width) + std::size_t(x);
                return full ? t->pixels[i * 4 + 3] == 255 : MaskBit(t->opaqueMask, i);
            };
            const int midY = (from[1] + from[3]) / 2, midX = (from[0] + from[2]) / 2;
            if (!opaque(midX, midY)) {
                core[2] = core[0];
            } else {
                core[0] = core[2] = midX;
                while (core[0] > from[0] && opaque(core[0] - 1, midY)) --core[0];
                while (core[2] < from[2] && opaque(core[2], midY)) ++core[2];
                core[1] = core[3] = midY;
                while (core[1] > from[1] && opaque(midX, core[1] - 1)) --core[1];
                while (core[3] < from[3] && opaque(midX, core[3])) ++core[3];
                // Shrink the side whose edge row or column holds a see-through texel: rows
                // first, and columns first (a rounded button keeps its height that way),
                // keeping the larger rectangle.
                auto shrink = [&](bool rowsFirst, int* r) {
                    std::copy(core, core + 4, r);
                    auto rowOpaque = [&](int y) {
                        for (int x = r[0]; x < r[2]; ++x)
                            if (!opaque(x, y)) return false;
                        return true;
                    };
                    auto columnOpaque = [&](int x) {
                        for (int y = r[1]; y < r[3]; ++y)
                            if (!opaque(x, y)) return false;
                        return true;
                    };
                    auto shrinkRows = [&] {
                        if (!rowOpaque(r[1])) ++r[1];
                        else if (!rowOpaque(r[3] - 1)) --r[3];
                        else return false;
                        return true;
                    };
                    auto shrinkColumns = [&] {
                        if (!columnOpaque(r[0])) ++r[0];
                        else if (!columnOpaque(r[2] - 1)) --r[2];
                        else return false;
                        return true;
                    };
                    while (r[0] < r[2] && r[1] < r[3]) {
                        const bool shrunk = rowsFirst ? (shrinkRows() || shrinkColumns())
                                                      : (shrinkColumns() || shrinkRows());
                        if (!shrunk) break;
                    }
                    return r[0] < r[2] && r[1] < r[3] ? Area(Box{r[0], r[1], r[2], r[3]}) : 0;
                };
                // Opaque edges do not make an opaque inside (a grid's rim and middle lines
                // around see-through fields): each rectangle is checked whole, and when
                // neither holds, one is grown from the middle texel a whole opaque row or
                // column at a time.
                auto allOpaque = [&](const int* r) {
                    for (int y = r[1]; y < r[3]; ++y)
                        for (int x = r[0]; x < r[2]; ++x)
                            if (!opaque(x, y)) return false;
                    return true;
                };
                int byRows[4], byColumns[4];
                long long rowsArea = shrink(true, byRows);
                long long columnsArea = shrink(false, byColumns);
                if (rowsArea > 0 && !allOpaque(byRows)) rowsArea = 0;
                if (columnsArea > 0 && !allOpaque(byColumns)) columnsArea = 0;
                if (rowsArea == 0 && columnsArea == 0) {
                    int* r = byRows;
                    r[0] = midX, r[1] = midY, r[2] = midX + 1, r[3] = midY + 1;
                    auto rowOpaque = [&](int y) {
                        for (int x = r[0]; x < r[2]; ++x)
                            if (!opaque(x, y)) return false;
                        return true;
                    };
                    auto columnOpaque = [&](int x) {
                        for (int y = r[1]; y < r[3]; ++y)
                            if (!opaque(x, y)) return false;
                        return true;
                    };
                    for (bool grown = true; grown;) {
                        grown = false;
                        if (r[0] > from[0] && columnOpaque(r[0] - 1)) --r[0], grown = true;
                        if (r[2] < from[2] && columnOpaque(r[2])) ++r[2], grown = true;
                        if (r[1] > from[1] && rowOpaque(r[1] - 1)) --r[1], grown = true;
                        if (r[3] < from[3] && rowOpaque(r[3])) ++r[3], grown = true;
                    }
                    rowsArea = Area(Box{r[0], r[1], r[2], r[3]});
                }
                const int* best = columnsArea > rowsArea ? byColumns : byRows;
                std::copy(best, best + 4, core);
            }
        }
    }
    OpaqueCore& slot = cache[next++ % kCached];
    slot.texture = t;
    slot.version = t->version;
    std::copy(from, from + 4, slot.from);
    std::copy(core, core + 4, slot.core);
    return core[0] < core[2] && core[1] < core[3];
}

// The window pixels that the quad of a draw's six corners from `first` on surely paints
// opaque, whatever lies below: one axis-aligned quad (two triangles on its corners, split
// along one diagonal) mapping a texture rectangle without turning it, every vertex alpha 255;
// only the opaque texels' part, a texel and a pixel inside their edges (linear filtering
// reads the texels around). False (and `cover` empty) for anything else.
bool QuadCover(const Command& c, const BatchVertex* v, const std::uint16_t* indices,
               unsigned first, int* cover) {
    std::fill(cover, cover + 4, 0);
    const Texture* t = c.texture;
    // The six corners the two triangles use.
    unsigned corner[6];
    for (unsigned k = 0; k < 6; ++k) {
        corner[k] = c.indexed ? indices[first + k] : first + k;
        if (corner[k] >= c.vertexCount || (v[corner[k]].color >> 24) != 0xffu) return false;
    }
    float x[6], y[6];
    for (unsigned k = 0; k < 6; ++k) {
        const BatchVertex& p = v[corner[k]];
        const glm::vec4 q = c.matrix * glm::vec4(p.x, p.y, p.z, 1.0f);
        // Flat projections only: texture coordinates then run evenly across the quad.
        if (!(std::fabs(q.w - 1.0f) < 1e-6f)) return false;
        // Half a pixel as the vertex shader shifts the window's draws.
        x[k] = float(c.viewport[0]) + (q.x / q.w * 0.5f + 0.5f) * float(c.viewport[2]) + 0.5f;
        y[k] = float(c.viewport[1]) + (q.y / q.w * 0.5f + 0.5f) * float(c.viewport[3]) - 0.5f;
    }
    const float x0 = *std::min_element(x, x + 6), x1 = *std::max_element(x, x + 6);
    const float y0 = *std::min_element(y, y + 6), y1 = *std::max_element(y, y + 6);
    if (!((x1 - x0) * (y1 - y0) >= float(kLeastOccluder))) return false;
    constexpr float kEps = 1e-3f;
    // Each corner's place (bit 0: right, bit 1: top) and its texture coordinates.
    float uAt[2] = {0, 0}, vAt[2] = {0, 0};
    bool uSet[2] = {false, false}, vSet[2] = {false, false};
    int missing[2] = {0, 0};
    for (unsigned tri = 0; tri < 2; ++tri) {
        int seen = 0;
        for (unsigned k = tri * 3; k < tri * 3 + 3; ++k) {
            const bool right = std::fabs(x[k] - x1) < kEps, left = std::fabs(x[k] - x0) < kEps;
            const bool top = std::fabs(y[k] - y1) < kEps, bottom = std::fabs(y[k] - y0) < kEps;
            if (right == left || top == bottom) return false;  // not on a corner
            const int place = (right ? 1 : 0) | (top ? 2 : 0);
            if (seen & (1 << place)) return false;
            seen |= 1 << place;
            const BatchVertex& p = v[corner[k]];
            const int ix = right ? 1 : 0, iy = top ? 1 : 0;
            if (uSet[ix] && std::fabs(uAt[ix] - p.u) > 1e-6f) return false;
            if (vSet[iy] && std::fabs(vAt[iy] - p.v) > 1e-6f) return false;
            uAt[ix] = p.u, uSet[ix] = true;
            vAt[iy] = p.v, vSet[iy] = true;
        }
        missing[tri] = 0;
        while (seen & (1 << missing[tri])) ++missing[tri];
    }
    // The two triangles cover the quad only when they leave out opposite corners.
    if ((missing[0] ^ missing[1]) != 3) return false;
    float coverX[2] = {x0, x1}, coverY[2] = {y0, y1};
    if (t) {
        // Coordinates outside the texture would read it wrapped or clamped.
        for (float value : {uAt[0], uAt[1], vAt[0], vAt[1]})
            if (!(value >= 0.0f && value <= 1.0f)) return false;
        const float w = float(t->width), h = float(t->height);
        const float uLo = std::min(uAt[0], uAt[1]) * w, uHi = std::max(uAt[0], uAt[1]) * w;
        const float vLo = std::min(vAt[0], vAt[1]) * h, vHi = std::max(vAt[0], vAt[1]) * h;
        if (!(uHi - uLo >= 1.0f && vHi - vLo >= 1.0f)) return false;
        const int from[4] = {std::max(0, int(std::floor(uLo))), std::max(0, int(std::floor(vLo))),
                             std::min(t->width, int(std::ceil(uHi))),
                             std::min(t->height, int(std::ceil(vHi)))};
        if (from[0] >= from[2] || from[1] >= from[3]) return false;
        int core[4];
        if (!FindOpaqueCore(t, from, core)) return false;
        // Texel edges to window places along each axis (the quad may mirror the texture).
        auto toX = [&](float texel) {
            return x0 + (texel / w - uAt[0]) / (uAt[1] - uAt[0]) * (x1 - x0);
        };
        auto toY = [&](float texel) {
            return y0 + (texel / h - vAt[0]) / (vAt[1] - vAt[0]) * (y1 - y0);
        };
        const float ax = toX(float(core[0]) + 1.0f), bx = toX(float(core[2]) - 1.0f);
        const float ay = toY(float(core[1]) + 1.0f), by = toY(float(core[3]) - 1.0f);
        coverX[0] = std::max(x0, std::min(ax, bx)), coverX[1] = std::min(x1, std::max(ax, bx));
        coverY[0] = std::max(y0, std::min(ay, by)), coverY[1] = std::min(y1, std::max(ay, by));
    }
    // Whole pixels inside, a pixel in from each edge.
    const int fw = g_State.windowWidth, fh = g_State.windowHeight;
    auto toPixel = [](float value, int limit) {
        return int(std::clamp(value, -2.0f, float(limit) + 2.0f));
    };
    cover[0] = std::clamp(toPixel(std::ceil(coverX[0]), fw) + 1, 0, fw);
    cover[1] = std::clamp(toPixel(std::ceil(coverY[0]), fh) + 1, 0, fh);
    cover[2] = std::clamp(toPixel(std::floor(coverX[1]), fw) - 1, 0, fw);
    cover[3] = std::clamp(toPixel(std::floor(coverY[1]), fh) - 1, 0, fh);
    if (cover[0] >= cover[2] || cover[1] >= cover[3]) {
        std::fill(cover, cover + 4, 0);
        return false;
    }
    return true;
}

// Quads of a draw looked at for its cover: a nine-part panel has nine.
constexpr unsigned kMostCoverQuads = 16;

// The window pixels a draw surely paints opaque, whatever lies below: the largest part that
// one of its first quads paints opaque (see QuadCover; a button drawn as a row of three quads
// covers with its middle), drawn in a blend mode that then writes the source as it is. The
// draw's later quads paint over it the same in every frame, so what lay below still never
// shows there. Empty for anything else.
void CoverCommand(Command& c, const BatchVertex* v, const std::uint16_t* indices) {
    std::fill(c.cover, c.cover + 4, 0);
    if (c.clear || c.mode != GL_TRIANGLES || c.count % 6 != 0 || c.target) return;
    if (c.blend != 0 && c.blend != 1 && c.blend != 4) return;
    const Texture* t = c.texture;
    if (t && (t->source || t->framebuffer)) return;
    const unsigned quads = std::min(unsigned(c.count / 6), kMostCoverQuads);
    long long largest = 0;
    for (unsigned q = 0; q < quads; ++q) {
        int cover[4];
        if (!QuadCover(c, v, indices, q * 6, cover)) continue;
        const long long area = Area(Box{cover[0], cover[1], cover[2], cover[3]});
        if (area > largest) {
            largest = area;
            std::copy(cover, cover + 4, c.cover);
        }
    }
}

// A command with the states the next draw is made with.
Command CurrentCommand() {
    const State& s = g_State;
    Command c;
    c.texture = s.texture;
    c.version = s.texture ? s.texture->version : 0;
    c.filter = s.filter;
    c.address = s.address;
    c.blend = s.blend;
    c.matrix = s.projection * s.view;
    c.target = s.target;
    std::copy(s.viewport, s.viewport + 4, c.viewport);
    return c;
}

// Keeps a window command (with copies of its vertices and indices) for this frame; it is
// drawn at once when the frame draws as it comes.
void HoldCommand(Command c, const BatchVertex* vertices, const std::uint16_t* indices) {
    State& s = g_State;
    FrameRecord& f = s.frame;
    if (c.clear) {
        c.box[0] = 0, c.box[1] = 0;
        c.box[2] = s.windowWidth, c.box[3] = s.windowHeight;
    } else {
        c.firstVertex = unsigned(f.vertices.size());
        f.vertices.insert(f.vertices.end(), vertices, vertices + c.vertexCount);
        c.firstIndex = unsigned(f.indices.size());
        if (c.indexCount) f.indices.insert(f.indices.end(), indices, indices + c.indexCount);
        BoundCommand(c, vertices, c.vertexCount);
        CoverCommand(c, vertices, indices);
    }
    f.commands.push_back(c);
    if (s.drawAtOnce) {
        IssueCommand(f.commands.back(), f);
        s.issued = f.commands.size();
        AddBox(s.shown, f.commands.back().box);
    }
}

}  // namespace

void PrepareWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
}

bool Open(SDL_Window* window, bool vsync, unsigned vertexCapacity, unsigned indexCapacity,
          std::string& error) {
    if (g_State.context) Close();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = SDL_GetError();
        return false;
    }
    g_State = State{};
    g_State.context = context;
    g_DriverDrawsSkipped = false;
    SDL_GL_MakeCurrent(window, context);
    {
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        g_State.maxTextureSize = int(maxSize);
    }
    // Some drivers (Xvfb's among them) refuse a swap interval; the frame loop then paces
    // itself.
    g_State.swapSynchronised = SDL_GL_SetSwapInterval(vsync ? 1 : 0) == 0 && vsync;
    // Without a swap that waits for the display, the frame is shown by copying what changed
    // from the back buffer, where the X server's GLX offers it.
    if (!g_State.swapSynchronised) FindCopySubBuffer(window);

    GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader, error);
    GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        Close();
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        error = std::string("program: ") + log;
        glDeleteProgram(program);
        Close();
        return false;
    }
    g_State.program = program;
    glUseProgram(program);
    g_State.matrixLocation = glGetUniformLocation(program, "u_Matrix");
    g_State.targetLocation = glGetUniformLocation(program, "u_Target");
    g_State.addColorLocation = glGetUniformLocation(program, "u_AddColor");
    glUniform1i(glGetUniformLocation(program, "u_Texture"), 0);

    glGenVertexArrays(1, &g_State.vertexArray);
    glBindVertexArray(g_State.vertexArray);
    glGenBuffers(1, &g_State.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, g_State.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCapacity * sizeof(BatchVertex)), nullptr,
                 GL_STREAM_DRAW);
    const GLsizei stride = sizeof(BatchVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, x)));
    // The ARGB colour lies in memory as B, G, R, A.
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, u)));
    glGenBuffers(1, &g_State.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_State.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCapacity * sizeof(std::uint16_t)),
                 nullptr, GL_STREAM_DRAW);
    g_State.vertexCapacity = vertexCapacity;
    g_State.indexCapacity = indexCapacity;

    glGenSamplers(1, &g_State.sampler);
    glBindSampler(0, g_State.sampler);
    glSamplerParameteri(g_State.sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(g_State.sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(g_State.sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(g_State.sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &g_State.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, g_State.whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, white);
    g_State.applied.texture = g_State.whiteTexture;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    SetRenderTarget(nullptr, w, h);
    SetFixedStates();
    PinLoadedLibraries();
    return true;
}

bool IsOpen() { return g_State.context != nullptr; }

bool IsSwapSynchronised() { return g_State.context && g_State.swapSynchronised; }

void Close() {
    if (!g_State.context) return;
    Started().clear();
    if (g_State.program) glDeleteProgram(g_State.program);
    if (g_State.vertexBuffer) glDeleteBuffers(1, &g_State.vertexBuffer);
    if (g_State.indexBuffer) glDeleteBuffers(1, &g_State.indexBuffer);
    if (g_State.vertexArray) glDeleteVertexArrays(1, &g_State.vertexArray);
    if (g_State.sampler) glDeleteSamplers(1, &g_State.sampler);
    if (g_State.whiteTexture) glDeleteTextures(1, &g_State.whiteTexture);
    SDL_GL_DeleteContext(g_State.context);
    g_State = State{};
}

std::string RendererName() { return GlString(GL_RENDERER); }
std::string VendorName() { return GlString(GL_VENDOR); }
std::string VersionName() { return GlString(GL_VERSION); }

void SetFixedStates() {
    if (!g_State.context) return;
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    g_State.applied.blend = -1;
    SetBlendMode(1);
}

int MaxTextureSize() { return g_State.maxTextureSize; }

Texture* CreateTexture(int width, int height, bool renderTarget, const std::uint8_t* pixels,
                       bool rgbaOrder) {
    if (!g_State.context || width <= 0 || height <= 0) return nullptr;
    if (width > g_State.maxTextureSize || height > g_State.maxTextureSize) return nullptr;
    auto* texture = new Texture;
    texture->width = width;
    texture->height = height;
    if (!StoreTexture(texture, renderTarget, pixels, rgbaOrder)) {
        ReleaseTexture(texture);
        return nullptr;
    }
    return texture;
}

Texture* CreateDeferredTexture(int width, int height, PixelSource source, FailureReport report) {
    if (!g_State.context || width <= 0 || height <= 0 || !source) return nullptr;
    if (width > g_State.maxTextureSize || height > g_State.maxTextureSize) return nullptr;
    auto* texture = new Texture;
    texture->width = width;
    texture->height = height;
    texture->source = std::move(source);
    texture->report = std::move(report);
    texture->version = NextVersion();
    return texture;
}

void MakeTexture(Texture* texture) {
    if (g_State.context && texture && texture->source) MakeTextures({texture});
}

void StartMaking(Texture* texture) {
    if (!g_State.context || !texture || !texture->source) return;
    if (FindStarted(texture) != Started().end()) return;
    Started().emplace_back(texture, std::async(std::launch::async, MakePixels, texture->source, texture->width,
                                             texture->height));
}

bool IsDeferred(const Texture* texture) { return texture && texture->source; }

void ReleaseTexture(Texture* texture) {
    if (!texture) return;
    // Pixels started ahead are waited for and dropped.
    TakeStarted(texture);
    if (g_State.context) {
        BeforeTextureChanges(texture);
        for (FrameRecord* record : {&g_State.frame, &g_State.previous}) {
            for (const Command& c : record->commands) {
                if (c.texture == texture) {
                    record->released = true;
                    break;
                }
            }
        }
        if (g_State.target == texture) SetRenderTarget(nullptr, g_State.windowWidth, g_State.windowHeight);
        if (g_State.texture == texture) BindTexture(nullptr, -1, -1);
        if (texture->framebuffer) {
            if (g_State.applied.framebuffer == texture->framebuffer) g_State.applied.framebuffer = ~0u;
            glDeleteFramebuffers(1, &texture->framebuffer);
        }
        if (texture->id) {
            if (g_State.applied.texture == texture->id) {
                glBindTexture(GL_TEXTURE_2D, g_State.whiteTexture);
                g_State.applied.texture = g_State.whiteTexture;
            }
            glDeleteTextures(1, &texture->id);
            const std::size_t bytes = std::size_t(texture->width) * std::size_t(texture->height) *
                                      std::size_t(std::max(texture->channels, 1));
            if (bytes >= (std::size_t(1) << 20)) g_State.releaseFreed = true;
        }
    }
    delete texture;
}

namespace {

// Brings the opaque mask and the alpha plane (when made) of a texture without a full copy
// of its own in line with `bgra` sent to a rectangle (rows `rowLength` pixels apart).
void FollowAlphas(Texture* texture, int x, int y, int width, int height,
                  const std::uint8_t* bgra, int rowLength) {
    if (texture->framebuffer || (!texture->pixels.empty() && !texture->temporaryCopy)) return;
    const std::size_t count = std::size_t(texture->width) * std::size_t(texture->height);
    if (texture->opaque) {
        // Pixels that may not be opaque come in: every texel so far is.
        texture->opaqueMask.assign(MaskBytes(count), 0xff);
        texture->opaque = false;
    }
    if (texture->opaqueMask.size() != MaskBytes(count)) return;
    const bool plane = texture->alpha.size() == count;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* p = bgra + std::size_t(row) * std::size_t(rowLength) * 4;
        const std::size_t at = std::size_t(y + row) * std::size_t(texture->width) + std::size_t(x);
        for (int column = 0; column < width; ++column, p += 4) {
            SetMaskBit(texture->opaqueMask, at + std::size_t(column), p[3] == 255);
            if (plane) texture->alpha[at + std::size_t(column)] = p[3];
        }
    }
}

void SendPixels(Texture* texture, int x, int y, int width, int height, const std::uint8_t* bgra,
                int rowLength) {
    if (!g_State.context || !texture || !bgra || width <= 0 || height <= 0) return;
    MakeTexture(texture);
    BeforeTextureChanges(texture);
    StoreWide(texture);
    FollowAlphas(texture, x, y, width, height, bgra, rowLength);
    BindForTransfer(texture->id);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength == width ? 0 : rowLength);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    RestoreBinding();
    texture->version = NextVersion();
}

}  // namespace

void UploadTexture(Texture* texture, int x, int y, int width, int height) {
    if (!texture || texture->pixels.empty()) return;
    SendPixels(texture, x, y, width, height,
               texture->pixels.data() + (std::size_t(y) * texture->width + std::size_t(x)) * 4,
               texture->width);
}

void UploadTexturePixels(Texture* texture, int x, int y, int width, int height,
                         const std::uint8_t* bgra) {
    SendPixels(texture, x, y, width, height, bgra, width);
}

bool ReadAlphaPlane(Texture* texture, std::uint8_t* alpha) {
    if (!g_State.context || !texture || texture->framebuffer) return false;
    MakeTexture(texture);
    if (!texture->id) return false;
    // Read back in the channels the device stores: alpha is the last of them.
    const std::size_t count = std::size_t(texture->width) * std::size_t(texture->height);
    const std::size_t channels = std::size_t(texture->channels);
    std::vector<std::uint8_t> stored(channels == 1 ? 0 : count * channels);
    BindForTransfer(texture->id);
    if (channels == 1)
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
    else
        glGetTexImage(GL_TEXTURE_2D, 0, channels == 4 ? GL_BGRA : NarrowFormat(int(channels)), GL_UNSIGNED_BYTE,
                      stored.data());
    RestoreBinding();
    for (std::size_t i = 0; i < count && channels != 1; ++i) alpha[i] = stored[i * channels + channels - 1];
    return true;
}

const std::uint8_t* AlphaPlane(Texture* texture) {
    if (!g_State.context || !texture || texture->framebuffer) return nullptr;
    MakeTexture(texture);
    if (!texture->id || texture->opaque || (!texture->pixels.empty() && !texture->temporaryCopy))
        return nullptr;
    const std::size_t count = std::size_t(texture->width) * std::size_t(texture->height);
    if (texture->alpha.size() != count) {
        std::vector<std::uint8_t> plane(count);
        if (!ReadAlphaPlane(texture, plane.data())) return nullptr;
        texture->alpha = std::move(plane);
    }
    return texture->alpha.data();
}

void DownloadTexture(Texture* texture) {
    if (!g_State.context || !texture) return;
    MakeTexture(texture);
    if (!texture->id) return;
    texture->pixels.resize(std::size_t(texture->width) * std::size_t(texture->height) * 4);
    if (texture->framebuffer) {
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, texture->framebuffer);
        glReadPixels(0, 0, texture->width, texture->height, GL_BGRA, GL_UNSIGNED_BYTE,
                     texture->pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
        return;
    }
    ReadTexture(texture, texture->pixels.data());
}

void BindTexture(Texture* texture, int filter, int addressMode) {
    State& s = g_State;
    s.texture = texture;
    if (!texture) return;
    if (filter >= 0 && filter <= 2) s.filter = filter == 0 ? GL_NEAREST : GL_LINEAR;
    if (addressMode == 0 || addressMode == 1) s.address = addressMode == 0 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
}

bool SetRenderTarget(Texture* target, int windowWidth, int windowHeight) {
    State& s = g_State;
    if (!s.context) return false;
    if (target && !target->framebuffer) return false;
    if (!target) {
        if (s.windowWidth != windowWidth || s.windowHeight != windowHeight) {
            // A new window size: what was held is drawn, and the next frame is drawn whole.
            DrawFrameNow();
            s.previousValid = false;
            s.swapNext = true;
        }
        s.windowWidth = windowWidth;
        s.windowHeight = windowHeight;
    }
    s.target = target;
    s.targetWidth = target ? target->width : windowWidth;
    s.targetHeight = target ? target->height : windowHeight;
    SetViewport(0, 0, s.targetWidth, s.targetHeight);
    return true;
}

void SetViewport(int x, int y, int width, int height) {
    State& s = g_State;
    // Window rows count from the bottom in OpenGL; render targets are drawn upside down so
    // that their stored rows run from the top.
    s.viewport[0] = x;
    s.viewport[1] = s.target ? y : s.targetHeight - y - height;
    s.viewport[2] = width;
    s.viewport[3] = height;
}

void Clear(float r, float g, float b, float a) {
    State& s = g_State;
    if (!s.context) return;
    Command c = CurrentCommand();
    c.clear = true;
    c.color[0] = r, c.color[1] = g, c.color[2] = b, c.color[3] = a;
    if (!s.target && s.partialRedraw) {
        // A clear of the window starts its picture over: when everything before it was drawn,
        // the frame buffer holds that picture; draws held and never drawn are dropped (the
        // frame buffer still holds the picture before them).
        if (!s.frame.commands.empty()) {
            if (s.issued == s.frame.commands.size()) {
                std::swap(s.previous, s.frame);
                s.previousValid = !s.previous.undrawn;
            }
            s.frame.Clear();
            s.issued = 0;
            s.drawAtOnce = false;
        }
        HoldCommand(c, nullptr, nullptr);
        return;
    }
    if (s.target) BeforeTextureChanges(s.target);
    IssueCommand(c, s.frame);
    if (s.target) s.target->version = NextVersion();
}

void SetBlendMode(int mode) {
    if (mode >= 0 && mode <= 4) g_State.blend = mode;
}

void SetProjection(const glm::mat4& matrix) { g_State.projection = matrix; }

void SetView(const glm::mat4& matrix) { g_State.view = matrix; }

namespace {

// Maps `bytes` of a dynamic buffer at `offset` for writing and copies `data` there. The
// range was not drawn from since the buffer was last orphaned, so no wait is needed; when
// `orphan` is set the whole buffer is given up first and the driver hands out fresh storage
// while earlier draws still read the old one.
void WriteDynamic(GLenum target, std::size_t offset, std::size_t bytes, const void* data,
                  bool orphan) {
    const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT |
                              (orphan ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_INVALIDATE_RANGE_BIT);
    void* out = glMapBufferRange(target, GLintptr(offset), GLsizeiptr(bytes), access);
    if (out) {
        std::memcpy(out, data, bytes);
        glUnmapBuffer(target);
    } else {
        glBufferSubData(target, GLintptr(offset), GLsizeiptr(bytes), data);
    }
}

void UploadAndDraw(const Command& c, const BatchVertex* vertices, const std::uint16_t* indices) {
    State& s = g_State;
    MakeTexture(c.texture);
    if (g_DriverDrawsSkipped) return;
    ApplyDrawStates(c);
    // Each batch is appended after the previous ones; a buffer is orphaned only when the
    // batch no longer fits behind them.
    const bool orphanVertices = s.vertexOffset + c.vertexCount > s.vertexCapacity;
    if (orphanVertices) {
        s.vertexOffset = 0;
        ++s.orphans;
    }
    glBindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
    WriteDynamic(GL_ARRAY_BUFFER, s.vertexOffset * sizeof(BatchVertex),
                 c.vertexCount * sizeof(BatchVertex), vertices, orphanVertices);
    const unsigned firstVertex = s.vertexOffset;
    s.vertexOffset += c.vertexCount;
    if (!c.indexed) {
        glDrawArrays(c.mode, GLint(firstVertex), GLsizei(c.count));
        return;
    }
    const bool orphanIndices = s.indexOffset + unsigned(c.count) > s.indexCapacity;
    if (orphanIndices) {
        s.indexOffset = 0;
        ++s.orphans;
    }
    WriteDynamic(GL_ELEMENT_ARRAY_BUFFER, s.indexOffset * sizeof(std::uint16_t),
                 std::size_t(c.count) * sizeof(std::uint16_t), indices, orphanIndices);
    // Indices count from the batch's first vertex.
    glDrawRangeElementsBaseVertex(
        GL_TRIANGLES, 0, c.vertexCount - 1, GLsizei(c.count), GL_UNSIGNED_SHORT,
        reinterpret_cast<void*>(std::uintptr_t(s.indexOffset) * sizeof(std::uint16_t)),
        GLint(firstVertex));
    s.indexOffset += unsigned(c.count);
}

}  // namespace

bool Draw(int kind, const BatchVertex* vertices, unsigned vertexCount,
          const std::uint16_t* indices, unsigned indexCount) {
    State& s = g_State;
    if (!s.context || vertexCount > s.vertexCapacity || indexCount > s.indexCapacity)
        return false;
    Command c = CurrentCommand();
    long count = 0;  // vertices or indices to draw, whole primitives only
    switch (kind) {
        case 0: c.mode = GL_LINES; count = long(vertexCount / 2) * 2; break;
        case 1: c.mode = GL_LINE_STRIP; count = vertexCount >= 2 ? long(vertexCount) : 0; break;
        case 2: c.mode = GL_TRIANGLES; count = long(vertexCount / 3) * 3; break;
        case 3: c.mode = GL_TRIANGLES; count = vertexCount > 0 ? long(indexCount / 3) * 3 : 0; break;
        case 4: c.mode = GL_TRIANGLE_STRIP; count = vertexCount >= 3 ? long(vertexCount) : 0; break;
        case 5: c.mode = GL_TRIANGLE_FAN; count = vertexCount >= 3 ? long(vertexCount) : 0; break;
        default: return false;
    }
    if (count <= 0 || !vertices || (kind == 3 && !indices)) return false;
    c.indexed = kind == 3;
    c.count = count;
    c.vertexCount = vertexCount;
    c.indexCount = c.indexed ? unsigned(count) : 0;
    if (!s.target && s.partialRedraw) {
        HoldCommand(c, vertices, c.indexed ? indices : nullptr);
        return true;
    }
    if (s.target) BeforeTextureChanges(s.target);
    UploadAndDraw(c, vertices, indices);
    if (s.target) s.target->version = NextVersion();
    return true;
}

unsigned BufferOrphanCount() { return g_State.orphans; }

namespace {

void ShowFrame(SDL_Window* window) {
    State& s = g_State;
    if (!s.partialRedraw) {
        SDL_GL_SwapWindow(window);
        return;
    }
    DrawHeldCommands();
    const bool swap = s.swapNext || !DrawableHasFrameSize();
    if (swap) {
        SDL_GL_SwapWindow(window);
        s.swapNext = false;
        s.lastRedrawn = (long long)s.windowWidth * s.windowHeight;
    } else {
        // Only what changed goes to the window; the back buffer keeps the whole frame.
        s.lastRedrawn = 0;
        for (const Box& b : s.shown) {
            s.lastRedrawn += Area(b);
            s.copySubBuffer(s.display, s.drawable, b[0], b[1], b[2] - b[0], b[3] - b[1]);
        }
    }
    s.shown.clear();
    std::swap(s.previous, s.frame);
    s.previousValid = !swap && !s.previous.undrawn;
    s.frame.Clear();
    s.issued = 0;
    s.drawAtOnce = false;
}

}  // namespace

void Present(SDL_Window* window) {
    State& s = g_State;
    if (!s.context || !window) return;
    ShowFrame(window);
    if (s.releaseFreed) {
        // The driver has let go of the textures deleted before the frame by now.
        s.releaseFreed = false;
        Os::ReleaseFreedMemory();
    }
}

void ShowWholeFrame() {
    g_State.swapNext = true;
    g_State.previousValid = false;
}

void SetPartialRedraw(bool on) {
    State& s = g_State;
    DrawFrameNow();
    s.partialAllowed = on;
    s.partialRedraw = on && s.copySubBuffer;
    s.frame.Clear();
    s.previous.Clear();
    s.previousValid = false;
    s.issued = 0;
    s.drawAtOnce = false;
    s.swapNext = true;
}

long long LastRedrawnPixels() { return g_State.lastRedrawn; }

namespace {

// The window's back buffer, rows from the top, bytes R, G, B, A.
void ReadBackBuffer(std::vector<std::uint8_t>& rgba) {
    State& s = g_State;
    const int w = s.windowWidth, h = s.windowHeight;
    rgba.resize(std::size_t(w) * std::size_t(h) * 4);
    std::vector<std::uint8_t> rows(rgba.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    s.applied.framebuffer = ~0u;
    const std::size_t rowBytes = std::size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(rgba.data() + std::size_t(y) * rowBytes, rows.data() + std::size_t(h - 1 - y) * rowBytes,
                    rowBytes);
}

}  // namespace

bool RedrawShownFrameWhole(std::vector<std::uint8_t>& partial, std::vector<std::uint8_t>& whole, int& width,
                           int& height) {
    State& s = g_State;
    partial.clear();
    whole.clear();
    width = s.windowWidth;
    height = s.windowHeight;
    if (!s.context || !s.partialRedraw || g_DriverDrawsSkipped || !s.previousValid ||
        s.previous.released || s.previous.commands.empty() || !s.previous.commands[0].clear ||
        !s.frame.commands.empty() || s.windowWidth <= 0 || s.windowHeight <= 0)
        return false;
    // A texture changed since a draw read it: that draw would read other pixels now.
    for (const Command& c : s.previous.commands)
        if (!c.clear && c.texture && (c.texture->version != c.version || c.texture->source)) return false;
    ReadBackBuffer(partial);
    for (const Command& c : s.previous.commands) IssueCommand(c, s.previous);
    ReadBackBuffer(whole);
    return true;
}

bool ReadPixels(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba) {
    State& s = g_State;
    rgba.clear();
    if (!s.context || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        x + width > s.targetWidth || y + height > s.targetHeight)
        return false;
    rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    if (s.target) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.target->framebuffer);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        s.applied.framebuffer = ~0u;
        return true;
    }
    DrawFrameNow();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(x, s.targetHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    s.applied.framebuffer = ~0u;
    // OpenGL gives the bottom row first.
    const std::size_t rowBytes = std::size_t(width) * 4;
    std::vector<std::uint8_t> row(rowBytes);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = rgba.data() + std::size_t(top) * rowBytes;
        std::uint8_t* b = rgba.data() + std::size_t(bottom) * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
    return true;
}

}  // namespace Gpu
