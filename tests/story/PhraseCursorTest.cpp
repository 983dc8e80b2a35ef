// The phrase cursor: pages, phrases, jumps into and out of inserted dialogs, refused jump
// targets, seen dialogs and "{0}"; the tag lookups; the page splitter; voice-over names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "story/dialogs/PhraseCursor.h"

namespace phrasecursor {
namespace {

// Builds small dialogs in the global game database, plays them through a PhraseCursor and compares
// what is shown with the expected sequence. Phrase rows go through Add into database entries; Walk
// opens an entry and collects what successive Advance calls show, while other tests drive a cursor
// of their own to look at single positions. The database and the user profile are shared globals,
// so the fixture resets both before a test runs, and a dialog must be added before it can be
// opened.
struct Phrase {
    std::wstring commands;
    std::wstring text;
    // Last and with a default, so that a row can be written as just {commands, text}.
    std::wstring speaker = L"YSOLDE";
};

class PhraseCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Setting& s = g_Setting();
        s.Profiles.clear();
        s.CurrentUserName.clear();
        s.ResetUser(L"");
        // Replaces "{0}" in phrase text. It is set after ResetUser so that the reset cannot wipe
        // it.
        s.User().Name = L"Ada";
        g_GameDatabase().Clear();
    }
    // The database outlives the fixture, so dialogs left here would be visible to later tests in
    // the same process.
    void TearDown() override { g_GameDatabase().Clear(); }

    static void Add(const std::wstring& id, const std::vector<Phrase>& phrases) {
        DialogEntry& entry = g_GameDatabase().Dialogs[id];
        entry.Id = id;
        // The database line takes commands, speaker, text, while Phrase holds its text second; the
        // order here must not follow the struct.
        for (const Phrase& p : phrases) entry.Lines.push_back({p.commands, p.speaker, p.text});
    }

    // What each advance shows: the current page, or "[" + tags + "]" for a text-less phrase;
    // "<end>" once the main dialog finished.
    static std::vector<std::wstring> Walk(const std::wstring& id, int maxSteps = 40) {
        PhraseCursor cursor;
        EXPECT_TRUE(cursor.Main().OpenDialog(id));
        std::vector<std::wstring> shown;
        // The step cap turns a dialog that never ends into a list without "<end>", so the
        // comparison fails instead of the test hanging.
        for (int i = 0; i < maxSteps; ++i) {
            PhrasePosition& p = cursor.Advance(true);
            // Both conditions are needed: a finished position must not end the walk while an
            // inserted dialog is active.
            if (p.IsFinished() && !cursor.IsInsertedActive()) {
                shown.push_back(L"<end>");
                break;
            }
            // A phrase without text needs at least one tag here, since front() reads the first.
            shown.push_back(p.PagesUsedUp() ? L"[" + p.GetTags().front() + L"]" : p.GetCurrentPage());
        }
        return shown;
    }

    // Each sentence is length - 2 copies of one letter plus a period, and a space joins it to the
    // one before, so the result has count * length - 1 characters: Sentences(10, 100) gives 10 *
    // 99 + 9 = 999. The length must be at least 2, or the cast to size_t wraps to a huge count.
    static std::wstring Sentences(int count, int length) {
        std::wstring text;
        for (int i = 0; i < count; ++i) {
            std::wstring s(static_cast<size_t>(length - 2), L'a' + static_cast<wchar_t>(i % 26));
            text += (i ? L" " : L"") + s + L".";
        }
        return text;
    }
};

using Texts = std::vector<std::wstring>;

}  // namespace

TEST_F(PhraseCursorTest, WalksPagesThenPhrasesAndRecordsTheDialog) {
    const std::wstring longText = Sentences(3, 600);  // three sentences of 600: three pages
    Add(L"Talk", {{L"", longText}, {L"show:right", L""}, {L"", L"Hello {0}, and {0} again."}});
    EXPECT_FALSE(IsDialogSeen(L"Talk"));
    const Texts shown = Walk(L"Talk");
    const Texts pages = SplitTextIntoPages(longText, 1000);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(shown, (Texts{pages[0], pages[1], pages[2], L"[show:right]", L"Hello Ada, and Ada again.", L"<end>"}));
    EXPECT_TRUE(IsDialogSeen(L"Talk"));
    EXPECT_TRUE(g_Setting().User().ShownIds.count("Talk"));
}

