/*
 * Lays out a textured grid of points and, for the ribbon, bends a two-row grid along a curve as
 * time passes. BuildGrid fixes the texture coordinates; afterwards BuildStrip changes only x and
 * y, so the whole texture rectangle stays spread over whatever stretch of the curve is covered.
 * Update advances the clock, derives the alpha and passes elapsed / duration to BuildStrip; Render
 * reads the points it leaves. Init and SetPathStrategy have to come before an Update that is to
 * place anything.
 */
#include "match3/strategies/RibbonMesh.h"

#include <algorithm>
#include <cmath>

#include "core/Texture.h"
#include "core/TextureRegistry.h"

namespace {

// j / (n - 1), or 0 for a single column or row.
float GridStep(int count) { return count > 1 ? 1.0f / static_cast<float>(count - 1) : 0.0f; }

}  // namespace

Distortion_Mesh::Distortion_Mesh(int columns, int rows, float uMin, float vMin, float uMax, float vMax) {
    BuildGrid(columns, rows, uMin, vMin, uMax, vMax, true);
}

void Distortion_Mesh::BuildGrid(int columns, int rows, float uMin, float vMin, float uMax, float vMax, bool placed) {
    m_Columns = std::max(columns, 1);
    m_Rows = std::max(rows, 1);
    m_StepX = GridStep(m_Columns);
    m_StepY = GridStep(m_Rows);
    m_UOrigin = uMin;
    m_VOrigin = vMin;
    m_URect[0] = uMin;
    m_URect[1] = uMax;
    m_VRect[0] = vMin;
    m_VRect[1] = vMax;
    m_Grid.assign(static_cast<std::size_t>(m_Columns * m_Rows), GridPoint{});
    for (int i = 0; i < m_Rows; ++i)
        for (int j = 0; j < m_Columns; ++j) {
            const float fx = static_cast<float>(j) * m_StepX;
            const float fy = static_cast<float>(i) * m_StepY;
            GridPoint& p = Point(j, i);
            if (placed) {
                p.x = fx - 0.5f;
                p.y = fy - 0.5f;
            }
            p.u = uMin + fx * (uMax - uMin);
            p.v = vMin + fy * (vMax - vMin);
        }
}

std::uint32_t Distortion_Mesh::PackedColor() const {
    // Alpha takes the top byte, then red, green and blue: {255, 128, 0, 64} becomes 0x40FF8000.
    return (std::uint32_t(color[3]) << 24) | (std::uint32_t(color[0]) << 16) | (std::uint32_t(color[1]) << 8) |
           std::uint32_t(color[2]);
}

void Distortion_Mesh::Render() {
    // A single row or column has no cells, so a ribbon draws nothing until Init replaces its 1 x 1
    // grid.
    if (m_Columns < 2 || m_Rows < 2) return;
    Core::SetTexture(texture ? texture->texture : nullptr);
    const std::uint32_t packed = PackedColor();
    auto put = [&](int k, const GridPoint& p) { m_Quad[k] = Core::BatchVertex{p.x, p.y, 0.0f, packed, p.u, p.v}; };
    for (int i = 1; i < m_Rows; ++i)
        for (int j = 1; j < m_Columns; ++j) {
            put(0, Point(j - 1, i - 1));
            put(1, Point(j, i - 1));
            put(2, Point(j, i));
            put(3, Point(j - 1, i));
            Core::DrawPrimitives(m_Quad, 4, kQuadIndices, 6, Core::PrimIndexedTriangleList);
        }
}

CDeformLoft::CDeformLoft() : Distortion_Mesh(1, 1, 0.0f, 0.0f, 1.0f, 1.0f) {}

void CDeformLoft::Init(int segments, float duration, const std::string& texturePath, const glm::vec2& uv0,
                       const glm::vec2& uv1) {
    m_Segments = std::max(segments, 0);
    m_Duration = duration;
    texture = texturePath.empty() ? nullptr : Core::GetTextureByPath(texturePath, true);
    BuildGrid(m_Segments, 2, uv0.x, uv0.y, uv1.x, uv1.y, false);
}

