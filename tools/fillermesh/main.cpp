// fillermesh: writes the liquid of a power-up button as a vertex-animated mesh file (the
// format core/MeshAnimation.h reads: u32 triangle count, triangles of three s32 vertex
// numbers, u32 track count, per track a u32 key count and keys of five float32 t, x, y, u, v;
// all little-endian).
//
// Usage: fillermesh <output.bin>
//
// The mesh is a strip over the unit square, kColumns columns wide: the bottom row of vertices
// stays on y = 1, the top row starts on y = 0 (full) at t = 0 and falls to y = 1 (empty) at
// t = 1, rippling on the way (a travelling wave that is still at both ends). A vertex's
// texture coordinate is its position, so the picture stays in place while the edge moves.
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fillermesh <output.bin>\n");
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
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file) {
    std::fprintf(stderr, "fillermesh: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
