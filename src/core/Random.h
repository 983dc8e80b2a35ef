#pragma once
// The game's own pseudo-random generator: 15-bit values (0..32767), one sequence for
// the whole program. Every random draw of the game and the script's "int rand()" use it;
// the C library's rand() is never called.

#include <cstdint>

namespace Core {

constexpr int kRandMax = 32767;

// Seeds the sequence (start-up seeds it once from the clock; tests seed fixed values).
void SeedRand(uint32_t seed);

// Next value in 0..32767.
int Rand();
// Next value in 0..32767 of the same generator run on a state of the caller's own (a
// sequence that must not shift the game's).
int RandFrom(uint32_t& state);

}  // namespace Core
