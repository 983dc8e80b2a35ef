#pragma once
// The coloured ribbons that trail a gathered chip on its way to a counter.
//
// Distortion_Mesh is a small grid of points with texture coordinates, drawn cell by cell as
// textured quads (one indexed quad per cell, all with the same texture, so the render device
// joins them into one draw call). CDeformLoft is a two-row grid that sweeps along a curve:
// each update moves its points so that the strip runs between a tail and a head that travel
// from the curve's start to its end, and sets its alpha. Its owner (the resources panel)
// makes one per flying chip, updates and draws it every frame and deletes it once it reports
// itself finished.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Interpolation.h"
#include "core/RenderDevice.h"

namespace Core {
struct TextureSlot;
}

class Distortion_Mesh {
public:
    struct GridPoint {
        float x = 0.0f, y = 0.0f, u = 0.0f, v = 0.0f;
    };

    // A unit square centred on the origin: point (j, i) = (j / (columns - 1) - 0.5,
    // i / (rows - 1) - 0.5), its texture coordinates spread over the rectangle the same way.
    // A single column or row stands at the rectangle's first edge (no division by zero).
    Distortion_Mesh(int columns, int rows, float uMin, float vMin, float uMax, float vMax);
    virtual ~Distortion_Mesh() = default;

    // Every grid cell (rows 1.., columns 1..) as one indexed quad: points (j-1, i-1), (j, i-1),
    // (j, i), (j-1, i) with z 0, their texture coordinates and the colour; the texture stays
    // bound, so the quads of one mesh (and of every mesh with that texture) batch together.
    virtual void Render();

    int GetColumns() const { return m_Columns; }
    int GetRows() const { return m_Rows; }
    // Point (j, i) of the grid.
    const GridPoint& Point(int column, int row) const {
        return m_Grid[static_cast<std::size_t>(row * m_Columns + column)];
    }
    GridPoint& Point(int column, int row) { return m_Grid[static_cast<std::size_t>(row * m_Columns + column)]; }

    // Red, green, blue, alpha.
    std::uint8_t color[4] = {255, 255, 255, 255};
    Core::TextureSlot* texture = nullptr;

protected:
    // Replaces the grid; every point at (0, 0) (placed = false) or on the unit square.
    void BuildGrid(int columns, int rows, float uMin, float vMin, float uMax, float vMax, bool placed);
    std::uint32_t PackedColor() const;

    int m_Columns = 0;
    int m_Rows = 0;
    float m_StepX = 0.0f;
    float m_StepY = 0.0f;
    float m_UOrigin = 0.0f, m_VOrigin = 0.0f;
    float m_URect[2] = {0.0f, 1.0f};
    float m_VRect[2] = {0.0f, 1.0f};
    std::vector<GridPoint> m_Grid;
    Core::BatchVertex m_Quad[4] = {};
    static constexpr std::uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
};

class CDeformLoft : public Distortion_Mesh {
public:
    // Fully opaque until this time; gone kFadeTime later, whatever the duration.
    static constexpr float kOpaqueTime = 0.75f;
    static constexpr float kFadeTime = 0.2f;

    // A 1 x 1 grid over the whole texture, width 40, duration 1 s, tail 0.1, no curve.
    CDeformLoft();

    // Two rows of `segments` points, all at (0, 0), texture coordinates across the rectangle;
    // the texture comes by its path (loaded when needed).
    void Init(int segments, float duration, const std::string& texturePath, const glm::vec2& uv0, const glm::vec2& uv1);
    // The factor (0 to 1, kept as a float) that scales the alpha; rebuilds at once.
    void SetOpacity(float factor);
    void SetPathStrategy(const Vec2StrategyPtr& path) { m_Path = path; }
    // Blend mode 3 (additive), then the grid's quads.
    void Render() override;
    // elapsed += dt; alpha 255 until 0.75 s, fading to 0 at 0.95 s, times the opacity factor;
    // at elapsed / duration >= 1 the ribbon is finished (elapsed back to 0), otherwise the
    // strip is rebuilt for p = elapsed / duration. A duration of 0 or less finishes at once.
    virtual void Update(const float& dt);

    // The curve parameters the strip covers at progress p: head = (1 + tail) p,
    // [max(head - tail, 0), min(head, 1)].
    glm::vec2 StripRange(float progress) const;
    // Places the two rows along the curve for progress p (nothing without a curve).
    void BuildStrip(float progress);

    bool IsFinished() const { return m_Finished; }
    float GetElapsed() const { return m_Elapsed; }
    float GetDuration() const { return m_Duration; }
    int GetSegmentCount() const { return m_Segments; }
    float GetOpacity() const { return m_Opacity; }

    float width = 40.0f;
    float tail = 0.1f;

private:
    float m_Opacity = 1.0f;
    bool m_Finished = false;
    float m_Elapsed = 0.0f;
    float m_Duration = 1.0f;
    Vec2StrategyPtr m_Path;
    int m_Segments = 0;
};
