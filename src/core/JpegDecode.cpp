#include "core/JpegDecode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/os/Memory.h"

namespace Core {
namespace {

// The block the decode on this thread takes its large buffers from: a bump allocation, the
// buffers freed with the block. The pixels it hands back (`pixelBytes` or a little more) are
// allocated on their own: they outlive the block.
struct WorkingBlock {
    std::uint8_t* base = nullptr;
    std::size_t size = 0;
    std::size_t used = 0;
    std::size_t pixelBytes = 0;

    bool Holds(const void* p) const {
        const auto* b = static_cast<const std::uint8_t*>(p);
        return base && b >= base && b < base + size;
    }
};

thread_local WorkingBlock* t_Block = nullptr;

// Buffers below this size (the decoder's own state, a row of each component) are left to
// the heap.
constexpr std::size_t kFromBlockBytes = std::size_t(64) << 10;

void* JpegAllocate(std::size_t bytes) {
    WorkingBlock* block = t_Block;
    if (block && bytes >= kFromBlockBytes && bytes < block->pixelBytes) {
        const std::size_t rounded = (bytes + 63) & ~std::size_t(63);
        if (rounded <= block->size - block->used) {
            void* p = block->base + block->used;
            block->used += rounded;
            return p;
        }
    }
    void* p = std::malloc(bytes);
    // The decoded pixels, written from end to end.
    if (p && block && bytes >= block->pixelBytes) Os::AdviseHugePages(p, bytes);
    return p;
}

void JpegFree(void* p) {
    if (!p) return;
    const WorkingBlock* block = t_Block;
    if (block && block->Holds(p)) return;  // goes with the block
    std::free(p);
}

// The JPEG decoder never resizes a buffer (the decoder's source asks for one all the same).
[[maybe_unused]] void* JpegReallocate(void* p, std::size_t bytes) {
    const WorkingBlock* block = t_Block;
    if (!block || !block->Holds(p)) return std::realloc(p, bytes);
    void* moved = std::malloc(bytes);
    if (moved)
        std::memcpy(moved, p, std::min(bytes, std::size_t(block->base + block->size - static_cast<std::uint8_t*>(p))));
    return moved;
}

}  // namespace
}  // namespace Core

// A decoder of this file's own, JPEG only, its functions private to it, with the allocator
// above: the same decoder source as the shared one the other pictures go through.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MALLOC(bytes) Core::JpegAllocate(bytes)
#define STBI_FREE(p) Core::JpegFree(p)
#define STBI_REALLOC(p, bytes) Core::JpegReallocate(p, bytes)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace Core {

bool IsJpeg(const std::uint8_t* data, std::size_t length) {
    return data && length >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

std::size_t JpegWorkingBlockBytes(int width, int height) {
    const auto up = [](int v, int to) { return std::size_t((v + to - 1) / to * to); };
    return 4 * up(width, 64) * up(height, 64) + (std::size_t(64) << 10);
}

JpegPixels DecodeJpegWithWorkingBlock(const std::uint8_t* data, std::size_t length, int width, int height) {
    JpegPixels out;
    if (!data || length == 0 || length > std::size_t(INT32_MAX) || width <= 0 || height <= 0) return out;
    WorkingBlock block;
    block.size = JpegWorkingBlockBytes(width, height);
    block.pixelBytes = std::size_t(width) * std::size_t(height) * 4;
    // Only reserved here: a page of it is faulted in when the decoder first writes it (a
    // huge page where the system gives them: the planes, then the texture's storage, fill it).
    block.base = static_cast<std::uint8_t*>(std::malloc(block.size));
    if (!block.base) return out;
    Os::AdviseHugePages(block.base, block.size);
    out.working = std::shared_ptr<void>(block.base, [](void* p) { std::free(p); });
    t_Block = &block;
    int channels = 0;
    out.rgba = stbi_load_from_memory(data, int(length), &out.width, &out.height, &channels, 4);
    t_Block = nullptr;
    if (!out.rgba) out.working.reset();
    return out;
}

}  // namespace Core
