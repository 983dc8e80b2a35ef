#include "platform/os/Memory.h"

// Any C library header defines __GLIBC__ where glibc is the C library.
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

// Under AddressSanitizer the C library's allocator is not the one in use: nothing to tune.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define STONEROW_TUNE_ALLOCATOR 1
#else
#define STONEROW_TUNE_ALLOCATOR 0
#endif

namespace Os {

namespace {
bool g_StartupAllocation = false;  // between TuneAllocator and EndStartupAllocation
}  // namespace

#if STONEROW_TUNE_ALLOCATOR
namespace {

// The start's heap is grown in blocks of just under 32 MB, the largest the allocator still
// takes from the heap (its limit for the mapping threshold); the start uses about 40 MB.
constexpr std::size_t kStartBlock = (32u << 20) - (64u << 10);
std::uintptr_t g_StartBegin = 0;  // the page-aligned range advised for huge pages
std::uintptr_t g_StartEnd = 0;

}  // namespace
#endif

void TuneAllocator() {
    g_StartupAllocation = true;
#if STONEROW_TUNE_ALLOCATOR
    // One heap for every thread: the workers' decoded pictures then come from the same
    // advised memory, and what any thread frees is handed back with the heap (a thread's own
    // arena keeps its free top resident).
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // Grow the heap by two such blocks and free them again: they stay at the heap's top (below
    // the trim threshold), untouched, so they take no memory until the start's blocks are cut
    // from them.
    void* first = std::malloc(kStartBlock);
    void* second = first ? std::malloc(kStartBlock) : nullptr;
    const auto low = reinterpret_cast<std::uintptr_t>(first);
    const auto high = reinterpret_cast<std::uintptr_t>(second);
    std::free(second);
    std::free(first);
    if (!first) return;
    // The second block follows the first unless the heap could not grow in one piece.
    const bool together = second && high > low && high - low < kStartBlock + 4096;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (low + page - 1) & ~(page - 1);
    const std::uintptr_t end = ((together ? high : low) + kStartBlock) & ~(page - 1);
    if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0) {
        g_StartBegin = begin;
        g_StartEnd = end;
    }
#endif
}

void EndStartupAllocation() {
    g_StartupAllocation = false;
#if STONEROW_TUNE_ALLOCATOR
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    if (g_StartEnd > g_StartBegin)
        madvise(reinterpret_cast<void*>(g_StartBegin), g_StartEnd - g_StartBegin, MADV_NOHUGEPAGE);
    g_StartBegin = g_StartEnd = 0;
#endif
    ReleaseFreedMemory();
}

void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool LargeBlocksInHeap() { return g_StartupAllocation; }

}  // namespace Os
