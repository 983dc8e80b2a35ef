// The move-water level file: the built-in level, the bytes the writer produces and the round
// trip, children of any name, and files that cannot build the 7 x 7 board (other sizes among
// them).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "MoveWaterTestSupport.h"
#include "minigames/movewater/MoveWaterData.h"

namespace {

using movewatertest::ItemLine;
using movewatertest::kClosed;

// Each test constructs a CMoveWaterData for a level number and judges it by its fields and by what
// the constructor printed. The level file is looked for under Data/MinigameLevels in the working
// directory. Output that names the path goes with the built-in level, and empty output goes with a
// file that was accepted. The files come from Save, from the fixture's WriteLevel or from text
// written by hand. gtest allows one stdout capture at a time, so each capture is ended before the
// next begins.
class MoveWaterFile : public movewatertest::MoveWaterFolder {
protected:
    // A file that cannot be opened gives an empty string, so the comparison with the expected text
    // fails instead of the helper throwing.
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The order is t, then m0 to m5, the same as the constructor's arguments, so an expected
    // vector can be copied straight from the item that was built.
    static std::vector<int> Values(const CMoveWaterItemData& item) {
        return {item.t, item.m[0], item.m[1], item.m[2], item.m[3], item.m[4], item.m[5]};
    }
};

// The built-in list holds 36 items although a 7 x 7 board has only 5 x 5 = 25 inner cells; the
// count is checked as it is.
void ExpectBuiltIn(const CMoveWaterData& data) {
    EXPECT_EQ(data.w, 7);
    EXPECT_EQ(data.h, 7);
    // A failed ASSERT returns from this helper only, and the calling test goes on.
    ASSERT_EQ(data.items.size(), 36u);
    for (const auto& item : data.items) {
        EXPECT_EQ(item->t, 0);
        for (int side : item->m) EXPECT_EQ(side, -1);
    }
}

}  // namespace

TEST_F(MoveWaterFile, WithoutAFileTheBuiltInLevelStands) {
    testing::internal::CaptureStdout();
    const CMoveWaterData data(5);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Data//MinigameLevels//MoveWater_5"), std::string::npos) << log;
    EXPECT_EQ(data.level, 5);
    ExpectBuiltIn(data);
}

