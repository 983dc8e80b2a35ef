#pragma once
// Small Tiled maps for the loader and map-control tests: TMX text is put together from
// layers whose ids are written in any of the encodings the editor offers, and saved in a
// scratch folder of the process.

#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/TextureRegistry.h"
#include "media/Base64.h"

namespace tiledtest {

inline std::vector<std::uint8_t> IdBytes(const std::vector<std::uint32_t>& ids) {
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t id : ids)
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(id >> (8 * k)));
    return bytes;
}

// A zlib (or gzip) stream of the bytes.
inline std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& bytes, bool gzip) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<std::uint8_t> out(deflateBound(&s, bytes.size()) + 32);
    s.next_in = const_cast<Bytef*>(bytes.data());
    s.avail_in = static_cast<uInt>(bytes.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

inline std::string B64(const std::vector<std::uint8_t>& bytes) { return Base64Encode(bytes.data(), bytes.size()); }

// A "data" element as the editor writes it: the text on its own line, indented.
inline std::string Csv(const std::vector<std::uint32_t>& ids) {
    std::string text;
    for (size_t i = 0; i < ids.size(); ++i) text += (i ? "," : "") + std::to_string(ids[i]);
    return "<data encoding=\"csv\">\n" + text + "\n</data>";
}
inline std::string Base64Data(const std::string& text, const std::string& compression) {
    const std::string c = compression.empty() ? "" : " compression=\"" + compression + "\"";
    return "<data encoding=\"base64\"" + c + ">\n   " + text + "\n  </data>";
}
inline std::string Zlib(const std::vector<std::uint32_t>& ids) {
    return Base64Data(B64(Deflate(IdBytes(ids), false)), "zlib");
}

inline std::string Layer(const std::string& name, const std::string& data, const std::string& properties = "") {
    return " <layer id=\"1\" name=\"" + name + "\" width=\"0\" height=\"0\">\n" + properties + "  " + data +
           "\n </layer>\n";
}

// A tileset of 32 by 32 tiles over a 256 by 256 image (8 by 8 tiles) at the given first gid.
inline std::string Tileset(int firstGid, const std::string& image = "tiles.png", const std::string& extra = "") {
    return " <tileset firstgid=\"" + std::to_string(firstGid) +
           "\" name=\"t\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"64\" columns=\"8\">\n"
           "  <image source=\"" +
           image + "\" width=\"256\" height=\"256\"/>\n" + extra + " </tileset>\n";
}

inline std::string Map(int width, int height, const std::string& body, const std::string& properties = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" tilewidth=\"32\" tileheight=\"32\">\n" + properties + body + "</map>\n";
}

inline std::string Properties(const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text = "  <properties>\n";
    for (const auto& [name, value] : values) text += "   <property name=\"" + name + "\" value=\"" + value + "\"/>\n";
    return text + "  </properties>\n";
}

inline const std::string& ScratchDir() {
    static const std::string dir = [] { return TestPaths::MakeTempFolder("tiled").string(); }();
    return dir;
}

// Writes the text to a scratch file and returns its path. The default tileset image is
// registered as an empty slot first, so that no test depends on whether an earlier one in
// the same process already asked for it (a registered slot is not loaded again).
inline std::string WriteMap(const std::string& name, const std::string& text) {
    Core::GetTextureByPath("tiles.png", false);
    const std::string path = ScratchDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace tiledtest
