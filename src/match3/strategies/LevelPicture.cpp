#include "match3/strategies/LevelPicture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "core/Geometry.h"
#include "core/PartialRedraw.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"

namespace Match {

CLevelPicture::~CLevelPicture() { ReleaseCopy(); }

void CLevelPicture::Render() {
    m_DrewCopy = visible_ && DrawCopy();
    if (m_DrewCopy) return;
    glm::ivec2 at;
    if (!visible_ || !RestingPixel(at)) {
        CNode::Render();
        return;
    }
    // At rest without its copy: drawn itself, moved to where the copy would stand (its corner
    // on the edge before window pixel `at`), so that the picture lands on the same pixels
    // whichever way it is drawn.
    const Core::WindowPixels window = Core::GetWindowPixels();
    const glm::mat4 view = Core::GetViewTransform();
    const glm::mat4 place = view * GetWorldMatrix();
    const glm::vec2 shown = window.scale * glm::vec2(place[3][0], place[3][1]) + window.origin;
    const glm::vec2 by = (glm::vec2(at) - 0.5f - shown) / window.scale;
    Core::SetViewTransform(glm::translate(glm::mat4(1.0f), glm::vec3(by, 0.0f)) * view);
    CNode::Render();
    Core::SetViewTransform(view);
}

bool CLevelPicture::RestingPixel(glm::ivec2& at) {
    Core::Geometry* geometry = GetGeometry();
    const Core::WindowPixels window = Core::GetWindowPixels();
    if (!geometry || !(window.scale.x > 0.0f) || !(window.scale.y > 0.0f)) return false;
    if (GetInheritedOpacity() * opacity_ < 1.0f || geometry->GetColor() != 0xffffffffu ||
        !geometry->GetQuadColors().empty())
        return false;
    const glm::mat4 place = Core::GetViewTransform() * GetWorldMatrix();
    // Only moved: the ancestors and the view neither scale nor turn it.
    if (place[0][0] != scale_.x || place[1][1] != scale_.y || place[0][1] != 0.0f || place[1][0] != 0.0f) return false;
    // Texel (0, 0) on the whole pixel nearest to where its centre lies, half a pixel in from
    // the corner where the node puts it.
    at = glm::ivec2(glm::round(window.scale * glm::vec2(place[3][0], place[3][1]) + window.origin + 0.5f));
    return true;
}

void CLevelPicture::DrawPlaced(glm::ivec2 at) {
    const Core::WindowPixels window = Core::GetWindowPixels();
    const glm::mat4 view = Core::GetViewTransform();
    // Texel (i, j) on window pixel at + (i, j): window pixels to layout units.
    glm::mat4 toLayout = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / window.scale, 1.0f));
    toLayout = glm::translate(toLayout, glm::vec3(-window.origin, 0.0f));
    Core::SetViewTransform(toLayout);
    const float x0 = static_cast<float>(at.x) - 0.5f, y0 = static_cast<float>(at.y) - 0.5f;
    const float x1 = x0 + static_cast<float>(m_Copy->width), y1 = y0 + static_cast<float>(m_Copy->height);
    constexpr std::uint32_t kWhite = 0xffffffffu;
    Core::SetTexture(m_Copy);
    // Its colours are premultiplied by their alpha (the picture was blended into the cleared
    // copy): opaque where the picture lies, so written as they are; a texel it did not cover
    // has no alpha and adds nothing, as the picture drawn itself leaves that pixel. Texel for
    // pixel, the draw takes the software rasteriser's fixed-point path. A copy that the
    // picture covers whole (its size in window pixels falls on whole pixels) is opaque
    // throughout: written with blending off, the software rasteriser copies it.
    Core::SetBlendMode(m_CopyOpaque ? Core::BlendCopy : Core::BlendPremultiplied);
    Core::DrawQuad({x0, y0, 0.0f, kWhite, 0.0f, 0.0f}, {x1, y0, 0.0f, kWhite, 1.0f, 0.0f},
                   {x1, y1, 0.0f, kWhite, 1.0f, 1.0f}, {x0, y1, 0.0f, kWhite, 0.0f, 1.0f});
    Core::SetBlendMode(Core::BlendAlpha);
    Core::SetTexture(nullptr);
    Core::SetViewTransform(view);
}

bool CLevelPicture::HasCopyFor(const Texture* source, glm::vec2 scale) const {
    return m_Copy && scale == m_CopyScale && source == m_CopySource && Core::GetTextureVersion(source) == m_CopyVersion;
}

void CLevelPicture::ReleaseCopy() {
    if (m_Copy) Core::DestroyRenderTarget(m_Copy);
    m_Copy = nullptr;
    m_CopyOpaque = false;
}

