// The glyphs puzzle: clue numbers from the picture, the tint of a line's numbers as cells
// are filled and emptied, the sounds and their order, drag modes, when the puzzle is won,
// and the editor's start, save button and saved bytes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GlyphsTestSupport.h"
#include "core/Node.h"
#include "minigames/EditorButton.h"
#include "minigames/glyphs/GlyphsCore.h"

namespace {

// A glyphs core that keeps the sounds it plays.
class ListeningGlyphs : public CGlyphsCore {
public:
    using CGlyphsCore::CGlyphsCore;
    std::vector<std::string> sounds;

protected:
    void PlayEffect(const std::string& name) override { sounds.push_back(name); }
};

class Glyphs : public glyphstest::GlyphsFolder {
protected:
    std::shared_ptr<ListeningGlyphs> Open(int level, bool editor = false) {
        auto core = std::make_shared<ListeningGlyphs>(level);
        if (editor)
            core->SetEditorMode();
        else
            core->SetGameMode();
        testing::internal::CaptureStdout();
        core->Init();
        testing::internal::GetCapturedStdout();
        return core;
    }
    // A press and a release on a cell.
    static void Click(CGlyphsCore& core, int column, int row) {
        const glm::vec2 p = CGlyphsCore::CellCentre(column, row);
        core.MouseDown(p);
        core.MouseUp(p);
    }
    // The states of a row's / a column's labels in label order.
    static std::vector<int> RowStates(const CGlyphsCore& core, int row) {
        std::vector<int> states;
        for (const auto& label : core.GetRowLabels())
            if (int(label->GetRow()) == row) states.push_back(label->GetState());
        return states;
    }
    static std::vector<int> ColumnStates(const CGlyphsCore& core, int column) {
        std::vector<int> states;
        for (const auto& label : core.GetColumnLabels())
            if (int(label->GetColumn()) == column) states.push_back(label->GetState());
        return states;
    }
};

constexpr int kOpen = CGlyphsSlot::Open;
constexpr int kTooMany = CGlyphsSlot::TooMany;
constexpr int kAgrees = CGlyphsSlot::Agrees;

}  // namespace

TEST_F(Glyphs, CluesStandInNaturalOrderNearestTheGrid) {
    // 5 x 5: three clue positions per line; the last run of a line sits nearest the grid.
    WriteLevel(1, 5, 5, {1, 0, 1, 0, 1,  //
                         1, 1, 0, 1, 1,  //
                         0, 0, 0, 0, 0,  //
                         1, 1, 1, 1, 1,  //
                         0, 0, 1, 0, 0});
    auto core = Open(1);
    ASSERT_EQ(core->GetWidth(), 5);
    struct Line {
        int index;
        std::vector<int> clues;
    };
    for (const Line& row :
         {Line{0, {1, 1, 1}}, Line{1, {0, 2, 2}}, Line{2, {0, 0, 0}}, Line{3, {0, 0, 5}}, Line{4, {0, 0, 1}}}) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(core->GetRowClue(k, row.index), row.clues[k]) << "row " << row.index;
    }
    for (const Line& column : {Line{0, {0, 2, 1}}, Line{1, {0, 1, 1}}, Line{2, {0, 1, 2}}, Line{3, {0, 1, 1}}}) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(core->GetColumnClue(column.index, k), column.clues[k]) << "column " << column.index;
    }
    // One label per non-zero number, placed in front of the grid.
    EXPECT_EQ(core->GetRowLabels().size(), 7u);
    EXPECT_EQ(core->GetColumnLabels().size(), 10u);
    const auto& firstRowLabel = core->GetRowLabels().front();
    EXPECT_EQ(firstRowLabel->GetPosition(), glm::vec2(484 - 44 * 3, 243));
    EXPECT_EQ(core->GetCells().size(), 25u);
    EXPECT_EQ(core->GetCell(4, 2)->GetPosition(), glm::vec2(484 + 44 * 4, 243 + 44 * 2));
}

