// What the puzzle readers refuse in a level file whose numbers parse: a light-cave or
// move-water value beyond what the board can hold (a place off the cave, a side value no pipe
// has), and a level that would open solved (a bridge without a gap, a castle without a clue,
// a card that names one item twice). Each is refused with a "[fault]" line naming the file
// and the field, and the built-in level is played. A file that is still shown, without what
// was left out, is reported as such: only a file not shown says "Could not read".
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Node.h"
#include "minigames/GameFolder.h"
#include "minigames/bridgebuilder/BridgeBuilderData.h"
#include "minigames/castle/CastleData.h"
#include "minigames/lightcave/LightCaveData.h"
#include "minigames/lockpicking/LockpickingData.h"
#include "minigames/movewater/MoveWaterData.h"
#include "minigames/raftbuilder/RaftBuilderCore.h"
#include "minigames/raftbuilder/WireData.h"

namespace {

class PuzzleFileValues : public ::testing::Test {
protected:
    void SetUp() override { folder_.Open("values", {}); }
    void TearDown() override { folder_.Close(); }

    // The file written as `text`, then `read` run with the reader's lines caught.
    static std::string WriteThenRead(const std::string& file, const std::string& text,
                                     const std::function<void()>& read) {
        std::ofstream("Data/MinigameLevels/" + file) << text;
        testing::internal::CaptureStdout();
        read();
        return testing::internal::GetCapturedStdout();
    }