// The picture at rest: drawn from its copy, made first when there is none for this scale
// and picture. False (nothing drawn) when it is not at rest or the copy cannot be had.
bool CLevelPicture::DrawCopy() {
    Core::Geometry* geometry = GetGeometry();
    if (!Core::IsPartialRedrawOn() || !geometry || geometry->texture() == nullptr) {
        ReleaseCopy();
        return false;
    }
    Texture* source = geometry->texture()->texture;
    const Core::WindowPixels window = Core::GetWindowPixels();
    if (!source || !(window.scale.x > 0.0f) || !(window.scale.y > 0.0f)) return false;
    // Made with the level (MakeCopyAhead); again at the first frame that draws the node when
    // the window's scale or the picture changed since.
    if (!MakeCopyFor(*geometry, source, window.scale)) return false;
    glm::ivec2 at;
    if (!RestingPixel(at)) return false;
    DrawPlaced(at);
    return true;
}

bool CLevelPicture::MakeCopyFor(Core::Geometry& geometry, Texture* source, glm::vec2 scale) {
    if (HasCopyFor(source, scale)) return true;
    if (!MakeCopy(geometry, scale)) return false;
    m_CopySource = source;
    m_CopyVersion = Core::GetTextureVersion(source);
    return true;
}

bool CLevelPicture::MakeCopyAhead() {
    Core::Geometry* geometry = GetGeometry();
    if (!Core::IsPartialRedrawOn() || !geometry || geometry->texture() == nullptr) return false;
    Texture* source = geometry->texture()->texture;
    const Core::WindowPixels window = Core::GetWindowPixels();
    if (!source || !(window.scale.x > 0.0f) || !(window.scale.y > 0.0f)) return false;
    return MakeCopyFor(*geometry, source, window.scale);
}

// The geometry drawn at `scale` x its node's scale into a render target of its size in
// window pixels, its local origin on the corner of texel (0, 0)'s centre, as the window
// shows it where that origin falls on a whole pixel.
bool CLevelPicture::MakeCopy(Core::Geometry& geometry, glm::vec2 scale) {
    ReleaseCopy();
    const glm::mat4 local = glm::scale(glm::mat4(1.0f), glm::vec3(scale_, 1.0f));
    geometry.Transform(local, 1.0f);
    // One quad on its axes, (0, 0) at its corner: the picture as a sprite is built.
    const std::vector<Core::BatchVertex> corners = geometry.GetBatchVertices();
    geometry.SetDirty(true);
    RefreshGeometry();
    if (corners.size() != 4 || !geometry.texture()) return false;
    glm::vec2 low(corners[0].x, corners[0].y), high = low, uvLow(corners[0].u, corners[0].v), uvHigh = uvLow;
    for (const Core::BatchVertex& v : corners) {
        low = glm::min(low, glm::vec2(v.x, v.y));
        high = glm::max(high, glm::vec2(v.x, v.y));
        uvLow = glm::min(uvLow, glm::vec2(v.u, v.v));
        uvHigh = glm::max(uvHigh, glm::vec2(v.u, v.v));
    }
    for (const Core::BatchVertex& v : corners) {
        const bool x = v.x == high.x, y = v.y == high.y;
        if ((v.x != low.x && !x) || (v.y != low.y && !y) || v.u != (x ? uvHigh.x : uvLow.x) ||
            v.v != (y ? uvHigh.y : uvLow.y) || v.color != 0xffffffffu)
            return false;
    }
    const glm::ivec2 size(glm::ceil(high * scale));
    const int largest = std::max(size.x, size.y);
    if (low != glm::vec2(0.0f) || size.x <= 0 || size.y <= 0 || largest > kMaxCopySide) return false;
    m_Copy = Core::CreateRenderTarget(size.x, size.y);
    if (!m_Copy) {
        geometry.SetDirty(true);
        RefreshGeometry();
        return false;
    }
    m_Copy->filter = 0;
    m_CopyScale = scale;
    Core::RenderInto(m_Copy, [&] {
        Core::SetProjectionTransform(glm::ortho(0.0f, float(size.x), float(size.y), 0.0f, -1000.0f, 1000.0f));
        // The picture's corner half a texel before texel (0, 0)'s centre, as on the window,
        // where a picture on whole layout units has its corner on the edge between pixels.
        Core::SetViewTransform(
            glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f)), glm::vec3(scale, 1.0f)));
        Core::ClearRender(0, 0, 0, 0);
        constexpr std::uint32_t kWhite = 0xffffffffu;
        Core::SetTexture(geometry.texture()->texture);
        Core::SetBlendMode(geometry.GetBlendMode());
        Core::DrawQuad({0.0f, 0.0f, 0.0f, kWhite, uvLow.x, uvLow.y}, {high.x, 0.0f, 0.0f, kWhite, uvHigh.x, uvLow.y},
                       {high.x, high.y, 0.0f, kWhite, uvHigh.x, uvHigh.y},
                       {0.0f, high.y, 0.0f, kWhite, uvLow.x, uvHigh.y});
        Core::SetBlendMode(Core::BlendAlpha);
        Core::SetTexture(nullptr);
    });
    m_CopyOpaque = Core::FindRenderTargetOpaque(m_Copy);
    return true;
}

}  // namespace Match
