#include "core/Geometry.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/Atlas.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"

namespace Core {

namespace {

// trunc(opacity x 255) with the opacity held to 0..1 first (a NaN counts as 0), so that an
// opacity driven past its range by a tween never wraps the alpha byte.
uint32_t AlphaByte(float opacity) {
    if (!(opacity > 0.0f)) return 0;
    if (opacity >= 1.0f) return 255;
    return static_cast<uint32_t>(opacity * 255.0f);
}

// A8R8G8B8 from a colour word whose lowest byte is red, with the given alpha.
uint32_t ToArgb(uint32_t color, uint32_t alpha) {
    const uint32_t r = color & 0xFFu;
    const uint32_t g = (color >> 8) & 0xFFu;
    const uint32_t b = (color >> 16) & 0xFFu;
    return (alpha << 24) | (r << 16) | (g << 8) | b;
}

// Pixel index along one axis for a texture coordinate, held inside 0..size-1.
int PixelIndex(int size, float coord) {
    const float f = static_cast<float>(size) * coord;
    if (!(f >= 0.0f)) return 0;
    if (f >= static_cast<float>(size)) return size - 1;
    return static_cast<int>(f);
}

bool GeometrySameVertex(const Vertex& a, const Vertex& b) { return std::memcmp(&a, &b, sizeof(Vertex)) == 0; }

}  // namespace

BoundsRect BoundsRect::Empty() { return BoundsRect{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}; }

Geometry::Geometry() = default;
Geometry::~Geometry() = default;

void Geometry::CopyFrom(const Geometry& other) {
    if (&other == this) return;
    primitiveKind_ = other.primitiveKind_;
    texture_ = other.texture_;
    indices_ = other.indices_;
    vertices_ = other.vertices_;
}

void Geometry::SetAlpha(float opacity) {
    const uint32_t a = AlphaByte(opacity);
    for (BatchVertex& v : batch_) v.color = (v.color & 0x00FFFFFFu) | (a << 24);
}

void Geometry::SetColor(uint32_t color) {
    // The batch carries the colour: a change must reach it at the next draw.
    if (color != color_ || !quadColors_.empty()) dirty_ = true;
    color_ = color;
    quadColors_.clear();
}

void Geometry::SetUvRect(const glm::vec2& min, const glm::vec2& max, bool rotated) {
    uvMin_ = min;
    uvMax_ = max;
    rotated_ = rotated;
}

void Geometry::GetUvRect(glm::vec2& min, glm::vec2& max, bool& rotated) const {
    min = uvMin_;
    max = uvMax_;
    rotated = rotated_;
}

glm::vec2 Geometry::MapUv(float u, float v) const {
    const float su = rotated_ ? v : u;
    const float sv = rotated_ ? u : v;
    return {uvMin_.x + (uvMax_.x - uvMin_.x) * su, uvMin_.y + (uvMax_.y - uvMin_.y) * sv};
}

void Geometry::Transform(const glm::mat4& world, float opacity) {
    const size_t count = vertices_.size();
    batch_.resize(count);
    const uint32_t a = AlphaByte(opacity);
    const uint32_t plain = ToArgb(color_, a);
    // The matrix on (x, y, 0, 1), summed in the order of glm's matrix-vector product, so a
    // vertex comes out bit for bit as world x vec4(x, y, 0, 1) gives it.
    const float tx = world[2][0] * 0.0f + world[3][0];
    const float ty = world[2][1] * 0.0f + world[3][1];
    auto place = [&](const Vertex& in, uint32_t color, BatchVertex& out) {
        out.x = (world[0][0] * in.position.x + world[1][0] * in.position.y) + tx;
        out.y = (world[0][1] * in.position.x + world[1][1] * in.position.y) + ty;
        out.z = 0.0f;
        out.color = color;
        const glm::vec2 uv = MapUv(in.uv.x, in.uv.y);
        out.u = uv.x;
        out.v = uv.y;
    };
    // A list quad as sprites are built (corners a b c, then a c d): its four corners are
    // placed, the repeated two copied.
    listQuad_ = count == 6 && quadColors_.empty() && GeometrySameVertex(vertices_[3], vertices_[0]) &&
                GeometrySameVertex(vertices_[4], vertices_[2]);
    if (listQuad_) {
        place(vertices_[0], plain, batch_[0]);
        place(vertices_[1], plain, batch_[1]);
        place(vertices_[2], plain, batch_[2]);
        place(vertices_[5], plain, batch_[5]);
        batch_[3] = batch_[0];
        batch_[4] = batch_[2];
    } else {
        for (size_t i = 0; i < count; ++i) {
            uint32_t color = plain;
            if (!quadColors_.empty()) {
                const size_t q = i / 4;
                if (q < quadColors_.size()) color = ToArgb(quadColors_[q], a);
            }
            place(vertices_[i], color, batch_[i]);
        }
    }
    dirty_ = false;
}

void Geometry::GetBounds(BoundsRect& r) const {
    for (const BatchVertex& v : batch_) {
        if (v.x < r.minX) r.minX = v.x;
        if (v.y < r.minY) r.minY = v.y;
        if (v.x > r.maxX) r.maxX = v.x;
        if (v.y > r.maxY) r.maxY = v.y;
    }
}

void Geometry::render() {
    if (batch_.empty()) return;
    SetTexture(texture_ ? texture_->texture : nullptr);
    Core::SetBlendMode(blendMode_);
    // One quad, as a list of two triangles or as four corners with indices 0 1 2 0 2 3.
    const BatchVertex* v = batch_.data();
    if (primitiveKind_ == PrimTriangleList && listQuad_ && batch_.size() == 6) {
        DrawQuad(v[0], v[1], v[2], v[5]);
        return;
    }
    if (primitiveKind_ == PrimIndexedTriangleList && batch_.size() == 4 && indices_.size() == 6 && indices_[0] == 0 &&
        indices_[1] == 1 && indices_[2] == 2 && indices_[3] == 0 && indices_[4] == 2 && indices_[5] == 3) {
        DrawQuad(v[0], v[1], v[2], v[3]);
        return;
    }
    DrawPrimitives(batch_.data(), static_cast<unsigned>(batch_.size()), indices_.empty() ? nullptr : indices_.data(),
                   static_cast<unsigned>(indices_.size()), static_cast<PrimitiveKind>(primitiveKind_));
}

int Geometry::GetTextureAlpha(float u, float v) const {
    if (!texture_ || !texture_->texture) return 0;
    Texture* tex = texture_->texture;
    if (tex->levelWidth <= 0 || tex->levelHeight <= 0) return 0;
    const glm::vec2 uv = MapUv(u, v);
    // Held inside the texture: a coordinate of exactly 1 (or beyond) reads the last
    // column or row instead of memory past the image.
    const int px = PixelIndex(tex->levelWidth, uv.x);
    const int py = PixelIndex(tex->levelHeight, uv.y);
    return Core::GetTextureAlpha(tex, px, py);
}

bool Geometry::HitTest(const glm::vec2& p) const {
    const size_t n = vertices_.size();
    if (n < 4) return false;

    // Decides one triangle: 1 hit, 0 miss (final), -1 go on with the next triangle.
    auto triangle = [&](size_t ia, size_t ib, size_t ic) -> int {
        if (ia >= n || ib >= n || ic >= n) return -1;
        const Vertex& A = vertices_[ia];
        const Vertex& B = vertices_[ib];
        const Vertex& C = vertices_[ic];
        const float d = (C.position.y - A.position.y) * (B.position.x - A.position.x) -
                        (B.position.y - A.position.y) * (C.position.x - A.position.x);
        if (d == 0.0f) return -1;  // degenerate: no point lies inside
        const float beta = ((p.x - A.position.x) * (C.position.y - A.position.y) -
                            (p.y - A.position.y) * (C.position.x - A.position.x)) /
                           d;
        const float gamma = ((p.y - A.position.y) * (B.position.x - A.position.x) -
                             (p.x - A.position.x) * (B.position.y - A.position.y)) /
                            d;
        const float alpha = 1.0f - beta - gamma;
        auto in01 = [](float f) { return f >= 0.0f && f <= 1.0f; };
        if (!in01(alpha) || !in01(beta) || !in01(gamma)) return -1;
        if (hitTestType_ == HTT::Geometry || hitTestType_ == HTT::GeometryMask) return 1;
        if (!texture_) return -1;
        const glm::vec2 uv = alpha * A.uv + beta * B.uv + gamma * C.uv;
        return GetTextureAlpha(uv.x, uv.y) > 100 ? 1 : 0;
    };

    auto decide = [](int r, bool& out) {
        if (r < 0) return false;
        out = r == 1;
        return true;
    };

    bool result = false;
    switch (primitiveKind_) {
        case PrimTriangleList:
            for (size_t i = 0; i < n / 3; ++i)
                if (decide(triangle(3 * i, 3 * i + 1, 3 * i + 2), result)) return result;
            break;
        case PrimIndexedTriangleList:
            for (size_t i = 0; i < indices_.size() / 3; ++i)
                if (decide(triangle(indices_[3 * i], indices_[3 * i + 1], indices_[3 * i + 2]), result)) return result;
            break;
        case PrimTriangleStrip:
            for (size_t i = 0; i + 2 < n; ++i)
                if (decide(triangle(i, i + 1, i + 2), result)) return result;
            break;
        case PrimTriangleFan:
            for (size_t i = 1; i + 1 < n; ++i)
                if (decide(triangle(0, i, i + 1), result)) return result;
            break;
        default:
            break;  // line kinds never hit
    }
    return false;
}

void Geometry::Crop(float fx, float fy) {
    for (Vertex& v : vertices_) {
        v.position.x *= fx;
        v.uv.x *= fx;
        v.position.y *= fy;
        v.uv.y *= fy;
    }
    dirty_ = true;
}

void BuildQuadFromTexture(Geometry* g, TextureSlot* slot) {
    if (!g || !slot || !slot->texture) return;
    const Texture* tex = slot->texture;
    g->set_texture(slot);
    g->SetPrimitiveType(PrimIndexedTriangleList);
    const float w = static_cast<float>(tex->width);
    const float h = static_cast<float>(tex->height);
    const float su = tex->levelWidth > 0 ? w / static_cast<float>(tex->levelWidth) : 1.0f;
    const float sv = tex->levelHeight > 0 ? h / static_cast<float>(tex->levelHeight) : 1.0f;
    g->va() = {
        {{0.0f, 0.0f}, {0.0f, 0.0f}},
        {{w, 0.0f}, {su, 0.0f}},
        {{w, h}, {su, sv}},
        {{0.0f, h}, {0.0f, sv}},
    };
    g->ia() = {0, 1, 2, 0, 2, 3};
    g->SetDirty(true);
}

void BuildQuadFromTexturePart(Geometry* g, const TexturePart& part) {
    if (!g || !part.atlas || !part.atlas->texture) return;
    TextureSlot* slot = part.atlas->texture;
    g->set_texture(slot);
    // The texture's stored size; when the image could not be loaded the atlas's declared
    // size keeps the mapping finite.
    float W = 0.0f, H = 0.0f;
    if (slot->texture && slot->texture->levelWidth > 0 && slot->texture->levelHeight > 0) {
        W = static_cast<float>(slot->texture->levelWidth);
        H = static_cast<float>(slot->texture->levelHeight);
    } else {
        W = static_cast<float>(part.atlas->width > 0 ? part.atlas->width : 1);
        H = static_cast<float>(part.atlas->height > 0 ? part.atlas->height : 1);
    }
    const float x = static_cast<float>(part.x), y = static_cast<float>(part.y);
    const float w = static_cast<float>(part.w), h = static_cast<float>(part.h);
    if (part.rotated)
        g->SetUvRect({(x + w) / W, y / H}, {x / W, (y + h) / H}, true);
    else
        g->SetUvRect({x / W, y / H}, {(x + w) / W, (y + h) / H}, false);
    g->SetPrimitiveType(PrimTriangleList);
    const float oW = static_cast<float>(part.oW), oH = static_cast<float>(part.oH);
    g->va() = {
        {{0.0f, 0.0f}, {0.0f, 0.0f}}, {{oW, 0.0f}, {1.0f, 0.0f}}, {{oW, oH}, {1.0f, 1.0f}},
        {{0.0f, 0.0f}, {0.0f, 0.0f}}, {{oW, oH}, {1.0f, 1.0f}},   {{0.0f, oH}, {0.0f, 1.0f}},
    };
    g->SetDirty(true);
}

}  // namespace Core
