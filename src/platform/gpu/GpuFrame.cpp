// The window's frame: every draw of a frame is held with its states and vertices, compared
// with the frame the back buffer holds, and drawn again only inside the few boxes where the
// two differ (less what a later opaque draw hides), then only those boxes are copied to the
// window (partial redraw); or drawn at once and swapped where that cannot be done.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <future>
#include <utility>

#include <glm/gtc/type_ptr.hpp>

#include "platform/gpu/GpuState.h"

#include "platform/os/Clock.h"
#include "platform/os/Memory.h"

namespace Gpu {

void IssueCommand(const Command& c, const FrameRecord& record) {
    if (g_DriverDrawsSkipped) {
        if (&record == &g_State.frame) g_State.frame.undrawn = true;
        if (!c.clear) MakeTexture(c.texture);
        return;
    }
    if (c.clear) {
        ClearTarget(c);
        return;
    }
    UploadAndDraw(c, record.vertices.data() + c.firstVertex,
                  c.indexCount ? record.indices.data() + c.firstIndex : nullptr);
}

bool SameCommand(const Command& a, const FrameRecord& ra, const Command& b, const FrameRecord& rb) {
    if (a.clear != b.clear) return false;
    if (a.clear) return std::equal(a.color, a.color + 4, b.color);
    return a.mode == b.mode && a.indexed == b.indexed && a.count == b.count && a.texture == b.texture &&
           a.version == b.version && a.filter == b.filter && a.address == b.address && a.blend == b.blend &&
           a.matrix == b.matrix && std::equal(a.viewport, a.viewport + 4, b.viewport) &&
           a.vertexCount == b.vertexCount && a.indexCount == b.indexCount &&
           std::memcmp(ra.vertices.data() + a.firstVertex, rb.vertices.data() + b.firstVertex,
                       a.vertexCount * sizeof(BatchVertex)) == 0 &&
           std::memcmp(ra.indices.data() + a.firstIndex, rb.indices.data() + b.firstIndex,
                       a.indexCount * sizeof(std::uint16_t)) == 0;
}

long long Area(const Box& b) { return (long long)(b[2] - b[0]) * (b[3] - b[1]); }

Box Union(const Box& a, const Box& b) {
    return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
}

// Boxes that overlap or lie within this many pixels of each other are redrawn as one...
constexpr int kNearBoxes = 16;
// ... unless their union holds more than this many pixels that neither of them holds: the
// parts of a large changed area cut by an opaque draw over it (the sky around the cliffs), or
// a wide band and a narrow one beside it, stay apart instead of joining into their whole
// bounding box. (A box drawn twice where two overlap shows the same pixels: each box is
// redrawn from the clear or from a draw painting it opaque all over.)
constexpr long long kMostJoinGrowth = 128 * 128;
// At most this many boxes a frame: past it the two whose union adds the fewest pixels join.
constexpr std::size_t kMaxBoxes = 16;

bool Near(const Box& a, const Box& b) {
    if (!(a[0] < b[2] + kNearBoxes && b[0] < a[2] + kNearBoxes && a[1] < b[3] + kNearBoxes && b[1] < a[3] + kNearBoxes))
        return false;
    const long long overlapX = std::max(0, std::min(a[2], b[2]) - std::max(a[0], b[0]));
    const long long overlapY = std::max(0, std::min(a[3], b[3]) - std::max(a[1], b[1]));
    return Area(Union(a, b)) - Area(a) - Area(b) + overlapX * overlapY <= kMostJoinGrowth;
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
        for (const int* piece : {below, above, left, right}) AddVisibleBox(damage, piece, index, occluders, k + 1);
        return;
    }
    AddBox(damage, box);
}

// The pixels a command's vertices may touch (see BoundCommand).
void BoundVertices(const Command& c, const BatchVertex* v, unsigned count, int* box);

