// The software rasteriser's drawing path: the decision at Open, the sampling shortcuts (the
// copy and texel programs, texel centres sampled nearest, the texel program's widened spans)
// and quad runs. See SoftwarePath.h; the plain GL batcher is Gpu.cpp.
#include "platform/gpu/SoftwarePath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL_log.h>
#include <SDL_syswm.h>

namespace Gpu {

namespace {

// GLX_MESA_copy_sub_buffer on an X11 window, when the display offers it: true with the
// display, the window and the function noted. Without it every frame is swapped whole, and
// the log says why.
bool FindCopySubBuffer(SDL_Window* window) {
    State& s = g_State;
    const auto whole = [](const char* why) {
        SDL_Log("Every frame is shown whole: %s", why);
        return false;
    };
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return whole("the window is not an X11 window");
    using QueryExtensions = const char* (*)(Display*, int);
    auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    auto copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    if (!query || !copy) return whole("the GL library has no glXCopySubBufferMESA");
    const char* extensions = query(info.info.x11.display, DefaultScreen(info.info.x11.display));
    if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer"))
        return whole("the display offers no GLX_MESA_copy_sub_buffer");
    s.display = info.info.x11.display;
    s.drawable = info.info.x11.window;
    s.copySubBuffer = copy;
    return true;
}

// Whether the context can put the clip origin at the upper left (GL 4.5, or
// GL_ARB_clip_control).
bool HasClipControl() {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major > 4 || (major == 4 && minor >= 5)) return true;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (name && std::strcmp(name, "GL_ARB_clip_control") == 0) return true;
    }
    return false;
}

// What the chosen path turns on: the partial copy (looked for on the software path only), the
// quad runs (on llvmpipe), the sampling shortcuts, and the retained targets' clip origin.
void SetUpDrawPath(SDL_Window* window) {
    State& s = g_State;
    const bool software = s.path == DrawPath::Software;
    s.copySubBuffer = nullptr;
    if (software) FindCopySubBuffer(window);
    s.quadRuns = software && RendererName().find("llvmpipe") != std::string::npos;
    s.shortcuts = software;
    s.clipControl = software && HasClipControl();
}

}  // namespace

void Software::ChooseDrawPath(SDL_Window* window) {
    State& s = g_State;
    const char* forced = std::getenv("STONEROW_DRAW_PATH");
    const std::string asked = forced ? forced : "";
    if (asked == "plain") {
        s.path = DrawPath::Plain;
    } else if (asked == "software") {
        s.path = DrawPath::Software;
    } else {
        // A swap that waits for the display is a graphics card's: it gets the plain path.
        // Otherwise the software path, whose partial redraw also needs the X server's copy of
        // part of the back buffer (which a loaded server now and then fails to offer: the
        // path does not hang on it).
        s.path = s.swapSynchronised ? DrawPath::Plain : DrawPath::Software;
    }
    SetUpDrawPath(window);
    s.partialRedraw = s.copySubBuffer && s.partialAllowed;
}

DrawPath GetDrawPath() { return g_State.context ? g_State.path : DrawPath::Plain; }

void SwitchDrawPathForTests(DrawPath path) {
    State& s = g_State;
    if (!s.context || path == s.path) return;
    DrawFrameNow();
    s.path = path;
    SetUpDrawPath(SDL_GL_GetCurrentWindow());
    SetPartialRedraw(s.partialAllowed);
}

bool IsSoftwarePath() { return GetDrawPath() == DrawPath::Software; }

void SetSamplingShortcuts(bool on) { g_State.shortcuts = on && g_State.path == DrawPath::Software; }

std::uint64_t CopiedDraws() { return g_State.copiedDraws; }

std::uint64_t NearestDraws() { return g_State.nearestDraws; }

std::uint64_t TexelDraws() { return g_State.texelDraws; }

void SetQuadRuns(bool on) { g_State.quadRuns = on && g_State.path == DrawPath::Software; }

bool QuadRuns() { return g_State.quadRuns; }

