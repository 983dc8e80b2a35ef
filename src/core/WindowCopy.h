#pragma once
// Core::WindowCopy: a picture's quad as a scaled window shows it, made once into a plain
// texture of one texel a window pixel. Where the window scales the layout, every pixel of a
// picture drawn itself is a filtered read of four texels; drawn from its copy at a whole
// window pixel, each is one read at a texel's centre, which the device samples as the nearest
// texel. Texel (i, j) of the copy holds what window pixel `at` + (i, j) shows of the quad drawn
// itself there (straight alpha, as the quad's sampling gives it), so the copy drawn back at
// `at` in the quad's blend mode shows the same pixels; drawn a whole number of pixels away it
// shows the quad moved by as many pixels. The copy is a plain texture (read back from a render
// target once), so the partial redraw sees its opaque texels as it saw the picture's.

#include <functional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

struct Texture;

namespace Core {

struct WindowCopy {
    Texture* texture = nullptr;  // null: none
    glm::ivec2 at{0, 0};         // the window pixel (rows from the top) of its texel (0, 0)
    // The window coordinate (GetWindowPixels: pixel centres on whole numbers) where the
    // quad's corner lay when it was made.
    glm::vec2 corner{0.0f, 0.0f};
};

// The largest side of a copy (a window far beyond 4K): past it none is made.
inline constexpr int kMaxWindowCopySide = 8192;

// The quad of `size` layout units whose corner lies at `corner` (layout units, as the view
// transform and the projection now put them on the window), showing texture coordinates
// `uv0` to `uv1` of `source`, copied as the window shows it: drawn through the window's
// viewport and transforms into a target of the window's size, the pixels whose centres it
// covers inside the window are read back. Made inside or outside a scene (an open scene is
// reopened on its target). An empty copy when there is nothing to make.
WindowCopy MakeWindowCopy(Texture* source, glm::vec2 corner, glm::vec2 size, glm::vec2 uv0, glm::vec2 uv1);
// The same for what `draw` draws (in a blend mode that writes what it samples, alpha and all:
// BlendCopy), the window pixels `pixels` (left, top, right, bottom) of it; `corner` (layout
// units) is noted as the copy's corner.
WindowCopy MakeWindowCopy(const std::function<void()>& draw, glm::ivec4 pixels, glm::vec2 corner);
// Destroys the copy's texture and empties it.
void ReleaseWindowCopy(WindowCopy& copy);

// Where layout point `p` falls on the window under the view transform and the projection
// now, pixel centres on whole numbers (GetWindowPixels).
glm::vec2 WindowPointOf(glm::vec2 p);
// The window pixels (left, top, right, bottom; right and bottom past the last) whose centres
// the rectangle of layout units from `from` to `to` covers, as the rasteriser fills a quad.
glm::ivec4 CoveredPixels(glm::vec2 from, glm::vec2 to);

// A rectangle of window pixels to draw from a copy: texel for pixel, or with the texel column
// `column` (when not negative) held across it.
struct CopiedPixels {
    glm::ivec4 pixels{0, 0, 0, 0};  // left, top, right, bottom
    int column = -1;
};
// Draws the rectangles from `copy` placed with its texel (0, 0) on window pixel `at`, each
// cut to the copy's texels (a held column only to its rows), in blend mode `blend`, under
// opaque white vertices.
void DrawWindowCopy(const WindowCopy& copy, glm::ivec2 at, const std::vector<CopiedPixels>& rectangles, int blend);

}  // namespace Core
