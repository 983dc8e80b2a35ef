/*
 * Keeps the walk grid's cell values and answers geometry, occupancy and route questions about it.
 * The constructor fills the cells from the map's ids; OccupyRect then overwrites rectangles of
 * them and RestoreRect puts the map's values back. FindRoute walks cell by cell through
 * SearchRoute, turns the nodes into step codes and merges pairs of them into diagonals. The
 * searches share the scratch members stack_, visited_ and candidate_, so two of them must not run
 * on one grid at the same time.
 */
#include "village/characters/Grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "media/TMXLoader.h"
#include "media/TiledGrid.h"

namespace {

// A byte of "persLayers"/"persAttr": the low 8 bits of the id, less 12, signed. A cell the
// layer does not hold (a short or missing layer) reads like a cell without a tile.
int8_t LayerByte(uint32_t gid) { return static_cast<int8_t>(static_cast<int>(gid & 0xFFu) - 12); }

// The tried flag of a unit step (codes 1 to 4) in a node and as a bit.
uint8_t& Tried(RouteNode& node, int code) { return node.tried[static_cast<size_t>(code - 1) & 3u]; }
// Codes 1, 2, 3 and 4 give the bits 1, 2, 4 and 8.
uint8_t Bit(int code) { return static_cast<uint8_t>(1u << (code - 1)); }
// Packs a node's tried flags for visited_: codes 1 and 4 tried give 1 + 8 = 9.
uint8_t Bits(const RouteNode& node) {
    uint8_t bits = 0;
    for (int d = 1; d <= 4; ++d)
        if (node.tried[static_cast<size_t>(d - 1)]) bits |= Bit(d);
    return bits;
}

}  // namespace

CGrid::CGrid(const TiledGrid& grid) : CGrid(grid.GetCells(), grid.GetCorners(), grid.GetLoader()->GetLayers()) {}

CGrid::CGrid(const std::vector<uint32_t>& mapIds, const std::vector<glm::vec2>& corners,
             const std::vector<TileLayerData>& layers)
    : mapIds_(mapIds), corners_(corners) {
    // The direction of a unit step on screen, scaled to length 1.
    unit_ = glm::vec2(cellW_, cellH_) / std::sqrt(cellW_ * cellW_ + cellH_ * cellH_);
    // A cell the map holds no id for stays blocked.
    cells_.fill(kGridBlocked);
    // Must follow the fill, since RestoreRect skips cells without a map id, and precede the
    // waypoint scan, which reads the restored cells. The waypoint list is taken once and does not
    // follow later occupancy.
    RestoreRect({0, 0}, kWidth, kHeight);
    waypoints_ = CellsWithValue(kGridWaypoint);
    layers_.fill(LayerByte(0));
    attrs_.fill(LayerByte(0));
    ReadPersLayers(layers);
    // A pass pushes at most one node and the target adds one more, so the stack never has to grow
    // during a search.
    stack_.reserve(kMaxPasses + 1);
}

CGrid::~CGrid() = default;

// Reads the two named layers into their arrays; other layers are skipped. These arrays and mapIds_
// are indexed by MapIndex while cells_ uses CellIndex, so the two indices must not be swapped.
void CGrid::ReadPersLayers(const std::vector<TileLayerData>& layers) {
    for (const TileLayerData& layer : layers) {
        std::array<int8_t, kCells>* bytes = layer.name == "persLayers" ? &layers_
                                            : layer.name == "persAttr" ? &attrs_
                                                                       : nullptr;
        if (!bytes) continue;
        for (int y = 0; y < kHeight; ++y) {
            const std::vector<uint32_t>* row =
                static_cast<size_t>(y) < layer.rows.size() ? &layer.rows[static_cast<size_t>(y)] : nullptr;
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t gid = row && static_cast<size_t>(x) < row->size() ? (*row)[static_cast<size_t>(x)] : 0u;
                (*bytes)[static_cast<size_t>(MapIndex({x, y}))] = LayerByte(gid);
            }
        }
    }
}

// ---- geometry ------------------------------------------------------------------------

glm::vec2 CGrid::CellToScene(const glm::ivec2& cell) const {
    // The origin is cut to whole units before use. Cell (3, 1) lies 2 x cellW_ to the right of
    // cell (0, 0) and 4 x cellH_ below it.
    const float originX = corners_.empty() ? 0.0f : corners_.front().x;
    const float x =
        static_cast<float>(cell.x - cell.y) * cellW_ + static_cast<float>(static_cast<int>(originX - cellW_));
    const float y = static_cast<float>(cell.x + cell.y) * cellH_ + cellH_;
    return {x, y};
}

