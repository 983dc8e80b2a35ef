/*
 * Converts text between UTF-8, UTF-16 units and wide strings that hold one code point per wchar_t,
 * in a single pass over the input. The UTF-8 pair is strict and throws on input it cannot
 * represent, while the UTF-16 pair lets odd values through. A lone surrogate accepted by
 * Utf16ToWide will therefore make WideToUtf8 throw later.
 */
#include "core/WideString.h"

#include <stdexcept>

namespace Core {

namespace {
[[noreturn]] void BadConversion() { throw std::range_error("bad conversion"); }
}  // namespace

std::wstring Utf8ToWide(const std::string& utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
        // break the range tests.
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = 0;
        int extra = 0;
        // The lead byte gives the first bits and the number of bytes to follow. E2 82 AC starts
        // with 2 and two more bytes, then becomes 0x82 and finally 0x20AC.
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            // Reached by a continuation byte in lead position (0x80 to 0xBF) and by 0xF8 and
            // above.
            BadConversion();
        }
        // Must come before the loop, which reads up to index i + extra; a sequence cut off by the
        // end of the string throws here.
        if (i + static_cast<size_t>(extra) >= n && extra > 0) BadConversion();
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80) BadConversion();
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not valid UTF-8.
        static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // The smallest allowed value depends on the length: C0 80 decodes to 0, below the 0x80
        // required of two bytes, and is refused.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) BadConversion();
        out.push_back(static_cast<wchar_t>(cp));
        i += 1 + extra;
    }
    return out;
}

std::string WideToUtf8(const std::wstring& wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t wc : wide) {
        // If wchar_t is signed, a negative value becomes a huge one here and ends in the throwing
        // branch.
        const uint32_t cp = static_cast<uint32_t>(wc);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            if (cp >= 0xD800 && cp <= 0xDFFF) BadConversion();
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp <= 0x10FFFF) {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            BadConversion();
        }
    }
    return out;
}

std::u16string WideToUtf16(const std::wstring& wide) {
    std::u16string out;
    out.reserve(wide.size());
    for (wchar_t wc : wide) {
        uint32_t cp = static_cast<uint32_t>(wc);
        if (cp > 0xFFFF && cp <= 0x10FFFF) {
            // The 20 bits left after the subtraction are split in two: 0x1F600 becomes 0xF600,
            // giving D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            // Values beyond Unicode cannot be stored in 16 bits; keep the low unit.
            out.push_back(static_cast<char16_t>(cp & 0xFFFF));
        }
    }
    return out;
}

std::wstring Utf16ToWide(const std::u16string& units) {
    std::wstring out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t u = units[i];
        // The size test stands before the reads of the next unit, so a high surrogate at the very
        // end is kept as it is.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            const uint32_t lo = units[i + 1];
            out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00)));
            // Skips the low half, which has already been used.
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(u));
        }
    }
    return out;
}

}  // namespace Core
