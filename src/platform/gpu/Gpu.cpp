// OpenGL 3.3 core implementation of the device, the plain GL batcher: the context and its
// shaders, the states a draw is made with (applied only when they change), the dynamic
// buffers the draws are appended to (one driver draw a batch), render targets, viewport, and
// reading the window back. What the software rasteriser's path does besides is in
// SoftwarePath.cpp. Functions are linked
// directly from libOpenGL (GL_GLEXT_PROTOTYPES). Textures are in GpuTextures.cpp, the
// window's frame record and the partial redraw in GpuFrame.cpp.
#include "platform/gpu/Gpu.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <future>
#include <utility>

#include <glm/gtc/type_ptr.hpp>

#include "platform/gpu/GpuState.h"
#include "platform/gpu/SoftwarePath.h"

#include "platform/os/Memory.h"

#include <dlfcn.h>
#if defined(__SANITIZE_ADDRESS__)
#include <link.h>
#endif

namespace Gpu {

// Set only through DriverDraws.h (benchmarks and tests): the GL calls that clear, upload and
// draw are left out.
bool g_DriverDrawsSkipped = false;

// The shaders of the programs. The colour program passes each vertex's colour on; the
// white program, for batches whose every vertex is opaque white, passes none and reads
// colour (1, 1, 1, 1) instead: the same pixels, one attribute fewer for the driver to fetch,
// emit and set up per vertex and per triangle; the copy program (OPAQUE_COPY, no colour either)
// writes an opaque texture's texels as they are, and the texel program (TEXEL) the texel
// sampled, nothing else (see ProgramFor). Each source follows a first line that states the
// version and what is defined.
//
// The software rasteriser shades a 64-pixel tile in 8-bit fixed point instead of floats (several
// times cheaper) when every draw binned in it is a rectangle whose program only samples a
// texture stored B, G, R, A at a coordinate passed on as it is (no discard, no arithmetic but
// multiplies by constants from 0 to 1). Its pixels are the general path's only where the draw
// samples texel centres nearest; filtered, or nearest between centres, they differ by a few
// levels or by whole texels. A partial redraw puts other draws into a tile than the whole frame
// does, so whether a tile takes that path must never change a pixel: only the texel program can
// take it, and it draws only what samples texel centres. Every other program stays on the
// general path: the colour and white programs discard, and the copy program's min(), which
// changes no texel (none is above 1), is arithmetic the fixed-point path does not take.
const char* kVertexShader = R"(
layout(location = 0) in vec3 a_Position;
#ifdef VERTEX_COLOR
layout(location = 1) in vec4 a_Color;
out vec4 v_Color;
#endif
layout(location = 2) in vec2 a_Uv;
uniform mat4 u_Matrix;
// xy: shift (in clip units per w) that puts pixel centres on whole window coordinates;
// z: 1 for the window, -1 for render targets (whose rows are stored from the top).
uniform vec3 u_Target;
out vec2 v_Uv;
void main() {
    vec4 p = u_Matrix * vec4(a_Position, 1.0);
    p.y *= u_Target.z;
    p.xy += u_Target.xy * p.w;
    gl_Position = p;
#ifdef VERTEX_COLOR
    v_Color = a_Color;
#endif
    v_Uv = a_Uv;
}
)";