    minigametest::GameFolder folder_;
};

// A light cave whose one attribute `key` (of "Level", or of its one mirror) has the text `value`.
std::string Cave(const std::string& key, const std::string& value) {
    std::vector<std::pair<std::string, std::string>> level = {
        {"startPointX", "40"}, {"startPointY", "200"}, {"startDirectionX", "1"}, {"startDirectionY", "0"},
        {"endPointX", "1150"}, {"endPointY", "560"},   {"endDirection", "0"}};
    std::pair<std::string, std::string> mirror[] = {{"posX", "600"}, {"posY", "200"}};
    for (auto& [k, v] : level)
        if (k == key) v = value;
    for (auto& [k, v] : mirror)
        if (k == key) v = value;
    std::string text = "<Level";
    for (const auto& [k, v] : level) text += " " + k + "=\"" + v + "\"";
    return text + "><Item posX=\"" + mirror[0].second + "\" posY=\"" + mirror[1].second + "\"/></Level>";
}

// A move-water level of 25 pipes, the 7th with `key` set to `value`.
std::string Yard(const std::string& key, const std::string& value) {
    std::string text = "<Level w=\"7\" h=\"7\">";
    for (int k = 0; k < 25; ++k) {
        std::string item = "<Item t=\"0\" m0=\"1\" m1=\"-1\" m2=\"-1\" m3=\"1\" m4=\"-1\" m5=\"-1\"/>";
        if (k == 6) {
            const size_t at = item.find(" " + key + "=\"") + key.size() + 3;
            item.replace(at, item.find('"', at) - at, value);
        }
        text += item;
    }
    return text + "</Level>";
}

bool CaveIsBuiltIn() {
    const CLightCaveData cave(1);
    return cave.builtIn && cave.startPoint == glm::vec2(150.0f, 150.0f) && cave.items.size() == 3u;
}

bool YardIsBuiltIn() {
    const CMoveWaterData yard(1);
    return yard.builtIn && yard.items.size() == 36u && yard.items[0]->m[0] == -1;
}

TEST_F(PuzzleFileValues, AValueBeyondTheCaveOrTheYardIsRefusedNamingFileAndField) {
    struct Case {
        std::string file;
        std::string text;
        std::function<bool()> builtIn;
        const char* line;  // after "[fault] <kind> level Data//MinigameLevels//<file> : "
    };
    const Case cases[] = {
        {"LightCave_1", Cave("startPointX", "-2147483648"), CaveIsBuiltIn,
         "\"startPointX\" is -2147483648, not 0 to 1366"},
        {"LightCave_1", Cave("startPointY", "769"), CaveIsBuiltIn, "\"startPointY\" is 769, not 0 to 768"},
        {"LightCave_1", Cave("startDirectionX", "1000000"), CaveIsBuiltIn,
         "\"startDirectionX\" is 1000000, not -1366 to 1366"},
        {"LightCave_1", Cave("startDirectionX", "0"), CaveIsBuiltIn, "the start direction"},
        {"LightCave_1", Cave("endPointX", "-99999"), CaveIsBuiltIn, "\"endPointX\" is -99999, not 0 to 1366"},
        {"LightCave_1", Cave("endDirection", "100000"), CaveIsBuiltIn, "\"endDirection\" is 100000, not -360 to 360"},
        {"LightCave_1", Cave("posX", "-99999"), CaveIsBuiltIn, "mirror 0 \"posX\" is -99999, not 0 to 1366"},
        {"LightCave_1", Cave("posY", "1e30"), nullptr, nullptr},  // reads as 1: inside the cave
        {"MoveWater_1", Yard("t", "-99999"), YardIsBuiltIn, "item 6 \"t\" is -99999, not -1 to 1"},
        {"MoveWater_1", Yard("t", "2"), YardIsBuiltIn, "item 6 \"t\" is 2, not -1 to 1"},
        {"MoveWater_1", Yard("m3", "-99999"), YardIsBuiltIn, "item 6 \"m3\" is -99999, not -1 to 4"},
        {"MoveWater_1", Yard("m5", "5"), YardIsBuiltIn, "item 6 \"m5\" is 5, not -1 to 4"},
        {"MoveWater_1", Yard("m5", "4"), nullptr, nullptr},  // an outlet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const bool cave = c.file.rfind("LightCave", 0) == 0;
        bool builtIn = false;
        const std::string log = WriteThenRead(c.file, c.text, [&] {
            builtIn = c.builtIn ? c.builtIn() : (cave ? CLightCaveData(1).builtIn : CMoveWaterData(1).builtIn);
        });
        if (!c.line) {
            EXPECT_FALSE(builtIn) << log;
            EXPECT_EQ(log, "");
            continue;
        }
        EXPECT_TRUE(builtIn) << log;
        const std::string head =
            std::string("[fault] ") + (cave ? "LightCave" : "Move-water") + " level Data//MinigameLevels//" + c.file;
        EXPECT_NE(log.find(head + " : " + c.line), std::string::npos) << log;
    }
}

TEST_F(PuzzleFileValues, ALevelThatWouldOpenSolvedIsRefused) {
    const std::string items = [] {
        const int cells[12][2] = {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2},
                                  {2, 2}, {0, 3}, {1, 3}, {2, 3}, {1, 4}, {2, 4}};
        std::string text;
        for (int n = 0; n < 12; ++n)
            text += "<Item type=\"2\" number=\"" + std::to_string(n) + "\" x=\"" + std::to_string(cells[n][0]) +
                    "\" y=\"" + std::to_string(cells[n][1]) + "\"/>";
        return text;
    }();
    const std::string castle = "<Level w=\"3\" h=\"5\"><Items>" + items + "</Items>";
    struct Case {
        const char* what;
        std::string file;
        std::string text;
        std::function<bool()> builtIn;
        const char* line;
    };
    const Case cases[] = {
        {"a bridge whose gaps are all unreadable", "BridgeBuilder_1", "<Level><x3/><17/><-1/></Level>",
         [] { return CBridgeBuilderData(1).columns == std::vector<int>{7}; },
         "[fault] BridgeBuilder level Data//MinigameLevels//BridgeBuilder_1 names no gap in the deck, so it would "
         "open solved"},
        {"a bridge without a gap", "BridgeBuilder_2", "<Level/>",
         [] { return CBridgeBuilderData(2).columns == std::vector<int>{7}; }, "BridgeBuilder_2 names no gap"},
        {"a castle without a clue", "Castle_1", castle + "<Rules/></Level>", [] { return CCastleData(1).builtIn; },
         "[fault] Castle level Data//MinigameLevels//Castle_1 : no clue: the level would open solved"},
        {"a card naming one item twice", "Castle_2",
         castle + "<Rules><Rule tAB=\"4\" tBC=\"0\" iA=\"9\" iB=\"9\" iC=\"-1\" x=\"1200\" y=\"300\"/></Rules></Level>",
         [] { return CCastleData(2).builtIn; },
         "[fault] Castle level Data//MinigameLevels//Castle_2 : clue 0 names item 9 twice"},
        {"a card naming its third item twice", "Castle_3",
         castle + "<Rules><Rule tAB=\"4\" tBC=\"0\" iA=\"1\" iB=\"9\" iC=\"9\" x=\"1200\" y=\"300\"/></Rules></Level>",
         [] { return CCastleData(3).builtIn; }, "clue 0 names item 9 twice"},
        {"a card of three items, each once", "Castle_4",
         castle + "<Rules><Rule tAB=\"4\" tBC=\"0\" iA=\"1\" iB=\"9\" iC=\"2\" x=\"1200\" y=\"300\"/></Rules></Level>",
         [] { return !CCastleData(4).builtIn; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool held = false;
        const std::string log = WriteThenRead(c.file, c.text, [&] { held = c.builtIn(); });
        EXPECT_TRUE(held) << log;
        if (c.line) {
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

// Every refusal is a fault line; a file shown without what was refused does not say "Could not
// read".
TEST_F(PuzzleFileValues, EveryRefusalIsMarkedAndOnlyAFileNotShownCouldNotBeRead) {
    struct Case {
        const char* what;
        std::string file;
        std::string text;
        std::function<void()> read;
        const char* line;  // the refusal, after "[fault] "
        bool shown;        // the file is shown without what was refused
    };
    const std::string knots = "<Item id=\"0\" type=\"1\" posX=\"300\" posY=\"300\"/>";
    const Case cases[] = {
        {"a raft item without posY", "RaftBuilder_1",
         "<Level>" + knots + "<Item id=\"1\" type=\"1\" posX=\"600\" posy=\"300\"/></Level>",
         [] { EXPECT_EQ(CWireData(1).items.size(), 1u); },
         "Raft level Data//MinigameLevels//RaftBuilder_1 : item 1 is left out: no attribute \"posY\" in \"Item\"",
         true},
        {"a raft tie x1", "RaftBuilder_2",
         "<Level>" + knots + "<Item id=\"1\" type=\"1\" posX=\"6\" posY=\"3\"><x1/></Item></Level>",
         [] { EXPECT_EQ(CWireData(2).items.size(), 2u); },
         "Level file Data//MinigameLevels//RaftBuilder_2 : entry 0 of item 1 is \"x1\", not a whole number; it is "
         "left out",
         true},
        {"a raft tie to no knot", "RaftBuilder_3",
         "<Level>" + knots + "<Item id=\"1\" type=\"1\" posX=\"6\" posY=\"3\"><7/></Item></Level>",
         [] {
             // Read whole; the rope is left out when the field is built.
             const CWireData raft(3);
             EXPECT_TRUE(raft.partlyRead.empty());
             std::vector<WirePointPtr> knots;
             for (const WireItemDataPtr& item : raft.items) {
                 knots.push_back(std::make_shared<CWirePoint>());
                 knots.back()->id = item->id;
                 knots.back()->links = item->links;
             }
             std::vector<WireLinePtr> lines;
             CRaftBuilderCore::CreateLines(knots, *Core::CreateNode(), lines, raft.GetPath());
             EXPECT_TRUE(lines.empty());
         },
         "Raft level Data//MinigameLevels//RaftBuilder_3 : knot 1 is tied to 7, which no knot carries; the rope is "
         "left out",
         true},
        {"a raft id 30", "RaftBuilder_4", "<Level><Item id=\"30\" type=\"1\" posX=\"6\" posY=\"3\"/></Level>",
         [] { EXPECT_TRUE(CWireData(4).items.empty()); },
         "Raft level Data//MinigameLevels//RaftBuilder_4 : item 0 \"id\" is 30, not 0 to 29; it is not used", false},
        {"61 raft points", "RaftBuilder_5",
         "<Level>" +
             [] {
                 std::string all;
                 for (int i = 0; i < 61; ++i) all += "<Item id=\"0\" type=\"0\" posX=\"1\" posY=\"1\"/>";
                 return all;
             }() +
             "</Level>",
         [] { EXPECT_TRUE(CWireData(5).items.empty()); },
         "Raft level Data//MinigameLevels//RaftBuilder_5 has 61 points", false},
        {"a castle item type 7", "Castle_1",
         "<Level w=\"3\" h=\"5\"><Items>" +
             [] {
                 const int cells[12][2] = {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2},
                                           {2, 2}, {0, 3}, {1, 3}, {2, 3}, {1, 4}, {2, 4}};
                 std::string text;
                 for (int n = 0; n < 12; ++n)
                     text += "<Item type=\"" + std::string(n == 3 ? "7" : "2") + "\" number=\"" + std::to_string(n) +
                             "\" x=\"" + std::to_string(cells[n][0]) + "\" y=\"" + std::to_string(cells[n][1]) + "\"/>";
                 return text;
             }() +
             "</Items><Rules><Rule tAB=\"4\" tBC=\"0\" iA=\"9\" iB=\"8\" iC=\"-1\" x=\"1\" y=\"3\"/></Rules></Level>",
         [] { EXPECT_TRUE(CCastleData(1).builtIn); },
         "Castle level Data//MinigameLevels//Castle_1 : item 3 \"type\" is 7, not 0 to 2", false},
        {"a bridge column 17", "BridgeBuilder_1", "<Level><3/><17/></Level>",
         [] { EXPECT_EQ(CBridgeBuilderData(1).columns, std::vector<int>{3}); },
         "BridgeBuilder level Data//MinigameLevels//BridgeBuilder_1: column 17 is outside 0 to 16", true},
        {"a bridge column 3x", "BridgeBuilder_2", "<Level><3x/><4/></Level>",
         [] { EXPECT_EQ(CBridgeBuilderData(2).columns, std::vector<int>{4}); },
         "Level file Data//MinigameLevels//BridgeBuilder_2 : entry 0 of \"Level\" is \"3x\"", true},
        {"a lock row 9", "Lockpicking_1", "<Level><2/><9/></Level>",
         [] { EXPECT_EQ(CLockpickingData(1).rows, std::vector<int>{2}); },
         "Lockpicking level Data//MinigameLevels//Lockpicking_1 : tumbler row 9 lies outside 0 to 6", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = WriteThenRead(c.file, c.text, c.read);
        EXPECT_NE(log.find(std::string("[fault] ") + c.line), std::string::npos) << log;
        // Every line the reader wrote is a fault line.
        std::istringstream lines(log);
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) EXPECT_EQ(line.rfind("[fault] ", 0), 0u) << line;
        EXPECT_GT(count, 0) << "the refusal was not reported";
        if (c.shown) {
            EXPECT_EQ(log.find("Could not read"), std::string::npos) << log;
        }
    }
}

}  // namespace
