#include "core/WindowCopy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "core/RenderDevice.h"
#include "core/Texture.h"

namespace Core {

namespace {

constexpr std::uint32_t kWindowCopyWhite = 0xffffffffu;

glm::vec2 OnWindow(const WindowPixels& window, glm::vec2 p) {
    const glm::vec4 v = GetViewTransform() * glm::vec4(p, 0.0f, 1.0f);
    return window.scale * glm::vec2(v.x, v.y) + window.origin;
}

}  // namespace

glm::vec2 WindowPointOf(glm::vec2 p) { return OnWindow(GetWindowPixels(), p); }

glm::ivec4 CoveredPixels(glm::vec2 from, glm::vec2 to) {
    const WindowPixels window = GetWindowPixels();
    const glm::vec2 a = OnWindow(window, from), b = OnWindow(window, to);
    // A pixel is filled when its centre lies inside, on the left or top edge included.
    const glm::ivec2 first(glm::ceil(glm::min(a, b))), end(glm::ceil(glm::max(a, b)));
    return {first.x, first.y, end.x, end.y};
}

WindowCopy MakeWindowCopy(const std::function<void()>& draw, glm::ivec4 pixels, glm::vec2 corner) {
    WindowCopy copy;
    const WindowPixels window = GetWindowPixels();
    const int width = GetRenderWidth(), height = GetRenderHeight();
    if (!(window.scale.x > 0.0f) || !(window.scale.y > 0.0f) || width <= 0 || height <= 0) return copy;
    // What lies past the window's edges is never shown where it was made.
    pixels = glm::clamp(pixels, glm::ivec4(0), glm::ivec4(width, height, width, height));
    const glm::ivec2 first(pixels.x, pixels.y), extent(pixels.z - pixels.x, pixels.w - pixels.y);
    if (extent.x <= 0 || extent.y <= 0 || std::max(extent.x, extent.y) > kMaxWindowCopySide) return copy;
    // Drawn into a target of the window's size through the window's own viewport, projection
    // and view: each of its pixels is sampled as the window samples it.
    Texture* target = CreateRenderTarget(width, height);
    if (!target) return copy;
    const glm::mat4 projection = GetProjectionTransform();
    const glm::mat4 view = GetViewTransform();
    std::vector<std::uint8_t> rgba;
    RenderInto(target, [&] {
        // Fractions of the window that give back its viewport's whole pixels.
        const int* port = window.viewport;
        SetViewport((float(port[0]) + 0.25f) / float(width), (float(port[1]) + 0.25f) / float(height),
                    (float(port[2]) + 0.25f) / float(width), (float(port[3]) + 0.25f) / float(height));
        SetProjectionTransform(projection);
        SetViewTransform(view);
        ClearRender(0, 0, 0, 0);
        draw();
        SetBlendMode(int(BlendAlpha));
        SetTexture(nullptr);
        FlushBatch();
        if (!ReadRenderPixels(first.x, first.y, extent.x, extent.y, rgba)) rgba.clear();
    });
    DestroyRenderTarget(target);
    if (rgba.size() != std::size_t(extent.x) * std::size_t(extent.y) * 4) return copy;
    // Made with its pixels: a copy of an opaque picture is known as opaque, and copied.
    copy.texture = CreateTexture(extent.x, extent.y, rgba.data());
    if (!copy.texture) return copy;
    copy.at = first;
    copy.corner = OnWindow(window, corner);
    return copy;
}

WindowCopy MakeWindowCopy(Texture* source, glm::vec2 corner, glm::vec2 size, glm::vec2 uv0, glm::vec2 uv1) {
    if (!source || !(size.x > 0.0f) || !(size.y > 0.0f)) return {};
    const glm::vec2 far = corner + size;
    return MakeWindowCopy(
        [&] {
            SetTexture(source);
            // Written as sampled, alpha and all: drawn back in the quad's blend mode it
            // blends as the quad's own pixels did.
            SetBlendMode(int(BlendCopy));
            DrawQuad({corner.x, corner.y, 0.0f, kWindowCopyWhite, uv0.x, uv0.y},
                     {far.x, corner.y, 0.0f, kWindowCopyWhite, uv1.x, uv0.y},
                     {far.x, far.y, 0.0f, kWindowCopyWhite, uv1.x, uv1.y},
                     {corner.x, far.y, 0.0f, kWindowCopyWhite, uv0.x, uv1.y});
        },
        CoveredPixels(corner, far), corner);
}

void ReleaseWindowCopy(WindowCopy& copy) {
    if (copy.texture) DestroyTexture(copy.texture);
    copy = {};
}

void DrawWindowCopy(const WindowCopy& copy, glm::ivec2 at, const std::vector<CopiedPixels>& rectangles, int blend) {
    if (!copy.texture || rectangles.empty()) return;
    const WindowPixels window = GetWindowPixels();
    const glm::mat4 view = GetViewTransform();
    // Window pixels to layout units.
    glm::mat4 toLayout = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / window.scale, 1.0f));
    toLayout = glm::translate(toLayout, glm::vec3(-window.origin, 0.0f));
    SetViewTransform(toLayout);
    SetTexture(copy.texture);
    SetBlendMode(blend);
    const glm::ivec2 texels(copy.texture->width, copy.texture->height);
    for (const CopiedPixels& r : rectangles) {
        // Cut to the copy's texels (a column held reaches as far as asked across).
        const bool held = r.column >= 0;
        const glm::ivec2 from(held ? r.pixels.x : std::max(r.pixels.x, at.x), std::max(r.pixels.y, at.y));
        const glm::ivec2 to(held ? r.pixels.z : std::min(r.pixels.z, at.x + texels.x),
                            std::min(r.pixels.w, at.y + texels.y));
        if (from.x >= to.x || from.y >= to.y) continue;
        // Pixel edges half a pixel round their centres; texel edges on them.
        const float x0 = float(from.x) - 0.5f, y0 = float(from.y) - 0.5f;
        const float x1 = float(to.x) - 0.5f, y1 = float(to.y) - 0.5f;
        float u0 = float(from.x - at.x) / float(texels.x), u1 = float(to.x - at.x) / float(texels.x);
        if (held) u0 = u1 = (float(std::min(r.column, texels.x - 1)) + 0.5f) / float(texels.x);
        const float v0 = float(from.y - at.y) / float(texels.y), v1 = float(to.y - at.y) / float(texels.y);
        DrawQuad({x0, y0, 0.0f, kWindowCopyWhite, u0, v0}, {x1, y0, 0.0f, kWindowCopyWhite, u1, v0},
                 {x1, y1, 0.0f, kWindowCopyWhite, u1, v1}, {x0, y1, 0.0f, kWindowCopyWhite, u0, v1});
    }
    SetBlendMode(int(BlendAlpha));
    SetTexture(nullptr);
    SetViewTransform(view);
}

}  // namespace Core