// Stage 0: colour = texture x diffuse (or texture + diffuse), alpha = texture x diffuse;
// alpha test: pixels whose alpha is below 1 of 255 are discarded, except for premultiplied
// colours (u_AddColor 2), where such a pixel still adds its colour.
const char* kFragmentShader = R"(
#if defined(OPAQUE_COPY) || defined(TEXEL)
in vec2 v_Uv;
uniform sampler2D u_Texture;
out vec4 o_Color;
void main() {
#ifdef TEXEL
    o_Color = texture(u_Texture, v_Uv);
#else
    o_Color = min(texture(u_Texture, v_Uv), vec4(1.0));
#endif
}
#else
#ifdef VERTEX_COLOR
in vec4 v_Color;
#else
const vec4 v_Color = vec4(1.0);
#endif
in vec2 v_Uv;
uniform sampler2D u_Texture;
uniform int u_AddColor;
out vec4 o_Color;
void main() {
    vec4 t = texture(u_Texture, v_Uv);
    vec4 c;
    c.rgb = (u_AddColor == 1) ? min(t.rgb + v_Color.rgb, vec3(1.0)) : t.rgb * v_Color.rgb;
    c.a = t.a * v_Color.a;
    if (u_AddColor != 2 && c.a < 0.5 / 255.0) discard;
    o_Color = c;
}
#endif
)";

State g_State;

// The first line of each program's sources.
const char* ProgramPrelude(int program) {
    switch (program) {
        case kColorProgram:
            return "#version 330 core\n#define VERTEX_COLOR\n";
        case kCopyProgram:
            return "#version 330 core\n#define OPAQUE_COPY\n";
        case kTexelProgram:
            return "#version 330 core\n#define TEXEL\n";
        default:
            return "#version 330 core\n";
    }
}

GLuint CompileShader(GLenum type, const char* source, int program, std::string& error) {
    GLuint shader = glCreateShader(type);
    const char* parts[2] = {ProgramPrelude(program), source};
    glShaderSource(shader, 2, parts, nullptr);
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

// Compiles and links one of the programs and finds its uniforms; false (nothing kept)
// with the reason in `error`.
bool MakeProgram(int kind, Program& out, std::string& error) {
    GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader, kind, error);
    GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, kFragmentShader, kind, error) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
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
        return false;
    }
    out.id = program;
    glUseProgram(program);
    out.matrixLocation = glGetUniformLocation(program, "u_Matrix");
    out.targetLocation = glGetUniformLocation(program, "u_Target");
    out.addColorLocation = glGetUniformLocation(program, "u_AddColor");
    glUniform1i(glGetUniformLocation(program, "u_Texture"), 0);
    return true;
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
            if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