TEST_F(PhraseCursorTest, AFinishedOrEmptyPositionStaysFinished) {
    Add(L"One", {{L"", L"Only."}});
    PhraseCursor cursor;
    EXPECT_FALSE(cursor.Main().OpenDialog(L"one"));  // exact lookup
    EXPECT_TRUE(cursor.Advance(true).IsFinished());  // nothing open
    EXPECT_EQ(cursor.Main().GetPhraseIndex(), -1);
    ASSERT_TRUE(cursor.Main().OpenDialog(L"One"));
    EXPECT_FALSE(cursor.Main().IsFinished());
    EXPECT_EQ(cursor.Advance(true).GetCurrentPage(), L"Only.");
    EXPECT_TRUE(cursor.Advance(true).IsFinished());
    // Advancing past the end must be harmless: the position stays finished and its page is empty.
    EXPECT_TRUE(cursor.Advance(true).IsFinished());
    EXPECT_EQ(cursor.Main().GetCurrentPage(), L"");
}

TEST_F(PhraseCursorTest, JumpsIntoInsertedDialogsAndBack) {
    Add(L"Main", {{L"nextid:ins", L"m0."}, {L"", L"m1."}});
    // The target "in s2" reaches INS2 because it loses its space and is upper-cased before the
    // lookup. INS2 takes the place of INS, so control returns from it straight to Main's second
    // phrase.
    Add(L"INS", {{L"", L"i0."}, {L"nextid:in s2", L"i1."}, {L"", L"never shown."}});
    Add(L"INS2", {{L"", L"j0."}});
    EXPECT_EQ(Walk(L"Main"), (Texts{L"m0.", L"i0.", L"i1.", L"j0.", L"m1.", L"<end>"}));
    EXPECT_TRUE(IsDialogSeen(L"INS2"));
    EXPECT_FALSE(IsDialogSeen(L"INS"));  // replaced before it ran out
    EXPECT_TRUE(IsDialogSeen(L"Main"));
}

TEST_F(PhraseCursorTest, InsertedDialogRunsAfterThePagesOfItsPhraseAndHandsBackOnce) {
    // Two sentences of 699 characters and a space make 1399, over the limit of 1000, so the
    // jumping phrase has two pages to show first.
    const std::wstring longText = Sentences(2, 700);
    // The main phrase that jumped is not followed again when the inserted dialog hands back.
    Add(L"Main", {{L"nextid:NEXT", longText}, {L"", L"after."}});
    Add(L"NEXT", {{L"", L"inside."}});
    const Texts pages = SplitTextIntoPages(longText, 1000);
    EXPECT_EQ(Walk(L"Main"), (Texts{pages[0], pages[1], L"inside.", L"after.", L"<end>"}));
}

TEST_F(PhraseCursorTest, UnknownAndLowerCaseTargetsAreNotFollowed) {
    Add(L"Main", {{L"nextid:nowhere", L"a."}, {L"nextid:lower", L"b."}, {L"", L"c."}});
    // This id exists, but the tag's target is upper-cased to LOWER, which matches no entry, so
    // play goes on with the next phrase.
    Add(L"lower", {{L"", L"hidden."}});
    EXPECT_EQ(Walk(L"Main"), (Texts{L"a.", L"b.", L"c.", L"<end>"}));
    PhraseCursor cursor;
    EXPECT_FALSE(cursor.JumpTo(L"lower"));
    EXPECT_FALSE(cursor.IsInsertedActive());
}

