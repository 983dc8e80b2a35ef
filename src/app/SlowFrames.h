#pragma once
// A screen whose motion is all slow (the title's drifting backdrop: clouds a pixel a frame, a
// haze fading over seconds) asks, each frame it is drawn, to be drawn at a lower rate; the
// main loop holds to that rate while the player leaves the pointer, the buttons and the keys
// alone, and to the display's as soon as they move. Everything else runs at the display's.

#include <cstdint>

namespace SlowFrames {

// Input within this many milliseconds keeps the display's rate.
constexpr std::uint32_t kIdleAfterMs = 1000;

// Asked while a frame is drawn: the frames after it may come `rate` a second (of several asks
// in one frame the highest rate holds).
void Ask(int rate);
// Once a frame, after it was drawn: the rate asked for during it (0: none), forgotten then.
int Take();
// The player moved the pointer, pressed or let go of a button or key, or turned the wheel.
void NoteInput(std::uint32_t ticks);
// The rate for the frames after one that asked for `asked`, at `ticks` ms: `asked` when
// no input came within kIdleAfterMs (ever, or before `ticks`), else 0 (the display's).
int RateFor(int asked, std::uint32_t ticks);
// Forgets the ask and the input (tests).
void Reset();

}  // namespace SlowFrames