// Codes 1 to 4 have length 1. A diagonal keeps just one component, so it takes as long as the two
// unit steps it replaces: code 5 covers 2 x cellW_ at unit_.x, the same sideways speed as steps 3
// and 2.
glm::vec2 CGrid::StepVelocity(int code) const {
    switch (code) {
        case 1:
            return {-unit_.x, -unit_.y};
        case 2:
            return {unit_.x, unit_.y};
        case 3:
            return {unit_.x, -unit_.y};
        case 4:
            return {-unit_.x, unit_.y};
        case 5:
            return {unit_.x, 0.0f};
        case 6:
            return {0.0f, unit_.y};
        case 7:
            return {-unit_.x, 0.0f};
        case 8:
            return {0.0f, -unit_.y};
        default:
            return {0.0f, 0.0f};
    }
}

// Codes 1 to 4 move along one axis and 5 to 8 along both: code 7 takes (4, 4) to (3, 5). Any other
// code leaves the cell alone.
void CGrid::StepCell(int code, glm::ivec2& cell) {
    static constexpr int kDx[9] = {0, -1, 1, 0, 0, 1, 1, -1, -1};
    static constexpr int kDy[9] = {0, 0, 0, -1, 1, -1, 1, 1, -1};
    if (code < 1 || code > 8) return;
    cell.x += kDx[code];
    cell.y += kDy[code];
}

// Pairs 1 with 2, 3 with 4, 5 with 7 and 6 with 8; 0 stands for no step.
int CGrid::Opposite(int code) {
    static constexpr int kReverse[9] = {0, 2, 1, 4, 3, 7, 8, 5, 6};
    return code >= 1 && code <= 8 ? kReverse[code] : 0;
}

// ---- queries -------------------------------------------------------------------------

bool CGrid::IsPassable(int mode, int32_t value) const {
    // Mode 0 is the one mode with passable values; any other closes the whole grid.
    if (mode != 0) return false;
    // Occupied cells count as passable here. A caller that wants to avoid them has to name that
    // value as the key of IsFree.
    return value == kGridOpen || value == kGridWaypoint || value == kGridOccupied || value == kGridExit ||
           value == kGridWanderSpot;
}

int32_t CGrid::GetValue(const glm::ivec2& cell) const {
    return InGrid(cell) ? cells_[static_cast<size_t>(CellIndex(cell))] : kGridBlocked;
}
int8_t CGrid::GetLayer(const glm::ivec2& cell) const {
    return InGrid(cell) ? layers_[static_cast<size_t>(MapIndex(cell))] : LayerByte(0);
}
int8_t CGrid::GetAttr(const glm::ivec2& cell) const {
    return InGrid(cell) ? attrs_[static_cast<size_t>(MapIndex(cell))] : LayerByte(0);
}

// p is the rectangle's lowest corner, not its centre, so callers subtract half the size first. A
// cell holding key refuses the rectangle even when its value is passable.
bool CGrid::IsFree(const glm::ivec2& p, int w, int h, int mode, int32_t key) const {
    if (p.x < 0 || p.x > kWidth - 1 || p.y < 0 || p.y > kHeight - 1) return false;
    if (p.x + w < 1 || p.x + w > kWidth || p.y + h < 1 || p.y + h > kHeight) return false;
    for (int x = p.x; x < p.x + w; ++x) {
        for (int y = p.y; y < p.y + h; ++y) {
            const int32_t v = cells_[static_cast<size_t>(CellIndex({x, y}))];
            if (v == key || !IsPassable(mode, v)) return false;
        }
    }
    return true;
}

// Tells whether stepping to next would run into cells marked key that are not the walker's own.
// With a 3 by 3 footprint moving from (5, 5) to (6, 5), columns 5 and 6 are already its own and
// only column 7 can block. A footprint leaving the grid gives false, so the grid's edge needs its
// own test.
bool CGrid::IsBlockedByOther(const glm::ivec2& next, const glm::ivec2& own, int w, int h, int32_t key) const {
    const glm::ivec2 half(w / 2, h / 2);
    const glm::ivec2 p = next - half;
    if (p.x < 0 || p.x > kWidth - 1 || p.y < 0 || p.y > kHeight - 1) return false;
    if (p.x + w < 1 || p.x + w > kWidth || p.y + h < 1 || p.y + h > kHeight) return false;
    const glm::ivec2 o = own - half;
    for (int x = p.x; x < p.x + w; ++x) {
        for (int y = p.y; y < p.y + h; ++y) {
            if (cells_[static_cast<size_t>(CellIndex({x, y}))] != key) continue;
            const bool inOwn = x >= o.x && x < o.x + w && y >= o.y && y < o.y + h;
            if (!inOwn) return true;
        }
    }
    return false;
}

