#include "core/Random.h"

namespace Core {

namespace {
// Linear congruential state; the high bits are the good ones, so values are taken from
// bits 16..30.
uint32_t g_randState = 1;
}  // namespace

void SeedRand(uint32_t seed) { g_randState = seed; }

int RandFrom(uint32_t& state) {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fffu);
}

int Rand() { return RandFrom(g_randState); }

}  // namespace Core