// Whether two window draws differ at most in their vertices and how many there are: both
// triangle lists, drawn with the same states.
bool SameDrawStates(const Command& a, const Command& b) {
    return !a.clear && !b.clear && a.mode == GL_TRIANGLES && b.mode == GL_TRIANGLES && a.indexed == b.indexed &&
           a.texture == b.texture && a.version == b.version && a.filter == b.filter && a.address == b.address &&
           a.blend == b.blend && a.target == b.target && a.matrix == b.matrix &&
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
// When draw `a` of this frame and draw `b` of the frame before are the same but for the
// version of the kept target they read, one quad that puts the target's texels on the
// window along both axes: calls `add` with the window boxes of the target's changes between
// the two versions, and returns true. False for anything else.
template <typename Add>
bool ForChangedTexels(const Command& a, const Command& b, Add add) {
    if (a.clear || b.clear || !a.texture || a.texture != b.texture || a.version == b.version ||
        a.mode != GL_TRIANGLES || a.count != 6 || a.target)
        return false;
    const KeptTarget* kept = FindKept(a.texture);
    if (!kept) return false;
    Command same = b;
    same.version = a.version;
    if (!SameCommand(a, g_State.frame, same, g_State.previous)) return false;
    // The target's changes from the version `b` read to the one `a` reads.
    std::vector<const Box*> boxes;
    std::uint64_t version = b.version;
    for (const KeptTarget::Change& change : kept->changes) {
        if (change.from != version) continue;
        for (const Box& box : change.boxes) boxes.push_back(&box);
        version = change.to;
    }
    if (version != a.version) return false;
    // Window places of the corners (as BoundVertices finds them) against their texels.
    const FrameRecord& r = g_State.frame;
    const BatchVertex* v = r.vertices.data() + a.firstVertex;
    const float ox = 1.0f / float(std::max(a.viewport[2], 1));
    const float oy = -1.0f / float(std::max(a.viewport[3], 1));
    const float tw = float(a.texture->width), th = float(a.texture->height);
    std::vector<std::array<float, 4>> corners;  // window x, y (GL rows), texel x, y
    for (unsigned i = 0; i < a.vertexCount; ++i) {
        const glm::vec4 p = a.matrix * glm::vec4(v[i].x, v[i].y, v[i].z, 1.0f);
        if (!(std::fabs(p.w - 1.0f) < 1e-6f)) return false;
        corners.push_back({float(a.viewport[0]) + ((p.x + ox) * 0.5f + 0.5f) * float(a.viewport[2]),
                           float(a.viewport[1]) + ((p.y + oy) * 0.5f + 0.5f) * float(a.viewport[3]), v[i].u * tw,
                           v[i].v * th});
    }
    // window = scale x texel + shift along each axis, the same for every corner.
    float scale[2] = {0.0f, 0.0f}, shift[2] = {0.0f, 0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        const auto& c0 = corners.front();
        bool found = false;
        for (const auto& c1 : corners) {
            if (std::fabs(c1[2 + axis] - c0[2 + axis]) < 0.5f) continue;
            scale[axis] = (c1[axis] - c0[axis]) / (c1[2 + axis] - c0[2 + axis]);
            shift[axis] = c0[axis] - scale[axis] * c0[2 + axis];
            found = true;
            break;
        }
        if (!found || !std::isfinite(scale[axis]) || scale[axis] == 0.0f) return false;
        for (const auto& c : corners)
            if (std::fabs(scale[axis] * c[2 + axis] + shift[axis] - c[axis]) > 0.01f) return false;
    }
    for (const Box* box : boxes) {
        const float x0 = scale[0] * float((*box)[0]) + shift[0], x1 = scale[0] * float((*box)[2]) + shift[0];
        const float y0 = scale[1] * float((*box)[1]) + shift[1], y1 = scale[1] * float((*box)[3]) + shift[1];
        const int place[4] = {std::max(a.box[0], int(std::floor(std::min(x0, x1))) - 2),
                              std::max(a.box[1], int(std::floor(std::min(y0, y1))) - 2),
                              std::min(a.box[2], int(std::ceil(std::max(x0, x1))) + 2),
                              std::min(a.box[3], int(std::ceil(std::max(y0, y1))) + 2)};
        if (place[0] < place[2] && place[1] < place[3]) add(place);
    }
    return true;
}

template <typename Add>
void ForChangedPlaces(const Command& a, const Command& b, Add add) {
    if (ForChangedTexels(a, b, add)) return;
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
    if (first != 0 || !s.previousValid || now.empty() || before.empty() || !now[0].clear || !before[0].clear)
        return false;
    auto same = [&](std::size_t i, std::size_t j) { return SameCommand(now[i], s.frame, before[j], s.previous); };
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
            ForChangedPlaces(now[i], before[i], [&](const int* box) { AddVisibleBox(damage, box, i, occluders, 0); });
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
            kept[i * w + j] = equal[i * m + j] ? static_cast<unsigned short>(kept[(i + 1) * w + j + 1] + 1)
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
            ForChangedPlaces(now[head + i], before[head + j], [&](const int* box) { AddBox(damage, box); });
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
            SetScissor(&b);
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
    if (scissor) SetScissor(nullptr);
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
void BoundCommand(Command& c, const BatchVertex* v, unsigned count) { BoundVertices(c, v, count, c.box); }

void BoundVertices(const Command& c, const BatchVertex* v, unsigned count, int* box) {
    // A render target is drawn upside down (its rows are stored from the top).
    const int fw = c.target ? c.target->width : g_State.windowWidth;
    const int fh = c.target ? c.target->height : g_State.windowHeight;
    const float flip = c.target ? -1.0f : 1.0f;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool whole = false;
    const float ox = 1.0f / float(std::max(c.viewport[2], 1));
    const float oy = -flip / float(std::max(c.viewport[3], 1));
    for (unsigned i = 0; i < count; ++i) {
        const glm::vec4 p = c.matrix * glm::vec4(v[i].x, v[i].y, v[i].z, 1.0f);
        if (!(p.w > 1e-6f) || !std::isfinite(p.x) || !std::isfinite(p.y)) {
            whole = true;
            break;
        }
        const float nx = p.x / p.w + ox, ny = flip * p.y / p.w + oy;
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
    auto clampTo = [](float value, int limit) { return int(std::clamp(value, -1.0f, float(limit) + 1.0f)); };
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
                        if (!rowOpaque(r[1]))
                            ++r[1];
                        else if (!rowOpaque(r[3] - 1))
                            --r[3];
                        else
                            return false;
                        return true;
                    };
                    auto shrinkColumns = [&] {
                        if (!columnOpaque(r[0]))
                            ++r[0];
                        else if (!columnOpaque(r[2] - 1))
                            --r[2];
                        else
                            return false;
                        return true;
                    };
                    while (r[0] < r[2] && r[1] < r[3]) {
                        const bool shrunk =
                            rowsFirst ? (shrinkRows() || shrinkColumns()) : (shrinkColumns() || shrinkRows());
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
bool QuadCover(const Command& c, const BatchVertex* v, const std::uint16_t* indices, unsigned first, int* cover) {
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
                             std::min(t->width, int(std::ceil(uHi))), std::min(t->height, int(std::ceil(vHi)))};
        if (from[0] >= from[2] || from[1] >= from[3]) return false;
        int core[4];
        if (!FindOpaqueCore(t, from, core)) return false;
        // Texel edges to window places along each axis (the quad may mirror the texture).
        auto toX = [&](float texel) { return x0 + (texel / w - uAt[0]) / (uAt[1] - uAt[0]) * (x1 - x0); };
        auto toY = [&](float texel) { return y0 + (texel / h - vAt[0]) / (vAt[1] - vAt[0]) * (y1 - y0); };
        const float ax = toX(float(core[0]) + 1.0f), bx = toX(float(core[2]) - 1.0f);
        const float ay = toY(float(core[1]) + 1.0f), by = toY(float(core[3]) - 1.0f);
        coverX[0] = std::max(x0, std::min(ax, bx)), coverX[1] = std::min(x1, std::max(ax, bx));
        coverY[0] = std::max(y0, std::min(ay, by)), coverY[1] = std::min(y1, std::max(ay, by));
    }
    // Whole pixels inside, a pixel in from each edge.
    const int fw = g_State.windowWidth, fh = g_State.windowHeight;
    auto toPixel = [](float value, int limit) { return int(std::clamp(value, -2.0f, float(limit) + 2.0f)); };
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
    // A render target covers only when it was found opaque (FindTargetOpaque).
    if (t && (t->source || (t->framebuffer && !t->opaque))) return;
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

// Copies a command's vertices and indices to the end of a frame record's and points the
// command at the copies.
void CopyGeometry(FrameRecord& f, Command& c, const BatchVertex* vertices, const std::uint16_t* indices) {
    c.firstVertex = unsigned(f.vertices.size());
    f.vertices.insert(f.vertices.end(), vertices, vertices + c.vertexCount);
    c.firstIndex = unsigned(f.indices.size());
    if (c.indexCount) f.indices.insert(f.indices.end(), indices, indices + c.indexCount);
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
        CopyGeometry(f, c, vertices, indices);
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

KeptTarget* FindKept(const Texture* texture) {
    if (!texture) return nullptr;
    for (const auto& kept : g_State.kept)
        if (kept->texture == texture) return kept.get();
    return nullptr;
}

void HoldTargetCommand(KeptTarget& kept, Command c, const BatchVertex* vertices, const std::uint16_t* indices) {
    FrameRecord& f = kept.frame;
    if (c.clear) {
        c.box[0] = 0, c.box[1] = 0;
        c.box[2] = kept.texture->width, c.box[3] = kept.texture->height;
    } else {
        CopyGeometry(f, c, vertices, indices);
        BoundCommand(c, vertices, c.vertexCount);
    }
    f.commands.push_back(c);
}

void FinishTargetFrame(KeptTarget& kept) {
    if (!kept.recording) return;
    kept.recording = false;
    State& s = g_State;
    // The window's draws held and reading the target are drawn before it changes.
    BeforeTextureChanges(kept.texture);
    // The damage and the scissored drawing work on the state's records and frame size: the
    // target's are lent to them, and the window's put back after.
    std::swap(s.frame, kept.frame);
    std::swap(s.previous, kept.previous);
    std::swap(s.previousValid, kept.previousValid);
    std::vector<Box> shown;
    std::swap(s.shown, shown);
    const std::size_t issued = s.issued;
    const bool drawAtOnce = s.drawAtOnce;
    const int windowWidth = s.windowWidth, windowHeight = s.windowHeight;
    s.issued = 0;
    s.drawAtOnce = false;
    s.windowWidth = kept.texture->width;
    s.windowHeight = kept.texture->height;
    DrawHeldCommands();
    std::vector<Box> changed;
    std::swap(changed, s.shown);
    const bool drawn = !s.frame.undrawn;
    s.windowWidth = windowWidth;
    s.windowHeight = windowHeight;
    s.issued = issued;
    s.drawAtOnce = drawAtOnce;
    std::swap(s.shown, shown);
    std::swap(s.previousValid, kept.previousValid);
    std::swap(s.previous, kept.previous);
    std::swap(s.frame, kept.frame);
    // The frame just drawn is what the target holds now.
    std::swap(kept.previous, kept.frame);
    kept.frame.Clear();
    kept.previousValid = drawn;
    kept.lastDrawn = 0;
    for (const Box& b : changed) kept.lastDrawn += Area(b);
    if (!changed.empty() || kept.previous.commands.empty()) kept.drawnBoxesKnown = false;
    if (changed.empty()) return;
    KeptTarget::Change change;
    change.from = kept.texture->version;
    kept.texture->version = NextVersion();
    change.to = kept.texture->version;
    change.boxes = std::move(changed);
    // A window frame compares with the frame before it: a few frames of changes are enough.
    constexpr std::size_t kKeptChanges = 8;
    if (kept.changes.size() >= kKeptChanges) kept.changes.erase(kept.changes.begin());
    kept.changes.push_back(std::move(change));
}

void FinishTargetFrames() {
    for (const auto& kept : g_State.kept) FinishTargetFrame(*kept);
}

void KeepTargetFrames(Texture* target, bool on) {
    State& s = g_State;
    // Retained render targets are the software path's: on the plain path every draw is made.
    if (!s.context || !target || !target->framebuffer || s.path != DrawPath::Software) return;
    KeptTarget* kept = FindKept(target);
    if (on && !kept) {
        s.kept.push_back(std::make_unique<KeptTarget>());
        s.kept.back()->texture = target;
    } else if (!on && kept) {
        FinishTargetFrame(*kept);
        s.kept.erase(std::find_if(s.kept.begin(), s.kept.end(), [&](const auto& k) { return k.get() == kept; }));
    }
}

long long LastTargetRedrawnPixels(const Texture* target) {
    const KeptTarget* kept = FindKept(target);
    return kept ? kept->lastDrawn : 0;
}

std::vector<std::array<int, 4>> KeptTargetDrawnBoxes(Texture* target) {
    KeptTarget* kept = FindKept(target);
    if (!kept) return {};
    FinishTargetFrame(*kept);
    if (kept->drawnBoxesKnown) return kept->drawnBoxes;
    const FrameRecord& r = kept->previous;
    // Cells of this many texels a side that some draw reaches into, then their runs along
    // each row of cells, a run joining the box above it when that spans the same cells: boxes
    // that do not overlap and follow the drawn places to within a cell (joining boxes by how
    // near they lie would let a long band grow along a row of small sprites beside it).
    constexpr int kCell = 16;
    const int w = target->width, h = target->height;
    const int columns = (w + kCell - 1) / kCell, rows = (h + kCell - 1) / kCell;
    // The cells each command reaches: those of the frame the boxes were last found for where
    // the command there is the same (an interface whose few animated draws change each frame
    // walks only their triangles).
    const FrameRecord& before = kept->drawnFrom;
    std::vector<std::array<int, 4>> reached;
    std::vector<std::size_t> starts;
    reached.reserve(kept->drawnCells.size());
    starts.reserve(r.commands.size() + 1);
    auto reach = [&](const int* box) {
        const int x0 = std::clamp(box[0], 0, w), y0 = std::clamp(box[1], 0, h);
        const int x1 = std::clamp(box[2], 0, w), y1 = std::clamp(box[3], 0, h);
        if (x0 >= x1 || y0 >= y1) return;
        const std::array<int, 4> cells{x0 / kCell, y0 / kCell, (x1 - 1) / kCell + 1, (y1 - 1) / kCell + 1};
        // A batch's neighbouring sprites often reach the same cells.
        if (reached.size() > starts.back() && reached.back() == cells) return;
        reached.push_back(cells);
    };
    for (std::size_t i = 0; i < r.commands.size(); ++i) {
        starts.push_back(reached.size());
        const Command& c = r.commands[i];
        if (c.clear) continue;
        if (i + 1 < kept->drawnCellsStart.size() && SameCommand(c, r, before.commands[i], before)) {
            reached.insert(reached.end(), kept->drawnCells.begin() + std::ptrdiff_t(kept->drawnCellsStart[i]),
                           kept->drawnCells.begin() + std::ptrdiff_t(kept->drawnCellsStart[i + 1]));
            continue;
        }
        if (c.mode != GL_TRIANGLES) {
            reach(c.box);
            continue;
        }
        // Each triangle's place: a batch's sprites lie apart (the labels of one font).
        for (long t = 0; t + 3 <= c.count; t += 3) {
            BatchVertex v[3];
            for (long k = 0; k < 3; ++k)
                v[k] = r.vertices[c.firstVertex +
                                  (c.indexed ? r.indices[c.firstIndex + unsigned(t + k)] : unsigned(t + k))];
            int box[4];
            BoundVertices(c, v, 3, box);
            reach(box);
        }
    }
    starts.push_back(reached.size());
    kept->drawnBoxesKnown = true;
    kept->drawnFrom = r;
    kept->drawnCellsStart = std::move(starts);
    // The same cells reached (a sprite that moves inside them): the same boxes.
    if (reached == kept->drawnCells) return kept->drawnBoxes;
    kept->drawnCells = std::move(reached);
    std::vector<char> cells(std::size_t(columns) * std::size_t(rows), 0);
    for (const auto& b : kept->drawnCells)
        for (int cy = b[1]; cy < b[3]; ++cy)
            std::fill_n(cells.begin() + std::ptrdiff_t(cy) * columns + b[0], b[2] - b[0], 1);
    std::vector<std::array<int, 4>> boxes;  // in cells until the end
    std::vector<std::size_t> above, here;   // boxes ending at the row before, at this row
    for (int cy = 0; cy < rows; ++cy) {
        here.clear();
        for (int cx = 0; cx < columns;) {
            if (!cells[std::size_t(cy) * std::size_t(columns) + std::size_t(cx)]) {
                ++cx;
                continue;
            }
            int end = cx;
            while (end < columns && cells[std::size_t(cy) * std::size_t(columns) + std::size_t(end)]) ++end;
            const auto same = std::find_if(above.begin(), above.end(),
                                           [&](std::size_t i) { return boxes[i][0] == cx && boxes[i][2] == end; });
            if (same != above.end()) {
                boxes[*same][3] = cy + 1;
                here.push_back(*same);
            } else {
                here.push_back(boxes.size());
                boxes.push_back({cx, cy, end, cy + 1});
            }
            cx = end;
        }
        above.swap(here);
    }
    for (auto& b : boxes) b = {b[0] * kCell, b[1] * kCell, std::min(b[2] * kCell, w), std::min(b[3] * kCell, h)};
    kept->drawnBoxes = boxes;
    return boxes;
}

std::vector<Texture*> KeptTargets() {
    std::vector<Texture*> targets;
    for (const auto& kept : g_State.kept) targets.push_back(kept->texture);
    return targets;
}

bool IsPartialRedraw() { return g_State.context && g_State.partialRedraw; }

void BeginStatesAhead(bool targets) {
    if (!g_State.context) return;
    g_State.statesAhead = true;
    g_State.targetsAhead = targets;
}

void EndStatesAhead(bool makeTextures) {
    State& s = g_State;
    if (!s.statesAhead) return;
    s.statesAhead = false;
    s.targetsAhead = false;
    FrameRecord& r = s.ahead;
    std::vector<Texture*> needed;
    for (const Command& c : r.commands)
        if (!c.clear && c.texture && c.texture->source) needed.push_back(c.texture);
    if (makeTextures) {
        MakeTextures(std::move(needed));
    } else {
        for (Texture* t : needed) MakeAhead(t);
    }
    if (!g_DriverDrawsSkipped && !r.commands.empty()) {
        const Box none{0, 0, 0, 0};
        SetScissor(&none);
        for (const Command& c : r.commands) {
            if (c.clear) {
                // A kept target's clear as its partial redraw makes it, in a box: the driver
                // draws it as a quad, whose code is that of the target's kind. It clears one
                // pixel, so the target's frame is no longer what its record says.
                const Box pixel{0, 0, 1, 1};
                SetScissor(&pixel);
                ClearTarget(c);
                SetScissor(&none);
                if (KeptTarget* kept = FindKept(c.target)) kept->previousValid = false;
                continue;
            }
            if (c.texture && c.texture->source) continue;
            UploadAndDraw(c, r.vertices.data() + c.firstVertex,
                          c.indexCount ? r.indices.data() + c.firstIndex : nullptr);
        }
        SetScissor(nullptr);
    }
    r.Clear();
}

void Clear(float r, float g, float b, float a) {
    State& s = g_State;
    if (!s.context) return;
    // Not a frame: nothing is cleared (a render target's clear is kept for its state).
    if (!s.target && s.statesAhead) return;
    if (s.target) s.target->opaque = false;
    Command c = CurrentCommand();
    c.clear = true;
    c.color[0] = r, c.color[1] = g, c.color[2] = b, c.color[3] = a;
    if (s.target && s.targetsAhead) {
        // Only a kept target's clear is drawn in a box (by its partial redraw).
        if (FindKept(s.target)) s.ahead.commands.push_back(c);
        return;
    }
    if (KeptTarget* kept = FindKept(s.target)) {
        // A clear begins the kept target's next frame (the one before is drawn first).
        FinishTargetFrame(*kept);
        kept->frame.Clear();
        kept->recording = true;
        HoldTargetCommand(*kept, c, nullptr, nullptr);
        return;
    }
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

// Adds the work from its making to its end to a phase of the showing, while calls are timed.
class PhaseTimer {
public:
    explicit PhaseTimer(PresentPhase& phase) : phase_(g_State.slowCallMs > 0.0 ? &phase : nullptr) {
        if (!phase_) return;
        start_ = std::chrono::steady_clock::now();
        cpu_ = Os::ThreadCpuMs();
        faults_ = Os::ThreadPageFaults();
    }
    ~PhaseTimer() {
        if (!phase_) return;
        phase_->ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
        phase_->cpuMs += Os::ThreadCpuMs() - cpu_;
        phase_->faults += Os::ThreadPageFaults() - faults_;
    }
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;

private:
    PresentPhase* phase_;
    std::chrono::steady_clock::time_point start_;
    double cpu_ = 0.0;
    long faults_ = 0;
};

void ShowFrame(SDL_Window* window) {
    State& s = g_State;
    {
        PhaseTimer timer(s.present.targets);
        FinishTargetFrames();
    }
    if (!s.partialRedraw) {
        PhaseTimer timer(s.present.show);
        SDL_GL_SwapWindow(window);
        return;
    }
    {
        PhaseTimer timer(s.present.draws);
        DrawHeldCommands();
    }
    PhaseTimer timer(s.present.show);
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

void Present(SDL_Window* window) {
    State& s = g_State;
    if (!s.context || !window) return;
    ShowFrame(window);
    if (s.releaseFreed) {
        // The driver has let go of the textures deleted before the frame by now.
        s.releaseFreed = false;
        const double start = Os::ThreadCpuMs();
        Os::ReleaseFreedMemory();
        s.trimMs += Os::ThreadCpuMs() - start;
        ++s.heapTrims;
    }
}

unsigned HeapTrims() { return g_State.heapTrims; }

PresentWork TakePresentWork() {
    const PresentWork work = g_State.present;
    g_State.present = PresentWork{};
    return work;
}

void ShowWholeFrame() {
    g_State.swapNext = true;
    g_State.previousValid = false;
}

void SetPartialRedraw(bool on) {
    State& s = g_State;
    DrawFrameNow();
    s.partialAllowed = on;
    s.partialRedraw = on && s.copySubBuffer;  // found only on the software path
    s.frame.Clear();
    s.previous.Clear();
    s.previousValid = false;
    s.issued = 0;
    s.drawAtOnce = false;
    s.swapNext = true;
}

long long LastRedrawnPixels() { return g_State.lastRedrawn; }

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
        std::memcpy(rgba.data() + std::size_t(y) * rowBytes, rows.data() + std::size_t(h - 1 - y) * rowBytes, rowBytes);
}

bool RedrawShownFrameWhole(std::vector<std::uint8_t>& partial, std::vector<std::uint8_t>& whole, int& width,
                           int& height) {
    State& s = g_State;
    partial.clear();
    whole.clear();
    width = s.windowWidth;
    height = s.windowHeight;
    if (!s.context || !s.partialRedraw || g_DriverDrawsSkipped || !s.previousValid || s.previous.released ||
        s.previous.commands.empty() || !s.previous.commands[0].clear || !s.frame.commands.empty() ||
        s.windowWidth <= 0 || s.windowHeight <= 0)
        return false;
    // A texture changed since a draw read it: that draw would read other pixels now.
    for (const Command& c : s.previous.commands)
        if (!c.clear && c.texture && (c.texture->version != c.version || c.texture->source)) return false;
    ReadBackBuffer(partial);
    for (const Command& c : s.previous.commands) IssueCommand(c, s.previous);
    ReadBackBuffer(whole);
    return true;
}

// A render target's pixels, rows as stored, bytes R, G, B, A.
void ReadTarget(const Texture* target, std::vector<std::uint8_t>& rgba) {
    rgba.resize(std::size_t(target->width) * std::size_t(target->height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target->framebuffer);
    glReadPixels(0, 0, target->width, target->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    g_State.applied.framebuffer = ~0u;
}

bool RedrawTargetFrameWhole(Texture* target, std::vector<std::uint8_t>& partial, std::vector<std::uint8_t>& whole) {
    partial.clear();
    whole.clear();
    KeptTarget* kept = FindKept(target);
    if (!g_State.context || g_DriverDrawsSkipped || !kept) return false;
    FinishTargetFrame(*kept);
    const FrameRecord& r = kept->previous;
    if (!kept->previousValid || r.released || r.commands.empty() || !r.commands[0].clear) return false;
    for (const Command& c : r.commands)
        if (!c.clear && c.texture && (c.texture->version != c.version || c.texture->source)) return false;
    ReadTarget(target, partial);
    for (const Command& c : r.commands) IssueCommand(c, r);
    ReadTarget(target, whole);
    return true;
}

}  // namespace Gpu