// Stricter than IsFree at the far edges: a rectangle covering the last column or row counts as
// outside.
bool CGrid::IsRectInside(const glm::ivec2& p, int w, int h) {
    return p.x >= 0 && p.x <= kWidth - 1 && p.y >= 0 && p.y <= kHeight - 1 && p.x + w <= kWidth - 1 &&
           p.y + h <= kHeight - 1;
}

// Gives 0 to 4: how many unit moves leave the whole footprint on passable cells. Occupied cells do
// not lower the count.
int CGrid::CountFreeNeighbours(const glm::ivec2& cell, int mode, int w, int h) const {
    const glm::ivec2 half(w / 2, h / 2);
    static constexpr glm::ivec2 kAround[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int count = 0;
    for (const glm::ivec2& d : kAround)
        if (IsFree(cell + d - half, w, h, mode, kGridBlocked)) ++count;
    return count;
}

std::vector<glm::ivec2> CGrid::CellsWithValue(int32_t value) const {
    std::vector<glm::ivec2> found;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (cells_[static_cast<size_t>(CellIndex({x, y}))] == value) found.push_back({x, y});
    return found;
}

// Leaves out untouched when no cell holds the value.
bool CGrid::RandomCellWithValue(int32_t value, glm::ivec2& out) const {
    const std::vector<glm::ivec2> found = CellsWithValue(value);
    if (found.empty()) return false;
    out = found[static_cast<size_t>(Core::Rand()) % found.size()];
    return true;
}

// Both ends of the box are inclusive. With c.x = 1 and r = 2, x runs from 0 to 3.
GridBox CGrid::BoxAround(const glm::ivec2& c, int r) {
    auto clampX = [](int v) { return std::clamp(v, 0, kWidth - 1); };
    auto clampY = [](int v) { return std::clamp(v, 0, kHeight - 1); };
    return {clampX(c.x - r), clampY(c.y - r), clampX(c.x + r), clampY(c.y + r)};
}

// Keeps the half of the box that lies towards the step, the centre's own row or column included.
// Each diagonal is cut along one axis only: 6 and 8 by x, 5 and 7 by y. An unknown code keeps the
// full box.
GridBox CGrid::SideBox(const glm::ivec2& c, int code) {
    GridBox box = BoxAround(c, 2);
    switch (code) {
        case 1:
        case 8:
            box.maxX = c.x;
            break;
        case 2:
        case 6:
            box.minX = c.x;
            break;
        case 3:
        case 5:
            box.maxY = c.y;
            break;
        case 4:
        case 7:
            box.minY = c.y;
            break;
        default:
            break;
    }
    return box;
}

std::vector<glm::ivec2> CGrid::PassableCellsInBox(const GridBox& box, int mode) const {
    std::vector<glm::ivec2> found;
    for (int x = box.minX; x <= box.maxX; ++x)
        for (int y = box.minY; y <= box.maxY; ++y)
            if (InGrid({x, y}) && IsPassable(mode, cells_[static_cast<size_t>(CellIndex({x, y}))]))
                found.push_back({x, y});
    return found;
}

// ---- occupancy -----------------------------------------------------------------------

void CGrid::OccupyRect(const glm::ivec2& p, int w, int h, int32_t value) {
    for (int x = p.x; x < p.x + w; ++x) {
        for (int y = p.y; y < p.y + h; ++y) {
            if (!InGrid({x, y})) continue;
            int32_t& cell = cells_[static_cast<size_t>(CellIndex({x, y}))];
            // Exits keep their value, so walkers standing on them do not hide them from
            // CellsWithValue.
            if (cell != kGridExit) cell = value;
        }
    }
}

// Returns to the map's value, not to what the cell held before OccupyRect; where two marked
// rectangles overlap, restoring one clears the shared cells for both.
void CGrid::RestoreRect(const glm::ivec2& p, int w, int h) {
    for (int x = p.x; x < p.x + w; ++x) {
        for (int y = p.y; y < p.y + h; ++y) {
            if (!InGrid({x, y})) continue;
            const size_t index = static_cast<size_t>(MapIndex({x, y}));
            if (index < mapIds_.size())
                cells_[static_cast<size_t>(CellIndex({x, y}))] = static_cast<int32_t>(mapIds_[index]);
        }
    }
}

// ---- searches ------------------------------------------------------------------------

std::vector<glm::ivec2> CGrid::FindFreeCellsAround(const glm::ivec2& c, int mode, int32_t key, int w, int h) const {
    // Tests the centre, then square rings of growing distance f, and returns the fits of the first
    // ring that has any. Around (5, 5) with f = 1 the rows y = 4 and 6 are tested for x = 4 to 6,
    // then the columns x = 4 and 6 for y = 5, so corners are not listed twice.
    const glm::ivec2 half(w / 2, h / 2);
    std::vector<glm::ivec2> found;
    auto test = [&](const glm::ivec2& p) {
        if (IsFree(p - half, w, h, mode, key)) found.push_back(p);
    };
    test(c);
    if (!found.empty()) return found;
    bool rowsDone = false;
    bool columnsDone = false;
    for (int f = 1; found.empty() && !(rowsDone && columnsDone); ++f) {
        // Rows and columns each finish once both their lines have left the grid; this ends the
        // loop when nothing fits.
        if (c.y - f < 0 && c.y + f >= kHeight) rowsDone = true;
        if (!rowsDone) {
            for (int x = std::max(c.x - f, 0); x <= std::min(c.x + f, kWidth - 1); ++x) {
                if (c.y - f >= 0) test({x, c.y - f});
                if (c.y + f < kHeight) test({x, c.y + f});
            }
        }
        if (c.x - f < 0 && c.x + f > kWidth - 1) columnsDone = true;
        if (!columnsDone) {
            for (int y = std::max(c.y - f, 0) + 1; y < std::min(c.y + f, kHeight - 1); ++y) {
                if (c.x - f >= 0) test({c.x - f, y});
                if (c.x + f < kWidth) test({c.x + f, y});
            }
        }
    }
    return found;
}

// The axis with the larger gap comes first, x on a tie, and the steps leading away come last. From
// (2, 3) to (4, 9) the order is 4, 2, 1, 3.
std::array<int, 4> CGrid::ChooseDirectionOrder(const glm::ivec2& c, const glm::ivec2& t) {
    std::array<int, 4> p{};
    if (std::abs(c.x - t.x) < std::abs(c.y - t.y)) {
        p[0] = c.y < t.y ? 4 : 3;
        p[1] = c.x < t.x ? 2 : 1;
    } else {
        p[0] = c.x < t.x ? 2 : 1;
        p[1] = c.y < t.y ? 4 : 3;
    }
    p[2] = Opposite(p[1]);
    p[3] = Opposite(p[0]);
    return p;
}

// Walks depth first towards the target and backs up from dead ends, so the route found need not be
// the shortest. Codes are appended to out, even on failure: a lone 0 when the stack runs empty, or
// the partial route when the pass limit is hit.
bool CGrid::SearchRoute(const glm::ivec2& start, const glm::ivec2& t, int mode, int w, int h, std::vector<int>& out) {
    const glm::ivec2 half(w / 2, h / 2);
    // The target is reached once the footprint covers it: within one cell on each axis for 3 by 3,
    // exactly for 1 by 1.
    auto atTarget = [&](const RouteNode& n) { return std::abs(t.x - n.x) <= half.x && std::abs(t.y - n.y) <= half.y; };
    // Bounds the passes between backtracks to twice the grid distance: 16 from (2, 3) to (4, 9).
    const int limit = 2 * (std::abs(t.x - start.x) + std::abs(t.y - start.y));
    int passes = 0;
    int sinceBacktrack = 0;
    int last = 0;
    RouteNode cur{start.x, start.y, {}};
    std::array<int, 4> order{};
    stack_.clear();
    visited_.fill(0);

    while (true) {
        if (atTarget(cur)) break;
        // The order is held for up to five passes to keep a steady course, but chosen anew as soon
        // as a coordinate matches the target's.
        if (passes % 5 == 0 || cur.x == t.x || cur.y == t.y) order = ChooseDirectionOrder({cur.x, cur.y}, t);
        ++passes;
        ++sinceBacktrack;
        if (last != 0) Tried(cur, Opposite(last)) = 1;
        RouteNode next{};
        // The next node also inherits a bar on undoing the step before the coming one. After steps
        // 3 and 2, both 4 and 1 are barred, so the walk cannot simply circle back.
        if (last != 0) Tried(next, Opposite(last)) = 1;

        int chosen = 0;
        glm::ivec2 n{};
        const size_t here = InGrid({cur.x, cur.y}) ? static_cast<size_t>(CellIndex({cur.x, cur.y})) : 0;
        const bool hereInGrid = InGrid({cur.x, cur.y});
        for (const int d : order) {
            if (Tried(cur, d)) continue;
            Tried(cur, d) = 1;
            // visited_ outlives the nodes: a direction already recorded for this cell is not tried
            // again when the walk arrives by another way.
            if (hereInGrid && (visited_[here] & Bit(d))) continue;
            n = {cur.x, cur.y};
            StepCell(d, n);
            if (IsFree(n - half, w, h, mode, kGridBlocked)) {
                chosen = d;
                break;
            }
        }

        // Backs up when no direction is left or the walk has gone on too long; in the second case
        // the step just chosen is dropped.
        if (chosen == 0 || sinceBacktrack >= limit) {
            if (stack_.empty()) {
                out.push_back(0);
                return false;
            }
            cur = stack_.back();
            stack_.pop_back();
            sinceBacktrack = 0;
            last = 0;
        } else {
            // Pushed with its tried flags set, so that the node resumes with its remaining
            // directions when popped.
            stack_.push_back(cur);
            if (hereInGrid) visited_[here] |= Bits(cur);
            next.x = n.x;
            next.y = n.y;
            cur = next;
            last = chosen;
        }
        if (passes >= kMaxPasses) break;
    }

    const bool reached = atTarget(cur);
    // The end node is added so that the last step gets a code. A route starting at its target has
    // one node and yields no codes.
    if (reached) stack_.push_back(cur);
    NodesToSteps(stack_, out);
    return reached;
}

// Turns n nodes into n - 1 codes: (2, 3), (3, 3), (3, 2) gives 2, 3. Appending lets FindRoute join
// two legs in one list.
void CGrid::NodesToSteps(const std::vector<RouteNode>& nodes, std::vector<int>& out) {
    if (nodes.empty()) {
        out.push_back(0);
        return;
    }
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        const RouteNode& a = nodes[i];
        const RouteNode& b = nodes[i + 1];
        out.push_back(a.x < b.x ? 2 : a.x > b.x ? 1 : a.y < b.y ? 4 : a.y > b.y ? 3 : 0);
    }
}

