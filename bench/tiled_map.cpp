// Loading a level-sized Tiled map: a 200 by 200 map of four layers, each base64 of
// zlib-compressed ids as the build stages them, opened and turned into tile quads by the
// level map control. Each iteration is one whole load (read, parse, decode, inflate, quads).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/TextureRegistry.h"
#include "media/Base64.h"
#include "media/TiledMap.h"

namespace {

constexpr int kSide = 200;
constexpr int kLayers = 4;

// Writes the map once per process; ids cycle through the 64 tiles of the tileset, a quarter
// of the cells empty, some flipped.
std::string WriteMap() {
    const std::string path = "/tmp/stonerow_bench_map_" + std::to_string(::getpid()) + ".tmx";
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" width=\"" +
        std::to_string(kSide) + "\" height=\"" + std::to_string(kSide) +
        "\" tilewidth=\"76\" tileheight=\"76\">\n"
        " <properties>\n  <property name=\"StartingPoint\" value=\"100,100\"/>\n"
        "  <property name=\"Timer\" value=\"5:00\"/>\n </properties>\n"
        " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"76\" tileheight=\"76\">\n"
        "  <image source=\"../../art/bench_tiles.png\" width=\"608\" height=\"608\"/>\n </tileset>\n";
    for (int layer = 0; layer < kLayers; ++layer) {
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < kSide * kSide; ++i) {
            std::uint32_t id = (i * 7 + layer * 13) % 64 + 1;
            if ((i + layer) % 4 == 0) id = 0;
            if (i % 11 == 0 && id) id |= 0x80000000u;
            for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(id >> (8 * k)));
        }
        uLongf size = compressBound(static_cast<uLong>(bytes.size()));
        std::vector<std::uint8_t> packed(size);
        compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9);
        text += " <layer id=\"" + std::to_string(layer + 1) + "\" name=\"Layer-" + std::to_string(layer) +
                "\" width=\"200\" height=\"200\">\n  <data encoding=\"base64\" compression=\"zlib\">\n   " +
                Base64Encode(packed.data(), size) + "\n  </data>\n </layer>\n";
    }
    text += "</map>\n";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The loader prints one summary line per load; they are kept out of the report.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }

private:
    int saved_ = -1;
};

void BM_LoadLevelMap(benchmark::State& state) {
    static const std::string path = WriteMap();
    // The tileset image stays unloaded (no render device here): an empty registered slot.
    Core::GetTextureByPath("art/bench_tiles.png", false);
    size_t quads = 0;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            TiledMap map(path);
            quads = map.GetTileGeometryCount();
            benchmark::DoNotOptimize(quads);
        }
    }
    state.counters["quads"] = static_cast<double>(quads);
    state.counters["tiles"] = kSide * kSide * kLayers;
}
BENCHMARK(BM_LoadLevelMap)->Unit(benchmark::kMillisecond);

}  // namespace
