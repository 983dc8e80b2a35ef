/*
 * Converts between Base64 text and bytes by collecting 24 bits at a time in an integer. Decoding
 * looks each character up in a table built at compile time, whose negative entries tell characters
 * to skip from those that end the input.
 */
#include "media/Base64.h"

#include <array>

namespace {

// Value of each byte in the alphabet; -1 outside it, -2 for whitespace.
constexpr std::array<int8_t, 256> MakeTable() {
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (size_t i = 0; i < kBase64Alphabet.size(); ++i)
        table[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<int8_t>(i);
    for (unsigned char c : {' ', '\t', '\n', '\r', '\v', '\f'}) table[c] = -2;
    return table;
}
constexpr std::array<int8_t, 256> kTable = MakeTable();

}  // namespace

std::vector<std::uint8_t> Base64Decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    // An upper bound that avoids regrowth: 7 characters reserve 3 + 2 = 5 bytes, just what a full
    // group and a group of three give.
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int count = 0;
    for (const char ch : text) {
        const int v = kTable[static_cast<unsigned char>(ch)];
        if (v == -2) continue;
        if (v < 0) break;
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    if (count == 3) {
        // Three characters carry 18 bits, of which the lowest 2 are padding: "TWE=" gives the two
        // bytes of "Ma". Two characters carry 12 bits and drop 4.
        out.push_back(static_cast<std::uint8_t>(group >> 10));
        out.push_back(static_cast<std::uint8_t>(group >> 2));
    } else if (count == 2) {
        out.push_back(static_cast<std::uint8_t>(group >> 4));
    }
    return out;
}

std::string Base64Encode(const std::uint8_t* data, std::size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t n = size - i < 3 ? size - i : 3;
        // Bytes fill the group from the top, so absent ones count as zero bits: the single byte
        // "M" becomes "TQ==".
        std::uint32_t group = std::uint32_t(data[i]) << 16;
        if (n > 1) group |= std::uint32_t(data[i + 1]) << 8;
        if (n > 2) group |= data[i + 2];
        out.push_back(kBase64Alphabet[(group >> 18) & 63]);
        out.push_back(kBase64Alphabet[(group >> 12) & 63]);
        out.push_back(n > 1 ? kBase64Alphabet[(group >> 6) & 63] : '=');
        out.push_back(n > 2 ? kBase64Alphabet[group & 63] : '=');
    }
    return out;
}