// Replaces neighbouring unit steps on different axes, in either order, by one diagonal, going left
// to right. 2, 2, 4 becomes 2, 6, and a merged code is not merged again.
void CGrid::MergeDiagonals(std::vector<int>& s) {
    auto pair = [](int a, int b, int p, int q) { return (a == p && b == q) || (a == q && b == p); };
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        const int a = s[i];
        const int b = s[i + 1];
        int merged = 0;
        if (pair(a, b, 4, 1))
            merged = 7;
        else if (pair(a, b, 3, 1))
            merged = 8;
        else if (pair(a, b, 3, 2))
            merged = 5;
        else if (pair(a, b, 4, 2))
            merged = 6;
        if (merged != 0) {
            s[i] = merged;
            s.erase(s.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        }
    }
}

bool CGrid::FindRoute(const glm::ivec2& start, const glm::ivec2& target, int mode, int w, int h,
                      std::vector<int>& out) {
    out.clear();
    if (SearchRoute(start, target, mode, w, h, out)) {
        MergeDiagonals(out);
        return true;
    }
    // Without waypoints out keeps what the failed search wrote, so callers must go by the result.
    if (waypoints_.empty()) return false;
    out.clear();
    // Tries a detour through each waypoint and keeps the one with the fewest unit steps, the
    // earlier waypoint on a tie. Lengths are compared before merging.
    for (const glm::ivec2& waypoint : waypoints_) {
        candidate_.clear();
        if (!SearchRoute(start, waypoint, mode, w, h, candidate_)) continue;
        if (!SearchRoute(waypoint, target, mode, w, h, candidate_)) continue;
        if (out.empty() || candidate_.size() < out.size()) out = candidate_;
    }
    MergeDiagonals(out);
    // Counted after merging: no usable waypoint, or a detour reduced to a single code, gives
    // false.
    return out.size() >= 2;
}
