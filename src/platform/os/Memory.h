#pragma once
// Process memory housekeeping.

namespace Os {

// Sets the C library's allocator up for a game that holds large images: a block of 1 MB or
// more (decoded pictures, the driver's texture storage) is mapped on its own and goes back to
// the system when freed, so images shown once leave no hole in the heap; the heap keeps up to
// 16 MB free at its top, so the small blocks a frame allocates and frees don't fault pages in
// anew every frame. Called first thing, before any thread starts.
void TuneAllocator();

// Gives the C library's freed heap memory back to the system (start-up decodes images and
// reads files into large buffers that are freed again before the first screen shows).
void ReleaseFreedMemory();

}  // namespace Os
