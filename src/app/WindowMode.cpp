/*
 * Switches the window between its two modes and keeps two descriptions of the layout's place in
 * step: the render device's viewport, in fractions, and g_Viewport, in window units. SetFullscreen
 * does the switch and, on the way in, calls ApplyAspectRatio, which gets its fractions from
 * ComputeLayoutViewport. Both report to the options layer at the end.
 */
#include "app/WindowMode.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/Constants.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Message.h"
#include "core/RenderDevice.h"

namespace {

constexpr int kWindowWidth = 1366;
constexpr int kWindowHeight = 768;

FullscreenSwitch g_Switch = &SDL_SetWindowFullscreen;

// The options screen shows the window's state; it is told whenever that may have changed.
void TellOptionsLayer() {
    if (std::shared_ptr<Core::CLayer> layer = Core::GetLayer(kOptionsLayerName))
        layer->PostMessage(Message{"options_layer", "UpdateAspectRatio"});
}

}  // namespace

ViewportFractions ComputeLayoutViewport(int windowWidth, int windowHeight, bool keep) {
    ViewportFractions f;
    if (!keep || windowWidth <= 0 || windowHeight <= 0) return f;
    // Each scale is the fixed size over the window's, so the larger one marks the axis that is
    // filled. For 2732 by 768, sx is 0.5 and sy is 1, giving width 0.5, height 1 and x 0.25: a bar
    // a quarter wide on either side.
    const float sx = float(kWindowWidth) / float(windowWidth);
    const float sy = float(kWindowHeight) / float(windowHeight);
    const float m = std::max(sx, sy);
    f.width = sx / m;
    f.height = sy / m;
    f.x = (1.0f - f.width) * 0.5f;
    f.y = (1.0f - f.height) * 0.5f;
    return f;
}

bool get_fullscreen() {
    SDL_Window* window = Core::GetRenderWindow();
    // In SDL2 this mask includes the SDL_WINDOW_FULLSCREEN bit, so either kind of fullscreen gives
    // true.
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SetFullscreenSwitch(FullscreenSwitch fn) { g_Switch = fn ? fn : &SDL_SetWindowFullscreen; }

void SetFullscreen(bool fullscreen) {
    SDL_Window* window = Core::GetRenderWindow();
    if (window && get_fullscreen() != fullscreen) {
        if (fullscreen) {
            if (g_Switch(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
                std::printf("ERROR SDL_SetWindowFullscreen: could not set fullscreen mode");
                std::fflush(stdout);
            } else {
                Core::RecreateSwapChain();
                // Takes effect only if the profile's FullScreen is already true, since
                // ApplyAspectRatio returns early otherwise.
                ApplyAspectRatio(g_Setting().User().WideScreen);
                // One black frame at once, so the new size never shows stale pixels.
                if (Core::BeginRender(nullptr)) {
                    Core::ClearRender(0, 0, 0, 0);
                    Core::EndRender();
                }
                Core::PresentFrame();
            }
        } else {
            g_Switch(window, 0);
            SDL_SetWindowSize(window, kWindowWidth, kWindowHeight);
            // Comes after the resize, so the swap chain is rebuilt for the windowed size.
            Core::RecreateSwapChain();
            // Replaces any offset left from fullscreen bars; otherwise mouse positions would still
            // be mapped through the old rectangle.
            g_Viewport = ViewportRect{0.0f, 0.0f, float(kWindowWidth), float(kWindowHeight)};
            Core::SetViewport(0.0f, 0.0f, 1.0f, 1.0f);
        }
    }
    TellOptionsLayer();
}

void ApplyAspectRatio(bool keep) {
    if (!g_Setting().User().FullScreen) return;
    SDL_Window* window = Core::GetRenderWindow();
    if (!window) return;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const ViewportFractions f = ComputeLayoutViewport(w, h, keep);
    Core::ClearRender(0, 0, 0, 0);
    Core::SetViewport(f.x, f.y, f.width, f.height);
    // Window units, not drawable pixels: the mouse arrives in window units.
    g_Viewport = ViewportRect{float(w) * f.x, float(h) * f.y, float(w) * f.width, float(h) * f.height};
    TellOptionsLayer();
}