// True unless the X server holds the window at another size than the frame was drawn for
// (a size change still on its way, or one the window never got, as a full screen asked for
// without a window manager): copying a part of the frame then names pixels outside the
// window's buffer, which the server refuses with an error that ends the program. When the
// server cannot be asked, the sizes count as equal.
bool DrawableHasFrameSize() {
    using GetGeometry = int (*)(Display*, ::Window, ::Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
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

void ApplyFramebuffer(GLuint framebuffer) {
    if (g_State.applied.framebuffer == framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    g_State.applied.framebuffer = framebuffer;
}

// Blend modes past the public ones: into a kept target, whose colours stay premultiplied by
// their alpha, an additive draw leaves the alpha as it was (kAddKept) and a copy stores the
// colour times its alpha (kCopyKept).
constexpr int kAddKept = 6;
constexpr int kCopyKept = 7;
// No blending: an opaque colour written as it is (an opaque texture's texels copied: WritesTexels).
constexpr int kNoBlend = 8;

void ApplyBlend(int mode) {
    Applied& a = g_State.applied;
    if (a.blend != mode) {
        if ((a.blend == kNoBlend) != (mode == kNoBlend) || a.blend < 0) {
            if (mode == kNoBlend)
                glDisable(GL_BLEND);
            else
                glEnable(GL_BLEND);
        }
        switch (mode) {
            case 0:
            case 1:
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case 2:
                glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ONE, GL_ONE);
                break;
            case 3:
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                break;
            case 4:
                glBlendFunc(GL_ONE, GL_ZERO);
                break;
            case 5:
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case kAddKept:
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            case kCopyKept:
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ZERO, GL_ONE, GL_ZERO);
                break;
            case kNoBlend:
                break;
            default:
                return;
        }
        a.blend = mode;
    }
    // Mode 0 adds the diffuse colour to the texture's instead of multiplying; mode 5 puts
    // premultiplied colours, which add even where their alpha is 0.
    const int op = mode == 0 ? 1 : mode == 5 ? 2 : 0;
    if (a.addColor != op) {
        glUniform1i(g_State.programs[a.program].addColorLocation, op);
        a.addColor = op;
    }
}

// The copy and texel programs serve only the software rasteriser's path (a synchronised
// display never draws with them): each is compiled and linked when a draw first asks for it,
// not while the window opens. One that will not build is reported once; its draws take the
// colour program.
bool MadeAtFirstUse(int program) {
    Program& p = g_State.programs[program];
    if (p.id) return true;
    if (g_State.programRefused[program]) return false;
    std::string error;
    if (MakeProgram(program, p, error)) return true;
    g_State.programRefused[program] = true;
    SDL_Log("[fault] program %d could not be built: %s", program, error.c_str());
    return false;
}

// Uses one of the programs; the uniforms of the one now used are set again as the next
// draw needs them.
void ApplyProgram(int program) {
    Applied& a = g_State.applied;
    if (a.program == program) return;
    if (!MadeAtFirstUse(program)) {
        program = kColorProgram;
        if (a.program == program) return;
    }
    glUseProgram(g_State.programs[program].id);
    a.program = program;
    a.matrixSet = false;
    a.targetSet = false;
    a.addColor = -1;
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
    // A retained target (the software path's) stands for the window: drawn upside down, a
    // triangle's edge along a row of pixel centres would give that row to the triangle on the
    // other side of the edge than the window does (the rasteriser's rule follows the frame
    // buffer's rows). With the clip origin at the upper left its rows are stored from the top
    // as the flip stores them, and the rule gives each such row as the window does.
    const bool upperLeft = g_State.clipControl && !window && FindKept(c.target);
    if (a.upperLeft != upperLeft) {
        glClipControl(upperLeft ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        a.upperLeft = upperLeft;
    }
    const bool asWindow = window || upperLeft;
    const float t[3] = {ox, asWindow ? -oy : oy, asWindow ? 1.0f : -1.0f};
    if (!a.targetSet || !std::equal(t, t + 3, a.target)) {
        glUniform3f(g_State.programs[a.program].targetLocation, t[0], t[1], t[2]);
        std::copy(t, t + 3, a.target);
        a.targetSet = true;
    }
}

void ApplyDrawStates(const Command& c, bool copied) {
    ApplyTarget(c);
    Applied& a = g_State.applied;
    if (!a.matrixSet || a.matrix != c.matrix) {
        glUniformMatrix4fv(g_State.programs[a.program].matrixLocation, 1, GL_FALSE, glm::value_ptr(c.matrix));
        a.matrix = c.matrix;
        a.matrixSet = true;
    }
    int blend = c.blend;
    if (c.target && (blend == 3 || blend == 4) && FindKept(c.target)) blend = blend == 3 ? kAddKept : kCopyKept;
    if (copied) blend = kNoBlend;
    ApplyBlend(blend);
    ApplyTexture(c);
}

// Binds a texture for an upload or a read-back, then puts stage 0 back as it was.
void BindForTransfer(GLuint id) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
}
void RestoreBinding() { glBindTexture(GL_TEXTURE_2D, g_State.applied.texture); }

// Draws go to the window's back buffer or to a render target's frame buffer.
GLuint WindowFramebuffer() { return 0; }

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

bool Open(SDL_Window* window, bool vsync, unsigned vertexCapacity, unsigned indexCapacity, std::string& error) {
    if (g_State.context) Close();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = SDL_GetError();
        return false;
    }
    // The counting of the drawing states and the timing of the driver's calls stay as they
    // were asked for.
    const bool statesCounted = g_State.statesCounted;
    const double slowCallMs = g_State.slowCallMs;
    g_State = State{};
    g_State.statesCounted = statesCounted;
    g_State.slowCallMs = slowCallMs;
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

    for (int k : {kColorProgram, kWhiteProgram}) {
        if (!MakeProgram(k, g_State.programs[k], error)) {
            Close();
            return false;
        }
    }
    glUseProgram(g_State.programs[kColorProgram].id);
    g_State.applied.program = kColorProgram;

    glGenVertexArrays(1, &g_State.vertexArray);
    glBindVertexArray(g_State.vertexArray);
    glGenBuffers(1, &g_State.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, g_State.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCapacity * sizeof(BatchVertex)), nullptr, GL_STREAM_DRAW);
    const GLsizei stride = sizeof(BatchVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, x)));
    // The ARGB colour lies in memory as B, G, R, A.
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, u)));
    glGenBuffers(1, &g_State.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_State.indexBuffer);
    // Twice the batch's indices: a batch laid out for the driver's rectangles (QuadRuns) takes
    // up to two indices for each of its own.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(2 * indexCapacity * sizeof(std::uint16_t)), nullptr,
                 GL_STREAM_DRAW);
    g_State.vertexCapacity = vertexCapacity;
    g_State.indexCapacity = indexCapacity;
    g_State.indexBufferCapacity = 2 * indexCapacity;
    Software::ChooseDrawPath(window);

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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, white);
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
    DropStartedTextures();
    for (const Program& p : g_State.programs)
        if (p.id) glDeleteProgram(p.id);
    if (g_State.vertexBuffer) glDeleteBuffers(1, &g_State.vertexBuffer);
    if (g_State.indexBuffer) glDeleteBuffers(1, &g_State.indexBuffer);
    if (g_State.vertexArray) glDeleteVertexArrays(1, &g_State.vertexArray);
    if (g_State.sampler) glDeleteSamplers(1, &g_State.sampler);
    if (g_State.whiteTexture) glDeleteTextures(1, &g_State.whiteTexture);
    SDL_GL_DeleteContext(g_State.context);
    const bool statesCounted = g_State.statesCounted;
    const double slowCallMs = g_State.slowCallMs;
    g_State = State{};
    g_State.statesCounted = statesCounted;
    g_State.slowCallMs = slowCallMs;
}

