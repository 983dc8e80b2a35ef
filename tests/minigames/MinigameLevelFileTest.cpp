// Minigame level files: their paths, the shared reader over small fixtures (the integer
// rules, what the parser drops, broken files), and the writer's exact bytes, round trip and
// failures.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "minigames/MinigameLevelFile.h"

namespace {

using Attributes = std::vector<std::pair<std::string, int>>;

// Runs each test in a fresh working folder, as the game's relative level paths expect.
class MinigameLevelFileTest : public ::testing::Test {
protected:
    // The old working folder is remembered before the switch, since TearDown needs it to get back.
    // The reader and the writer take paths relative to the working folder, so each test sees only
    // the files it put there itself.
    void SetUp() override {
        dir_ = TestPaths::MakeTempFolder("levels");
        ASSERT_FALSE(dir_.empty());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    // Goes back to the old folder first, so that the process does not stand in the folder it is
    // about to delete.
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }

    // Binary mode keeps the bytes as given, which matters for the fixtures with "\r\n" and for an
    // empty file. A bare name such as "Data" has no parent folder, so nothing is created for it.
    // The unnamed stream closes at the end of its statement, so the bytes are in the file before
    // the next call reads it.
    static void Put(const std::string& path, const std::string& bytes) {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder);
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A file that cannot be opened gives an empty string, so a level that was not written shows up
    // as a mismatch with the expected bytes.
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Reads the glyphs level 1 holding `bytes`; the reader's output is kept in `out`.
    static bool ReadText(CMinigameLevelFile& file, const std::string& bytes, std::string& out) {
        // Written with single slashes but read below through the path with double ones; both name
        // the same file.
        Put("Data/MinigameLevels/Glyphs_1", bytes);
        testing::internal::CaptureStdout();
        // The result is held until the capture has ended, so that stdout is restored before a
        // caller's check can fail.
        const bool ok = file.Read(GetMinigameLevelPath(kGlyphsLevelPrefix, 1));
        out = testing::internal::GetCapturedStdout();
        return ok;
    }

    std::filesystem::path dir_, old_;
};

// The 2 by 2 glyphs level with cells 1, 0, 1, 1 as the editor writes it (the printer ends
// the document with a line break of its own after the last node's).
const char* const kSmallLevel =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Level width=\"2\" height=\"2\">\n"
    "\t<1/>\n"
    "\t<0/>\n"
    "\t<1/>\n"
    "\t<1/>\n"
    "</Level>\n"
    "\n";

}  // namespace

