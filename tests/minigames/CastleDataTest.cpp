// The castle's level file: the exact bytes written and their round trip, children read
// whatever their names, empty lists, the built-in level for a missing file, levels that do
// not fit the board (reported, the built-in level instead), and the nine relations over
// pairs of cells.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "minigames/castle/CastleData.h"
#include "minigames/castle/CastleRule.h"

namespace {

// Runs the castle's level reader and writer on real files and compares the results with the
// built-in level. The fixture makes a fresh temporary folder the working directory, because the
// level paths are relative, and goes back afterwards. A test usually puts raw XML in a numbered
// file, constructs the level data from that number with standard output captured, then checks both
// the data and the report. A refused file shows in two ways: the data equals the built-in level
// and the log says why. The relation test at the end works on plain cells and needs no folder.
class CastleLevelFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TestPaths::MakeTempFolder("castle_levels");
        ASSERT_FALSE(dir_.empty());
        // Kept before the switch, since TearDown has no other way back to the folder the test
        // program started in.
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        std::filesystem::create_directories("Data/MinigameLevels");
    }
    void TearDown() override {
        // Leave the folder before deleting it: some platforms refuse to remove the current
        // directory, and the next test needs a working directory that exists.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    static void Put(int level, const std::string& bytes) {
        // The stream is a temporary, so the file is flushed and closed when this statement ends
        // and a Read right after it sees all the bytes. Binary mode keeps line ends as given.
        std::ofstream("Data/MinigameLevels/Castle_" + std::to_string(level), std::ios::binary) << bytes;
    }
    static std::string Get(int level) {
        std::ifstream in("Data/MinigameLevels/Castle_" + std::to_string(level), std::ios::binary);
        // The empty braces make the end-of-stream iterator. A file that could not be opened gives
        // an empty string, not an error.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Reads level n; the reader's output goes to `log`.
    static CCastleData Read(int level, std::string& log) {
        // The capture has to be ended before another one starts, so both calls stay in this
        // function. `log` is replaced on each call and holds the output of the latest read only.
        testing::internal::CaptureStdout();
        CCastleData data(level);
        log = testing::internal::GetCapturedStdout();
        return data;
    }
    static std::string Items(const std::string& body) { return "<Items>" + body + "</Items>"; }
    // The twelve places, item n on the n-th in reading order: the elements, and as one
    // "Items" element.
    static std::string FullItems(const std::string& tag = "Item") {
        // Column and row of each place. The board has 3 x 5 = 15 cells but 12 places: (0, 0), (2,
        // 0) and (0, 4) are holes. Tests edit the text by searching for these coordinates, so the
        // first item must stay on (1, 0) and the last on (2, 4).
        const int cells[12][2] = {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2},
                                  {2, 2}, {0, 3}, {1, 3}, {2, 3}, {1, 4}, {2, 4}};
        std::string body;
        for (int n = 0; n < 12; ++n)
            body += "<" + tag + " type=\"2\" number=\"" + std::to_string(n) + "\" x=\"" + std::to_string(cells[n][0]) +
                    "\" y=\"" + std::to_string(cells[n][1]) + "\"/>";
        return body;
    }
    // `tag` changes the name of the child elements only; the attributes and the enclosing "Items"
    // stay the same.
    static std::string FullBoard(const std::string& tag = "Item") { return Items(FullItems(tag)); }
    // A "Rules" element of n clues.
    static std::string ManyRules(int n) {
        std::string body;
        // The clues are identical and each is acceptable by itself, so a refusal can come only
        // from how many there are.
        for (int i = 0; i < n; ++i) body += "<Rule tAB=\"3\" tBC=\"0\" iA=\"1\" iB=\"2\" iC=\"-1\" x=\"5\" y=\"6\"/>";
        return "<Rules>" + body + "</Rules>";
    }
    // The single clue tells the levels apart: no text written by hand in these tests has relation
    // 4 between items 9 and 8 at (1200, 300). Item cells and the satisfied flag are not compared.
    static bool IsDefault(const CCastleData& data) {
        return data.width == 3 && data.height == 5 && data.items.size() == 12 && data.clues.size() == 1 &&
               data.clues[0]->relationAB == 4 && data.clues[0]->a == 9 && data.clues[0]->b == 8 &&
               data.clues[0]->c == -1 && data.clues[0]->x == 1200 && data.clues[0]->y == 300;
    }
    // Level 3 written as `text` reads as the built-in level, with a report that names the
    // file and holds `words`.
    static void ExpectRefused(const std::string& text, const std::string& words) {
        // Each call overwrites the same file, so cases run one after another without leftovers.
        Put(3, text);
        std::string log;
        EXPECT_TRUE(IsDefault(Read(3, log)));
        // The report spells the path with doubled slashes, which name the same file that Put
        // writes with single ones.
        EXPECT_NE(log.find("Data//MinigameLevels//Castle_3"), std::string::npos) << log;
        EXPECT_NE(log.find(words), std::string::npos) << log;
    }
    std::filesystem::path dir_, old_;
};

}  // namespace