TEST_F(Glyphs, ALineWithEqualCountsAgreesOnlyWithItsExactRuns) {
    // One row of four cells each: the picture, the cells the player fills, the row's state.
    struct Case {
        std::vector<int> picture;
        std::vector<int> fills;
        int state;
    };
    const Case cases[] = {
        {{0, 1, 1, 0}, {0, 1, 0, 1}, kOpen},     // clue 2: a run of 1 ended early
        {{0, 1, 1, 0}, {1, 1, 0, 0}, kAgrees},   // clue 2 anywhere in the line
        {{1, 0, 1, 1}, {1, 0, 1, 1}, kAgrees},   // clue 1, 2
        {{1, 0, 1, 1}, {1, 1, 0, 1}, kOpen},     // clue 1, 2 against runs 2, 1
        {{0, 0, 1, 0}, {1, 0, 0, 0}, kAgrees},   // a lone 1 is satisfied by any single cell
        {{1, 1, 0, 0}, {1, 1, 1, 0}, kTooMany},  // more cells than the picture
        {{1, 0, 1, 0}, {1, 0, 0, 0}, kOpen},     // fewer
    };
    int level = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.picture) + " filled " + testing::PrintToString(c.fills));
        WriteLevel(level, 4, 1, c.picture);
        auto core = Open(level++);
        for (int column = 0; column < 4; ++column)
            if (c.fills[column]) core->FillCell(core->GetCell(column, 0));
        for (int state : RowStates(*core, 0)) EXPECT_EQ(state, c.state);
    }
}

TEST_F(Glyphs, SoundsFollowTheRowsStateChanges) {
    WriteLevel(1, 4, 1, {0, 1, 0, 0});
    auto core = Open(1);
    Click(*core, 0, 0);  // one cell for the lone 1: agrees
    EXPECT_EQ(core->sounds, (std::vector<std::string>{"glyphs_fill_in_cell", "glyphs_complete_row"}));
    EXPECT_EQ(RowStates(*core, 0), std::vector<int>{kAgrees});
    EXPECT_EQ(core->GetRowLabels()[0]->GetContent()->GetName(), "GRAY");

    core->sounds.clear();
    Click(*core, 2, 0);  // two cells: too many
    EXPECT_EQ(core->sounds, (std::vector<std::string>{"glyphs_fill_in_cell", "glyphs_mess_up"}));
    EXPECT_EQ(RowStates(*core, 0), std::vector<int>{kTooMany});
    const auto red = core->GetRowLabels()[0]->GetContent();
    EXPECT_EQ(red->GetName(), "RED");

    // A further cell keeps the red number as it is, without a new sound.
    core->sounds.clear();
    Click(*core, 3, 0);
    EXPECT_EQ(core->sounds, std::vector<std::string>{"glyphs_fill_in_cell"});
    EXPECT_EQ(core->GetRowLabels()[0]->GetContent(), red);

    // Emptying back to one cell: agrees again.
    core->sounds.clear();
    Click(*core, 3, 0);
    Click(*core, 2, 0);
    EXPECT_EQ(core->sounds,
              (std::vector<std::string>{"glyphs_fill_in_cell", "glyphs_fill_in_cell", "glyphs_complete_row"}));
    EXPECT_EQ(RowStates(*core, 0), std::vector<int>{kAgrees});
}

TEST_F(Glyphs, OneMoveThatCompletesAndOverfillsPlaysCompleteFirst) {
    // Column 1 agrees (its lone 1) while row 0 gets a second cell.
    WriteLevel(1, 2, 2, {1, 0, 0, 1});
    auto core = Open(1);
    Click(*core, 0, 0);
    core->sounds.clear();
    Click(*core, 1, 0);
    EXPECT_EQ(core->sounds, (std::vector<std::string>{"glyphs_fill_in_cell", "glyphs_complete_row", "glyphs_mess_up"}));
    EXPECT_EQ(ColumnStates(*core, 1), std::vector<int>{kAgrees});
    EXPECT_EQ(RowStates(*core, 0), std::vector<int>{kTooMany});
}

