// tmxstage: stages a Tiled map for the game. The map sources in content/ keep their layer
// data as CSV, so diffs stay readable; the game's maps carry base64 of zlib-compressed
// little-endian 32-bit ids. Every CSV "data" element is rewritten that way, laid out as the
// editor lays it out (a line break and three spaces before the text, a line break and two
// spaces after it); the rest of the file is copied unchanged.
//
// Usage: tmxstage <source.tmx> <staged.tmx>
// Fails (exit 1, with a message naming the map and layer) when a layer's id count is not
// its width times its height, or an id is not a number.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "media/Base64.h"

namespace {

bool Fail(const std::string& message) {
    std::fprintf(stderr, "tmxstage: %s\n", message.c_str());
    return false;
}

// The value of attribute `name` in the tag text, or "".
std::string Attr(const std::string& tag, const std::string& name) {
    const std::string key = name + "=\"";
    for (size_t p = tag.find(key); p != std::string::npos; p = tag.find(key, p + 1)) {
        if (p == 0 || (tag[p - 1] != ' ' && tag[p - 1] != '\t' && tag[p - 1] != '\n')) continue;
        const size_t begin = p + key.size();
        const size_t end = tag.find('"', begin);
        return end == std::string::npos ? std::string() : tag.substr(begin, end - begin);
    }
    return {};
}

bool ParseCsv(const std::string& text, std::vector<std::uint8_t>& bytes, size_t& count) {
    std::stringstream in(text);
    std::string item;
    count = 0;
    while (std::getline(in, item, ',')) {
        const size_t b = item.find_first_not_of(" \t\r\n");
        if (b == std::string::npos) continue;  // nothing after the last comma
        const size_t e = item.find_last_not_of(" \t\r\n");
        const std::string number = item.substr(b, e - b + 1);
        if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 10) return false;
        const unsigned long long v = std::stoull(number);
        if (v > 0xFFFFFFFFull) return false;
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        ++count;
    }
    return true;
}

bool Stage(const std::string& source, const std::string& target) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return Fail("cannot read " + source);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::string out;
    size_t pos = 0;
    for (;;) {
        const size_t open = text.find("<data", pos);
        if (open == std::string::npos) break;
        const size_t tagEnd = text.find('>', open);
        const size_t close = text.find("</data>", open);
        if (tagEnd == std::string::npos || close == std::string::npos || close < tagEnd)
            return Fail(source + ": a data element is not closed");
        const std::string tag = text.substr(open, tagEnd + 1 - open);
        if (Attr(tag, "encoding") != "csv") {  // already staged or not ours to change
            out.append(text, pos, close + 7 - pos);
            pos = close + 7;
            continue;
        }
        // The layer this data belongs to, for its size and name.
        const size_t layerOpen = text.rfind("<layer", open);
        const std::string layerTag =
            layerOpen == std::string::npos ? "" : text.substr(layerOpen, text.find('>', layerOpen) + 1 - layerOpen);
        const std::string name = Attr(layerTag, "name");
        const long long expected =
            std::atoll(Attr(layerTag, "width").c_str()) * std::atoll(Attr(layerTag, "height").c_str());

        std::vector<std::uint8_t> bytes;
        size_t count = 0;
        if (!ParseCsv(text.substr(tagEnd + 1, close - tagEnd - 1), bytes, count))
            return Fail(source + ": layer " + name + " holds something that is not a tile id");
        if (static_cast<long long>(count) != expected)
            return Fail(source + ": layer " + name + " holds " + std::to_string(count) + " ids, not " +
                        std::to_string(expected));

        uLongf size = compressBound(static_cast<uLong>(bytes.size()));
        std::vector<std::uint8_t> packed(size);
        if (compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK)
            return Fail(source + ": layer " + name + " could not be compressed");
        out.append(text, pos, open - pos);
        out += "<data encoding=\"base64\" compression=\"zlib\">\n   ";
        out += Base64Encode(packed.data(), size);
        out += "\n  </data>";
        pos = close + 7;
    }
    out.append(text, pos, std::string::npos);

    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    file << out;
    file.close();
    if (!file) return Fail("cannot write " + target);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tmxstage <source.tmx> <staged.tmx>\n");
        return 2;
    }
    return Stage(argv[1], argv[2]) ? 0 : 1;
}