TEST_F(PhraseCursorTest, JumpCyclesAreRefusedButADialogMayBeEnteredFromTwoPhrases) {
    Add(L"LOOP", {{L"nextid:loop", L"self."}, {L"", L"out."}});
    Add(L"Main", {{L"nextid:A", L"x."}, {L"", L"y."}});
    Add(L"A", {{L"nextid:B", L"a."}});
    // B has already replaced A when it asks for A, yet A still counts as playing; the jump is
    // refused and Main continues with "y."
    Add(L"B", {{L"nextid:A", L"b."}});
    Add(L"Twice", {{L"nextid:R", L"p."}, {L"nextid:R", L"q."}});
    Add(L"R", {{L"", L"r."}});
    // Refused jumps are reported on stdout, so the capture has to span both cyclic walks.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Walk(L"LOOP"), (Texts{L"self.", L"out.", L"<end>"}));
    EXPECT_EQ(Walk(L"Main"), (Texts{L"x.", L"a.", L"b.", L"y.", L"<end>"}));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Dialog LOOP: nextid LOOP would enter a dialog that is still playing; ignored"),
              std::string::npos);
    EXPECT_NE(log.find("Dialog Main: nextid A would enter"), std::string::npos);
    // R has run out and handed back before "q." asks for it again, so the second jump is no cycle.
    EXPECT_EQ(Walk(L"Twice"), (Texts{L"p.", L"r.", L"q.", L"r.", L"<end>"}));
}

TEST_F(PhraseCursorTest, TagsDelaysPausesSidesAndSkip) {
    // Delay and pause are written in thousandths, so 1500 reads back as 1.5; a value that is not a
    // plain number, such as "1:2" or "soon", gives 0. A missing or empty show falls back to
    // "left", and a given one keeps its case.
    const struct {
        std::wstring commands;
        float delay, pause;
        std::wstring show;
        bool skipAllowed;
    } cases[] = {
        {L"", 0.0f, 0.0f, L"left", true},
        {L"delay:1500", 1.5f, 0.0f, L"left", true},
        {L"DELAY:700;pause:250", 0.7f, 0.25f, L"left", true},
        {L"delay:1:2;pause", 0.0f, 0.0f, L"left", true},
        {L"delay:soon;pause:x", 0.0f, 0.0f, L"left", true},
        {L"show", 0.0f, 0.0f, L"left", true},
        {L"show:LEFT", 0.0f, 0.0f, L"LEFT", true},
        {L"show:RIGHT:ignored;skip:off", 0.0f, 0.0f, L"RIGHT:ignored", false},
        {L"Skip:OFF", 0.0f, 0.0f, L"left", true},  // "OFF" is not "off"
    };
    for (const auto& c : cases) {
        // Add appends to an existing id, so without this clear the later cases would read the
        // first case's phrase again.
        g_GameDatabase().Dialogs.clear();
        Add(L"T", {{c.commands, L"x."}});
        PhraseCursor cursor;
        ASSERT_TRUE(cursor.Main().OpenDialog(L"T"));
        const PhrasePosition& p = cursor.Advance(true);
        EXPECT_FLOAT_EQ(p.GetDelay(), c.delay) << c.commands;
        EXPECT_FLOAT_EQ(p.GetPause(), c.pause) << c.commands;
        EXPECT_EQ(p.GetTagValue(L"show"), c.show) << c.commands;
        EXPECT_EQ(p.IsSkipAllowed(), c.skipAllowed) << c.commands;
    }
    g_GameDatabase().Dialogs.clear();
    Add(L"F", {{L"Rune;scroll;background:hall:x;backgroundmusic:no", L"x."}});
    PhraseCursor cursor;
    ASSERT_TRUE(cursor.Main().OpenDialog(L"F"));
    const PhrasePosition& p = cursor.Advance(true);
    EXPECT_FALSE(p.HasFlag(L"rune"));  // flags keep their case
    EXPECT_TRUE(p.HasFlag(L"Rune"));
    EXPECT_TRUE(p.HasFlag(L"scroll"));
    // HasFlag compares the whole tag, whereas FindTag below accepts a prefix.
    EXPECT_FALSE(p.HasFlag(L"scrol"));
    EXPECT_EQ(p.GetTagValue(L"BACKGROUND"), L"hall:x");  // the first tag with the prefix
    EXPECT_EQ(p.FindTag(L"backgroundm"), L"backgroundmusic:no");
    EXPECT_EQ(p.GetTagValue(L"sound"), L"");
    EXPECT_EQ(p.GetTagValue(L"show:"), L"");  // a key with ":" never reads past the tag
    EXPECT_EQ(p.GetSpeaker(), L"YSOLDE");
}

