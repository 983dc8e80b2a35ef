#pragma once
// Decoding a large JPEG so that its working memory serves the texture made from it.
//
// The decoder keeps every sample of the picture in planes of its own (three bytes a pixel for
// a picture whose colours are not subsampled) besides the four bytes a pixel it hands back,
// and the driver then gives the texture four bytes a pixel of fresh storage. Each of those
// blocks is new memory the first time: every page of it is faulted in as it is first written
// (a 1920 by 1080 picture: about 5,600 pages before the first frame that shows it). Here the
// planes come from one working block sized for the texture's storage, which the caller keeps
// until just before it asks the driver for that storage (Gpu::SourcePixels::working): freed
// then, the block is the free memory that fits the request, and the storage takes its pages,
// already faulted in, instead of fresh ones. The pixels are the same as the shared decoder's
// (the same decoder source; only where its buffers come from differs).

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Core {

struct JpegPixels {
    std::uint8_t* rgba = nullptr;  // R, G, B, A; malloc'd, freed with free(); null when it did not decode
    int width = 0;
    int height = 0;
    // The decoder's working block (its planes of samples), freed when the last holder lets go.
    std::shared_ptr<void> working;
};

// Whether the bytes start as a JPEG file does.
bool IsJpeg(const std::uint8_t* data, std::size_t length);

// Decodes JPEG bytes whose header gives `width` by `height` into R, G, B, A, the decoder's
// planes in a working block of at least the storage a texture of that size takes. Safe on any
// thread (each decode has its own block).
JpegPixels DecodeJpegWithWorkingBlock(const std::uint8_t* data, std::size_t length, int width, int height);

// The working block's size for a picture of `width` by `height`: a texture's storage of four
// bytes a texel with rows and columns rounded up as a driver lays them out, and some room more.
std::size_t JpegWorkingBlockBytes(int width, int height);

}  // namespace Core
