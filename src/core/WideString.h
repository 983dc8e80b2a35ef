#pragma once
// The two text conversions every boundary uses. Text shown to the player is std::wstring
// (one wchar_t per code point on Linux). Files and libraries that store 16-bit text
// (settings file, game database, SDL_ttf) convert with the UTF-16 pair; file and script
// text (UTF-8) converts with the UTF-8 pair.

#include <cstdint>
#include <string>
#include <vector>

namespace Core {

// UTF-8 -> wide. Invalid UTF-8 throws std::range_error("bad conversion").
std::wstring Utf8ToWide(const std::string& utf8);

// Wide -> UTF-8. Code points that cannot be encoded (surrogate halves, values above
// U+10FFFF) throw std::range_error("bad conversion").
std::string WideToUtf8(const std::wstring& wide);

// Wide -> 16-bit little-endian units (code points above U+FFFF become surrogate pairs).
std::u16string WideToUtf16(const std::wstring& wide);

// 16-bit units -> wide. A well-formed surrogate pair becomes one code point; an unpaired
// surrogate is kept as that unit's value, so no stored text is ever lost.
std::wstring Utf16ToWide(const std::u16string& units);

}  // namespace Core
