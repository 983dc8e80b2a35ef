#pragma once
// The drawable every scene node owns: a small textured mesh kept twice, as local vertices
// in the node's own pixel units and as transformed vertices already in the render batch's
// format, so drawing is a plain append. The node re-transforms it when its world matrix
// changes; an opacity change only rewrites the alpha bytes. It also answers whether a local
// point hits it, optionally by the alpha of its texture.

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/gpu/GpuTypes.h"

struct Texture;
struct TexturePart;

namespace Core {

struct TextureSlot;
using Gpu::BatchVertex;

// Hit-test type of a geometry (script enumeration "HTT").
enum class HTT : int32_t {
    None = 0,          // never hits
    Geometry = 1,      // inside a triangle
    Texture = 2,       // inside a triangle and the texture's alpha there is above 100
    GeometryMask = 3,  // inside a triangle, whatever the node's opacity
};

// One local vertex: position in local pixel units, uv in 0..1 inside the UV rectangle.
struct Vertex {
    glm::vec2 position{0.0f, 0.0f};
    glm::vec2 uv{0.0f, 0.0f};
};

// A world-space rectangle that bounds queries widen. Empty() starts inverted (min at the
// largest float, max at the lowest) so the first vertex sets it.
struct BoundsRect {
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;

    static BoundsRect Empty();
    float Width() const { return maxX - minX; }
    float Height() const { return maxY - minY; }
};

// Builds a 32-bit colour as Geometry takes it: red in the lowest byte, then green, blue,
// alpha (bytes in memory order R, G, B, A).
constexpr uint32_t MakeColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
}

class Geometry {
public:
    Geometry();
    virtual ~Geometry();
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;

    // Counted references for geometries made with new: the creator holds the first (a node
    // owns its geometry through it), and every script handle to the geometry or to its
    // vertex or index list holds one more, so a script that keeps a geometry after its node
    // is gone still uses a live object. The last Release deletes the geometry.
    void AddRef() const { refs_.fetch_add(1, std::memory_order_relaxed); }
    void Release() const {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    // Copies the primitive kind, texture slot, indices and local vertices; keeps its own
    // colour, quad colours, blend mode, hit-test type, UV rectangle, rotated flag, batch
    // vertices and dirty flag.
    void CopyFrom(const Geometry& other);

    // Writes trunc(opacity x 255) (opacity clamped to 0..1) into the alpha byte of every
    // batch vertex. Local data and the dirty flag stay.
    void SetAlpha(float opacity);

    // Colour of every vertex (red in the lowest byte); empties the quad colours. Its alpha
    // byte plays no part: alpha comes from the opacity.
    void SetColor(uint32_t color);
    uint32_t GetColor() const { return color_; }

    // One colour per run of four local vertices (one glyph quad of a text label).
    void SetQuadColors(std::vector<uint32_t> colors) { quadColors_ = std::move(colors); }
    const std::vector<uint32_t>& GetQuadColors() const { return quadColors_; }

    void SetBlendMode(int mode) { blendMode_ = mode; }
    int GetBlendMode() const { return blendMode_; }
    void SetPrimitiveType(int kind) { primitiveKind_ = kind; }
    int GetPrimitiveType() const { return primitiveKind_; }

    // The texture cell (not owned; may be emptied and refilled by the registries).
    void set_texture(TextureSlot* slot) { texture_ = slot; }
    TextureSlot* texture() const { return texture_; }

    void set_htt(HTT type) { hitTestType_ = type; }
    HTT GetHitTestType() const { return hitTestType_; }

    void SetDirty(bool dirty) { dirty_ = dirty; }
    bool IsDirty() const { return dirty_; }

    // UV rectangle that local uv maps into, and whether the part lies rotated in its atlas
    // (local u and v then swap when mapped).
    void SetUvRect(const glm::vec2& min, const glm::vec2& max, bool rotated);
    void GetUvRect(glm::vec2& min, glm::vec2& max, bool& rotated) const;

    // Local vertices and indices, writable (scripts and builders fill them).
    std::vector<Vertex>& va() { return vertices_; }
    const std::vector<Vertex>& va() const { return vertices_; }
    std::vector<uint16_t>& ia() { return indices_; }
    const std::vector<uint16_t>& ia() const { return indices_; }

    // The transformed copy in the batch format (world coordinates, ARGB colour).
    const std::vector<BatchVertex>& GetBatchVertices() const { return batch_; }

    // Recomputes the batch vertices for a world matrix and opacity (clamped to 0..1);
    // clears the dirty flag.
    void Transform(const glm::mat4& world, float opacity);

    // Widens r by the x and y of every batch vertex; an empty batch leaves r unchanged.
    virtual void GetBounds(BoundsRect& r) const;

    // Appends the batch vertices to the render batch with the texture and blend mode; the
    // texture stays bound, so the next geometry of the same texture joins the same draw.
    void render();

    // Alpha (0-255) of the texture pixel under a local texture coordinate; 0 without a
    // texture. The pixel read is clamped to the texture.
    int GetTextureAlpha(float u, float v) const;

    // Whether the local point hits a triangle (and, for the alpha rule, the picture).
    bool HitTest(const glm::vec2& p) const;

    // Multiplies every local vertex's x and u by fx and y and v by fy, and flags dirty:
    // the quad keeps its picture scale and shows only that fraction of its picture, from
    // the top-left corner.
    void Crop(float fx, float fy);

private:
    glm::vec2 MapUv(float u, float v) const;

    std::vector<BatchVertex> batch_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<uint32_t> quadColors_;
    int primitiveKind_ = 3;
    int blendMode_ = 1;
    uint32_t color_ = 0xFFFFFFFFu;
    TextureSlot* texture_ = nullptr;
    HTT hitTestType_ = HTT::None;
    bool dirty_ = true;
    bool listQuad_ = false;  // the batch vertices are a list's quad a b c, a c d (set by Transform)
    glm::vec2 uvMin_{0.0f, 0.0f};
    glm::vec2 uvMax_{1.0f, 1.0f};
    bool rotated_ = false;
    mutable std::atomic<int> refs_{1};
};

// Releases the node's reference when a node lets its geometry go.
struct GeometryRelease {
    void operator()(Geometry* g) const {
        if (g) g->Release();
    }
};

// A quad showing the whole texture held by the slot (indexed, four vertices). Nothing when
// the geometry is null or the slot holds no texture.
void BuildQuadFromTexture(Geometry* g, TextureSlot* slot);

// Six vertices (triangle list) over the part's full size, mapped to the part's rectangle in
// its atlas (rotated parts swap u and v). The atlas must have its texture bound.
void BuildQuadFromTexturePart(Geometry* g, const TexturePart& part);

}  // namespace Core
