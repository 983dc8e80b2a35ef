#pragma once
// Process memory housekeeping.

#include <cstddef>

namespace Os {

// Sets the C library's allocator up for the start: until EndStartupAllocation, blocks of up
// to 32 MB (decoded pictures, the driver's storage for the first textures, its shader
// compiler's working memory) come from one heap for every thread, and the heap keeps what is
// freed at its top. Called first thing, before any thread starts.
void TuneAllocator();

// The allocator for the rest of the run, for a game that holds large images: a block of 1 MB
// or more is mapped on its own and goes back to the system when freed, so images shown once
// leave no hole in the heap; the heap keeps up to 16 MB free at its top, so the small blocks a
// frame allocates and frees don't fault pages in anew every frame. The memory freed so far
// is handed back.
void EndStartupAllocation();

// Gives the C library's freed heap memory back to the system: the start's large blocks that
// lie in the heap (textures made before the first screen showed, their decoded pixels) are
// released later. The stretches advised for huge pages so far ask for them no more.
void ReleaseFreedMemory();

// True from TuneAllocator to EndStartupAllocation: a large block allocated meanwhile lies in
// the heap and goes back to the system only through ReleaseFreedMemory; one allocated later
// is mapped on its own and goes back when it is freed.
bool LargeBlocksInHeap();

// Asks the system to back the whole 2 MB stretches inside a block that is about to be
// written from end to end (a decoded picture, a decoder's working planes) with huge pages:
// each stretch is then one fault instead of 512. Only where the system allows it for blocks
// that ask (transparent huge pages on "madvise" or "always"); elsewhere nothing changes.
void AdviseHugePages(void* block, std::size_t bytes);

}  // namespace Os