// The expected texts hold the double slashes literally: the path is compared as text, not as a
// normalised path. The number has no padding and keeps its minus sign.
TEST(MinigameLevelPath, PrefixThenThePlainDecimalLevel) {
    struct Case {
        const char* prefix;
        int level;
        const char* path;
    };
    // INT_MIN is the edge case for the digits: its positive counterpart does not fit in an int, so
    // a conversion that negates first would overflow.
    const Case cases[] = {
        {kGlyphsLevelPrefix, 0, "Data//MinigameLevels//Glyphs_0"},
        {kGlyphsLevelPrefix, 12, "Data//MinigameLevels//Glyphs_12"},
        {kCastleLevelPrefix, 3, "Data//MinigameLevels//Castle_3"},
        {kLightCaveLevelPrefix, 1000000, "Data//MinigameLevels//LightCave_1000000"},
        {kMoveWaterLevelPrefix, 7, "Data//MinigameLevels//MoveWater_7"},
        {kRaftBuilderLevelPrefix, 40, "Data//MinigameLevels//RaftBuilder_40"},
        {kBridgeBuilderLevelPrefix, 5, "Data//MinigameLevels//BridgeBuilder_5"},
        {kLockpickingLevelPrefix, -3, "Data//MinigameLevels//Lockpicking_-3"},
        {kGlyphsLevelPrefix, INT_MIN, "Data//MinigameLevels//Glyphs_-2147483648"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetMinigameLevelPath(c.prefix, c.level), c.path);
}

// A child's name is read as a leading integer by the same rule as an attribute's text, and each
// case states both results: the root's attributes in file order and the list of the children's
// numbers.
TEST_F(MinigameLevelFileTest, ReaderFollowsTheIntegerAndParserRules) {
    struct Case {
        const char* name;
        std::string bytes;
        Attributes root;
        std::vector<int> list;
    };
    // Reading stops at the first character that is no digit, so "7x" gives 7, while "x7" has no
    // leading number and gives 0. Leading blanks and a plus sign are accepted, "0012" is decimal
    // 12, and values out of range are clamped: "99999999999" becomes INT_MAX. Comments and
    // whitespace between children add nothing to the list, but stray text and CDATA each add a 0.
    const std::vector<Case> cases = {
        {"the editor's own file", kSmallLevel, {{"width", 2}, {"height", 2}}, {1, 0, 1, 1}},
        {"names with non-digits around the number",
         "<Level><7x/><x7/><-2/><+5/><0012/></Level>",
         {},
         {7, 0, -2, 5, 12}},
        {"attribute texts read as leading integers",
         "<Level a=\" 12\" b=\"12abc\" c=\"\" d=\"-5\" e=\"abc\" f=\"\t+7\" g=\"99999999999\" "
         "h=\"-99999999999\" i=\"2147483647\"/>",
         {{"a", 12},
          {"b", 12},
          {"c", 0},
          {"d", -5},
          {"e", 0},
          {"f", 7},
          {"g", INT_MAX},
          {"h", INT_MIN},
          {"i", INT_MAX}},
         {}},
        {"whitespace, line breaks and comments between children",
         "<?xml version=\"1.0\"?>\n<!-- before -->\n<Level>\n  <1/>\r\n\t<!-- a note -->\n\n  <0/>  </Level>\n",
         {},
         {1, 0}},
        {"stray text and CDATA are nameless entries",
         "<Level><1/>oops<2/><![CDATA[x]]><3/></Level>",
         {},
         {1, 0, 2, 0, 3}},
        {"the first top-level Level; grandchildren are not entries",
         "<Other><Level a=\"9\"/></Other><Level a=\"1\"><4><5/></4></Level><Level a=\"2\"/>",
         {{"a", 1}},
         {4}},
    };
    // A new object for each case, so nothing read earlier can make a later case pass.
    for (const Case& c : cases) {
        CMinigameLevelFile file;
        std::string out;
        ASSERT_TRUE(ReadText(file, c.bytes, out)) << c.name << ": " << out;
        // A good read prints nothing, even where the parser has dropped or clamped something.
        EXPECT_EQ(out, "") << c.name;
        EXPECT_EQ(file.GetRoot().name, "Level") << c.name;
        EXPECT_EQ(file.GetRoot().attributes, c.root) << c.name;
        EXPECT_EQ(file.GetIntegerList(), c.list) << c.name;
    }
}

// Children that are records are looked up by attribute name, and the order in the file is kept:
// "y" stands before "x" in the first record and has to stay there.
TEST_F(MinigameLevelFileTest, RecordsKeepTheirNamesAndAttributesInOrder) {
    CMinigameLevelFile file;
    std::string out;
    ASSERT_TRUE(ReadText(file, "<Level rows=\"3\"><Item y=\" -4\" x=\"3\"/>\n<Rule id=\"2\"/><Item/></Level>", out));
    const auto& children = file.GetChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].name, "Item");
    EXPECT_EQ(children[0].attributes, (Attributes{{"y", -4}, {"x", 3}}));
    EXPECT_EQ(children[1].name, "Rule");
    EXPECT_EQ(children[1].attributes, (Attributes{{"id", 2}}));

    int value = -1;
    EXPECT_TRUE(file.GetInt(children[0], "x", value));
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(file.GetInt(file.GetRoot(), "rows", value));
    EXPECT_EQ(value, 3);

    // An attribute the record needs and the file lacks is reported with the file.
    testing::internal::CaptureStdout();
    // Set back to -1 so that the check below can tell that a failed GetInt leaves the caller's
    // value alone.
    value = -1;
    EXPECT_FALSE(file.GetInt(children[2], "x", value));
    EXPECT_FALSE(file.GetInt(file.GetRoot(), "width", value));
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_EQ(value, -1);
    // Each failed lookup prints two lines, the missing attribute and then the path from the
    // earlier Read, so two failures give four lines.
    EXPECT_EQ(report,
              "[fault] Error parsing xml : no attribute \"x\" in \"Item\" \n"
              "[fault] Could not read Data//MinigameLevels//Glyphs_1\n"
              "[fault] Error parsing xml : no attribute \"width\" in \"Level\" \n"
              "[fault] Could not read Data//MinigameLevels//Glyphs_1\n");
}