TEST_F(CastleLevelFile, WritesTheLevelAndReadsItBack) {
    std::string log;
    CCastleData data = Read(6, log);  // no file yet: the built-in level
    ASSERT_TRUE(IsDefault(data));
    // The changes that follow each leave a mark to look for: the width in the header, the type in
    // the first item line, and a second clue after the built-in one.
    data.width = 4;
    data.items[0]->type = 1;
    data.clues[0]->satisfied = true;
    // The values go in by position: both relations, the three items, the satisfied flag, then x
    // and y. The third item here is 0, a real item; "no third item" is -1, so this clue also shows
    // that 0 is not taken for none.
    data.clues.push_back(std::make_shared<CCastleRuleData>(CCastleRuleData{0, 5, 1, 2, 0, false, 990, 40}));
    ASSERT_TRUE(data.Save());

    const std::string text = Get(6);
    // Cuts the text before the first item line. The search includes the space after "Item", so the
    // "Items" line stays in the compared part.
    EXPECT_EQ(text.substr(0, text.find("\t\t<Item ")),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Level w=\"4\" h=\"5\">\n\t<Items>\n");
    EXPECT_NE(text.find("\t\t<Item type=\"1\" number=\"0\" x=\"1\" y=\"0\"/>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t</Items>\n\t<Rules>\n\t\t<Rule tAB=\"4\" tBC=\"0\" iA=\"9\" iB=\"8\" iC=\"-1\" x=\"1200\" "
                        "y=\"300\"/>\n\t\t<Rule tAB=\"0\" tBC=\"5\" iA=\"1\" iB=\"2\" iC=\"0\" x=\"990\" y=\"40\"/>\n"
                        "\t</Rules>\n</Level>\n"),
              std::string::npos)
        << text;

    // A board of 4 columns is written as it stands but read back refused; at 3 columns the
    // level comes back whole.
    EXPECT_TRUE(IsDefault(Read(6, log)));
    EXPECT_NE(log.find("4 x 5"), std::string::npos) << log;
    // Only the width is put back. The changed item type and the second clue stay, and Save
    // replaces the refused file.
    data.width = 3;
    ASSERT_TRUE(data.Save());
    const CCastleData back = Read(6, log);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 5);
    // Fatal on a mismatch, because the loop indexes both lists by the same number.
    ASSERT_EQ(back.items.size(), data.items.size());
    for (size_t i = 0; i < back.items.size(); ++i) {
        EXPECT_EQ(back.items[i]->type, data.items[i]->type) << i;
        EXPECT_EQ(back.items[i]->number, data.items[i]->number) << i;
        EXPECT_EQ(back.items[i]->x, data.items[i]->x) << i;
        EXPECT_EQ(back.items[i]->y, data.items[i]->y) << i;
    }
    // Must stop the test on failure: the next line dereferences the second clue.
    ASSERT_EQ(back.clues.size(), 2u);
    const CCastleRuleData& clue = *back.clues[1];
    // Compared as one list, so a failure prints all seven fields together and a swapped pair is
    // easy to spot.
    EXPECT_EQ(std::vector<int>({clue.relationAB, clue.relationBC, clue.a, clue.b, clue.c, clue.x, clue.y}),
              std::vector<int>({0, 5, 1, 2, 0, 990, 40}));
    EXPECT_FALSE(back.clues[0]->satisfied) << "a clue always reads as not satisfied";
}

