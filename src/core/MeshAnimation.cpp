/*
 * Parses binary mesh data into triangles and per-vertex key tracks, then samples those tracks at a
 * given time to refill a geometry's index and vertex lists. The parser checks counts against the
 * bytes left before it allocates, and appends to the members only once the whole input has passed.
 * Building only reads the members, so one loaded animation can fill several geometries at
 * different times.
 */
#include "core/MeshAnimation.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/Geometry.h"
#include "core/Log.h"
#include "core/Resources.h"

namespace Core {

namespace {

// Little-endian reader over a byte range that never reads past its end.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // pos_ never passes size_, so this unsigned subtraction cannot wrap.
    size_t Remaining() const { return size_ - pos_; }
    bool U32(uint32_t& out) {
        if (Remaining() < 4) return false;
        const uint8_t* p = data_ + pos_;
        // Joined by shifts, so neither the host's byte order nor the alignment of the data
        // matters.
        out = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        pos_ += 4;
        return true;
    }
    bool S32(int32_t& out) {
        uint32_t u = 0;
        if (!U32(u)) return false;
        out = static_cast<int32_t>(u);
        return true;
    }
    bool F32(float& out) {
        uint32_t u = 0;
        if (!U32(u)) return false;
        out = std::bit_cast<float>(u);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Sizes in the file: three 4-byte numbers for a triangle, five 4-byte floats for a key.
constexpr size_t kTriangleBytes = 12;
constexpr size_t kKeyBytes = 20;

// Ascending t; keys whose t is not a number sort last, so the order stays well defined
// even for a damaged file.
bool MeshAnimationKeyBefore(const MeshKey& a, const MeshKey& b) {
    if (std::isnan(a.t)) return false;
    if (std::isnan(b.t)) return true;
    return a.t < b.t;
}

// Scans for the first pair that encloses t and blends its two values; `get` picks which two fields
// of a key are read. With x = 10 at t 0 and x = 20 at t 2, t = 0.5 gives 10 + 10 * 0.25 = 12.5.
template <typename Get>
glm::vec2 Interpolate(const std::vector<MeshKey>& keys, float t, Get get) {
    if (keys.empty()) return {0.0f, 0.0f};
    if (keys.size() == 1) return get(keys[0]);
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const MeshKey& k0 = keys[i];
        const MeshKey& k1 = keys[i + 1];
        if (k0.t <= t && t <= k1.t) {
            const float span = k1.t - k0.t;
            if (span == 0.0f) return get(k0);  // two keys at the same time: the earlier one
            return get(k0) + (get(k1) - get(k0)) * ((t - k0.t) / span);
        }
    }
    // A t before the first key ends here too: with keys at 1 and 2, t = 0.5 yields the key at 2.
    return get(keys.back());
}

}  // namespace

glm::vec2 MeshTrack::PositionAt(float t) const {
    return Interpolate(keys, t, [](const MeshKey& k) { return glm::vec2(k.x, k.y); });
}

glm::vec2 MeshTrack::UvAt(float t) const {
    return Interpolate(keys, t, [](const MeshKey& k) { return glm::vec2(k.u, k.v); });
}

bool MeshAnimation::Load(const std::string& path) {
    std::string bytes;
    if (ReadContentFile(path, kMaxMeshFileBytes, bytes) != ContentRead::Ok) return false;
    return LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
}

bool MeshAnimation::LoadFromMemory(const uint8_t* data, size_t size, const std::string& name) {
    // Parsed into locals first: a damaged file adds nothing.
    ByteReader in(data, size);
    auto refuse = [&name](const char* why) {
        LogFault("Broken mesh file %s : %s\n", name.c_str(), why);
        return false;
    };

    uint32_t triangleCount = 0;
    if (!in.U32(triangleCount)) return refuse("no triangle count");
    // Dividing the bytes left avoids the overflow that multiplying the count could cause: 30 bytes
    // allow 2 triangles. The check also bounds the allocation and lets the reads below ignore
    // their results.
    if (triangleCount > in.Remaining() / kTriangleBytes) return refuse("triangle count exceeds the file");
    std::vector<MeshTriangle> triangles(triangleCount);
    for (MeshTriangle& tri : triangles) {
        in.S32(tri.a);
        in.S32(tri.b);
        in.S32(tri.c);
    }

    uint32_t trackCount = 0;
    if (!in.U32(trackCount)) return refuse("no track count");
    // One track per vertex, and a geometry numbers its vertices with 16-bit indices.
    if (trackCount > kMaxMeshVertices) return refuse("more vertices than 16-bit indices reach");
    // Every track needs at least its key count.
    if (trackCount > in.Remaining() / 4) return refuse("track count exceeds the file");
    std::vector<MeshTrack> tracks(trackCount);
    for (MeshTrack& track : tracks) {
        uint32_t keyCount = 0;
        if (!in.U32(keyCount)) return refuse("track cut short");
        if (keyCount > in.Remaining() / kKeyBytes) return refuse("key count exceeds the file");
        track.keys.resize(keyCount);
        // The file stores t first while MeshKey declares it last, so the fields are read one by
        // one.
        for (MeshKey& k : track.keys) {
            in.F32(k.t);
            in.F32(k.x);
            in.F32(k.y);
            in.F32(k.u);
            in.F32(k.v);
        }
        // Stable, so keys with equal t keep their file order, on which Interpolate's choice of the
        // earlier key rests.
        std::stable_sort(track.keys.begin(), track.keys.end(), MeshAnimationKeyBefore);
    }

    // Vertex numbers can be checked only now, because the track count follows the triangles in the
    // file. With no tracks, any triangle is refused.
    const int64_t vertexCount = trackCount;
    for (const MeshTriangle& tri : triangles) {
        for (int32_t v : {tri.a, tri.b, tri.c})
            if (v < 0 || v >= vertexCount) return refuse("vertex number outside the vertex list");
    }

    // From here on nothing can be refused, so the members change only for accepted data.
    triangles_.insert(triangles_.end(), triangles.begin(), triangles.end());
    for (MeshTrack& t : tracks) tracks_.push_back(std::move(t));
    return true;
}

void MeshAnimation::BuildGeometry(Geometry* g, float t, float sx, float sy, float uMin, float vMin, float uMax,
                                  float vMax, bool rotated) const {
    if (!g) return;
    g->SetPrimitiveType(3);
    std::vector<uint16_t>& ia = g->ia();
    ia.clear();
    ia.reserve(triangles_.size() * 3);
    for (const MeshTriangle& tri : triangles_) {
        ia.push_back(static_cast<uint16_t>(tri.a & 0xFFFF));
        ia.push_back(static_cast<uint16_t>(tri.b & 0xFFFF));
        ia.push_back(static_cast<uint16_t>(tri.c & 0xFFFF));
    }
    std::vector<Vertex>& va = g->va();
    // Clearing keeps the capacity, so refilling the same geometry again and again seldom
    // allocates.
    va.clear();
    va.reserve(tracks_.size());
    for (const MeshTrack& track : tracks_) {
        const glm::vec2 p = track.PositionAt(t);
        const glm::vec2 uv = track.UvAt(t);
        const float su = rotated ? uv.y : uv.x;
        const float sv = rotated ? uv.x : uv.y;
        Vertex v;
        v.position = {p.x * sx, p.y * sy};
        // Maps 0..1 onto the rectangle: su = 0.5 between uMin 0.25 and uMax 0.75 gives 0.5.
        v.uv = {uMin + (uMax - uMin) * su, vMin + (vMax - vMin) * sv};
        va.push_back(v);
    }
    // CNode::Render reads this flag and transforms the new local vertices before it draws them.
    g->SetDirty(true);
}

}  // namespace Core
