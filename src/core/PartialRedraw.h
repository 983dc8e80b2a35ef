#pragma once
// How the render device presents the window's frame. On the software rasteriser's drawing
// path, where the X server offers GLX_MESA_copy_sub_buffer (as Xvfb's does), a frame that
// begins with a clear is compared with the frame before and drawn again only inside its dirty
// rectangles, and only those go to the window (see Gpu::Present); the pixels are those of
// drawing every frame whole. Retained render targets (KeepRenderTargetFrames) are redrawn so
// too. On the plain path every frame is drawn whole and swapped.

#include <array>
#include <cstdint>
#include <vector>

struct Texture;

namespace Core {

// The next frame goes to the window whole (after the window was exposed or resized).
void ShowWholeFrame();
// Partial redraw allowed (the default) or not: off, every frame is drawn whole and swapped
// (benchmarks that measure the drawing itself).
void SetPartialRedraw(bool on);
// Whether the window's frame is kept and drawn again only where it changed (partial
// redraw allowed and offered by the display).
bool IsPartialRedrawOn();
// Whether the device took the software rasteriser's drawing path when it opened (see
// Gpu::DrawPath; STONEROW_DRAW_PATH forces it): the tricks that pay only there (pictures
// and window copies drawn texel for pixel, the title's still sky) are taken only then.
bool IsSoftwareDrawPath();
// A retained render target (software path only; nothing on the plain path): a frame drawn
// into it from ClearRender on is drawn again only where it differs from the one it holds (see Gpu::KeepTargetFrames);
// it goes on the window in BlendPremultiplied. For as long as the target lives.
void KeepRenderTargetFrames(Texture* target);
// Pixels the kept target's last frame drew again (diagnostics and tests).
long long GetLastTargetRedrawnPixels(const Texture* target);
// A few rectangles that do not overlap (x0, y0, x1, y1 in texels, rows from the top) holding
// every texel the kept target's last frame drew; outside them it holds its clear colour.
// Empty when it drew nothing or keeps no frames.
std::vector<std::array<int, 4>> GetKeptTargetDrawnBoxes(Texture* target);
// Scenes opened on another target than the one before (the window or a render target),
// since start-up: a draw that went into a target of its own meanwhile shows as a change.
std::uint64_t GetRenderTargetChoices();
// Pixels of the window the last frame changed and showed (diagnostics and tests).
long long GetLastShownPixels();

}  // namespace Core