void CDeformLoft::SetOpacity(float factor) {
    m_Opacity = factor;
    Update(0.0f);
}

void CDeformLoft::Render() {
    Core::SetBlendMode(Core::BlendAdd);
    Distortion_Mesh::Render();
}

void CDeformLoft::Update(const float& dt) {
    m_Elapsed += dt;
    float alpha = 255.0f;
    if (m_Elapsed > kOpaqueTime)
        alpha = std::trunc(255.0f * (1.0f - std::min((m_Elapsed - kOpaqueTime) / kFadeTime, 1.0f)));
    // At 0.85 s half of the fade is over and alpha is 127 after truncation; an opacity of 0.5 then
    // gives 63.
    color[3] = static_cast<std::uint8_t>(std::clamp(alpha * std::clamp(m_Opacity, 0.0f, 1.0f), 0.0f, 255.0f));
    // A ribbon without a duration has nothing to sweep (and p would be no number).
    if (m_Duration <= 0.0f || m_Elapsed / m_Duration >= 1.0f) {
        // The points stay where the previous update put them, while the new alpha already holds.
        m_Finished = true;
        m_Elapsed = 0.0f;
        return;
    }
    BuildStrip(m_Elapsed / m_Duration);
}

glm::vec2 CDeformLoft::StripRange(float progress) const {
    // With a tail of 0.1 the strip covers [0, 0.055] at p = 0.05, [0.45, 0.55] at 0.5 and [0.945,
    // 1] at 0.95: it grows out of the start and shrinks into the end. The factor 1 + tail brings
    // the tail to 1 just as p gets there.
    const float head = (1.0f + tail) * progress;
    return {std::max(head - tail, 0.0f), std::min(head, 1.0f)};
}

void CDeformLoft::BuildStrip(float progress) {
    if (!m_Path || m_Rows < 2) return;
    const glm::vec2 range = StripRange(progress);
    auto at = [this](float q) {
        glm::vec2 value(0.0f);
        m_Path->Evaluate(value, q);
        return value;
    };
    // BuildGrid raises the column count to at least 1 while m_Segments may be 0; the smaller of
    // the two then skips both loops, and with them the division by m_Segments.
    const int count = std::min(m_Segments, m_Columns);
    // The points first, then their reference points, each in rising order: a spline picks its
    // segment anew only when the parameter leaves the last one.
    for (int i = 0; i < count; ++i) {
        // The last point stops one step short of the head.
        const float s = static_cast<float>(i) / static_cast<float>(m_Segments);
        const float q = (1.0f - s) * range.x + s * range.y;
        const glm::vec2 pt = at(q);
        GridPoint& top = Point(i, 0);
        top.x = pt.x;
        top.y = pt.y;
    }
    for (int i = 0; i < count; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(m_Segments);
        const float q = (1.0f - s) * range.x + s * range.y;
        // Row 0 still holds the centre line from the first loop; it must be read before this pass
        // overwrites it with the edge.
        const glm::vec2 pt(Point(i, 0).x, Point(i, 0).y);
        // Near the end the reference lies behind the point; the side is flipped there so the
        // ribbon keeps its side.
        const bool nearEnd = q > 0.99f;
        const glm::vec2 r = nearEnd ? at(q - 0.01f) : at(q + 0.02f);
        const glm::vec2 d = pt - r;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        // A curve that stands still gives a strip of zero width.
        glm::vec2 side = length > 0.0f ? glm::vec2(-d.y, d.x) / length : glm::vec2(0.0f);
        // Where the curve runs to the right, d points left, say (-3, 0), so side is (0, -1) and at
        // width 40 becomes (0, -20). Near the end d is (3, 0), and the negation below restores (0,
        // -20).
        side *= width / 2.0f;
        if (nearEnd) side = -side;
        GridPoint& top = Point(i, 0);
        GridPoint& bottom = Point(i, 1);
        top.x = pt.x + side.x;
        top.y = pt.y + side.y;
        bottom.x = pt.x - side.x;
        bottom.y = pt.y - side.y;
    }
}
