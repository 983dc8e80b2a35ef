// The move-water level editor with fixed steps: the board as stored (every inner cell a
// pipe, a cell of no type hidden but pressable), the side picked near each end of a pipe,
// painting a side closed and as an outlet, bars that follow the paint live, the type cycle
// and the press before any selection, saving 25 items from a 36-item file, every value and
// type on the 7 x 7 board saved, read back and played, and a board one past it refused by
// the editor as by the puzzle and left as it was.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MoveWaterTestSupport.h"
#include "core/Node.h"
#include "minigames/movewater/MoveWaterEditor.h"

namespace {

using movewatertest::Board;
using movewatertest::ItemLine;
using movewatertest::kClosed;

class MoveWaterEditor : public movewatertest::MoveWaterFolder {
protected:
    static std::shared_ptr<CMoveWaterEditor> OpenEditor(int level) {
        auto editor = std::make_shared<CMoveWaterEditor>(level);
        editor->SetEditorMode();
        testing::internal::CaptureStdout();
        editor->Init();
        testing::internal::GetCapturedStdout();
        return editor;
    }
    static glm::vec2 At(const CMoveWaterEditor& editor, int x, int y) { return editor.GetSlot(x, y)->GetPosition(); }
    static void Press(CMoveWaterEditor& editor, const std::shared_ptr<Core::CNode>& button) {
        editor.MouseDown(button->GetPosition());
    }
};

}  // namespace

TEST_F(MoveWaterEditor, TheBoardShowsTheLevelAsStoredWithAPipeOnEveryInnerCell) {
    // Cell (2, 2) has no type, cell (3, 3) is fixed; nothing is shuffled.
    WriteLevel(1, Board({{2, 2, {-1, {0, -1, -1, -1, -1, -1}}},
                         {3, 3, {1, {-1, 2, -1, -1, -1, -1}}},
                         {1, 1, {0, {3, -1, -1, -1, -1, -1}}}}));
    auto editor = OpenEditor(1);
    EXPECT_EQ(editor->GetPipes().size(), 25u);
    EXPECT_EQ(editor->GetSlot(1, 1)->GetPipe()->GetSideValue(0), 3);
    EXPECT_EQ(editor->GetSlot(3, 3)->GetPipe()->GetSideValue(1), 2);
    EXPECT_EQ(editor->GetSlot(3, 3)->GetType(), 1);
    const MoveWaterPipePtr hidden = editor->GetSlot(2, 2)->GetPipe();
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_EQ(editor->GetPaintValue(), 0);
    EXPECT_EQ(editor->GetColourButton(0)->GetScale(), glm::vec2(0.8f, 0.8f));
    // The hidden pipe still takes a press: the cell is selected and painted.
    editor->MouseDown(At(*editor, 2, 2) + glm::vec2(40.0f, 0.0f));
    EXPECT_EQ(editor->GetSelectedCell(), glm::ivec2(2, 2));
    EXPECT_EQ(hidden->GetSideValue(1), 0);
    EXPECT_EQ(editor->GetOutcomeState(), CMiniGameCore::Running);
}

TEST_F(MoveWaterEditor, APressPaintsTheNearestSideWithTheChosenValue) {
    WriteLevel(1, Board({}));
    auto editor = OpenEditor(1);
    const MoveWaterPipePtr pipe = editor->GetSlot(2, 2)->GetPipe();
    struct Case {
        const char* what;
        int value;       // the paint value chosen first (its button pressed)
        glm::vec2 from;  // the press, from the pipe's centre
        int side;
    };
    for (const Case& c : {Case{"colour 2 near the right end", 2, {40.0f, 0.0f}, 1},
                          Case{"colour 1 near the upper right end", 1, {20.0f, -34.0f}, 0},
                          Case{"closed near the right end", -1, {38.0f, 3.0f}, 1},
                          Case{"outlet near the lower left end", 4, {-20.0f, 34.0f}, 3}}) {
        SCOPED_TRACE(c.what);
        Press(*editor, editor->GetColourButton(c.value));
        EXPECT_EQ(editor->GetPaintValue(), c.value);
        EXPECT_EQ(editor->GetColourButton(c.value)->GetScale(), glm::vec2(0.8f, 0.8f));
        editor->MouseDown(pipe->GetPosition() + c.from);
        EXPECT_EQ(editor->GetSelectedSide(), c.side);
        EXPECT_EQ(pipe->GetSideValue(c.side), c.value);
        EXPECT_EQ(editor->GetSelectionBox()->GetParent().get(), static_cast<Core::CNode*>(editor.get()));
        EXPECT_EQ(editor->GetSelectionBox()->GetPosition(), pipe->GetPosition());
    }
    // Closed: no water; the outlet: the colour-0 water at half opacity.
    EXPECT_TRUE(!pipe->GetWater(1) || !pipe->GetWater(1)->IsVisible());
    ASSERT_NE(pipe->GetWater(3), nullptr);
    EXPECT_FLOAT_EQ(pipe->GetWater(3)->GetOpacity(), 0.5f);
    EXPECT_EQ(editor->GetColourButton(-1)->GetScale(), glm::vec2(1.0f, 1.0f));
}

