#pragma once
// The software rasteriser's drawing path (DrawPath::Software, Gpu.h): what the device does to
// a draw on that path and on no other. Gpu.cpp is the plain GL batcher (a program, the
// command's states, one driver draw a batch); where the path is the software one it asks
// here how to make each draw:
// - sampling shortcuts: an opaque texture copied with blending off, texel centres sampled
//   nearest, and the texel program, which llvmpipe shades in fixed point (with its spans
//   widened so that its fixed-point step comes out exactly one texel a pixel);
// - quad runs: a batch of axis-aligned rectangles drawn in short draws, so that llvmpipe sets
//   each rectangle up as one primitive instead of two triangles.
// The path's other half, dirty rectangles (partial redraw) and retained render targets, is
// in GpuFrame.cpp. Nothing outside src/platform/gpu includes this file.

#include <cstdint>
#include <vector>

#include "platform/gpu/GpuState.h"

struct SDL_Window;

namespace Gpu::Software {

// Decides the drawing path when the device opens (see DrawPath in Gpu.h) and sets what
// follows from it: the partial redraw, quad runs and sampling shortcuts.
void ChooseDrawPath(SDL_Window* window);

// How the software path makes one draw.
struct DrawPlan {
    int program = kColorProgram;
    bool copied = false;   // an opaque texture's texels written with blending off
    bool centres = false;  // every pixel samples a texel's centre: sampled nearest
    // The vertices to upload: the draw's own, or the texel program's with widened spans.
    const BatchVertex* vertices = nullptr;
};
// The plan for a draw under opaque white vertices (`white`) or not, counting the shortcuts it
// takes (CopiedDraws, NearestDraws, TexelDraws).
DrawPlan PlanDraw(const Command& c, const BatchVertex* vertices, const std::uint16_t* indices, bool white);

// Indices of one short draw of a quad run: a multiple of six, its vertices within the
// driver's buffer for coloured vertices (16 quads, 64 vertices).
inline constexpr unsigned kQuadRunIndices = 96;
inline constexpr unsigned kShortDrawVertices = 64;
// Lays an indexed batch out in quad runs in `out` when they pay: when most of its quads are
// axis-aligned rectangles that llvmpipe can set up as one. False when a long batch is better
// drawn whole (rotated sprites, particles): each short draw costs a driver call that no
// rectangle pays back. `centres`: every pixel samples a texel's centre under opaque white
// vertices (PlanDraw).
bool LayOutQuadRuns(const Command& c, const BatchVertex* vertices, const std::uint16_t* indices, bool centres,
                    std::vector<std::uint16_t>& out);

}  // namespace Gpu::Software
