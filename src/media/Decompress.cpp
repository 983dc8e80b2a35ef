#include "media/Decompress.h"

#include <zlib.h>

#include <climits>

#include "core/Log.h"

void PrintZlibError(int code) {
    switch (code) {
        case Z_NEED_DICT:
        case Z_DATA_ERROR:
            Core::LogFault("Incorrect zlib compressed data! \n");
            break;
        case Z_VERSION_ERROR:
            Core::LogFault("Incompatible zlib version! \n");
            break;
        case Z_MEM_ERROR:
            Core::LogFault("Out of memory while (de)compressing data! \n");
            break;
        default:
            Core::LogFault("Unknown error while (de)compressing data! \n");
            break;
    }
}

std::unique_ptr<std::uint8_t[]> Decompress::Inflate(const std::vector<std::uint8_t>& input, std::size_t expected,
                                                    std::size_t* produced) {
    if (produced) *produced = 0;
    // zlib counts in 32-bit units; a tile layer never comes near that.
    if (input.size() > UINT_MAX || expected > UINT_MAX) {
        PrintZlibError(Z_MEM_ERROR);
        return nullptr;
    }
    auto output = std::make_unique<std::uint8_t[]>(expected);  // zero-filled

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = output.get();
    stream.avail_out = static_cast<uInt>(expected);
    // Window bits 15 + 32: the zlib and the gzip header are both detected. The macro passes
    // the installed library's own version and stream size.
    const int init = inflateInit2(&stream, 15 + 32);
    if (init != Z_OK) {
        PrintZlibError(init);
        return nullptr;
    }
    for (;;) {
        // The buffer is full: the rest of the stream is more than the map holds.
        if (stream.avail_out == 0) break;
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END) {
            if (stream.avail_in != 0) {
                inflateEnd(&stream);
                PrintZlibError(Z_DATA_ERROR);
                return nullptr;
            }
            break;
        }
        if (result == Z_NEED_DICT || result == Z_STREAM_ERROR || result == Z_DATA_ERROR || result == Z_MEM_ERROR) {
            inflateEnd(&stream);
            PrintZlibError(result == Z_STREAM_ERROR ? Z_DATA_ERROR : result);
            return nullptr;
        }
        // Z_OK or Z_BUF_ERROR with room left in the buffer: all input is used up and the
        // stream has not ended, so the data is cut short.
        if (stream.avail_out != 0 && stream.avail_in == 0) {
            inflateEnd(&stream);
            PrintZlibError(Z_DATA_ERROR);
            return nullptr;
        }
    }
    if (produced) *produced = expected - stream.avail_out;
    inflateEnd(&stream);
    return output;
}