TEST_F(MoveWaterEditor, TheBarOfASideShowsOnceItsNeighbourMatches) {
    // (1, 2) lies below-right of (1, 1): its side 5 faces (1, 1)'s side 2.
    WriteLevel(1, Board({{1, 1, {0, {-1, -1, 0, -1, -1, -1}}}, {1, 2, {0, {-1, -1, -1, -1, -1, 1}}}}));
    auto editor = OpenEditor(1);
    const MoveWaterPipePtr lower = editor->GetSlot(1, 2)->GetPipe();
    EXPECT_FLOAT_EQ(lower->GetStick(5)->GetOpacity(), 0.0f);
    Press(*editor, editor->GetColourButton(0));
    editor->MouseDown(lower->GetPosition() + glm::vec2(-20.0f, -34.0f));
    ASSERT_EQ(editor->GetSelectedSide(), 5);
    EXPECT_TRUE(lower->IsLinked(5));
    EXPECT_FLOAT_EQ(lower->GetStick(5)->GetOpacity(), 1.0f);
    Press(*editor, editor->GetColourButton(2));
    editor->MouseDown(lower->GetPosition() + glm::vec2(-20.0f, -34.0f));
    EXPECT_FALSE(lower->IsLinked(5));
    EXPECT_FLOAT_EQ(lower->GetStick(5)->GetOpacity(), 0.0f);
}

TEST_F(MoveWaterEditor, TheTypeCyclesOnTheSelectedCellOnly) {
    WriteLevel(1, Board({}));
    auto editor = OpenEditor(1);
    // Before any pipe was pressed there is nothing to change.
    Press(*editor, editor->GetNextTypeButton());
    for (int x = 1; x <= 5; ++x)
        for (int y = 1; y <= 5; ++y) EXPECT_EQ(editor->GetSlot(x, y)->GetType(), 0);

    editor->MouseDown(At(*editor, 3, 2));
    const MoveWaterSlotPtr slot = editor->GetSlot(3, 2);
    Press(*editor, editor->GetNextTypeButton());
    EXPECT_EQ(slot->GetType(), 1);
    ASSERT_TRUE(editor->SaveLevel());
    EXPECT_EQ(CMoveWaterData(1).items[size_t((3 - 1) * 5 + (2 - 1))]->t, 1);
    Press(*editor, editor->GetNextTypeButton());
    EXPECT_EQ(slot->GetType(), -1);
    EXPECT_FALSE(slot->GetPipe()->IsVisible());
    Press(*editor, editor->GetNextTypeButton());
    EXPECT_EQ(slot->GetType(), 0);
    EXPECT_TRUE(slot->GetPipe()->IsVisible());
}

TEST_F(MoveWaterEditor, TheSaveWritesOneItemPerInnerCell) {
    std::vector<ItemLine> items(36, ItemLine{0, kClosed});
    items[1] = {1, {2, -1, -1, 4, -1, -1}};
    WriteLevel(2, items);
    auto editor = OpenEditor(2);
    EXPECT_EQ(editor->GetWidth(), 7);
    EXPECT_EQ(editor->GetPipes().size(), 25u);
    ASSERT_TRUE(editor->SaveLevel());
    const CMoveWaterData saved(2);
    EXPECT_EQ(saved.w, 7);
    EXPECT_EQ(saved.h, 7);
    ASSERT_EQ(saved.items.size(), 25u);
    EXPECT_EQ(saved.items[1]->t, 1);
    EXPECT_EQ(std::vector<int>(saved.items[1]->m, saved.items[1]->m + 6), (std::vector<int>{2, -1, -1, 4, -1, -1}));
}

