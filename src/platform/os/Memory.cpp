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
#include <mutex>
#include <vector>

// Under AddressSanitizer the C library's allocator is not the one in use: nothing to tune.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define STONEROW_TUNE_ALLOCATOR 1
#else
#define STONEROW_TUNE_ALLOCATOR 0
#endif

namespace Os {

namespace {
bool g_StartupAllocation = false;  // between TuneAllocator and EndStartupAllocation

// The stretches AdviseHugePages advised since the last ReleaseFreedMemory (decoders on any
// thread advise).
struct Stretch {
    std::uintptr_t begin;
    std::size_t bytes;
};
std::mutex g_AdviceMutex;
std::vector<Stretch> g_Advised;

void ForgetHugePageAdvice() {
    std::vector<Stretch> advised;
    {
        std::lock_guard<std::mutex> lock(g_AdviceMutex);
        advised.swap(g_Advised);
    }
#if defined(__linux__) && defined(MADV_NOHUGEPAGE)
    // A stretch unmapped since (a block mapped on its own and freed) is refused, and one
    // mapped again since only loses a hint.
    for (const Stretch& s : advised) madvise(reinterpret_cast<void*>(s.begin), s.bytes, MADV_NOHUGEPAGE);
#else
    (void)advised;
#endif
}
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
    // The stretches advised so far ask for huge pages no more: the heap's free memory among
    // them goes back below, and what the heap puts there later faults in page by page (a huge
    // page there would be resident whole for one small block). Huge pages still in use stay.
    ForgetHugePageAdvice();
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
    if (madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) != 0) return;
    std::lock_guard<std::mutex> lock(g_AdviceMutex);
    g_Advised.push_back({first, end - first});
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace Os
