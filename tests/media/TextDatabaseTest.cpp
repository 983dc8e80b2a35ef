/*
 * Checks the text database and the wide-string helpers behind it, using small data folders. The
 * entries live in one store shared by the whole process and reached through free functions, so
 * each database test first loads the folder it needs and does not rely on what an earlier test
 * left there. Problems met while loading go to standard output; the load helper captures that text
 * and returns it, which lets a test check the reports and the stored entries after one load. The
 * helper tests at the end need no loaded data.
 */
#include "media/TextDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The trailing slash is required: the base is joined directly with paths such as
// data/textlist.xml.
const std::string kGame = std::string(STONEROW_TEST_DATA) + "/text/game/";
const std::string kOther = std::string(STONEROW_TEST_DATA) + "/text/other/";

// GoogleTest allows one capture of standard output at a time, so a caller must not have its own
// capture open.
std::string LoadCapturingOutput(const std::string& base) {
    testing::internal::CaptureStdout();
    Core::LoadTextList(base);
    return testing::internal::GetCapturedStdout();
}

TEST(TextDatabase, LookupsIgnoreCaseAndMissesComeBackInCapitals) {
    LoadCapturingOutput(kGame);
    const struct {
        const wchar_t* id;
        const wchar_t* expected;
    } cases[] = {
        {L"UI.WinMinigame", L"You win!"},
        {L"ui.winminigame", L"You win!"},
        {L"UI.WINMINIGAME", L"You win!"},
        {L"UI.Title", L"Title"},       // stored trimmed
        {L"UI. Title", L"UI. TITLE"},  // lookups do not trim
        {L"UI.Dup", L"first"},         // the entry read first wins
        {L"UI.", L"empty key"},
        {L"NoSuch.Key", L"NOSUCH.KEY"},
        {L"Hello", L"Hello"},  // not an identifier: unchanged
        {L"A.B.C", L"A.B.C"},
        {L"UI.Greek", L"\u0395\u03bb\u03bb\u03ac\u03b4\u03b1 \U0001F600"},
        {L"UI.Last", L"after the bad ones"},
        {L"More.Key", L"read after the broken file"},
        {L"Broken.Key", L"BROKEN.KEY"},
        {L"UI.Bad", L"UI.BAD"},
    };
    // The number added to a failure is the length of the id, for example 14 for UI.WinMinigame.
    for (const auto& c : cases) EXPECT_EQ(Core::GetTextById(c.id), c.expected) << std::wstring(c.id).size();
    // The key comes first and the group second; a miss is joined as group, dot, key and put in
    // capitals.
    EXPECT_EQ(Core::GetText(L"winminigame", L"Ui"), L"You win!");
    EXPECT_EQ(Core::GetText(L"x", L"nogroup"), L"NOGROUP.X");
}

TEST(TextDatabase, EntriesCarryTheirLayoutHints) {
    LoadCapturingOutput(kGame);
    const Core::TextEntry shifted = Core::GetTextEntryById(L"ui.offset");
    EXPECT_EQ(shifted.text, L"shifted");
    // The key is stored in capitals and without its group.
    EXPECT_EQ(shifted.key, L"OFFSET");
    EXPECT_FLOAT_EQ(shifted.offsetX, 12.0f);
    EXPECT_FLOAT_EQ(shifted.offsetY, -7.0f);
    EXPECT_FLOAT_EQ(shifted.size, 30.0f);

    const Core::TextEntry plain = Core::GetTextEntryById(L"UI.WinMinigame");
    // Size 0 means that the entry was found but gives no size; the fallback for a miss has size 1
    // instead.
    EXPECT_FLOAT_EQ(plain.size, 0.0f);
    EXPECT_FLOAT_EQ(plain.offsetX, 0.0f);
    EXPECT_FLOAT_EQ(plain.offsetY, 0.0f);

    const Core::TextEntry noSemicolon = Core::GetTextEntryById(L"More.Key");
    EXPECT_FLOAT_EQ(noSemicolon.offsetX, 5.0f);
    EXPECT_FLOAT_EQ(noSemicolon.offsetY, 0.0f);

    // One id has the form of an identifier and one does not; both get the same fallback hints.
    for (const wchar_t* id : {L"No.Such", L"Literal"}) {
        const Core::TextEntry fallback = Core::GetTextEntryById(id);
        EXPECT_TRUE(fallback.key.empty());
        EXPECT_FLOAT_EQ(fallback.size, 1.0f);
        EXPECT_FLOAT_EQ(fallback.offsetX, 0.0f);
    }
    EXPECT_EQ(Core::GetTextEntryById(L"Literal").text, L"Literal");
}

