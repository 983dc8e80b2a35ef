// OpenGL 3.3 core implementation of the device. Functions are linked directly from
// libOpenGL (GL_GLEXT_PROTOTYPES).
#include "platform/gpu/Gpu.h"

#include <GL/glcorearb.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace Gpu {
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

struct State {
    SDL_GLContext context = nullptr;
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint sampler = 0;
    GLuint whiteTexture = 0;
    GLuint boundTexture = 0;  // what stage 0 draws with; restored after texture uploads
    GLint filter = GL_LINEAR;        // sampler states, set only when they change
    GLint address = GL_CLAMP_TO_EDGE;
    GLint matrixLocation = -1;
    GLint targetLocation = -1;
    GLint addColorLocation = -1;
    unsigned vertexCapacity = 0;
    unsigned indexCapacity = 0;
    unsigned vertexOffset = 0;  // where the next batch is appended in the dynamic buffers
    unsigned indexOffset = 0;
    unsigned orphans = 0;       // times the dynamic buffers were given up for fresh storage
    bool swapSynchronised = false;  // vsync was asked for and the driver took it
    glm::mat4 projection{1.0f};
    glm::mat4 view{1.0f};
    Texture* target = nullptr;  // null: the window
    int targetWidth = 0;
    int targetHeight = 0;
    int viewportWidth = 1;
    int viewportHeight = 1;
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

void UpdateTargetUniform() {
    const bool window = g_State.target == nullptr;
    const float ox = 1.0f / float(std::max(g_State.viewportWidth, 1));
    const float oy = 1.0f / float(std::max(g_State.viewportHeight, 1));
    glUniform3f(g_State.targetLocation, ox, window ? -oy : oy, window ? 1.0f : -1.0f);
}

void UpdateMatrixUniform() {
    const glm::mat4 m = g_State.projection * g_State.view;
    glUniformMatrix4fv(g_State.matrixLocation, 1, GL_FALSE, glm::value_ptr(m));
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
    SDL_GL_MakeCurrent(window, context);
    // Some drivers (Xvfb's among them) refuse a swap interval; the frame loop then paces
    // itself.
    g_State.swapSynchronised = SDL_GL_SetSwapInterval(vsync ? 1 : 0) == 0 && vsync;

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
    g_State.boundTexture = g_State.whiteTexture;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    SetRenderTarget(nullptr, w, h);
    UpdateMatrixUniform();
    SetFixedStates();
    PinLoadedLibraries();
    return true;
}

bool IsOpen() { return g_State.context != nullptr; }

bool IsSwapSynchronised() { return g_State.context && g_State.swapSynchronised; }

void Close() {
    if (!g_State.context) return;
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
    SetBlendMode(1);
}

Texture* CreateTexture(int width, int height, bool renderTarget, const std::uint8_t* pixels,
                       bool rgbaOrder) {
    if (!g_State.context || width <= 0 || height <= 0) return nullptr;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) return nullptr;
    auto* texture = new Texture;
    texture->width = width;
    texture->height = height;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    // A render target is cleared through its frame buffer below; a plain texture without
    // contents is sent zeros (GL leaves new storage undefined).
    std::vector<std::uint8_t> zeros;
    if (!pixels && !renderTarget) {
        zeros.assign(count * 4, 0);
        pixels = zeros.data();
    }
    if (!renderTarget) {
        texture->alpha.resize(count);
        for (std::size_t i = 0; i < count; ++i) texture->alpha[i] = pixels[i * 4 + 3];
    }
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &texture->id);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, rgbaOrder ? GL_RGBA : GL_BGRA,
                 GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, g_State.boundTexture);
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
            GLfloat clear[4] = {};
            glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            glClearColor(clear[0], clear[1], clear[2], clear[3]);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    }
    if (!ok) {
        ReleaseTexture(texture);
        return nullptr;
    }
    return texture;
}

void ReleaseTexture(Texture* texture) {
    if (!texture) return;
    if (g_State.context) {
        if (g_State.target == texture) SetRenderTarget(nullptr, g_State.targetWidth, g_State.targetHeight);
        if (texture->framebuffer) glDeleteFramebuffers(1, &texture->framebuffer);
        if (texture->id) glDeleteTextures(1, &texture->id);
        if (g_State.boundTexture == texture->id) BindTexture(nullptr, -1, -1);
    }
    delete texture;
}

void UploadTexture(Texture* texture, int x, int y, int width, int height) {
    if (!texture || texture->pixels.empty()) return;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, texture->width);
    UploadTexturePixels(texture, x, y, width, height,
                        texture->pixels.data() +
                            (std::size_t(y) * texture->width + std::size_t(x)) * 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void UploadTexturePixels(Texture* texture, int x, int y, int width, int height,
                         const std::uint8_t* bgra) {
    if (!g_State.context || !texture || !bgra || width <= 0 || height <= 0) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    glBindTexture(GL_TEXTURE_2D, g_State.boundTexture);
}

void DownloadTexture(Texture* texture) {
    if (!g_State.context || !texture || !texture->id) return;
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
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texture->pixels.data());
    glBindTexture(GL_TEXTURE_2D, g_State.boundTexture);
}