TEST_F(Glyphs, AnOpenLineIsRebuiltEveryTime) {
    WriteLevel(1, 4, 1, {1, 1, 1, 0});
    auto core = Open(1);
    core->FillCell(core->GetCell(0, 0));
    const auto first = core->GetRowLabels()[0]->GetContent();
    EXPECT_EQ(first->GetName(), "BLACK");
    core->FillCell(core->GetCell(1, 0));
    EXPECT_NE(core->GetRowLabels()[0]->GetContent(), first);
    EXPECT_EQ(core->GetRowLabels()[0]->GetContent()->GetName(), "BLACK");
}

TEST_F(Glyphs, ADragSetsEveryCellItCrossesTheWayThePressWent) {
    WriteLevel(1, 5, 1, {1, 1, 1, 1, 1});
    auto core = Open(1);
    const auto cells = [&] {
        std::vector<int> states;
        for (int c = 0; c < 5; ++c) states.push_back(core->GetCell(c, 0)->GetState() == CGlyphsSlot::Filled);
        return states;
    };
    // A press on an empty cell fills along the drag; the pressed cell is not toggled back.
    core->MouseDown(CGlyphsCore::CellCentre(0, 0));
    core->MouseMove(CGlyphsCore::CellCentre(0, 0));
    core->MouseMove(CGlyphsCore::CellCentre(1, 0));
    core->MouseMove(CGlyphsCore::CellCentre(3, 0));
    core->MouseUp(CGlyphsCore::CellCentre(3, 0));
    EXPECT_EQ(cells(), (std::vector<int>{1, 1, 0, 1, 0}));
    // A press on a filled cell empties along the drag.
    core->MouseDown(CGlyphsCore::CellCentre(3, 0));
    core->MouseMove(CGlyphsCore::CellCentre(1, 0));
    core->MouseMove(CGlyphsCore::CellCentre(2, 0));
    core->MouseUp(CGlyphsCore::CellCentre(2, 0));
    EXPECT_EQ(cells(), (std::vector<int>{1, 0, 0, 0, 0}));
    // Moves without a held button change nothing.
    core->MouseMove(CGlyphsCore::CellCentre(4, 0));
    EXPECT_EQ(cells(), (std::vector<int>{1, 0, 0, 0, 0}));
    // Between cells (on the grid lines) and outside the grid nothing is found.
    EXPECT_EQ(core->FindCellAt(CGlyphsCore::CellCentre(2, 0) + glm::vec2(21.5f, 0.0f)), nullptr);
    EXPECT_EQ(core->FindCellAt(glm::vec2(10.0f, 10.0f)), nullptr);
}

TEST_F(Glyphs, TheWinTestRunsAtTheReleaseAfterAPressOnACell) {
    WriteLevel(1, 3, 1, {1, 0, 1});
    auto core = Open(1);
    // Filled without a press: no test yet, and a release without a pressed cell runs none.
    core->FillCell(core->GetCell(0, 0));
    core->FillCell(core->GetCell(2, 0));
    core->MouseDown(glm::vec2(5.0f, 5.0f));
    core->MouseUp(glm::vec2(5.0f, 5.0f));
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
    // Emptying and refilling cell 2 with two clicks: the second release wins.
    Click(*core, 2, 0);
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
    Click(*core, 2, 0);
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Won);
    EXPECT_TRUE(core->IsFinished());
    // A finished puzzle takes no more presses.
    core->sounds.clear();
    Click(*core, 1, 0);
    EXPECT_TRUE(core->sounds.empty());
    EXPECT_EQ(core->GetCell(1, 0)->GetState(), CGlyphsSlot::Empty);
}

TEST_F(Glyphs, ALevelWithoutPictureIsWonByTheFirstClick) {
    WriteLevel(1, 2, 2, {0, 0, 0, 0});
    auto core = Open(1);
    EXPECT_TRUE(core->GetRowLabels().empty());
    EXPECT_TRUE(core->GetColumnLabels().empty());
    Click(*core, 1, 1);
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Won);
}