TEST_F(PhraseCursorTest, PagesAreCutBetweenSentences) {
    // A page takes whole sentences while they fit: with limit 10, "One. Two." is 9 characters and
    // adding " Three." would make 16. A sentence longer than the limit gets a page to itself, so
    // the tiny limits reveal where sentences are taken to end.
    const struct {
        std::wstring text;
        int limit;
        Texts pages;
    } cases[] = {
        {L"", 10, {}},
        {L"One. Two. Three.", 10, {L"One. Two.", L"Three."}},
        {L"  A. B.", 100, {L"A. B."}},
        {L"He said \"Go.\" Then left.", 5, {L"He said \"Go.\"", L"Then left."}},
        {L"Wait... what? No.", 1, {L"Wait...", L"what?", L"No."}},
        // A decimal point or dots before a letter end nothing, nor the "!" after them.
        {L"Pi is 3.14 ok! Yes.", 5, {L"Pi is 3.14 ok! Yes."}},
        {L"Hm...ok! Go. Now!", 1, {L"Hm...ok! Go.", L"Now!"}},
        {L"\u4e00\u3002\u4e8c\u3002", 1, {L"\u4e00\u3002", L"\u4e8c\u3002"}},
        {L"No end at all", 3, {L"No end at all"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitTextIntoPages(c.text, c.limit), c.pages) << c.limit;
}

TEST_F(PhraseCursorTest, PagesOfTheDialogLimit) {
    const std::wstring short999 = Sentences(10, 100);  // ten sentences, 999 characters
    ASSERT_EQ(short999.size(), 999u);
    EXPECT_EQ(SplitTextIntoPages(short999, kDialogPageLimit).size(), 1u);

    // This text has 2499 characters. Ten sentences fill 999 and an eleventh would make 1099, so at
    // least three pages are needed.
    const std::wstring long2500 = Sentences(25, 100);
    const Texts pages = SplitTextIntoPages(long2500, kDialogPageLimit);
    EXPECT_GE(pages.size(), 3u);
    std::wstring joined;
    for (const std::wstring& page : pages) {
        EXPECT_LE(page.size(), 1000u);
        EXPECT_EQ(page.back(), L'.');
        joined += (joined.empty() ? L"" : L" ") + page;
    }
    // Rejoining the pages with single spaces must restore the text, which proves that no sentence
    // was lost, repeated or reordered.
    EXPECT_EQ(joined, long2500);

    // The first sentence is 1501 characters, over the limit, and still stays in one piece.
    const std::wstring huge = std::wstring(1500, L'z') + L". Short.";
    EXPECT_EQ(SplitTextIntoPages(huge, kDialogPageLimit), (Texts{std::wstring(1500, L'z') + L".", L"Short."}));
}

TEST_F(PhraseCursorTest, VoiceOverNamesSkipTheFirstPhrase) {
    Add(L"Three", {{L"", L"a."}, {L"", L"b."}, {L"", L"c."}});
    Add(L"One", {{L"", L"a."}});
    PhraseCursor cursor;
    EXPECT_TRUE(cursor.GetVoiceOverNames().empty());
    ASSERT_TRUE(cursor.Main().OpenDialog(L"Three"));
    // A dialog of n phrases gives n - 1 names numbered from 0: three phrases give _0 and _1, and a
    // single phrase gives none.
    EXPECT_EQ(cursor.GetVoiceOverNames(), (std::vector<std::string>{"VO/DIALOGS.Three_0", "VO/DIALOGS.Three_1"}));
    ASSERT_TRUE(cursor.Main().OpenDialog(L"One"));
    EXPECT_TRUE(cursor.GetVoiceOverNames().empty());
    EXPECT_TRUE(DialogExists(L"One"));
    // Ids are matched with their case here, with no upper-casing as for nextid targets.
    EXPECT_FALSE(DialogExists(L"ONE"));
    RecordDialogSeen(L"One");
    RecordDialogSeen(L"One");
    EXPECT_EQ(g_Setting().User().ShownIds.count("One"), 1u);
}

}  // namespace phrasecursor
