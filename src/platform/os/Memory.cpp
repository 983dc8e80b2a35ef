#include "platform/os/Memory.h"

// Any C library header defines __GLIBC__ where glibc is the C library.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <cstdint>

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

void TuneAllocator() {
    g_StartupAllocation = true;
#if STONEROW_TUNE_ALLOCATOR
    // One heap for every thread: what any thread frees is handed back with the heap (a
    // thread's own arena keeps its free top resident). The heap is not advised for huge
    // pages: a huge page is resident whole once one byte of it is written, and the blocks
    // that are allocated during the start but mostly never written (some hundred pools of
    // 32 kB with a page or two in use) then held about 4 MB more at the title.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

void EndStartupAllocation() {
    g_StartupAllocation = false;
#if STONEROW_TUNE_ALLOCATOR
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
    ReleaseFreedMemory();
}

void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool LargeBlocksInHeap() { return g_StartupAllocation; }

void AdviseHugePages(void* block, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (begin + bytes) & ~(kHugePage - 1);
    if (!block || end <= first) return;
    // A refusal (no transparent huge pages here) leaves the block as it was.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace Os