TEST_F(Glyphs, LevelFilesOutsideThePlayAreaOrShortOrLongAreRead) {
    struct Case {
        const char* text;
        int width, height;
        std::vector<int> cells;  // empty: the default 10 x 10 of zeros
    };
    const Case cases[] = {
        {"<Level width=\"3\" height=\"2\"><1/><0/><2/><0/><1/><0/></Level>", 3, 2, {1, 0, 2, 0, 1, 0}},
        {"<Level width=\"2\" height=\"2\"><1/></Level>", 2, 2, {1, 0, 0, 0}},              // short: empty cells
        {"<Level width=\"2\" height=\"1\"><1/><1/><1/><1/></Level>", 2, 1, {1, 1}},        // long: cut
        {"<Level width=\"20\" height=\"10\"></Level>", 20, 10, std::vector<int>(200, 0)},  // the largest
        {"<Level width=\"21\" height=\"5\"/>", 10, 10, {}},
        {"<Level width=\"5\" height=\"11\"/>", 10, 10, {}},
        {"<Level width=\"0\" height=\"5\"/>", 10, 10, {}},
        {"<Level width=\"4\" height=\"-2\"/>", 10, 10, {}},
        {"<Level width=\"4\"/>", 10, 10, {}},
        {"<Level", 10, 10, {}},
    };
    int level = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream("Data/MinigameLevels/Glyphs_" + std::to_string(level)) << c.text;
        testing::internal::CaptureStdout();
        CGlyphsData data(level++);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(data.width, c.width);
        EXPECT_EQ(data.height, c.height);
        EXPECT_EQ(data.cells, c.cells.empty() ? std::vector<int>(100, 0) : c.cells);
        // Every fallback names the file.
        if (c.cells.empty()) {
            EXPECT_NE(log.find("Glyphs_"), std::string::npos) << log;
        }
    }
    // A value other than 1 is not part of the picture.
    auto core = Open(20);
    EXPECT_EQ(core->GetRowClue(0, 0), 0);
    EXPECT_EQ(core->GetRowClue(1, 0), 1);
}

TEST_F(Glyphs, TheEditorStartsFromThePictureNeverWinsAndSavesItsFills) {
    WriteLevel(1, 3, 2, {1, 0, 1, 0, 1, 0});
    auto core = Open(1, true);
    EXPECT_TRUE(core->sounds.empty()) << "filling the stored picture plays nothing";
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(core->GetCell(column, row)->GetState() == CGlyphsSlot::Filled, (row * 3 + column) % 2 == 0);
    // The picture is complete, yet the release after a press never wins in the editor.
    Click(*core, 1, 0);
    Click(*core, 1, 0);
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);

    // Saving writes the fills back unchanged. (A press on the save button saves in the
    // running game: see the end-to-end test.)
    ASSERT_NE(core->GetSaveButton(), nullptr);
    EXPECT_EQ(core->GetSaveButton()->GetName(), "m_SaveButton");
    std::filesystem::remove("Data/MinigameLevels/Glyphs_1");
    ASSERT_TRUE(core->SaveLevel());
    EXPECT_EQ(ReadFile("Data/MinigameLevels/Glyphs_1"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Level width=\"3\" height=\"2\">\n"
              "\t<1/>\n\t<0/>\n\t<1/>\n\t<0/>\n\t<1/>\n\t<0/>\n</Level>\n\n");

    // An edit, saved and opened again, is the new picture.
    Click(*core, 1, 1);
    ASSERT_TRUE(core->SaveLevel());
    auto reopened = Open(1);
    EXPECT_EQ(reopened->GetLevelData()->cells, (std::vector<int>{1, 0, 1, 0, 0, 0}));
}

TEST_F(Glyphs, TheEditorWritesAMissingLevelAsAnEmptyTenByTenAndTwoAsZero) {
    auto core = Open(7, true);
    EXPECT_EQ(core->GetWidth(), 10);
    ASSERT_TRUE(core->SaveLevel());
    CGlyphsData saved(7);
    EXPECT_EQ(saved.width, 10);
    EXPECT_EQ(saved.height, 10);
    EXPECT_EQ(saved.cells, std::vector<int>(100, 0));

    std::ofstream("Data/MinigameLevels/Glyphs_8") << "<Level width=\"2\" height=\"1\"><2/><1/></Level>";
    ASSERT_TRUE(Open(8, true)->SaveLevel());
    EXPECT_EQ(CGlyphsData(8).cells, (std::vector<int>{0, 1}));
}

