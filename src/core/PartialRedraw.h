#pragma once
// How the render device shows the window's frame. Where the swap does not wait for the
// display and the X server offers GLX_MESA_copy_sub_buffer (as Xvfb's does), a frame that
// begins with a clear is compared with the frame before and drawn again only where the two
// differ, and only that rectangle goes to the window (see Gpu::Present); the pixels are
// those of drawing every frame whole.

namespace Core {

// The next frame goes to the window whole (after the window was exposed or resized).
void ShowWholeFrame();
// Partial redraw allowed (the default) or not: off, every frame is drawn whole and swapped
// (benchmarks that measure the drawing itself).
void SetPartialRedraw(bool on);
// Pixels of the window the last frame changed and showed (diagnostics and tests).
long long GetLastShownPixels();

}  // namespace Core
