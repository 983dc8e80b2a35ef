#pragma once
// A switch for benchmarks and tests only: with the driver's draws skipped, the device does
// all of its own work for a frame (states, batches, the frame's record for partial redraw)
// but makes no OpenGL call that clears, uploads vertices or draws, so a benchmark can tell
// the game's share of a frame from the driver's. The game never calls it: nothing under
// src/ does, so this file's object is not even linked into the game's program.

namespace Gpu {

// Skipped (true) or made (false, the default). Set again by every Open.
void SetDriverDrawsSkipped(bool skipped);

}  // namespace Gpu
