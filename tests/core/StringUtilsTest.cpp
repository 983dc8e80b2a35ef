// Placeholder formatters, number conversions and the wide-string and split utilities.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StringUtils.h"

namespace {

// The table is formatted as it is built, so the loop below just compares finished strings. The
// explicit template arguments decide the type each value is formatted as, and each token stands
// for the argument with its number.
TEST(StringUtilsFormat, NarrowFormatterCases) {
    struct Case {
        std::string got;
        std::string want;
    };
    // Arguments go in one after another. "{0}/{1}" with "x{1}" and "y" first becomes "x{1}/{1}",
    // and the second pass then fills both tokens, giving "xy/y".
    const Case cases[] = {
        {FormatString<int>("data/levels/level_{0}.tmx", 12), "data/levels/level_12.tmx"},
        {FormatString<int>("no token here", 12), "no token here"},
        {FormatString<int>("{0}{0}", 5), "55"},
        {FormatString<int>("{0}-{1}", -3), "-3-{1}"},  // a one-argument formatter leaves {1}
        {FormatString<std::string>("chip_{0}", "red"), "chip_red"},
        {FormatString<const char*, std::string>("art/village/pers/{0}_{1}_atlas.xml", "smith", "idle"),
         "art/village/pers/smith_idle_atlas.xml"},
        {FormatString<int, unsigned short>("chip_{0}_{1}", 3, 65535), "chip_3_65535"},
        // A value that holds the next token is replaced in turn; a value that holds its own
        // token is not searched again.
        {FormatString<std::string, std::string>("{0}/{1}", "x{1}", "y"), "xy/y"},
        {FormatString<std::string>("{0}.{0}", "{0}"), "{0}.{0}"},
        {FormatString<std::string>("[{0}]", ""), "[]"},
        // Braces that are not a whole token stay.
        {FormatString<int>("{0 {0} 0}", 1), "{0 1 0}"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each row that differs. A
    // failure prints both strings, which is enough to find the row.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Same substitution rules on wide patterns, with narrow as well as wide text as arguments. The row
// with 4000000000 exceeds the largest 32-bit int, so it would come out negative if unsigned values
// went through int. The "{1}{0}" row shows that tokens are matched by number, not by their order
// in the pattern.
TEST(StringUtilsFormat, WideFormatterCases) {
    struct Case {
        std::wstring got;
        std::wstring want;
    };
    const Case cases[] = {
        {FormatWString<std::wstring, std::wstring>(L"{0}-{1}", L"a{1}", L"b"), L"ab-b"},
        {FormatWString<int, int>(L"{0}:{1}", 3, 7), L"3:7"},
        {FormatWString<std::wstring, int, int>(L"{0} ({1}/{2})", L"Rune", 2, 5), L"Rune (2/5)"},
        {FormatWString<const char*>(L"VO/DIALOGS.{0}", "intro_01"), L"VO/DIALOGS.intro_01"},
        {FormatWString<std::wstring>(L"{0}\\", L"/home/p/Save"), L"/home/p/Save\\"},
        {FormatWString<int>(L"+{0}", 250), L"+250"},
        {FormatWString<unsigned int, int>(L"{0}/{1}", 4000000000u, -1), L"4000000000/-1"},
        {FormatWString<const wchar_t*, int>(L"{1}{0}", L"\u00e9t\u00e9", 9), L"9\u00e9t\u00e9"},
        {FormatWString<int>(L"{1}", 1), L"{1}"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(StringUtilsFormat, NumberToText) {
    EXPECT_EQ(ToString<int>(-42, -1), "-42");
    EXPECT_EQ(ToString<int>(0, -1), "0");
    EXPECT_EQ(ToString<unsigned int>(7u, -1), "7");
    // One above the largest 32-bit int: a signed conversion would print a minus sign.
    EXPECT_EQ(ToString<unsigned int>(2147483648u, -1), "2147483648");
    // The smallest int is written as a subtraction because 2147483648 does not fit a 32-bit int
    // before the minus is applied.
    EXPECT_EQ(ToWString<int>(-2147483647 - 1, -1), L"-2147483648");
}

TEST(StringUtilsWide, ReplaceStartsStrip) {
    EXPECT_EQ(Core::WStringReplaceAll(L"aXbXc", L"X", L"YY"), L"aYYbYYc");
    EXPECT_EQ(Core::WStringReplaceAll(L"aaa", L"aa", L"b"), L"ba");  // non-overlapping, left first
    EXPECT_EQ(Core::WStringReplaceAll(L"ab", L"a", L"aa"), L"aab");  // inserted text not rescanned
    EXPECT_EQ(Core::WStringReplaceAll(L"abc", L"", L"x"), L"abc");   // empty search ends
    EXPECT_EQ(Core::WStringReplaceAll(L"XX", L"X", L""), L"");
    // The narrow form keeps the same rules; map image paths lose every "../" with it.
    EXPECT_EQ(Core::StringReplaceAll("../../art/t.png", "../", ""), "art/t.png");
    // The match starts at the second dot, so the first dot survives and joins the rest.
    EXPECT_EQ(Core::StringReplaceAll(".../a", "../", ""), ".a");
    EXPECT_EQ(Core::StringReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(Core::StringReplaceAll("abc", "", "x"), "abc");

    // The last argument asks for case to be ignored.
    EXPECT_TRUE(Core::WStringStartsWith(L"Upgrade_1", L"upgrade", true));
    EXPECT_FALSE(Core::WStringStartsWith(L"Upgrade_1", L"upgrade", false));
    EXPECT_TRUE(Core::WStringStartsWith(L"Upgrade_1", L"Upgrade", false));
    EXPECT_TRUE(Core::WStringStartsWith(L"abc", L"", false));
    EXPECT_FALSE(Core::WStringStartsWith(L"xabc", L"abc", false));  // found, but not at 0
    // A prefix longer than the text is a plain false, also when case is ignored.
    EXPECT_FALSE(Core::WStringStartsWith(L"ab", L"abc", true));
    // Only a-z fold: an accented capital does not match its small letter.
    EXPECT_FALSE(Core::WStringStartsWith(L"\u00c9t\u00e9", L"\u00e9", true));

    EXPECT_EQ(Core::WStringStripPrefix(L"Upgrade_1", L"Upgrade_"), L"1");
    // The prefix occurs here but not at the start, so the text comes back whole.
    EXPECT_EQ(Core::WStringStripPrefix(L"xUpgrade_1", L"Upgrade_"), L"xUpgrade_1");
    EXPECT_EQ(Core::WStringStripPrefix(L"abc", L""), L"abc");

    // U+00E9 takes two UTF-8 bytes and U+1F600 takes four.
    EXPECT_EQ(WideToUtf8(L"\u00e9\U0001F600"), "\xc3\xa9\xf0\x9f\x98\x80");
}

TEST(StringUtilsSplit, Cases) {
    using V = std::vector<std::string>;
    struct Case {
        std::string text, delimiter;
        // Counts cuts, not pieces: 1 turns "a_b_c" into two pieces and leaves the second delimiter
        // in the last one. A negative value sets no limit, and 0 gives an empty list.
        int maxSplits;
        V want;
    };
    // Empty pieces are kept, at the ends as well as between two delimiters. Empty text therefore
    // gives one empty piece without a limit, but none when the limit is 0.
    const Case cases[] = {
        {"a_b_c", "_", -1, {"a", "b", "c"}},
        {"a_b_c", "_", 1, {"a", "b_c"}},
        {"a_b_c", "_", 2, {"a", "b", "c"}},
        {"a__b", "_", -1, {"a", "", "b"}},
        {"a_b_c", "_", 0, {}},
        {"", "_", 0, {}},
        {"abc", "_", -1, {"abc"}},
        {"", "_", -1, {""}},
        {"_a_", "_", -1, {"", "a", ""}},
        {"a::b::c", "::", -1, {"a", "b", "c"}},
        {"abc", "", -1, {"abc"}},  // empty delimiter: one piece, no endless loop
    };
    for (const Case& c : cases)
        EXPECT_EQ(Core::SplitString(c.text, c.delimiter, c.maxSplits), c.want)
            << "'" << c.text << "' at '" << c.delimiter << "' max " << c.maxSplits;
}

}  // namespace