void BindTexture(Texture* texture, int filter, int addressMode) {
    if (!g_State.context) return;
    glActiveTexture(GL_TEXTURE0);
    g_State.boundTexture = texture ? texture->id : g_State.whiteTexture;
    glBindTexture(GL_TEXTURE_2D, g_State.boundTexture);
    if (!texture) return;
    if (filter >= 0 && filter <= 2) {
        const GLint f = filter == 0 ? GL_NEAREST : GL_LINEAR;
        if (f != g_State.filter) {
            glSamplerParameteri(g_State.sampler, GL_TEXTURE_MIN_FILTER, f);
            glSamplerParameteri(g_State.sampler, GL_TEXTURE_MAG_FILTER, f);
            g_State.filter = f;
        }
    }
    if (addressMode == 0 || addressMode == 1) {
        const GLint a = addressMode == 0 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        if (a != g_State.address) {
            glSamplerParameteri(g_State.sampler, GL_TEXTURE_WRAP_S, a);
            glSamplerParameteri(g_State.sampler, GL_TEXTURE_WRAP_T, a);
            g_State.address = a;
        }
    }
}

bool SetRenderTarget(Texture* target, int windowWidth, int windowHeight) {
    if (!g_State.context) return false;
    if (target && !target->framebuffer) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->framebuffer : 0);
    g_State.target = target;
    g_State.targetWidth = target ? target->width : windowWidth;
    g_State.targetHeight = target ? target->height : windowHeight;
    SetViewport(0, 0, g_State.targetWidth, g_State.targetHeight);
    return true;
}

void SetViewport(int x, int y, int width, int height) {
    if (!g_State.context) return;
    // Window rows count from the bottom in OpenGL; render targets are drawn upside down so
    // that their stored rows run from the top.
    const int glY = g_State.target ? y : g_State.targetHeight - y - height;
    glViewport(x, glY, width, height);
    g_State.viewportWidth = width;
    g_State.viewportHeight = height;
    UpdateTargetUniform();
}

void Clear(float r, float g, float b, float a) {
    if (!g_State.context) return;
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void SetBlendMode(int mode) {
    if (!g_State.context) return;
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
        default:
            return;
    }
    glUniform1i(g_State.addColorLocation, mode == 0 ? 1 : 0);
}

void SetProjection(const glm::mat4& matrix) {
    g_State.projection = matrix;
    if (g_State.context) UpdateMatrixUniform();
}

void SetView(const glm::mat4& matrix) {
    g_State.view = matrix;
    if (g_State.context) UpdateMatrixUniform();
}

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

}  // namespace

bool Draw(int kind, const BatchVertex* vertices, unsigned vertexCount,
          const std::uint16_t* indices, unsigned indexCount) {
    if (!g_State.context || vertexCount > g_State.vertexCapacity ||
        indexCount > g_State.indexCapacity)
        return false;
    GLenum mode = GL_TRIANGLES;
    long count = 0;  // vertices or indices to draw, whole primitives only
    switch (kind) {
        case 0: mode = GL_LINES; count = long(vertexCount / 2) * 2; break;
        case 1: mode = GL_LINE_STRIP; count = vertexCount >= 2 ? long(vertexCount) : 0; break;
        case 2: mode = GL_TRIANGLES; count = long(vertexCount / 3) * 3; break;
        case 3: mode = GL_TRIANGLES; count = vertexCount > 0 ? long(indexCount / 3) * 3 : 0; break;
        case 4: mode = GL_TRIANGLE_STRIP; count = vertexCount >= 3 ? long(vertexCount) : 0; break;
        case 5: mode = GL_TRIANGLE_FAN; count = vertexCount >= 3 ? long(vertexCount) : 0; break;
        default: return false;
    }
    if (count <= 0 || !vertices || (kind == 3 && !indices)) return false;
    // Each batch is appended after the previous ones; a buffer is orphaned only when the
    // batch no longer fits behind them.
    const bool orphanVertices = g_State.vertexOffset + vertexCount > g_State.vertexCapacity;
    if (orphanVertices) {
        g_State.vertexOffset = 0;
        ++g_State.orphans;
    }
    glBindBuffer(GL_ARRAY_BUFFER, g_State.vertexBuffer);
    WriteDynamic(GL_ARRAY_BUFFER, g_State.vertexOffset * sizeof(BatchVertex),
                 vertexCount * sizeof(BatchVertex), vertices, orphanVertices);
    const unsigned firstVertex = g_State.vertexOffset;
    g_State.vertexOffset += vertexCount;
    if (kind != 3) {
        glDrawArrays(mode, GLint(firstVertex), GLsizei(count));
        return true;
    }
    const bool orphanIndices = g_State.indexOffset + unsigned(count) > g_State.indexCapacity;
    if (orphanIndices) {
        g_State.indexOffset = 0;
        ++g_State.orphans;
    }
    WriteDynamic(GL_ELEMENT_ARRAY_BUFFER, g_State.indexOffset * sizeof(std::uint16_t),
                 std::size_t(count) * sizeof(std::uint16_t), indices, orphanIndices);
    // Indices count from the batch's first vertex.
    glDrawRangeElementsBaseVertex(
        GL_TRIANGLES, 0, vertexCount - 1, GLsizei(count), GL_UNSIGNED_SHORT,
        reinterpret_cast<void*>(std::uintptr_t(g_State.indexOffset) * sizeof(std::uint16_t)),
        GLint(firstVertex));
    g_State.indexOffset += unsigned(count);
    return true;
}

unsigned BufferOrphanCount() { return g_State.orphans; }

void Present(SDL_Window* window) {
    if (g_State.context && window) SDL_GL_SwapWindow(window);
}

bool ReadPixels(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba) {
    rgba.clear();
    if (!g_State.context || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        x + width > g_State.targetWidth || y + height > g_State.targetHeight)
        return false;
    rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    if (g_State.target) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g_State.target->framebuffer);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return true;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(x, g_State.targetHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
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
