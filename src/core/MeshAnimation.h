#pragma once
// Vertex-animated meshes read from small binary files (".bin"): a fixed triangle list over
// a set of vertices whose position and texture coordinate each follow their own keyframe
// track. For a time t the animation fills a geometry (the power-up filler, the village's
// upgrade animations).
//
// File layout (little-endian, no header): u32 triangle count T; T triangles of three s32
// vertex numbers; u32 track count V; V tracks, each a u32 key count K and K keys of five
// float32: t, x, y, u, v.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace Core {

class Geometry;

struct MeshKey {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    float t = 0.0f;
};

struct MeshTriangle {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
};

// The keys of one vertex, sorted by ascending t.
struct MeshTrack {
    std::vector<MeshKey> keys;

    // Interpolated (x, y) and (u, v) at t: (0, 0) without keys, the only key's values with
    // one, linear between the first pair of keys that contains t, the last key's values
    // when no pair does.
    glm::vec2 PositionAt(float t) const;
    glm::vec2 UvAt(float t) const;
};

// Most vertices (tracks) a mesh file may have: a geometry's indices are 16-bit.
inline constexpr uint32_t kMaxMeshVertices = 65536;

class MeshAnimation {
public:
    // Reads a mesh file and appends its triangles and tracks. False when the file cannot be
    // opened, is no regular file or is larger than kMaxMeshFileBytes (the animation stays
    // unchanged). A damaged file (counts larger than the bytes that remain, more than
    // kMaxMeshVertices vertices, vertex numbers outside the track list) is refused with a
    // message and adds nothing, so the animation builds an empty geometry.
    bool Load(const std::string& path);

    // Parses a mesh file held in memory; same rules as Load. `name` is used in messages.
    bool LoadFromMemory(const uint8_t* data, size_t size, const std::string& name);

    // Fills g for time t: indexed triangles (vertex numbers cut to 16 bits), one local
    // vertex per track with position scaled by (sx, sy) and uv mapped into the given
    // rectangle (u and v swapped when rotated). Sets g dirty; texture, UV rectangle, colours
    // and hit-test type of g stay.
    void BuildGeometry(Geometry* g, float t, float sx, float sy, float uMin, float vMin, float uMax, float vMax,
                       bool rotated) const;

    const std::vector<MeshTrack>& GetTracks() const { return tracks_; }
    const std::vector<MeshTriangle>& GetTriangles() const { return triangles_; }

private:
    std::vector<MeshTrack> tracks_;
    std::vector<MeshTriangle> triangles_;
};

}  // namespace Core
