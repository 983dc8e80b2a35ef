#pragma once
// Inflating the compressed tile data of Tiled maps through zlib. Both the zlib and the gzip
// header are recognised.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Decompress {
public:
    virtual ~Decompress() = default;

    // Inflates `input` into a new buffer of exactly `expected` bytes. Output past `expected`
    // is dropped; when the stream ends earlier, the rest of the buffer stays zero and
    // `produced` (when given) tells how many bytes the stream gave. Null after the zlib
    // message (PrintZlibError) when the stream is corrupt, is followed by more input, or
    // ends before its end marker.
    static std::unique_ptr<std::uint8_t[]> Inflate(const std::vector<std::uint8_t>& input, std::size_t expected,
                                                   std::size_t* produced = nullptr);
};

// Prints the message of a zlib result code on standard output:
// Z_NEED_DICT, Z_DATA_ERROR "Incorrect zlib compressed data! \n", Z_VERSION_ERROR
// "Incompatible zlib version! \n", Z_MEM_ERROR "Out of memory while (de)compressing data! \n",
// anything else "Unknown error while (de)compressing data! \n".
void PrintZlibError(int code);