TEST(TextDatabase, BadFilesAndEntriesAreReportedAndSkipped) {
    const std::string out = LoadCapturingOutput(kGame);
    // The broken file, the missing file and every bad entry are named; the rest loaded.
    EXPECT_NE(out.find("broken.xml"), std::string::npos) << out;
    EXPECT_NE(out.find("[fault] Failed to open file : " + kGame + "data/texts/missing.xml"), std::string::npos) << out;
    EXPECT_NE(out.find("ui.xml entry 6 (ID \"UI.Bad\") : bad conversion"), std::string::npos) << out;
    // Only the id is matched here, so the reason given in the report may change freely.
    EXPECT_NE(out.find("(ID \"UI.NoText\")"), std::string::npos) << out;
    EXPECT_NE(out.find("(ID \"NoPoint\")"), std::string::npos) << out;
    // ui.xml: 11 entries, 3 skipped; more.xml: 1.
    EXPECT_EQ(Core::GetTextEntryCount(), 9u);
}

TEST(TextDatabase, ReloadingReplacesEverything) {
    LoadCapturingOutput(kGame);
    // Without entries from the first load, the checks below could not show that anything was
    // replaced.
    ASSERT_GT(Core::GetTextEntryCount(), 0u);
    EXPECT_EQ(LoadCapturingOutput(kOther), "");
    EXPECT_EQ(Core::GetTextEntryCount(), 1u);
    EXPECT_EQ(Core::GetTextById(L"other.key"), L"other");
    EXPECT_EQ(Core::GetTextById(L"UI.WinMinigame"), L"UI.WINMINIGAME");
    // The stored text is gone. The id is already in capitals, so this row cannot tell which kind
    // of fallback returned it.
    EXPECT_EQ(Core::GetTextById(L"UI."), L"UI.");

    // A load that fails at the list itself still empties the store.
    const std::string out = LoadCapturingOutput(kOther + "nowhere/");
    EXPECT_NE(out.find("[fault] Failed to open file : " + kOther + "nowhere/data/textlist.xml"), std::string::npos);
    EXPECT_EQ(Core::GetTextEntryCount(), 0u);
}

TEST(TextHelpers, UpperCasingTableHas666PairsAndNoOthers) {
    int changed = 0;
    // This needs a wchar_t wider than 16 bits: a 16-bit one would wrap from 0xFFFF to 0 and never
    // end the loop.
    for (wchar_t c = 0; c <= 0xFFFF; ++c) {
        const std::wstring up = Core::ToUpperWide(std::wstring(1, c));
        ASSERT_EQ(up.size(), 1u);
        if (up[0] != c) ++changed;
    }
    // The total alone would miss one pair lost and another gained, so the rows below pin single
    // characters.
    EXPECT_EQ(changed, 666);

    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"stra\u00dfe", L"STRA\u00dfE"},  // sharp s has no partner
        {L"\u00ff", L"\u0178"},
        {L"\u0131", L"\u0049"},
        {L"\u0258", L"\u018e"},
        {L"\u10d0\u10f5", L"\u10a0\u10c5"},
        {L"\u03c2\u00b5", L"\u03c2\u00b5"},  // final sigma, micro sign: unchanged
        {L"\u0101\u0102", L"\u0100\u0102"},  // every second unit only
        {L"\u1f51\u1f52\u1f53", L"\u1f59\u1f52\u1f5b"},
        {L"\u0430\u044f\u0451\u045d", L"\u0410\u042f\u0401\u045d"},
        {L"\uff41\u24d0", L"\uff21\u24b6"},
        {L"0.9 _-x", L"0.9 _-X"},
        {L"\U0001F600a", L"\U0001F600A"},
    };
    for (const auto& c : cases) EXPECT_EQ(Core::ToUpperWide(c.in), c.out);
}

TEST(TextHelpers, SplitAndTrim) {
    using V = std::vector<std::wstring>;
    EXPECT_EQ(Core::SplitWideString(L"a.b.c", L"."), (V{L"a", L"b", L"c"}));
    // The limit counts cuts, not pieces: one cut gives two pieces, the last holding the uncut
    // rest.
    EXPECT_EQ(Core::SplitWideString(L"a.b.c", L".", 1), (V{L"a", L"b.c"}));
    EXPECT_EQ(Core::SplitWideString(L"a::b::", L"::"), (V{L"a", L"b", L""}));
    EXPECT_EQ(Core::SplitWideString(L"abc", L"."), (V{L"abc"}));
    EXPECT_EQ(Core::SplitWideString(L"", L"."), (V{L""}));
    // A limit of 0 gives no pieces at all, not the whole text as one piece.
    EXPECT_EQ(Core::SplitWideString(L"a.b", L".", 0), V{});
    // An empty separator cuts nothing.
    EXPECT_EQ(Core::SplitWideString(L"a.b", L""), (V{L"a.b"}));

    EXPECT_EQ(Core::TrimWide(L"  ab c  ", L" ", Core::TrimBoth), L"ab c");
    EXPECT_EQ(Core::TrimWide(L"  ab  ", L" ", Core::TrimLeading), L"ab  ");
    EXPECT_EQ(Core::TrimWide(L"  ab  ", L" ", Core::TrimTrailing), L"  ab");
    // The second argument is a set of characters, not a string to match: each end loses characters
    // as long as they are in the set.
    EXPECT_EQ(Core::TrimWide(L"-+-", L"+-", Core::TrimBoth), L"");
    EXPECT_EQ(Core::TrimWide(L" x ", L" ", 0), L" x ");
}

}  // namespace