namespace {

// Whether a command is written with blending off: an opaque texture's texels copied (see
// ProgramFor).
bool WritesTexels(int program, const Command& c) {
    return program == kCopyProgram || (program == kTexelProgram && c.texture->opaque && (c.blend == 1 || c.blend == 4));
}

// The program that draws a command: a texture whose every texel is opaque, under opaque white
// vertices, blended over what lies below (mode 1) or copied (mode 4), writes its texels as
// they are, alpha 1 included; the copy program writes them so with blending off, which costs
// the driver less per pixel than the blend, the colour's multiply and the alpha test. Under
// opaque white vertices, a draw that samples texel centres (`centres`, read nearest) is made by
// the texel program, which the software rasteriser may shade in fixed point, when its texels
// are copied so, or when the white program's discard of a texel of no alpha would change
// nothing: blended over what lies below (mode 1), added (mode 3, into a kept target too) or
// premultiplied (mode 5, whose colour the white program never discards). Copied (mode 4)
// without being opaque, multiplied (2) or with the colour added (0), its pixels are the
// white program's.
int ProgramFor(const Command& c, bool white, bool centres) {
    if (!white) return kColorProgram;
    const bool opaqueCopy = c.texture && c.texture->opaque && c.texture->id && (c.blend == 1 || c.blend == 4);
    if (g_State.shortcuts && centres && (opaqueCopy || c.blend == 1 || c.blend == 3 || c.blend == 5))
        return kTexelProgram;
    if (g_State.shortcuts && opaqueCopy) return kCopyProgram;
    return kWhiteProgram;
}

// Whether every pixel of the draw samples its texture at texel centres: a flat projection, and
// each quad (a b c, a c d: two triangles on an axis-aligned rectangle) maps its texels along
// each axis one to one onto whole pixels (mirrored or not), or holds that coordinate at a
// texel's centre. Such a draw reads the same with nearest sampling as filtered: one texel
// instead of four, the same pixels; so does a draw sampled nearest already. `inside` tells
// whether every texture coordinate lies within 0..1.
bool SamplesTexelCentres(const Command& c, const BatchVertex* vertices, const std::uint16_t* indices, bool& inside) {
    inside = false;
    if (!c.texture || c.mode != GL_TRIANGLES || !c.indexed || c.count % 6 != 0 || !indices || c.texture->width <= 0 ||
        c.texture->height <= 0)
        return false;
    const glm::mat4& m = c.matrix;
    if (m[0][3] != 0.0f || m[1][3] != 0.0f || m[2][3] != 0.0f || m[3][3] != 1.0f) return false;
    const float sx = 0.5f * float(c.viewport[2]), sy = 0.5f * float(c.viewport[3]);
    // Frame buffer places as the vertex shader puts them (its half-pixel shift included); a
    // render target is drawn upside down.
    const float flip = c.target ? -1.0f : 1.0f;
    const glm::vec4 rowX(m[0][0] * sx, m[1][0] * sx, m[2][0] * sx, m[3][0] * sx + sx + float(c.viewport[0]) + 0.5f);
    const glm::vec4 rowY(flip * m[0][1] * sy, flip * m[1][1] * sy, flip * m[2][1] * sy,
                         flip * m[3][1] * sy + sy + float(c.viewport[1]) - flip * 0.5f);
    bool within = true;
    const float texels[2] = {float(c.texture->width), float(c.texture->height)};
    constexpr float kEps = 1e-3f;
    auto whole = [](float value) { return std::fabs(value - std::round(value)) < kEps; };
    for (long q = 0; q < c.count; q += 6) {
        const std::uint16_t* g = indices + q;
        if (g[3] != g[0] || g[4] != g[2]) return false;
        const std::uint16_t corner[4] = {g[0], g[1], g[2], g[5]};
        float place[2][4], coord[2][4];
        for (int k = 0; k < 4; ++k) {
            if (corner[k] >= c.vertexCount) return false;
            const BatchVertex& p = vertices[corner[k]];
            place[0][k] = rowX.x * p.x + rowX.y * p.y + rowX.z * p.z + rowX.w;
            place[1][k] = rowY.x * p.x + rowY.y * p.y + rowY.z * p.z + rowY.w;
            coord[0][k] = p.u * texels[0];
            coord[1][k] = p.v * texels[1];
            within = within && p.u >= 0.0f && p.u <= 1.0f && p.v >= 0.0f && p.v <= 1.0f;
        }
        for (int axis = 0; axis < 2; ++axis) {
            const float* at = place[axis];
            const float* t = coord[axis];
            // The corner across from corner 0 along this axis: a rectangle's corners pair up.
            int far = -1;
            for (int k = 1; k < 4; ++k)
                if (std::fabs(at[k] - at[0]) >= 0.5f) far = k;
            if (far < 0) return false;
            for (int k = 1; k < 4; ++k) {
                const bool same = std::fabs(at[k] - at[0]) < kEps, across = std::fabs(at[k] - at[far]) < kEps;
                if (same == across) return false;
                if (std::fabs(t[k] - (same ? t[0] : t[far])) > kEps) return false;
            }
            const float span = at[far] - at[0], run = t[far] - t[0];
            if (std::fabs(run) < kEps) {
                // Held at one texel's centre.
                if (!whole(t[0] - 0.5f)) return false;
            } else {
                // One texel a pixel, texel edges on pixel edges.
                if (std::fabs(std::fabs(run) - std::fabs(span)) > kEps) return false;
                if (!whole(t[0] - (run * span > 0.0f ? at[0] : -at[0]))) return false;
            }
        }
    }
    inside = within;
    return true;
}

}  // namespace