TEST_F(CastleLevelFile, ReadsChildrenWhateverTheirNamesAndEmptyClueLists) {
    std::string log;
    Put(1, "<Level w=\"3\" h=\"5\">" + FullBoard("Knight") +
               "<Rules><Clue tAB=\"8\" tBC=\"0\" iA=\"1\" iB=\"3\" iC=\"-1\" x=\"5\" y=\"6\"/></Rules></Level>");
    const CCastleData odd = Read(1, log);
    EXPECT_EQ(odd.items.size(), 12u) << log;
    ASSERT_EQ(odd.clues.size(), 1u);
    EXPECT_EQ(odd.clues[0]->relationAB, 8);
    // Twelve items and one clue are also the built-in counts. Relation 8 in place of 4 is what
    // proves that the file was used.
    EXPECT_FALSE(IsDefault(odd));

    // Without a clue the level would be won as it opens: refused.
    Put(2, "<Level w=\"3\" h=\"5\">" + FullBoard() + "<Rules/></Level>");
    const CCastleData noClues = Read(2, log);
    EXPECT_TRUE(IsDefault(noClues));
    EXPECT_NE(log.find("no clue: the level would open solved"), std::string::npos) << log;
}

// Each text starts from a full, acceptable 3 x 5 level and breaks its size, its lists or its
// structure. The words looked for in the report tie the refusal to that fault, since falling back
// to the built-in level alone would not tell one reason from another.
TEST_F(CastleLevelFile, ALevelThatDoesNotFitTheBoardIsReportedAndTheBuiltInOneUsed) {
    const std::string rules = "<Rules><Rule tAB=\"0\" tBC=\"0\" iA=\"1\" iB=\"2\" iC=\"-1\" x=\"5\" y=\"6\"/></Rules>";
    const std::string one = "<Item type=\"2\" number=\"0\" x=\"1\" y=\"0\"/>";
    std::string full = FullBoard();
    std::string onHole = full;
    // The searched text is 11 characters long, hence the count. It moves item 0 from (1, 0) onto
    // the hole at (0, 0).
    onHole.replace(onHole.find("x=\"1\" y=\"0\""), 11, "x=\"0\" y=\"0\"");
    std::string doubled = full;
    // Item 11 moves from (2, 4) onto item 10's cell (1, 4). This leaves (2, 4) empty as well, but
    // the case asks for the report to name the shared cell.
    doubled.replace(doubled.find("x=\"2\" y=\"4\""), 11, "x=\"1\" y=\"4\"");
    std::string beyond = full;
    beyond.replace(beyond.find("x=\"2\" y=\"4\""), 11, "x=\"7\" y=\"9\"");
    std::string noNumber = full;
    // The leading space is part of the 11 characters, so the element stays well formed. The
    // closing quote makes the match item 3 alone.
    noNumber.replace(noNumber.find(" number=\"3\""), 11, "");
    struct Case {
        const char* name;
        std::string text;
        const char* report;
    };
    // The thirteenth item reuses number 0 and cell (1, 0), yet the report has to give the count.
    // The sizes with millions of rows must likewise be reported as sizes, with the row number
    // printed in full.
    const Case cases[] = {
        {"too narrow", "<Level w=\"2\" h=\"5\">" + full + rules + "</Level>", "2 x 5"},
        {"wider than the castle", "<Level w=\"5\" h=\"6\">" + full + rules + "</Level>", "5 x 6"},
        {"five million rows", "<Level w=\"3\" h=\"5000000\">" + full + rules + "</Level>", "3 x 5000000"},
        {"two hundred million rows", "<Level w=\"3\" h=\"200000000\">" + full + rules + "</Level>", "3 x 200000000"},
        {"more items than places", "<Level w=\"3\" h=\"5\">" + Items(FullItems() + one) + rules + "</Level>",
         "13 items"},
        {"more clues than cards", "<Level w=\"3\" h=\"5\">" + full + ManyRules(13) + "</Level>", "13 clues"},
        {"too short", "<Level w=\"3\" h=\"4\">" + full + rules + "</Level>", "3 x 4"},
        {"an item where no place is", "<Level w=\"3\" h=\"5\">" + onHole + rules + "</Level>", "(0, 0)"},
        {"an item beyond the board", "<Level w=\"3\" h=\"5\">" + beyond + rules + "</Level>", "(7, 9)"},
        {"two items on one cell", "<Level w=\"3\" h=\"5\">" + doubled + rules + "</Level>", "(1, 4)"},
        {"a place left empty", "<Level w=\"3\" h=\"5\">" + Items(one) + rules + "</Level>", "empty"},
        {"no items at all", "<Level w=\"3\" h=\"5\"><Items/>" + rules + "</Level>", "empty"},
        {"a missing attribute", "<Level w=\"3\" h=\"5\">" + noNumber + rules + "</Level>", "number"},
        {"no size", "<Level>" + full + rules + "</Level>", "\"w\""},
        {"no clue list", "<Level w=\"3\" h=\"5\">" + full + "</Level>", "Rules"},
        {"not XML", "<Level w=\"3\" h=\"5\"><Items>", "Error parsing xml"},
    };
    for (const Case& c : cases) {
        // The checks sit in a shared helper, so without the trace a failure would not say which
        // case it belongs to.
        SCOPED_TRACE(c.name);
        ExpectRefused(c.text, c.report);
    }
    // As many clues as the cards' column holds are fine.
    Put(4, "<Level w=\"3\" h=\"5\">" + full + ManyRules(CCastleData::kMaxClues) + "</Level>");
    std::string log;
    const CCastleData most = Read(4, log);
    EXPECT_EQ(most.clues.size(), size_t(CCastleData::kMaxClues)) << log;
    // An accepted file is read without any output, so an empty log means that the built-in level
    // was not substituted.
    EXPECT_TRUE(log.empty()) << log;
}

