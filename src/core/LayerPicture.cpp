#include "core/LayerPicture.h"

#include <array>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/PartialRedraw.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"

namespace Core {

namespace {

// Texels [x0, x1) x [y0, y1) of `texture` on the window pixels from `corner` + (x0, y0) on,
// texel for pixel, premultiplied, in a draw of its own (so that a window frame whose picture
// changed inside one rectangle finds only that place changed), inside the window's open scene.
void PutTexelsOnWindow(Texture* texture, const std::array<int, 4>& texels, glm::ivec2 corner,
                        const WindowPixels& window) {
    // Window pixels to layout units (a pixel's centre on its whole number).
    glm::mat4 toLayout = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / window.scale, 1.0f));
    toLayout = glm::translate(toLayout, glm::vec3(-window.origin, 0.0f));
    SetViewTransform(toLayout);
    const float w = float(texture->width), h = float(texture->height);
    const float x0 = float(corner.x + texels[0]) - 0.5f, y0 = float(corner.y + texels[1]) - 0.5f;
    const float x1 = float(corner.x + texels[2]) - 0.5f, y1 = float(corner.y + texels[3]) - 0.5f;
    const float u0 = float(texels[0]) / w, v0 = float(texels[1]) / h;
    const float u1 = float(texels[2]) / w, v1 = float(texels[3]) / h;
    constexpr std::uint32_t kWhite = 0xffffffffu;
    DrawQuad({x0, y0, 0.0f, kWhite, u0, v0}, {x1, y0, 0.0f, kWhite, u1, v0}, {x1, y1, 0.0f, kWhite, u1, v1},
             {x0, y1, 0.0f, kWhite, u0, v1});
    FlushBatch();
}

}  // namespace

LayerPicture::~LayerPicture() { Release(); }

void LayerPicture::Release() {
    if (m_Target) DestroyRenderTarget(m_Target);
    m_Target = nullptr;
}

void LayerPicture::Draw(const std::function<void()>& draw) {
    if (m_GivenUp || !IsPartialRedrawOn() || !IsSceneOpen() || GetRenderTarget()) {
        Release();
        draw();
        return;
    }
    const WindowPixels window = GetWindowPixels();
    const int* port = window.viewport;
    if (port[2] <= 0 || port[3] <= 0 || !(window.scale.x > 0.0f) || !(window.scale.y > 0.0f)) {
        draw();
        return;
    }
    // A picture of another size, or one released with every texture when the device closed.
    if (m_Target && (!m_Target->gpu || m_Target->width != port[2] || m_Target->height != port[3])) Release();
    if (!m_Target) {
        m_Target = CreateRenderTarget(port[2], port[3]);
        if (!m_Target) {
            draw();
            return;
        }
        m_Target->filter = 0;
        KeepRenderTargetFrames(m_Target);
    }
    // The layers' projection and view as they are on the window: the picture is the window's
    // viewport, so each layout unit lands on the texel of the pixel it would land on.
    const glm::mat4 projection = GetProjectionTransform();
    const glm::mat4 view = GetViewTransform();
    EndRender();
    if (!BeginRender(m_Target)) {
        BeginRender(nullptr);
        draw();
        return;
    }
    SetProjectionTransform(projection);
    SetViewTransform(view);
    ClearRender(0, 0, 0, 0);
    const std::uint64_t choices = GetRenderTargetChoices();
    draw();
    // A draw that opened another target broke the picture's frame off there: what it drew
    // after that went straight into the picture, outside the kept frame. This frame still
    // shows right; the later ones draw the layers on the window.
    const bool brokenOff = GetRenderTargetChoices() != choices || GetRenderTarget() != m_Target;
    EndRender();
    BeginRender(nullptr);
    SetProjectionTransform(projection);
    int blend = GetBlendMode();
    Texture* texture = GetCurrentTexture();
    SetTexture(m_Target);
    SetBlendMode(BlendPremultiplied);
    // Broken off, the draws after the break are in the picture but not in its kept frame's
    // boxes: the whole picture goes on the window.
    const std::vector<std::array<int, 4>> boxes =
        brokenOff ? std::vector<std::array<int, 4>>{{0, 0, m_Target->width, m_Target->height}}
                  : GetKeptTargetDrawnBoxes(m_Target);
    for (const auto& box : boxes) PutTexelsOnWindow(m_Target, box, glm::ivec2(port[0], port[1]), window);
    SetBlendMode(blend);
    SetTexture(texture);
    SetViewTransform(view);
    if (brokenOff) m_GivenUp = true;
}

}  // namespace Core
