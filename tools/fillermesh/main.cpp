// fillermesh: writes the liquid of a power-up button as a vertex-animated mesh file (the
// format core/MeshAnimation.h reads: u32 triangle count, triangles of three s32 vertex
// numbers, u32 track count, per track a u32 key count and keys of five float32 t, x, y, u, v;
// all little-endian).
//
// Usage: fillermesh <output.bin>
//        fillermesh --sway <output.bin>...
//
// The mesh is a strip over the unit square, kColumns columns wide: the bottom row of vertices
// stays on y = 1, the top row starts on y = 0 (full) at t = 0 and falls to y = 1 (empty) at
// t = 1, rippling on the way (a travelling wave that is still at both ends). A vertex's
// texture coordinate is its position, so the picture stays in place while the edge moves.
// With --sway it writes the sway of a village tree instead: a grid of kSwayColumns by
// kSwayRows cells over the unit square whose bottom row stays put while every row above
// leans sideways, the more the higher it stands (the square of the height), from the left
// at t = 0 to the right at t = 1; texture coordinates stay those of the rest position, so
// the picture bends. The village plays it forth and back in legs of random length.
// The output depends on nothing but this program.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 16;
constexpr int kKeys = 41;
constexpr float kAmplitude = 0.035f;
constexpr float kWaves = 1.5f;   // wave lengths across the strip
constexpr float kCycles = 6.0f;  // wave periods over the whole drain

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutF32(std::vector<uint8_t>& out, float f) {
    uint32_t v = 0;
    static_assert(sizeof v == sizeof f);
    std::memcpy(&v, &f, sizeof v);
    PutU32(out, v);
}

float SurfaceY(float x, float t) {
    const float pi = std::numbers::pi_v<float>;
    const float ripple = kAmplitude * std::sin(2.0f * pi * (kWaves * x + kCycles * t)) * std::sin(pi * t);
    return std::fmin(1.0f, std::fmax(0.0f, t + ripple));
}

constexpr int kSwayColumns = 4;
constexpr int kSwayRows = 6;
constexpr int kSwayKeys = 9;
constexpr float kSwayLean = 0.05f;  // of the width, at the top

std::vector<uint8_t> SwayMesh() {
    std::vector<uint8_t> out;
    const int stride = kSwayColumns + 1;
    PutU32(out, 2 * kSwayColumns * kSwayRows);
    for (int r = 0; r < kSwayRows; ++r) {
        for (int c = 0; c < kSwayColumns; ++c) {
            const int a = r * stride + c, b = a + 1, d = a + stride, e = d + 1;
            for (int v : {a, b, d}) PutU32(out, static_cast<uint32_t>(v));
            for (int v : {b, e, d}) PutU32(out, static_cast<uint32_t>(v));
        }
    }
    PutU32(out, static_cast<uint32_t>(stride * (kSwayRows + 1)));
    for (int r = 0; r <= kSwayRows; ++r) {
        const float y = static_cast<float>(r) / kSwayRows;
        const float height = 1.0f - y;
        for (int c = 0; c <= kSwayColumns; ++c) {
            const float x = static_cast<float>(c) / kSwayColumns;
            PutU32(out, kSwayKeys);
            for (int k = 0; k < kSwayKeys; ++k) {
                const float t = static_cast<float>(k) / (kSwayKeys - 1);
                // Eased so the lean slows at both turning points.
                const float s = -std::cos(std::numbers::pi_v<float> * t);
                const float lean = kSwayLean * height * height * s;
                for (float f : {t, x + lean, y, x, y}) PutF32(out, f);
            }
        }
    }
    return out;
}

bool Write(const char* path, const std::vector<uint8_t>& out) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) {
        std::fprintf(stderr, "fillermesh: cannot write %s\n", path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--sway") {
        const std::vector<uint8_t> mesh = SwayMesh();
        for (int i = 2; i < argc; ++i)
            if (!Write(argv[i], mesh)) return 1;
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: fillermesh <output.bin> | --sway <output.bin>...\n");
        return 2;
    }
    std::vector<uint8_t> out;
    const int top0 = 0;
    const int bottom0 = kColumns + 1;
    PutU32(out, 2 * kColumns);
    for (int i = 0; i < kColumns; ++i) {
        for (int v : {top0 + i, top0 + i + 1, bottom0 + i}) PutU32(out, static_cast<uint32_t>(v));
        for (int v : {top0 + i + 1, bottom0 + i + 1, bottom0 + i}) PutU32(out, static_cast<uint32_t>(v));
    }
    PutU32(out, 2 * (kColumns + 1));
    for (int i = 0; i <= kColumns; ++i) {  // the top row: the surface
        const float x = static_cast<float>(i) / kColumns;
        PutU32(out, kKeys);
        for (int k = 0; k < kKeys; ++k) {
            const float t = static_cast<float>(k) / (kKeys - 1);
            const float y = SurfaceY(x, t);
            for (float f : {t, x, y, x, y}) PutF32(out, f);
        }
    }
    for (int i = 0; i <= kColumns; ++i) {  // the bottom row: one key, it never moves
        const float x = static_cast<float>(i) / kColumns;
        PutU32(out, 1);
        for (float f : {0.0f, x, 1.0f, x, 1.0f}) PutF32(out, f);
    }
    return Write(argv[1], out) ? 0 : 1;
}