// Here the board and the lists fit, and one value is out of range, or in one case a group of
// values disagrees. The report must give the list, the index from 0, the attribute and the value.
TEST_F(CastleLevelFile, AValueThePuzzleCannotShowOrPlayIsRefusedNamingTheField) {
    const std::string rule = "<Rule tAB=\"0\" tBC=\"0\" iA=\"1\" iB=\"2\" iC=\"-1\" x=\"5\" y=\"6\"/>";
    // The level with one value of its first item or of its one clue replaced.
    auto withItem = [&](const std::string& from, const std::string& to) {
        // The first match is replaced, which is item 0 even for text that all items share, such as
        // the type. `from` must occur in the text: otherwise the position is invalid and replace
        // throws.
        std::string items = FullBoard();
        items.replace(items.find(from), from.size(), to);
        return "<Level w=\"3\" h=\"5\">" + items + "<Rules>" + rule + "</Rules></Level>";
    };
    auto withClue = [&](const std::string& from, const std::string& to) {
        // The clue is edited before it joins the level, so a search for an attribute such as x
        // cannot hit an item.
        std::string clue = rule;
        clue.replace(clue.find(from), from.size(), to);
        return "<Level w=\"3\" h=\"5\">" + FullBoard() + "<Rules>" + clue + "</Rules></Level>";
    };
    struct Case {
        const char* name;
        std::string text;
        const char* report;
    };
    // Most values lie just outside their range: the items are 0 to 11, so 12 is refused, and -1
    // stands for no third item, so -2 is the first bad one. The case with several values names
    // item 3 as third while its relation is -1.
    const Case cases[] = {
        {"a relation the castle does not have", withClue("tAB=\"0\"", "tAB=\"99\""), "clue 0 \"tAB\" is 99"},
        {"a negative relation", withClue("tAB=\"0\"", "tAB=\"-1\""), "clue 0 \"tAB\" is -1"},
        {"a second relation beyond 8", withClue("tBC=\"0\"", "tBC=\"9\""), "clue 0 \"tBC\" is 9"},
        {"a third item without its relation",
         withClue("tBC=\"0\" iA=\"1\" iB=\"2\" iC=\"-1\"", "tBC=\"-1\" iA=\"1\" iB=\"2\" iC=\"3\""),
         "clue 0 \"tBC\" is -1"},
        {"a clue of an item no picture shows", withClue("iB=\"2\"", "iB=\"12\""), "clue 0 \"iB\" is 12"},
        {"a third item below -1", withClue("iC=\"-1\"", "iC=\"-2\""), "clue 0 \"iC\" is -2"},
        {"a card far off the screen", withClue("x=\"5\"", "x=\"2147483647\""), "clue 0 \"x\" is 2147483647"},
        {"the largest item number", withItem("number=\"0\"", "number=\"2147483647\""),
         "item 0 \"number\" is 2147483647"},
        {"a negative item number", withItem("number=\"0\"", "number=\"-3\""), "item 0 \"number\" is -3"},
        {"a slot kind below objects", withItem("type=\"2\"", "type=\"-5\""), "item 0 \"type\" is -5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Putting the file name directly before the words requires the report to open with this
        // fault, not merely mention it somewhere.
        ExpectRefused(c.text, "Castle_3 : " + std::string(c.report));
    }
    // The limits themselves are fine: relation 8, item 11, a three-item clue.
    Put(4, withClue("tAB=\"0\" tBC=\"0\" iA=\"1\" iB=\"2\" iC=\"-1\"",
                    "tAB=\"8\" tBC=\"8\" iA=\"11\" iB=\"0\" iC=\"10\""));
    std::string log;
    const CCastleData edge = Read(4, log);
    EXPECT_TRUE(log.empty()) << log;
    ASSERT_EQ(edge.clues.size(), 1u);
    // The built-in level has one clue too, so the relation is checked: 8 comes from the file, 4
    // would be the built-in clue.
    EXPECT_EQ(edge.clues[0]->relationAB, 8);
}

// The only clue asks for relation 4 from item 9 to item 8, which needs 8 directly below 9. They
// start side by side at (2, 3) and (1, 3), so it does not hold; item 8 would have to be at (2, 4).
TEST_F(CastleLevelFile, TheBuiltInLevelIsNotSolvedAsItOpens) {
    std::string log;
    const CCastleData data = Read(12, log);
    EXPECT_NE(log.find("Data//MinigameLevels//Castle_12"), std::string::npos);
    ASSERT_TRUE(IsDefault(data));
    EXPECT_EQ(data.items[9]->number, 9);
    EXPECT_EQ(glm::ivec2(data.items[9]->x, data.items[9]->y), glm::ivec2(2, 3));
    EXPECT_EQ(glm::ivec2(data.items[8]->x, data.items[8]->y), glm::ivec2(1, 3));
    EXPECT_FALSE(CastleRelationHolds(4, {2, 3}, {1, 3}));
    // With type 2 on every place, the swap restrictions of the other kinds play no part in the
    // built-in level.
    for (const auto& item : data.items) EXPECT_EQ(item->type, 2);
}

TEST(CastleRelations, HoldBetweenCellsAsTheirNamesSay) {
    struct Case {
        int relation;
        // Order matters for the directed relations, and rows grow downwards: relation 4 holds from
        // (1, 1) to (1, 2) but not back.
        glm::ivec2 p, q;
        bool holds;
    };
    const glm::ivec2 none = kCastleNoCell;
    // Near misses separate similar relations: from (0, 1) to (2, 1), relation 0 fails because it
    // wants the next column, while 1 and 2 hold. Relation 3 needs different rows and 7 different
    // columns, so (-1, -1) against (0, 1) satisfies both. Relation 8 accepts neighbours along a
    // row or column, in either order, but neither a diagonal nor the same cell.
    const Case cases[] = {
        {0, {0, 1}, {1, 1}, true},
        {0, {1, 1}, {0, 1}, false},
        {0, {0, 1}, {2, 1}, false},
        {1, {0, 1}, {2, 1}, true},
        {1, {2, 1}, {0, 1}, false},
        {1, {0, 1}, {1, 1}, false},
        {2, {0, 1}, {2, 1}, true},
        {2, {2, 1}, {0, 1}, false},
        {2, {0, 1}, {2, 2}, false},
        {3, {1, 1}, {1, 2}, true},
        {3, {2, 4}, {0, 1}, true},
        {3, {0, 3}, {2, 3}, false},
        {4, {1, 1}, {1, 2}, true},
        {4, {1, 2}, {1, 1}, false},
        {4, {1, 1}, {2, 2}, false},
        {5, {1, 1}, {1, 3}, true},
        {5, {1, 3}, {1, 1}, false},
        {5, {1, 1}, {1, 2}, false},
        {6, {1, 0}, {1, 4}, true},
        {6, {1, 4}, {1, 0}, false},
        {6, {1, 0}, {2, 4}, false},
        {7, {0, 1}, {1, 1}, true},
        {7, {1, 1}, {1, 3}, false},
        {8, {1, 2}, {1, 3}, true},
        {8, {0, 2}, {1, 2}, true},
        {8, {1, 2}, {0, 2}, true},
        {8, {0, 1}, {1, 2}, false},
        {8, {1, 1}, {1, 1}, false},
        // An item on no slot stands at (-1, -1).
        {3, none, {0, 1}, true},
        {7, none, {0, 1}, true},
        {3, none, none, false},
        {8, none, none, false},
        {0, none, none, false},
        {8, none, {0, 0}, false},
        // No such relation.
        {9, {0, 1}, {1, 1}, false},
        {-1, {1, 1}, {1, 2}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CastleRelationHolds(c.relation, c.p, c.q), c.holds)
            << c.relation << " (" << c.p.x << ", " << c.p.y << ") (" << c.q.x << ", " << c.q.y << ")";
}