float WidenedTexelSpanEnd(float start, float end, int width) {
    const double span = double(end) - double(start);
    const double texels = std::round(std::fabs(span) * double(width));
    if (texels < 1.0 || width <= 0) return end;
    // The rasteriser's step comes from the float difference of the two coordinates (and the
    // quad's place, whose rounding moves it by a few millionths more or less): aim at the
    // middle of the 16.16 step of exactly 1, then move by whole floats into the bounds.
    const auto growth = [&](float e) { return double(std::fabs(e - start)) * double(width) / texels - 1.0; };
    const float outward = span > 0.0 ? HUGE_VALF : -HUGE_VALF;
    float e = float(double(start) + span * (1.0 + 0.5 * (kTexelSpanGrowth[0] + kTexelSpanGrowth[1])));
    for (int i = 0; i < 64 && growth(e) < kTexelSpanGrowth[0]; ++i) e = std::nextafter(e, outward);
    for (int i = 0; i < 64 && growth(e) > kTexelSpanGrowth[1]; ++i) e = std::nextafter(e, -outward);
    return e;
}

namespace {

// A texel draw's vertices with the span along s of each quad (a b c, a c d, checked by
// SamplesTexelCentres: u runs along the window's x) widened as WidenedTexelSpanEnd tells,
// in `out`; a quad sharing a corner with another keeps its span (widening one would narrow
// the other's).
const BatchVertex* WidenTexelSpans(const Command& c, const BatchVertex* vertices, const std::uint16_t* indices,
                                   std::vector<BatchVertex>& out, std::vector<std::uint8_t>& uses) {
    out.assign(vertices, vertices + c.vertexCount);
    uses.assign(c.vertexCount, 0);
    for (long q = 0; q + 6 <= c.count; q += 6)
        for (int k : {0, 1, 2, 5})
            if (indices[q + k] < c.vertexCount)
                uses[indices[q + k]] = std::uint8_t(std::min(uses[indices[q + k]] + 1, 2));
    for (long q = 0; q + 6 <= c.count; q += 6) {
        const std::uint16_t* g = indices + q;
        const std::uint16_t corner[4] = {g[0], g[1], g[2], g[5]};
        bool own = true;
        for (std::uint16_t k : corner) own = own && k < c.vertexCount && uses[k] == 1;
        // Corner c lies across from corner a: its s is the far edge's.
        const float start = out[g[0]].u, end = own ? out[g[2]].u : start;
        if (end == start) continue;
        const float widened = WidenedTexelSpanEnd(start, end, c.texture->width);
        for (std::uint16_t k : corner)
            if (out[k].u == end) out[k].u = widened;
    }
    return out.data();
}

}  // namespace

Software::DrawPlan Software::PlanDraw(const Command& c, const BatchVertex* vertices, const std::uint16_t* indices,
                                      bool white) {
    State& s = g_State;
    DrawPlan plan;
    bool inside = false;
    plan.centres = s.shortcuts && SamplesTexelCentres(c, vertices, indices, inside);
    plan.program = ProgramFor(c, white, plan.centres && inside);
    plan.copied = WritesTexels(plan.program, c);
    plan.vertices = vertices;
    s.copiedDraws += plan.copied;
    s.texelDraws += plan.program == kTexelProgram;
    if (plan.program == kTexelProgram)
        plan.vertices = WidenTexelSpans(c, vertices, indices, s.texelVertices, s.cornerUses);
    // Filtered, a draw that samples texel centres reads the nearest texel instead of four.
    s.nearestDraws += plan.centres && c.filter == GL_LINEAR;
    return plan;
}