TEST_F(MoveWaterFile, TheWriterProducesTheFileTheReaderReadsBack) {
    testing::internal::CaptureStdout();
    CMoveWaterData data(12);
    testing::internal::GetCapturedStdout();
    // The first two inner cells as below, the other 23 closed movable pipes.
    data.items.resize(size_t(kMoveWaterInnerCells));
    // The resize cut the 36 built-in items to 25. Items 2 to 24 keep t 0 and six sides of -1,
    // which is what the closed line below spells out.
    data.items[0] = std::make_shared<CMoveWaterItemData>(1, 0, -1, 4, 3, -1, 2);
    data.items[1] = std::make_shared<CMoveWaterItemData>(-1, -1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(data.Save());
    const std::string closed = "\t<Item t=\"0\" m0=\"-1\" m1=\"-1\" m2=\"-1\" m3=\"-1\" m4=\"-1\" m5=\"-1\"/>\n";
    std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<Level w=\"7\" h=\"7\">\n"
        "\t<Item t=\"1\" m0=\"0\" m1=\"-1\" m2=\"4\" m3=\"3\" m4=\"-1\" m5=\"2\"/>\n"
        "\t<Item t=\"-1\" m0=\"-1\" m1=\"-1\" m2=\"-1\" m3=\"-1\" m4=\"-1\" m5=\"-1\"/>\n";
    for (int k = 2; k < kMoveWaterInnerCells; ++k) expected += closed;
    // The comparison is exact: tab indents, the attribute order, every -1 written out, and an
    // empty line after the closing tag.
    EXPECT_EQ(ReadAll("Data/MinigameLevels/MoveWater_12"), expected + "</Level>\n\n");
    testing::internal::CaptureStdout();
    const CMoveWaterData back(12);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(back.builtIn);
    EXPECT_EQ(back.w, 7);
    EXPECT_EQ(back.h, 7);
    ASSERT_EQ(back.items.size(), size_t(kMoveWaterInnerCells));
    EXPECT_EQ(Values(*back.items[0]), (std::vector<int>{1, 0, -1, 4, 3, -1, 2}));
    EXPECT_EQ(Values(*back.items[1]), (std::vector<int>{-1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(Values(*back.items[24]), (std::vector<int>{0, -1, -1, -1, -1, -1, -1}));
}

TEST_F(MoveWaterFile, EveryChildIsAnItem) {
    // 25 children, some not named "Item" (values outside the board's are refused: see
    // PuzzleFileValuesTest).
    std::ofstream out("Data/MinigameLevels/MoveWater_2");
    // The six side values all differ, so two attributes read into each other's place would show
    // up.
    out << "<Level w=\"7\" h=\"7\"><Pipe t=\"1\" m0=\"4\" m1=\"-1\" m2=\"0\" m3=\"1\" m4=\"2\" m5=\"3\"/>";
    // Odd k writes Item and even k writes Cell, so the item checked at index 24 comes from a Cell.
    for (int k = 1; k < 25; ++k)
        out << (k % 2 ? "<Item" : "<Cell") << " t=\"0\" m0=\"4\" m1=\"-1\" m2=\"-1\" m3=\"-1\" m4=\"-1\" m5=\"-1\"/>";
    out << "</Level>";
    // Closing flushes the text to disk before the constructor opens the same file.
    out.close();
    testing::internal::CaptureStdout();
    const CMoveWaterData data(2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(data.builtIn);
    ASSERT_EQ(data.items.size(), 25u);
    EXPECT_EQ(Values(*data.items[0]), (std::vector<int>{1, 4, -1, 0, 1, 2, 3}));
    EXPECT_EQ(Values(*data.items[24]), (std::vector<int>{0, 4, -1, -1, -1, -1, -1}));
}

TEST_F(MoveWaterFile, AFileThatCannotBuildTheBoardIsReportedAndTheBuiltInLevelStands) {
    // Side 0 is open here but closed in the built-in level, so items left over from a refused file
    // would fail ExpectBuiltIn.
    const std::vector<ItemLine> items25(25, ItemLine{0, {0, -1, -1, -1, -1, -1}});
    const std::vector<ItemLine> items24(24, ItemLine{0, {0, -1, -1, -1, -1, -1}});
    const std::vector<ItemLine> items169(169, ItemLine{0, {0, -1, -1, -1, -1, -1}});
    struct Case {
        const char* what;
        std::string text;  // empty: written from items, w, h
        std::vector<ItemLine> items;
        int w, h;
    };
    // Some sizes have enough items, so the count alone could not refuse them: 5 x 9 has 3 x 7 = 21
    // inner cells for 25 items, and 15 x 15 has exactly 13 x 13 = 169. The product of the huge
    // board's sides, 10^10, does not fit a 32-bit int.
    const Case cases[] = {
        {"fewer items than the board's 25 inner cells", "", items24, 7, 7},
        {"a board one column wider", "", items25, 8, 7},
        {"a board one row taller", "", items25, 7, 8},
        {"a board one row shorter", "", items25, 7, 6},
        {"a 5 x 9 board", "", items25, 5, 9},
        {"a 15 x 15 board with an item per inner cell", "", items169, 15, 15},
        {"a huge board", "", items25, 100000, 100000},
        {"an item without m5",
         "<Level w=\"7\" h=\"7\"><Item t=\"0\" m0=\"0\" m1=\"0\" m2=\"0\" m3=\"0\" m4=\"0\"/></Level>",
         {},
         0,
         0},
        {"no h", "<Level w=\"7\"></Level>", {}, 0, 0},
        {"not well-formed", "<Level w=\"7\" h=\"7\"><Item", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.text.empty()) {
            WriteLevel(3, c.items, c.w, c.h);
        } else {
            // The temporary stream is destroyed at the end of the statement, which closes the file
            // before it is read.
            std::ofstream("Data/MinigameLevels/MoveWater_3") << c.text;
        }
        testing::internal::CaptureStdout();
        const CMoveWaterData data(3);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("Data//MinigameLevels//MoveWater_3"), std::string::npos) << log;
        ExpectBuiltIn(data);
    }
    // The same 25 items on 7 x 7 are fine.
    WriteLevel(3, items25);
    testing::internal::CaptureStdout();
    const CMoveWaterData data(3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // A 0 here can only come from the file, since the built-in level has -1 on every side.
    EXPECT_EQ(data.items[0]->m[0], 0);
}
