// Level files of the bridge, lockpicking, move-water and raft puzzles that give more than
// their board can hold are refused, with a line naming the file, and the puzzle falls back
// as for a file it cannot read: the bridge to its column 7, the lock to its bottom row, the
// move water to its built-in level, the raft to an empty field. A numeric field of any
// puzzle whose text is no whole number (not a number, infinite, empty, beyond the int
// range) is refused naming the file and the field; so is a list entry of the bridge, lock,
// glyphs or raft whose name is no whole number ("12abc", a fraction, stray text). Only a file
// not shown at all "could not be read": a raft item or a list entry left out leaves the rest
// of the file shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "minigames/GameFolder.h"
#include "minigames/bridgebuilder/BridgeBuilderData.h"
#include "minigames/castle/CastleData.h"
#include "minigames/glyphs/GlyphsData.h"
#include "minigames/lightcave/LightCaveData.h"
#include "minigames/lockpicking/LockpickingData.h"
#include "minigames/movewater/MoveWaterData.h"
#include "minigames/raftbuilder/WireData.h"

namespace {

class OversizedPuzzleFile : public ::testing::Test {
protected:
    void SetUp() override { folder_.Open("bounds", {}); }
    void TearDown() override { folder_.Close(); }

    minigametest::GameFolder folder_;
};

// The level file written as `text`, then `read` run (it reads the file's record and tells
// whether the record holds what it should) with the reader's messages caught: its answer and
// the messages.
std::pair<bool, std::string> WriteThenRead(const std::string& file, const std::string& text,
                                           const std::function<bool()>& read) {
    std::ofstream("Data/MinigameLevels/" + file) << text;
    testing::internal::CaptureStdout();
    const bool held = read();
    return {held, testing::internal::GetCapturedStdout()};
}

std::string Repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

std::string WaterItems(int count) {
    return "<Level w=\"7\" h=\"7\">" +
           Repeat("<Item t=\"0\" m0=\"1\" m1=\"-1\" m2=\"-1\" m3=\"1\" m4=\"-1\" m5=\"-1\"/>", count) + "</Level>";
}

// `count` knots, each tied to every other: in both knots' lists, or once (`once`).
std::string TiedKnots(int count, bool once = false) {
    std::string text = "<Level>";
    for (int k = 0; k < count; ++k) {
        text += "<Item id=\"" + std::to_string(k) + "\" type=\"1\" posX=\"300\" posY=\"300\">";
        for (int j = once ? k + 1 : 0; j < count; ++j)
            if (j != k) text += "<" + std::to_string(j) + "/>";
        text += "</Item>";
    }
    return text + "</Level>";
}

TEST_F(OversizedPuzzleFile, IsRefusedNamingTheFileAndTheBuiltInLevelIsUsed) {
    struct Case {
        const char* what;
        std::string file;
        std::string text;
        std::function<bool()> fellBack;  // reads the record and tells whether it fell back
        const char* line;                // part of the line that names the file
    };
    const std::string padding = "<!--" + std::string(70 * 1024, 'x') + "-->";
    const Case cases[] = {
        {"a bridge with 200 gaps", "BridgeBuilder_1", "<Level>" + Repeat("<3/>", 200) + "</Level>",
         [] { return CBridgeBuilderData(1).columns == std::vector<int>{7}; }, "BridgeBuilder_1 lists 200 columns"},
        {"a bridge file of 70 KB", "BridgeBuilder_2", "<Level><3/>" + padding + "</Level>",
         [] { return CBridgeBuilderData(2).columns == std::vector<int>{7}; }, "BridgeBuilder_2 : larger than"},
        {"a lock with 8 tumblers", "Lockpicking_1", "<Level>" + Repeat("<2/>", 8) + "</Level>",
         [] { return CLockpickingData(1).rows == std::vector<int>{6}; }, "Lockpicking_1 names 8 tumblers"},
        {"a lock file of 70 KB", "Lockpicking_2", "<Level><2/>" + padding + "</Level>",
         [] { return CLockpickingData(2).rows == std::vector<int>{6}; }, "Lockpicking_2 : larger than"},
        {"a water board with an item more than its 49 cells", "MoveWater_1", WaterItems(kMoveWaterMaxItems + 1),
         [] { return CMoveWaterData(1).items.size() == 36u && CMoveWaterData(1).items[0]->m[0] == -1; },
         "MoveWater_1 has 50 items"},
        {"150 knots each tied to all others", "RaftBuilder_1", TiedKnots(150),
         [] { return CWireData(1).items.empty(); }, "RaftBuilder_1 : larger than"},
        {"61 points", "RaftBuilder_2",
         "<Level>" + Repeat("<Item id=\"0\" type=\"0\" posX=\"400\" posY=\"300\"/>", 61) + "</Level>",
         [] { return CWireData(2).items.empty(); }, "RaftBuilder_2 has 61 points"},
        {"a knot tied 30 times", "RaftBuilder_3",
         TiedKnots(31).substr(0, TiedKnots(31).find("</Item>") + 7) + "</Level>",
         [] { return CWireData(3).items.empty(); },
         "RaftBuilder_3 has 1 points (at most 60), 30 ties (at most 435) and a knot with 30"},
        {"30 knots tied to each other twice", "RaftBuilder_5", TiedKnots(30), [] { return CWireData(5).items.empty(); },
         "RaftBuilder_5 has 30 points (at most 60), 870 ties"},
        {"a knot numbered past the editor's ids", "RaftBuilder_6",
         "<Level><Item id=\"0\" type=\"1\" posX=\"300\" posY=\"300\"/><Item id=\"30\" type=\"1\" posX=\"600\" "
         "posY=\"300\"><0/></Item></Level>",
         [] { return CWireData(6).items.empty(); }, "RaftBuilder_6 : item 1 \"id\" is 30, not 0 to 29"},
        {"a target of id -1", "RaftBuilder_7", "<Level><Item id=\"-1\" type=\"0\" posX=\"300\" posY=\"300\"/></Level>",
         [] { return CWireData(7).items.empty(); }, "RaftBuilder_7 : item 0 \"id\" is -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [fellBack, log] = WriteThenRead(c.file, c.text, c.fellBack);
        EXPECT_TRUE(fellBack) << log;
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
    }
}

TEST_F(OversizedPuzzleFile, FilesAtTheBoundsStillLoad) {
    std::string bridge = "<Level>";
    for (int c = 0; c < 17; ++c) bridge += "<" + std::to_string(c) + "/>";
    std::ofstream("Data/MinigameLevels/BridgeBuilder_4") << bridge + "</Level>";
    EXPECT_EQ(CBridgeBuilderData(4).columns.size(), 17u);
    std::ofstream("Data/MinigameLevels/Lockpicking_4") << "<Level><0/><1/><2/><3/><4/><5/><6/></Level>";
    EXPECT_EQ(CLockpickingData(4).rows.size(), 7u);
    std::ofstream("Data/MinigameLevels/MoveWater_4") << WaterItems(kMoveWaterMaxItems);
    EXPECT_EQ(CMoveWaterData(4).items.size(), size_t(kMoveWaterMaxItems));
    EXPECT_EQ(CMoveWaterData(4).items[0]->m[0], 1);
    std::ofstream("Data/MinigameLevels/RaftBuilder_4") << TiedKnots(30, true);
    EXPECT_EQ(CWireData(4).items.size(), 30u);
}

TEST_F(OversizedPuzzleFile, ANumberThatIsNoWholeNumberIsRefusedNamingFileAndField) {
    const std::string castleItems = [] {
        const int cells[12][2] = {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2},
                                  {2, 2}, {0, 3}, {1, 3}, {2, 3}, {1, 4}, {2, 4}};
        std::string items;
        for (int n = 0; n < 12; ++n)
            items += "<Item type=\"2\" number=\"" + std::string(n == 4 ? "nan" : std::to_string(n)) + "\" x=\"" +
                     std::to_string(cells[n][0]) + "\" y=\"" + std::to_string(cells[n][1]) + "\"/>";
        return items;
    }();
    struct Case {
        const char* what;
        std::string file;
        std::string text;
        std::function<bool()> fellBack;
        const char* field;  // the refused attribute, its element and its text
    };
    const Case cases[] = {
        {"a castle item numbered nan", "Castle_1",
         "<Level w=\"3\" h=\"5\"><Items>" + castleItems + "</Items><Rules/></Level>",
         [] { return CCastleData(1).clues.size() == 1u; }, "\"number\" of \"Item\" is \"nan\""},
        {"a castle card at 2^40", "Castle_2",
         "<Level w=\"3\" h=\"5\"><Items/><Rules><Rule tAB=\"0\" tBC=\"0\" iA=\"1\" iB=\"2\" iC=\"-1\" "
         "x=\"1099511627776\" "
         "y=\"6\"/></Rules></Level>",
         [] { return CCastleData(2).items.size() == 12u; }, "\"x\" of \"Rule\" is \"1099511627776\""},
        {"a water side of inf", "MoveWater_1",
         "<Level w=\"7\" h=\"7\">" +
             Repeat("<Item t=\"0\" m0=\"inf\" m1=\"-1\" m2=\"-1\" m3=\"1\" m4=\"-1\" m5=\"-1\"/>", 25) + "</Level>",
         [] { return CMoveWaterData(1).builtIn; }, "\"m0\" of \"Item\" is \"inf\""},
        {"a raft knot at posX nan", "RaftBuilder_1",
         "<Level><Item id=\"0\" type=\"1\" posX=\"nan\" posY=\"300\"/><Item id=\"1\" type=\"1\" posX=\"600\" "
         "posY=\"300\"/></Level>",
         [] { return CWireData(1).items.size() == 1u; }, "\"posX\" of \"Item\" is \"nan\""},
        {"a glyph board of -inf columns", "Glyphs_1", "<Level width=\"-inf\" height=\"2\"><1/></Level>",
         [] { return CGlyphsData(1).width == 10; }, "\"width\" of \"Level\" is \"-inf\""},
        {"a light cave start without a number", "LightCave_1",
         "<Level startPointX=\"\" startPointY=\"1\" startDirectionX=\"1\" startDirectionY=\"0\" endPointX=\"5\" "
         "endPointY=\"5\" "
         "endDirection=\"0\"/>",
         [] { return CLightCaveData(1).startPoint.x == 150.0f; }, "\"startPointX\" of \"Level\" is \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [fellBack, log] = WriteThenRead(c.file, c.text, c.fellBack);
        EXPECT_TRUE(fellBack) << log;
        EXPECT_NE(log.find(std::string("attribute ") + c.field + ", not a whole number"), std::string::npos) << log;
        // The raft shows its field without the item.
        const bool shown = c.file.rfind("RaftBuilder", 0) == 0;
        EXPECT_EQ(log.find("Could not read Data//MinigameLevels//" + c.file) == std::string::npos, shown) << log;
    }
}

TEST_F(OversizedPuzzleFile, AListEntryThatIsNoWholeNumberIsRefusedNamingFileAndEntry) {
    struct Case {
        const char* what;
        std::string file;
        std::string text;
        std::function<bool()> read;  // reads the record and tells whether it holds what it should
        const char* entry;           // the refused entry: its place, its list and its text
    };
    const Case cases[] = {
        {"a bridge column 12abc", "BridgeBuilder_1", "<Level><4/><12abc/><6/></Level>",
         [] {
             return CBridgeBuilderData(1).columns == std::vector<int>{4, 6};
         },
         "entry 1 of \"Level\" is \"12abc\""},
        {"a bridge column beyond the int range", "BridgeBuilder_2", "<Level><4294967300/><2/></Level>",
         [] { return CBridgeBuilderData(2).columns == std::vector<int>{2}; }, "entry 0 of \"Level\" is \"4294967300\""},
        {"a bridge entry of stray text", "BridgeBuilder_3", "<Level><5/>oops</Level>",
         [] { return CBridgeBuilderData(3).columns == std::vector<int>{5}; }, "entry 1 of \"Level\" is \"\""},
        {"a lock row 2.5", "Lockpicking_1", "<Level><5/><2.5/></Level>",
         [] { return CLockpickingData(1).rows == std::vector<int>{5}; }, "entry 1 of \"Level\" is \"2.5\""},
        {"a glyph cell 1e3", "Glyphs_1", "<Level width=\"2\" height=\"1\"><1/><1e3/></Level>",
         [] {
             const CGlyphsData glyphs(1);
             return glyphs.width == 10 && std::count(glyphs.cells.begin(), glyphs.cells.end(), 0) == 100;
         },
         "entry 1 of \"Level\" is \"1e3\""},
        {"a raft tie x1", "RaftBuilder_1",
         "<Level><Item id=\"0\" type=\"1\" posX=\"300\" posY=\"300\"/><Item id=\"1\" type=\"1\" posX=\"600\" "
         "posY=\"300\"><0/><x1/></Item><Item id=\"2\" type=\"1\" posX=\"600\" posY=\"500\"/></Level>",
         [] {
             const CWireData raft(1);
             return raft.items.size() == 3u && raft.items[1]->links == std::vector<int>{0};
         },
         "entry 1 of item 1 is \"x1\""},
        {"a raft tie without its knot", "RaftBuilder_2",
         "<Level><Item id=\"0\" type=\"1\" posX=\"300\" posY=\"300\"/><Item id=\"1\" type=\"1\" posX=\"600\" "
         "posY=\"300\">2</Item></Level>",
         [] {
             const CWireData raft(2);
             return raft.items.size() == 2u && raft.items[1]->links.empty();
         },
         "entry 0 of item 1 is \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [read, log] = WriteThenRead(c.file, c.text, c.read);
        EXPECT_TRUE(read) << log;
        EXPECT_NE(log.find(std::string(c.entry) + ", not a whole number"), std::string::npos) << log;
        // The glyphs fall back to their empty level; the others show the rest of the list.
        const bool shown = c.file.rfind("Glyphs", 0) != 0;
        EXPECT_EQ(log.find("Could not read Data//MinigameLevels//" + c.file) == std::string::npos, shown) << log;
    }
}

}  // namespace
