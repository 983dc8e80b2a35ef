/*
 * Runs dialog XML files through LoadDialogFile and checks what lands in the shared game database
 * and what is logged to stdout. Each test writes its files into the fixture's folder, loads them
 * by path, then looks entries up by dialog id. Loading adds to what the table already holds, so
 * the checks for an empty table or an exact size rely on it starting empty. Quest files are
 * covered only for how a failed parse is reported.
 */
#include <functional>
#include <utility>

#include "SettingTestUtil.h"
#include "app/DialogTable.h"
#include "app/QuestsData.h"

class DialogTableTest : public PersistTest {
protected:
    void TearDown() override {
        // The installed text functions are not tied to one test, so they are cleared here lest the
        // next test translate with this one's lambda.
        SetDialogTextFunctions({});
        PersistTest::TearDown();
    }
};

TEST_F(DialogTableTest, LinesAreNormalisedAndAppended) {
    auto& dialogs = g_GameDatabase().Dialogs;
    // An entry present before the load shows that file lines go after existing ones: one here plus
    // two from the file makes three.
    dialogs[L"Intro"] = DialogEntry{{{L"", L"FROMBIN", L"binary line"}}, L"Intro"};
    // An unknown id comes back unchanged, so plain text in LocalizedTextId serves as the line
    // itself.
    SetDialogTextFunctions(
        {nullptr, [](const std::wstring& id) { return id == L"UI.Hello" ? std::wstring(L"Welcome!") : id; }});
    WriteFile("Dialogs.xml",
              "<DIALOGSDataList>\n"
              "  <Line id=\"Intro\" speaker=\" old  man \" LocalizedTextId=\"UI.Hello\" commands=\"a, b,c\"/>\n"
              "  <Other id=\"Outro\" speaker=\"Ann\" LocalizedTextId=\"  Hello, world  \"/>\n"
              "  <Line id=\"Intro\" speaker=\"ann\" LocalizedTextId=\"\xC3\xACYes\xC3\xAE \xC3\xAB\xC3\x96\"/>\n"
              "  <Line speaker=\"x\"/>\n"
              "</DIALOGSDataList>\n");
    LoadDialogFile(Path("dialogs.XML"));  // found without regard to case

    const DialogEntry& intro = dialogs.at(L"Intro");
    ASSERT_EQ(intro.Lines.size(), 3u);
    EXPECT_EQ(intro.Lines[0].Speaker, L"FROMBIN");
    // Fields run commands, speaker, text. Commas become semicolons and the speaker loses inner
    // spaces too: " old  man " gives OLDMAN.
    EXPECT_EQ(intro.Lines[1], (DialogLine{L"a;b;c", L"OLDMAN", L"Welcome!"}));
    // The accented letters stand for punctuation: ì and î become double quotes, ë an apostrophe
    // and Ö three dots.
    EXPECT_EQ(intro.Lines[2], (DialogLine{L"", L"ANN", L"\"Yes\" '..."}));
    // Outro came from an element named Other, so the element's name does not matter.
    const DialogEntry& outro = dialogs.at(L"Outro");
    ASSERT_EQ(outro.Lines.size(), 1u);
    EXPECT_EQ(outro.Lines[0], (DialogLine{L"", L"ANN", L"Hello, world"}));
    // Missing attributes read as empty: the last line lands under the empty id.
    ASSERT_EQ(dialogs.count(L""), 1u);
    EXPECT_EQ(dialogs.at(L"").Lines[0], (DialogLine{L"", L"X", L""}));
}

TEST_F(DialogTableTest, BadFilesAddNothingOrStopAtTheBadLine) {
    auto& dialogs = g_GameDatabase().Dialogs;
    // The root is never closed, so even the complete line A must not be added.
    WriteFile("broken.xml", "<DIALOGSDataList><Line id=\"A\" speaker=\"s\" LocalizedTextId=\"t\"/>");
    // A file that does not parse, is missing or is no regular file is reported by its path.
    testing::internal::CaptureStdout();
    LoadDialogFile(Path("broken.xml"));
    LoadDialogFile(Path("missing.xml"));
    LoadDialogFile("/dev/zero");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[fault] Error parsing xml : unexpected end of data \n[fault] Could not read " + Path("broken.xml") +
                  "\n[fault] cannot open file " + Path("missing.xml") +
                  "\n[fault] Refused file /dev/zero : not a regular file\n");
    WriteFile("other.xml", "<Something><Line id=\"A\" speaker=\"s\" LocalizedTextId=\"t\"/></Something>");
    LoadDialogFile(Path("other.xml"));
    EXPECT_TRUE(dialogs.empty());

    // Invalid UTF-8 in B stops the reading there: A stays, C is never reached.
    WriteFile("badutf8.xml",
              "<DIALOGSDataList><L id=\"A\" speaker=\"s\" LocalizedTextId=\"t\"/>"
              "<L id=\"B\" speaker=\"\xFF\" LocalizedTextId=\"t\"/><L id=\"C\" speaker=\"s\" LocalizedTextId=\"t\"/>"
              "</DIALOGSDataList>");
    LoadDialogFile(Path("badutf8.xml"));
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.count(L"A"), 1u);
}

// A dialog or quest file that does not parse is reported by its path, once; a missing one is
// named once too.
TEST_F(DialogTableTest, UnreadableDialogAndQuestFilesAreNamed) {
    WriteFile("Dialogs.xml", "<DIALOGSDataList><Data id=\"Intro\"");
    WriteFile("quests.xml", "<Quests><Data>");
    const std::pair<std::string, std::function<void(const std::string&)>> readers[] = {
        {"Dialogs.xml", [](const std::string& path) { LoadDialogFile(path); }},
        {"quests.xml", [](const std::string& path) { g_Setting().GetQuestsData()->LoadQuestsXml(path); }},
        {"missing.xml", [](const std::string& path) { LoadDialogFile(path); }},
    };
    for (const auto& [name, read] : readers) {
        const std::string path = Path(name);
        testing::internal::CaptureStdout();
        read(path);
        const std::string log = testing::internal::GetCapturedStdout();
        const size_t at = log.find(path);
        EXPECT_NE(at, std::string::npos) << name << ": " << log;
        // If the path was absent, at + 1 wraps to 0 and this search finds nothing either, so only
        // the check above fails.
        EXPECT_EQ(log.find(path, at + 1), std::string::npos) << name << " named twice: " << log;
    }
    EXPECT_TRUE(g_GameDatabase().Dialogs.empty());
    EXPECT_TRUE(g_GameDatabase().QuestRecords.empty());
}