TEST_F(MoveWaterEditor, EveryValueAndTypeOnTheBoardIsSavedReadBackAndPlayedAndABoardOnePastIsNotWrittenOver) {
    // What the editor can make is within the reader's limits by its construction: the board
    // is the puzzle's 7 x 7 (the only size the reader takes), a side takes only the paint
    // values -1 to 4, a cell only the types -1 to 1, and its 25 items lie under the reader's
    // 49 items and 64 KiB. So the round trip goes to those limits; one past them is a file
    // of another size, which the editor does not open and does not write over.
    const glm::vec2 kSideOffsets[6] = {{20.0f, -34.0f}, {40.0f, 0.0f},  {20.0f, 34.0f},
                                       {-20.0f, 34.0f}, {-40.0f, 0.0f}, {-20.0f, -34.0f}};
    auto valueOf = [](int x, int y, int side) { return (x * 7 + y * 3 + side) % 6 - 1; };
    auto typeOf = [](int x, int y) { return (x + 2 * y) % 3 - 1; };
    const int inner = kMoveWaterBoardSize - 2;
    WriteLevel(3, std::vector<ItemLine>(size_t(inner * inner), ItemLine{0, kClosed}));
    auto editor = OpenEditor(3);
    ASSERT_EQ(editor->GetWidth(), kMoveWaterBoardSize);
    for (int x = 1; x <= inner; ++x)
        for (int y = 1; y <= inner; ++y) {
            const MoveWaterPipePtr pipe = editor->GetSlot(x, y)->GetPipe();
            for (int side = 0; side < 6; ++side) {
                editor->SelectColour(valueOf(x, y, side));
                editor->MouseDown(pipe->GetPosition() + kSideOffsets[side]);
                ASSERT_EQ(editor->GetSelectedCell(), glm::ivec2(x, y));
                ASSERT_EQ(editor->GetSelectedSide(), side);
            }
            // The type cycles 0, 1, -1 on the cell pressed last.
            for (int presses = (typeOf(x, y) + 3) % 3; presses > 0; --presses) editor->NextSlotType();
            ASSERT_EQ(editor->GetSlot(x, y)->GetType(), typeOf(x, y));
        }
    ASSERT_TRUE(editor->SaveLevel());

    testing::internal::CaptureStdout();
    const CMoveWaterData saved(3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the reader takes what the editor wrote";
    EXPECT_FALSE(saved.builtIn);
    EXPECT_EQ(saved.w, kMoveWaterBoardSize);
    EXPECT_EQ(saved.h, kMoveWaterBoardSize);
    ASSERT_EQ(saved.items.size(), size_t(inner * inner));
    for (int x = 1; x <= inner; ++x)
        for (int y = 1; y <= inner; ++y) {
            const CMoveWaterItemData& item = *saved.items[size_t((x - 1) * inner + (y - 1))];
            EXPECT_EQ(item.t, typeOf(x, y)) << x << ", " << y;
            for (int side = 0; side < 6; ++side)
                EXPECT_EQ(item.m[side], valueOf(x, y, side)) << x << ", " << y << " side " << side;
        }

    // The 7 x 7 level just saved, in play: the puzzle takes the file, leaves the cells of no
    // type empty, keeps each fixed pipe where it was drawn, and deals the movable ones, each
    // with its sides as drawn, over the movable cells.
    auto puzzle = Open(3);
    ASSERT_FALSE(puzzle->GetLevelData()->builtIn);
    std::multiset<std::vector<int>> movableDrawn, movableDealt;
    for (int x = 1; x <= 5; ++x)
        for (int y = 1; y <= 5; ++y) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            const MoveWaterPipePtr pipe = puzzle->GetSlot(x, y)->GetPipe();
            std::vector<int> drawn, dealt;
            for (int side = 0; side < 6; ++side) {
                drawn.push_back(valueOf(x, y, side));
                if (pipe) dealt.push_back(pipe->GetSideValue(side));
            }
            EXPECT_EQ(puzzle->GetSlot(x, y)->GetType(), typeOf(x, y));
            if (typeOf(x, y) < 0) {
                EXPECT_EQ(pipe, nullptr);
            } else if (typeOf(x, y) == 1) {
                ASSERT_NE(pipe, nullptr);
                EXPECT_EQ(dealt, drawn);
            } else {
                ASSERT_NE(pipe, nullptr);
                movableDrawn.insert(drawn);
                movableDealt.insert(dealt);
            }
        }
    EXPECT_EQ(movableDealt, movableDrawn);

    // One past: a board of 8 x 8 with an item per inner cell, as the editor once kept. The
    // puzzle refuses it, and so does the editor: it shows the built-in board and its saves
    // leave the file as it is.
    WriteLevel(4, std::vector<ItemLine>(36, ItemLine{1, {0, 1, 2, 3, 4, -1}}), 8, 8);
    auto readFile = [] {
        std::ifstream in("Data/MinigameLevels/MoveWater_4");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string before = readFile();
    EXPECT_TRUE(Open(4)->GetLevelData()->builtIn);
    auto past = OpenEditor(4);
    EXPECT_TRUE(past->GetLevelData()->builtIn);
    EXPECT_EQ(past->GetWidth(), kMoveWaterBoardSize);
    EXPECT_EQ(past->GetSlot(1, 1)->GetPipe()->GetSideValue(0), -1) << "the built-in board stands";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(past->SaveLevel());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readFile(), before);
}