// A file that opens but cannot be used gives two lines, the reason and then the path; a file that
// cannot be opened gives a single line of its own.
TEST_F(MinigameLevelFileTest, UnreadableFilesAreReportedWithTheirPathAndLeaveAnEmptyLevel) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* report;  // the first line, before "[fault] Could not read <path>"
    };
    // The 600 elements are closed properly, so depth is the sole reason for this text to be
    // refused.
    std::string nested = "<Level>";
    for (int i = 0; i < 600; ++i) nested += "<a>";
    for (int i = 0; i < 600; ++i) nested += "</a>";
    nested += "</Level>";
    // "level" in lower case is not accepted as the root, so element names are case-sensitive
    // although file names are not. An empty file opens well and fails later, for want of a root.
    // The unquoted case gives just the start of its message, which is enough because the check
    // below compares a prefix.
    const std::vector<Case> cases = {
        {"not well-formed", "<Level width=\"2\"><1/><0/>", "[fault] Error parsing xml : unexpected end of data \n"},
        {"an unquoted attribute", "<Level width=2/>", "[fault] Error parsing xml : expected ' or \""},
        {"no Level", "<level width=\"2\"><1/></level>", "[fault] Error parsing xml : no \"Level\" element \n"},
        {"an empty file", "", "[fault] Error parsing xml : no \"Level\" element \n"},
        {"nested beyond the depth limit", nested, "[fault] Error parsing xml : elements nested too deeply \n"},
    };
    for (const Case& c : cases) {
        CMinigameLevelFile file;
        std::string out;
        ASSERT_TRUE(ReadText(file, kSmallLevel, out));  // a good read first: a failure forgets it
        EXPECT_FALSE(ReadText(file, c.bytes, out)) << c.name;
        // Searching backwards from position 0 can match at the start alone, so this asks whether
        // the output begins with the report.
        EXPECT_EQ(out.rfind(c.report, 0), 0u) << c.name << ": " << out;
        // The leading line break in the searched text makes sure that this message starts a line
        // of its own after the reason.
        EXPECT_NE(out.find("\n[fault] Could not read Data//MinigameLevels//Glyphs_1\n"), std::string::npos)
            << c.name << out;
        EXPECT_TRUE(file.GetRoot().attributes.empty()) << c.name;
        EXPECT_TRUE(file.GetChildren().empty()) << c.name;
    }

    CMinigameLevelFile file;
    testing::internal::CaptureStdout();
    // The folder is fresh and no castle level was put in it, so the open itself fails.
    EXPECT_FALSE(file.Read(GetMinigameLevelPath(kCastleLevelPrefix, 9)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[fault] Failed to open file : Data//MinigameLevels//Castle_9 \n");
}

// The fixture is stored with folders and file name all in lower case, while the path asked for has
// capitals in every part. On a case-sensitive file system the read can succeed only if the folders
// are matched without regard to case as well as the file.
TEST_F(MinigameLevelFileTest, ReaderFindsTheFileWithoutRegardToCase) {
    Put("data/minigamelevels/glyphs_2", kSmallLevel);
    CMinigameLevelFile file;
    ASSERT_TRUE(file.Read(GetMinigameLevelPath(kGlyphsLevelPrefix, 2)));
    EXPECT_EQ(file.GetIntegerList(), (std::vector<int>{1, 0, 1, 1}));
}

TEST_F(MinigameLevelFileTest, WriterPrintsTheDeclarationAndTabIndentedChildren) {
    CMinigameLevelFile file;
    file.GetRoot().SetAttribute("width", 2);
    file.GetRoot().SetAttribute("height", 2);
    // Each number becomes the name of an empty element, so the cell 1 is written as "<1/>".
    for (int cell : {1, 0, 1, 1}) file.AddEntry(cell);
    // The folder does not exist yet: the writer makes it.
    ASSERT_TRUE(file.Write(GetMinigameLevelPath(kGlyphsLevelPrefix, 4)));
    EXPECT_EQ(Get("Data/MinigameLevels/Glyphs_4"), kSmallLevel);

    CMinigameLevelFile records;
    records.GetRoot().SetAttribute("rows", 3);
    MinigameLevelElement& item = records.AddRecord("Item");
    item.SetAttribute("y", -4);
    item.SetAttribute("x", 3);
    item.SetAttribute("y", 5);  // replaced in place, order kept
    records.AddRecord("Gate");
    ASSERT_TRUE(records.Write(GetMinigameLevelPath(kCastleLevelPrefix, 1)));
    // A record without attributes closes itself just as an entry does, and the root's attributes
    // stand on its own opening line.
    EXPECT_EQ(Get("Data/MinigameLevels/Castle_1"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<Level rows=\"3\">\n"
              "\t<Item y=\"5\" x=\"3\"/>\n"
              "\t<Gate/>\n"
              "</Level>\n\n");
}

// Mixes entries, a record and one more entry, with the extreme int values in both names and
// attributes, so that a lost sign, a clamped value or a changed order would show.
TEST_F(MinigameLevelFileTest, WrittenThenReadGivesTheSameValuesInTheSameOrder) {
    CMinigameLevelFile written;
    written.GetRoot().SetAttribute("height", 3);
    written.GetRoot().SetAttribute("width", INT_MIN);
    written.GetRoot().SetAttribute("start", INT_MAX);
    for (int entry : {0, -1, 12, INT_MIN, 7}) written.AddEntry(entry);
    MinigameLevelElement& rule = written.AddRecord("Rule");
    rule.SetAttribute("b", 2);
    // "b" was set before "a", so sorting the attributes by name would break the comparison below.
    rule.SetAttribute("a", -1);
    written.AddEntry(1);
    ASSERT_TRUE(written.Write(GetMinigameLevelPath(kRaftBuilderLevelPrefix, 0)));

    CMinigameLevelFile read;
    ASSERT_TRUE(read.Read(GetMinigameLevelPath(kRaftBuilderLevelPrefix, 0)));
    EXPECT_EQ(read.GetRoot().attributes, written.GetRoot().attributes);
    // Has to hold before the loop, which indexes both lists with one counter.
    ASSERT_EQ(read.GetChildren().size(), written.GetChildren().size());
    for (size_t i = 0; i < read.GetChildren().size(); ++i) {
        EXPECT_EQ(read.GetChildren()[i].name, written.GetChildren()[i].name) << i;
        EXPECT_EQ(read.GetChildren()[i].attributes, written.GetChildren()[i].attributes) << i;
    }
    // The record counts too: "Rule" has no leading number and gives the 0 between 7 and the last
    // entry, 1.
    EXPECT_EQ(read.GetIntegerList(), (std::vector<int>{0, -1, 12, INT_MIN, 7, 0, 1}));

    // Stray text reads as the entry 0 and is written as that entry.
    {
        CMinigameLevelFile stray;
        std::string out;
        ASSERT_TRUE(ReadText(stray, "<Level a=\"1\"><2/>oops<3/></Level>", out));
        // Writes over the very file it was read from, so the bytes checked next are the writer's
        // and no longer the fixture's.
        ASSERT_TRUE(stray.Write(GetMinigameLevelPath(kGlyphsLevelPrefix, 1)));
        EXPECT_EQ(Get("Data/MinigameLevels/Glyphs_1"),
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Level a=\"1\">\n\t<2/>\n\t<0/>\n\t<3/>\n</Level>\n\n");
    }

    // Written again from what was read: the same bytes.
    const std::string first = Get("Data/MinigameLevels/RaftBuilder_0");
    // The earlier bytes were taken before this call because it replaces the same file.
    ASSERT_TRUE(read.Write(GetMinigameLevelPath(kRaftBuilderLevelPrefix, 0)));
    EXPECT_EQ(Get("Data/MinigameLevels/RaftBuilder_0"), first);
}

// Three failures at different stages: writing the bytes, putting the file under its name, and
// making the folder. Each prints one line with the path and leaves what was there before.
TEST_F(MinigameLevelFileTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    CMinigameLevelFile file;
    file.GetRoot().SetAttribute("width", 10);
    file.GetRoot().SetAttribute("height", 10);
    // An entry takes 6 bytes with its tab and line break, so 100 of them need 600, far more than
    // the limit set below.
    for (int i = 0; i < 100; ++i) file.AddEntry(i % 2);
    const std::string path = GetMinigameLevelPath(kGlyphsLevelPrefix, 1);
    const std::string expected = "Failed to write level file : " + path + "\n";

    // The disk refuses the bytes (a file-size limit binds root too): the old file stays.
    Put("Data/MinigameLevels/Glyphs_1", kSmallLevel);
    {
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        // Only the soft limit is lowered, so it can be raised again without privileges. It also
        // binds the file that collects the captured stdout: the expected message is 60 bytes long
        // and just fits in 64.
        small.rlim_cur = 64;
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write return an error that the writer can report, so it has to be set before the
        // limit.
        const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        testing::internal::CaptureStdout();
        const bool ok = file.Write(path);
        const std::string out = testing::internal::GetCapturedStdout();
        // The limit goes back up before the signal's handler returns and before any check, so that
        // a failure message is not cut off by it.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(ok);
        EXPECT_EQ(out, expected);
    }
    EXPECT_EQ(Get("Data/MinigameLevels/Glyphs_1"), kSmallLevel);
    std::vector<std::string> left;
    // One name is expected, so the unspecified order of the listing does not matter.
    for (const auto& entry : std::filesystem::directory_iterator("Data/MinigameLevels"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{"Glyphs_1"})) << "no temporary file is left behind";

    // The level's name is taken by a folder: the rename fails, the folder stays.
    std::filesystem::create_directories("Data/MinigameLevels/Glyphs_2/inside");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(file.Write(GetMinigameLevelPath(kGlyphsLevelPrefix, 2)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to write level file : Data//MinigameLevels//Glyphs_2\n");
    // The inner folder shows that the writer did not clear the place to make its rename succeed.
    EXPECT_TRUE(std::filesystem::is_directory("Data/MinigameLevels/Glyphs_2/inside"));

    // The folder cannot be made: a file stands where it would be.
    std::filesystem::remove_all("Data");
    Put("Data", "not a folder");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(file.Write(path));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    // The file in the way is neither replaced by a folder nor changed.
    EXPECT_EQ(Get("Data"), "not a folder");
}
