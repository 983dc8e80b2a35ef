/*
 * Checks the text conversions between UTF-8, UTF-16 and wide strings, and the seeded random
 * generator. The expected values hold one whole code point per wchar_t, so they need a platform
 * where it is 32 bits wide.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/Random.h"
#include "core/WideString.h"

TEST(WideString, Utf8RoundTripsEveryPlane) {
    const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A, e-acute, euro, emoji
    const std::wstring wide = Core::Utf8ToWide(utf8);
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_EQ(static_cast<uint32_t>(wide[3]), 0x1F600u);
    EXPECT_EQ(Core::WideToUtf8(wide), utf8);
}

TEST(WideString, InvalidUtf8IsABadConversion) {
    // In order: a cut two-byte sequence, a byte UTF-8 never uses, an overlong slash, an encoded
    // surrogate (U+D800) and a cut three-byte sequence.
    for (const char* bad : {"\xC3", "\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82"}) {
        try {
            Core::Utf8ToWide(bad);
            ADD_FAILURE() << "accepted invalid input";
        } catch (const std::range_error& e) {
            EXPECT_STREQ(e.what(), "bad conversion");
        }
    }
}

TEST(WideString, Utf16UsesSurrogatePairsAboveTheBasicPlane) {
    const std::wstring wide = {L'x', static_cast<wchar_t>(0x1F600)};
    const std::u16string units = Core::WideToUtf16(wide);
    ASSERT_EQ(units.size(), 3u);
    // 0x1F600 - 0x10000 = 0xF600: its top ten bits, 0x3D, go onto 0xD800, its low ten, 0x200, onto
    // 0xDC00.
    EXPECT_EQ(units[1], 0xD83D);
    EXPECT_EQ(units[2], 0xDE00);
    EXPECT_EQ(Core::Utf16ToWide(units), wide);
    // A lone surrogate survives as its own unit instead of being dropped.
    EXPECT_EQ(Core::Utf16ToWide(u"\xD800"), std::wstring(1, static_cast<wchar_t>(0xD800)));
}

TEST(GameRand, FifteenBitValuesAndRepeatableSequences) {
    Core::SeedRand(1234);
    int first[5];
    for (int& v : first) v = Core::Rand();
    Core::SeedRand(1234);
    for (int v : first) EXPECT_EQ(Core::Rand(), v);
    // Bounds alone would pass a generator stuck at small values, so the largest draw must also
    // come near the top.
    int maxSeen = 0;
    for (int i = 0; i < 100000; ++i) {
        const int v = Core::Rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, Core::kRandMax);
        maxSeen = std::max(maxSeen, v);
    }
    EXPECT_GT(maxSeen, 32000);
}