std::string RendererName() { return GlString(GL_RENDERER); }
std::string VendorName() { return GlString(GL_VENDOR); }
std::string VersionName() { return GlString(GL_VERSION); }

void SetFixedStates() {
    if (!g_State.context) return;
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    g_State.scissor = false;
    glEnable(GL_BLEND);
    g_State.applied.blend = -1;
    g_State.applied.addColor = -1;
    SetBlendMode(1);
}

int MaxTextureSize() { return g_State.maxTextureSize; }

bool SetRenderTarget(Texture* target, int windowWidth, int windowHeight) {
    State& s = g_State;
    if (!s.context) return false;
    if (target && !target->framebuffer) return false;
    // A kept target's frame is drawn when another target is chosen.
    if (s.target && s.target != target)
        if (KeptTarget* kept = FindKept(s.target)) FinishTargetFrame(*kept);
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
    // Chosen to draw into, it may not stay opaque (FindTargetOpaque).
    if (target) target->opaque = false;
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

void SetBlendMode(int mode) {
    if (mode >= 0 && mode <= 5) g_State.blend = mode;
}

void SetProjection(const glm::mat4& matrix) { g_State.projection = matrix; }

void SetView(const glm::mat4& matrix) { g_State.view = matrix; }

// Maps `bytes` of a dynamic buffer at `offset` for writing and copies `data` there. The
// range was not drawn from since the buffer was last orphaned, so no wait is needed; when
// `orphan` is set the whole buffer is given up first and the driver hands out fresh storage
// while earlier draws still read the old one.
void WriteDynamic(GLenum target, std::size_t offset, std::size_t bytes, const void* data, bool orphan) {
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

// Whether every vertex is opaque white (ARGB 0xffffffff): the white program draws them.
bool AllWhite(const BatchVertex* vertices, unsigned count) {
    std::uint32_t all = 0xffffffffu;
    for (unsigned i = 0; i < count; ++i) all &= vertices[i].color;
    return all == 0xffffffffu;
}

// --- The drawing states the driver is handed, and the time of its calls ---

namespace {

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

constexpr std::uint32_t kClearState = 1u << 31;

// The state key of a draw (see DriverStateKey in Gpu.h) as it is applied.
std::uint32_t DrawStateKey(const Command& c, int program, int blend, GLint filter) {
    std::uint32_t key = std::uint32_t(program) | std::uint32_t(blend) << 2;
    if (c.texture) {
        key |= std::uint32_t(c.texture->channels & 7) << 6;
        key |= std::uint32_t(PowerOfTwo(c.texture->width)) << 9 | std::uint32_t(PowerOfTwo(c.texture->height)) << 10;
        key |= std::uint32_t(filter == GL_NEAREST) << 11 | std::uint32_t(c.address == GL_REPEAT) << 12;
    }
    // The scissor box is no state of the driver's code for a draw (it is for a clear).
    key |= std::uint32_t(c.target != nullptr) << 13;
    key |= std::uint32_t(c.mode & 7) << 15;
    return key;
}

// Records the state's use while the states are counted; true when it is the first since Open.
bool NoteState(std::uint32_t key) {
    if (!g_State.statesCounted && g_State.slowCallMs <= 0.0) return false;
    auto& used = g_State.statesUsed;
    const auto at = std::lower_bound(used.begin(), used.end(), key);
    if (at != used.end() && *at == key) return false;
    used.insert(at, key);
    return true;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Measures the driver calls made in its lifetime (when timing is on) for a state.
class DriverCallTimer {
public:
    explicit DriverCallTimer(std::uint32_t key, const Texture* texture = nullptr)
        : key_(key),
          first_(NoteState(key)),
          texture_(texture),
          start_(g_State.slowCallMs > 0.0 ? ThreadCpuMs() : 0.0) {}
    ~DriverCallTimer() {
        if (g_State.slowCallMs <= 0.0) return;
        const double ms = ThreadCpuMs() - start_;
        if (ms >= g_State.slowCallMs || first_)
            g_State.slowCalls.push_back(
                {key_, ms, first_, texture_ ? texture_->width : 0, texture_ ? texture_->height : 0});
    }
    DriverCallTimer(const DriverCallTimer&) = delete;
    DriverCallTimer& operator=(const DriverCallTimer&) = delete;

private:
    std::uint32_t key_;
    bool first_;
    const Texture* texture_;
    double start_;
};

}  // namespace

std::size_t DrawingStatesUsed() { return g_State.statesUsed.size(); }

void SetDrawingStatesCounted(bool counted) { g_State.statesCounted = counted; }

void SetDriverCallTiming(double slowMs) {
    g_State.slowCallMs = slowMs;
    g_State.slowCalls.clear();
}

std::vector<DriverCall> TakeSlowDriverCalls() {
    std::vector<DriverCall> slow;
    slow.swap(g_State.slowCalls);
    return slow;
}

std::string DescribeDriverState(std::uint32_t key) {
    const bool target = key >> 13 & 1, scissor = key >> 14 & 1;
    std::string text;
    if (key & kClearState) {
        text = "clear";
    } else {
        static const char* const kPrograms[] = {"colour", "white", "copy", "texel"};
        text = std::string(kPrograms[key & 3]) + " program, blend " + std::to_string(key >> 2 & 15) + ", ";
        const unsigned channels = key >> 6 & 7;
        if (channels == 0) {
            text += "no texture";
        } else {
            text += std::to_string(channels) + " channels, sides " + ((key >> 9 & 1) ? "pot" : "npot") + " x " +
                    ((key >> 10 & 1) ? "pot" : "npot") + ((key >> 11 & 1) ? ", nearest" : ", linear") +
                    ((key >> 12 & 1) ? " repeat" : " clamp");
        }
        static const char* const kModes[] = {"points", "lines", "loop", "line strip", "triangles", "strip", "fan", "?"};
        text += std::string(", ") + kModes[key >> 15 & 7];
    }
    text += target ? ", into a target" : ", on the window";
    if (scissor) text += ", scissored";
    return text;
}

void SetScissor(const Box* box) {
    State& s = g_State;
    if (box) {
        if (!s.scissor) glEnable(GL_SCISSOR_TEST);
        glScissor((*box)[0], (*box)[1], (*box)[2] - (*box)[0], (*box)[3] - (*box)[1]);
    } else if (s.scissor) {
        glDisable(GL_SCISSOR_TEST);
    }
    s.scissor = box != nullptr;
}

void ClearTarget(const Command& c) {
    ApplyFramebuffer(c.target ? c.target->framebuffer : WindowFramebuffer());
    glClearColor(c.color[0], c.color[1], c.color[2], c.color[3]);
    // A whole clear needs no code of the driver's; one in a scissor box is drawn as a quad.
    if (!g_State.scissor) {
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const DriverCallTimer timer(kClearState | std::uint32_t(c.target != nullptr) << 13 | 1u << 14);
    glClear(GL_COLOR_BUFFER_BIT);
}

void UploadAndDraw(const Command& c, const BatchVertex* vertices, const std::uint16_t* indices) {
    State& s = g_State;
    MakeTexture(c.texture);
    if (g_DriverDrawsSkipped) return;
    const bool white = AllWhite(vertices, c.vertexCount);
    // The plain path: the colour program, or the white one under opaque white vertices, with
    // the command's states; the software path plans its shortcuts (SoftwarePath.cpp).
    Software::DrawPlan plan;
    plan.program = white ? kWhiteProgram : kColorProgram;
    plan.vertices = vertices;
    if (s.path == DrawPath::Software) plan = Software::PlanDraw(c, vertices, indices, white);
    vertices = plan.vertices;
    if (c.texture) c.texture->sampledNearest = plan.centres;
    ApplyProgram(plan.program);
    if (plan.centres) {
        Command sampled = c;
        sampled.filter = GL_NEAREST;
        ApplyDrawStates(sampled, plan.copied);
    } else {
        ApplyDrawStates(c, plan.copied);
    }
    const DriverCallTimer timer(DrawStateKey(c, plan.program, s.applied.blend, plan.centres ? GL_NEAREST : c.filter),
                                c.texture);
    // Each batch is appended after the previous ones; a buffer is orphaned only when the
    // batch no longer fits behind them.
    const bool orphanVertices = s.vertexOffset + c.vertexCount > s.vertexCapacity;
    if (orphanVertices) {
        s.vertexOffset = 0;
        ++s.orphans;
    }
    glBindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
    WriteDynamic(GL_ARRAY_BUFFER, s.vertexOffset * sizeof(BatchVertex), c.vertexCount * sizeof(BatchVertex), vertices,
                 orphanVertices);
    const unsigned firstVertex = s.vertexOffset;
    s.vertexOffset += c.vertexCount;
    if (!c.indexed) {
        glDrawArrays(c.mode, GLint(firstVertex), GLsizei(c.count));
        ++s.driverDraws;
        return;
    }
    unsigned count = unsigned(c.count);
    const bool runs =
        s.quadRuns && Software::LayOutQuadRuns(c, vertices, indices, plan.centres && white, s.quadRunIndices);
    if (runs) {
        indices = s.quadRunIndices.data();
        count = unsigned(s.quadRunIndices.size());
    }
    const bool orphanIndices = s.indexOffset + count > s.indexBufferCapacity;
    if (orphanIndices) {
        s.indexOffset = 0;
        ++s.orphans;
    }
    WriteDynamic(GL_ELEMENT_ARRAY_BUFFER, s.indexOffset * sizeof(std::uint16_t),
                 std::size_t(count) * sizeof(std::uint16_t), indices, orphanIndices);
    // Indices count from the batch's first vertex: one draw, or the quad runs' short ones.
    const unsigned step = runs ? Software::kQuadRunIndices : count;
    for (unsigned at = 0; at < count; at += step) {
        const unsigned n = std::min(step, count - at);
        std::uint16_t low = 0, high = std::uint16_t(c.vertexCount - 1);
        if (runs) {
            low = high = indices[at];
            for (unsigned i = at + 1; i < at + n; ++i)
                low = std::min(low, indices[i]), high = std::max(high, indices[i]);
        }
        glDrawRangeElementsBaseVertex(
            GL_TRIANGLES, low, high, GLsizei(n), GL_UNSIGNED_SHORT,
            reinterpret_cast<void*>((std::uintptr_t(s.indexOffset) + at) * sizeof(std::uint16_t)), GLint(firstVertex));
        ++s.driverDraws;
    }
    s.indexOffset += count;
}

bool Draw(int kind, const BatchVertex* vertices, unsigned vertexCount, const std::uint16_t* indices,
          unsigned indexCount) {
    State& s = g_State;
    if (!s.context || vertexCount > s.vertexCapacity || indexCount > s.indexCapacity) return false;
    Command c = CurrentCommand();
    long count = 0;  // vertices or indices to draw, whole primitives only
    switch (kind) {
        case 0:
            c.mode = GL_LINES;
            count = long(vertexCount / 2) * 2;
            break;
        case 1:
            c.mode = GL_LINE_STRIP;
            count = vertexCount >= 2 ? long(vertexCount) : 0;
            break;
        case 2:
            c.mode = GL_TRIANGLES;
            count = long(vertexCount / 3) * 3;
            break;
        case 3:
            c.mode = GL_TRIANGLES;
            count = vertexCount > 0 ? long(indexCount / 3) * 3 : 0;
            break;
        case 4:
            c.mode = GL_TRIANGLE_STRIP;
            count = vertexCount >= 3 ? long(vertexCount) : 0;
            break;
        case 5:
            c.mode = GL_TRIANGLE_FAN;
            count = vertexCount >= 3 ? long(vertexCount) : 0;
            break;
        default:
            return false;
    }
    if (count <= 0 || !vertices || (kind == 3 && !indices)) return false;
    // Drawn into, a target may not stay opaque (FindTargetOpaque).
    if (s.target) s.target->opaque = false;
    c.indexed = kind == 3;
    c.count = count;
    c.vertexCount = vertexCount;
    c.indexCount = c.indexed ? unsigned(count) : 0;
    if (s.statesAhead && (!s.target || s.targetsAhead)) {
        CopyGeometry(s.ahead, c, vertices, c.indexed ? indices : nullptr);
        s.ahead.commands.push_back(c);
        return true;
    }
    if (!s.target && s.partialRedraw) {
        HoldCommand(c, vertices, c.indexed ? indices : nullptr);
        return true;
    }
    if (KeptTarget* kept = s.target ? FindKept(s.target) : nullptr; kept && kept->recording) {
        HoldTargetCommand(*kept, c, vertices, c.indexed ? indices : nullptr);
        return true;
    }
    if (s.target) BeforeTextureChanges(s.target);
    UploadAndDraw(c, vertices, indices);
    if (s.target) s.target->version = NextVersion();
    return true;
}

unsigned BufferOrphanCount() { return g_State.orphans; }

std::uint64_t DriverDrawCount() { return g_State.driverDraws; }

bool ReadPixels(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba) {
    State& s = g_State;
    rgba.clear();
    if (!s.context || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > s.targetWidth ||
        y + height > s.targetHeight)
        return false;
    rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    if (s.target) {
        if (KeptTarget* kept = FindKept(s.target)) FinishTargetFrame(*kept);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.target->framebuffer);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        s.applied.framebuffer = ~0u;
        return true;
    }
    DrawFrameNow();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(x, s.targetHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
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