TEST_F(Glyphs, AFailedSaveIsReportedShownAndKeepsTheOldFile) {
    WriteLevel(1, 2, 1, {1, 0});
    auto core = Open(1, true);
    const std::string before = ReadFile("Data/MinigameLevels/Glyphs_1");
    core->FillCell(core->GetCell(1, 0));
    // The level folder turns into a file: nothing can be written inside it.
    std::filesystem::rename("Data/MinigameLevels", "Data/Levels_aside");
    std::ofstream("Data/MinigameLevels") << "not a folder";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(core->SaveLevel());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Failed to write level file : Data//MinigameLevels//Glyphs_1"), std::string::npos) << log;
    EXPECT_TRUE(ShowsSaveFailure(core->GetSaveButton())) << "the editor does not show the failure";
    std::filesystem::remove("Data/MinigameLevels");
    std::filesystem::rename("Data/Levels_aside", "Data/MinigameLevels");
    EXPECT_EQ(ReadFile("Data/MinigameLevels/Glyphs_1"), before);
    // The next save that works clears the sign.
    EXPECT_TRUE(core->SaveLevel());
    EXPECT_FALSE(ShowsSaveFailure(core->GetSaveButton()));
}

TEST_F(Glyphs, TheLargestGridDrawnInTheEditorIsSavedReadBackAndPlayedAsDrawn) {
    // The largest grid the reader takes. The editor keeps the size it read and has no way to
    // change it, so it can make no larger grid than the reader's; its fills are 1 or 0 only.
    constexpr int kW = CGlyphsData::kMaxWidth, kH = CGlyphsData::kMaxHeight;
    WriteLevel(1, kW, kH, std::vector<int>(size_t(kW * kH), 0));
    auto editor = Open(1, true);
    ASSERT_EQ(editor->GetWidth(), kW);
    ASSERT_EQ(editor->GetHeight(), kH);
    // Every other cell, pressed: the most runs a line of the grid can hold (ten a row, five a
    // column), and a corner of the grid among them.
    std::vector<int> drawn(size_t(kW * kH), 0);
    for (int row = 0; row < kH; ++row)
        for (int column = 0; column < kW; ++column)
            if ((row + column) % 2 == 0) {
                Click(*editor, column, row);
                drawn[size_t(row * kW + column)] = 1;
            }
    ASSERT_TRUE(editor->SaveLevel());
    EXPECT_FALSE(ShowsSaveFailure(editor->GetSaveButton()));
    testing::internal::CaptureStdout();
    const CGlyphsData saved(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the reader takes what the editor wrote";
    EXPECT_EQ(saved.width, kW);
    EXPECT_EQ(saved.height, kH);
    EXPECT_EQ(saved.cells, drawn);

    // The puzzle plays the drawing: its numbers are the drawing's runs, and pressing the drawn
    // cells wins it.
    auto puzzle = Open(1);
    ASSERT_EQ(puzzle->GetWidth(), kW);
    ASSERT_EQ(puzzle->GetHeight(), kH);
    EXPECT_EQ(puzzle->GetLevelData()->cells, drawn);
    for (int row = 0; row < kH; ++row)
        for (int k = 0; k < kW / 2; ++k) EXPECT_EQ(puzzle->GetRowClue(k, row), 1) << "row " << row << " number " << k;
    for (int column = 0; column < kW; ++column)
        for (int k = 0; k < kH / 2; ++k)
            EXPECT_EQ(puzzle->GetColumnClue(column, k), 1) << "column " << column << " number " << k;
    for (int row = 0; row < kH; ++row)
        for (int column = 0; column < kW; ++column)
            if (drawn[size_t(row * kW + column)]) Click(*puzzle, column, row);
    EXPECT_EQ(puzzle->GetOutcomeState(), CMiniGameCore::Won);
}
