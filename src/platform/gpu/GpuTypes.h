#pragma once
// The types the GPU device shares with the render device above it: the batch vertex, the
// primitive kinds a draw takes and the blend modes.

#include <cstdint>

namespace Gpu {

// The vertex of the batch and of every geometry's transformed vertices (24 bytes).
struct BatchVertex {
    float x, y, z;
    std::uint32_t color;  // ARGB: alpha in the high byte, then red, green, blue
    float u, v;
};
static_assert(sizeof(BatchVertex) == 24, "BatchVertex must stay 24 bytes");

// The batch's primitive kinds. Other values are stored but draw nothing.
enum PrimitiveKind : int {
    PrimLineList = 0,
    PrimLineStrip = 1,
    PrimTriangleList = 2,
    PrimIndexedTriangleList = 3,
    PrimTriangleStrip = 4,
    PrimTriangleFan = 5,
};

// Blend modes for SetBlendMode.
enum BlendMode : int {
    BlendAddColor = 0,  // normal alpha blend, colour = texture + diffuse
    BlendAlpha = 1,     // normal alpha blend (the state after start-up)
    BlendMultiply = 2,
    BlendAdd = 3,
    BlendCopy = 4,
    // Colours premultiplied by their alpha (a kept render target drawn on the window):
    // colour + what lies below x (1 - alpha); a texel of no alpha still adds its colour.
    BlendPremultiplied = 5,
};

}  // namespace Gpu
