#pragma once
// Base64 of the tile data in Tiled maps (the standard alphabet: capital letters,
// small letters, digits, '+', '/').

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The alphabet, in value order.
inline constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Decodes `text`. Whitespace anywhere (the editor indents the text and may break its lines)
// is skipped; the first '=' or any other character outside the alphabet ends the input.
// Every group of four characters gives three bytes, a final group of three gives two bytes,
// of two one byte; a single leftover character gives nothing.
std::vector<std::uint8_t> Base64Decode(std::string_view text);

// Encodes bytes with the same alphabet, padded with '=' to a multiple of four characters
// (the map stager writes layer data with it).
std::string Base64Encode(const std::uint8_t* data, std::size_t size);