// The software rasteriser sets up a draw's triangles two by two where a draw is short (its
// vertices fit the driver's vertex buffer) and its indices come in sixes: two triangles that
// make an axis-aligned rectangle are set up and binned as one rectangle, at well under half
// the main thread's cost of two triangles. Within the window its rectangles colour every
// pixel as the two triangles do; a rectangle reaching past the window's edge is cut to it and
// some of its pixels come out a step off. So a batch is drawn in short draws of whole sixes,
// a quad (a b c, a c d) a six of its own only where its four corners lie a pixel or more
// inside the viewport, or anywhere when every pixel of the draw samples a texel's centre under
// opaque white vertices (`centres`: its texel stays the same a step off); every other
// triangle goes with a degenerate one (its first corner thrice), which no rectangle is made
// of. `out` gets the indices, at most twice as many.
bool Software::LayOutQuadRuns(const Command& c, const BatchVertex* vertices, const std::uint16_t* indices, bool centres,
                              std::vector<std::uint16_t>& out) {
    const long count = c.count;
    out.resize(std::size_t(count) * 2);
    std::uint16_t* o = out.data();
    long rectangles = 0, quads = 0;
    // Window pixels from a vertex's x, y and z: a flat projection only (w always 1); under any
    // other no quad is taken as lying inside.
    const glm::mat4& m = c.matrix;
    const bool flat = m[0][3] == 0.0f && m[1][3] == 0.0f && m[2][3] == 0.0f && m[3][3] == 1.0f;
    const float sx = 0.5f * float(c.viewport[2]), sy = 0.5f * float(c.viewport[3]);
    const float ox = float(c.viewport[0]) + sx, oy = float(c.viewport[1]) + sy;
    const glm::vec4 rowX(m[0][0] * sx, m[1][0] * sx, m[2][0] * sx, m[3][0] * sx + ox);
    const glm::vec4 rowY(m[0][1] * sy, m[1][1] * sy, m[2][1] * sy, m[3][1] * sy + oy);
    const float left = float(c.viewport[0]) + 1.0f, right = float(c.viewport[0] + c.viewport[2]) - 1.0f;
    const float bottom = float(c.viewport[1]) + 1.0f, top = float(c.viewport[1] + c.viewport[3]) - 1.0f;
    auto inside = [&](std::uint16_t i) {
        if (centres) return true;
        const BatchVertex& p = vertices[i];
        const float x = rowX.x * p.x + rowX.y * p.y + rowX.z * p.z + rowX.w;
        const float y = rowY.x * p.x + rowY.y * p.y + rowY.z * p.z + rowY.w;
        return x >= left && x <= right && y >= bottom && y <= top;
    };
    // Whether a quad's corners make an axis-aligned rectangle on the window (as the rasteriser
    // finds it: each side along an axis), under opaque white texel-centre sampling known to be.
    auto rectangle = [&](const std::uint16_t* g) {
        if (centres) return true;
        float x[4], y[4];
        const std::uint16_t corner[4] = {g[0], g[1], g[2], g[5]};
        for (int k = 0; k < 4; ++k) {
            const BatchVertex& p = vertices[corner[k]];
            x[k] = rowX.x * p.x + rowX.y * p.y + rowX.z * p.z + rowX.w;
            y[k] = rowY.x * p.x + rowY.y * p.y + rowY.z * p.z + rowY.w;
        }
        const bool across = x[0] == x[1] && y[1] == y[2] && x[2] == x[3] && y[3] == y[0];
        const bool along = y[0] == y[1] && x[1] == x[2] && y[2] == y[3] && x[3] == x[0];
        return across || along;
    };
    for (long i = 0; i < count;) {
        const std::uint16_t* g = indices + i;
        const bool quad = flat && i + 6 <= count && g[3] == g[0] && g[4] == g[2];
        quads += quad;
        if (quad && inside(g[0]) && inside(g[1]) && inside(g[2]) && inside(g[5])) {
            rectangles += rectangle(g);
            std::copy(g, g + 6, o);
            i += 6;
        } else {
            o[0] = g[0], o[1] = g[1], o[2] = g[2], o[3] = g[0], o[4] = g[0], o[5] = g[0];
            i += 3;
        }
        o += 6;
    }
    // Each short draw is a driver call; only rectangles pay it back. A batch whose quads are
    // mostly turned (particles, rotated sprites) is drawn whole, when it is too long for the
    // rasteriser to set any of its quads up as a rectangle (which a short one could, a step
    // off at the window's edge).
    if (rectangles * 2 < quads && c.vertexCount > kShortDrawVertices) return false;
    out.resize(std::size_t(o - out.data()));
    return true;
}

}  // namespace Gpu
