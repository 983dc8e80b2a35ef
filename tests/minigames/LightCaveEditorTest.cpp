// The light-cave level editor with fixed steps: the grid cell of a press at the column edges
// and beyond the last column, the order in which a press is taken, both rotate cycles, the
// delete limits, a drag that retraces on every move, a trace that ends with two mirrors on
// one cell, and the saved integers.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "PuzzleTestSupport.h"
#include "core/Node.h"
#include "core/Random.h"
#include "minigames/EditorButton.h"
#include "minigames/lightcave/LightCaveData.h"
#include "minigames/lightcave/LightCaveEditor.h"

namespace {

// The host's origin: the editor stands there and the pointer arrives in layout points.
constexpr glm::vec2 kOrigin{277.0f, 156.0f};

class LightCaveEditor : public puzzletest::PuzzleFolder {
protected:
    // The editor's position and its pointer origin get the same value, so a press made with Layout
    // lands on the matching local point. The mode and both offsets are set before Init, and what
    // Init prints is dropped.
    static std::shared_ptr<CLightCaveEditor> OpenEditor(int level) {
        Core::SeedRand(3);
        auto editor = std::make_shared<CLightCaveEditor>(level);
        editor->SetPosition(kOrigin);
        editor->SetOrigin(kOrigin);
        editor->SetEditorMode();
        testing::internal::CaptureStdout();
        editor->Init();
        testing::internal::GetCapturedStdout();
        return editor;
    }
    // Start at (1200, 600) towards +x, the crystal at (1250, 200), mirrors at (600, 600) and
    // (800, 300): nothing near the grid's left and top edges.
    static void WriteLevel(int level, const std::string& start = "1200\" startPointY=\"600") {
        // The start argument is pasted between two quotes and carries the inner ones itself: 150"
        // startPointY="440 fills in both attributes.
        WriteFile("LightCave_" + std::to_string(level),
                  "<Level startPointX=\"" + start +
                      "\" startDirectionX=\"1\" startDirectionY=\"0\" endPointX=\"1250\" endPointY=\"200\" "
                      "endDirection=\"0\"><Item posX=\"600\" posY=\"600\"/><Item posX=\"800\" posY=\"300\"/></Level>");
    }
    // For symbols, mirrors and grid cells, which are given in local points. The buttons are
    // pressed at their own GetPosition without this shift.
    static glm::vec2 Layout(glm::vec2 local) { return local + kOrigin; }
    // Gives an empty string if the file cannot be opened.
    static std::string Text(const std::string& name) {
        std::ifstream in("Data/MinigameLevels/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace

TEST_F(LightCaveEditor, APressFallsInTheGridCellByTruncation) {
    struct Case {
        float x;
        int column;
    };
    // Column i takes 154 + 54 i up to 208 + 54 i; truncation towards zero gives column 0 the
    // presses down to just above 100 too.
    for (const Case& c : {Case{100.0f, -1}, Case{100.5f, 0}, Case{170.0f, 0}, Case{315.9f, 2}, Case{316.0f, 3},
                          Case{1233.9f, 19}, Case{1234.0f, -1}}) {
        SCOPED_TRACE(c.x);
        // The column is (x - 154) / 54 cut towards zero. 100.5 gives -0.99, which becomes 0, while
        // 100 gives exactly -1 and is refused; 315.9 gives 2.998, so 2.
        EXPECT_EQ(CLightCaveEditor::GridCell({c.x, 170.0f}).x, c.column);
        // Rows use the same sums but there are only ten of them, so a value that is column 19
        // across is outside the grid downwards.
        EXPECT_EQ(CLightCaveEditor::GridCell({170.0f, c.x}).y, c.column > 9 ? -1 : c.column);
    }
    WriteLevel(1);
    auto editor = OpenEditor(1);
    editor->MouseDown(Layout({100.5f, 100.5f}));
    ASSERT_EQ(editor->GetMirrors().size(), 3u) << "column 0, row 0";
    // A new mirror goes to 170 + 54 times its cell, wherever in the cell the press fell, and
    // starts one quarter turned.
    EXPECT_EQ(editor->GetMirrors().back()->GetPosition(), glm::vec2(170.0f, 170.0f));
    EXPECT_FLOAT_EQ(editor->GetMirrors().back()->GetAngle(), CLightPuzzleMirror::kQuarterTurn);
    editor->MouseDown(Layout({100.0f, 170.0f}));
    editor->MouseDown(Layout({1234.0f, 170.0f}));
    EXPECT_EQ(editor->GetMirrors().size(), 3u);
}

TEST_F(LightCaveEditor, APressIsTakenBySymbolMirrorButtonsAndGridInThatOrder) {
    WriteLevel(1);
    auto editor = OpenEditor(1);
    ASSERT_EQ(editor->GetMirrors().size(), 2u);

    // This point also lies in grid cell (19, 8), so the check on the drag target shows that the
    // symbol is asked before the grid.
    editor->MouseDown(Layout({1200.0f, 600.0f}));
    EXPECT_EQ(editor->GetDragTarget(), CLightCaveEditor::StartSymbol);
    EXPECT_EQ(editor->GetRotateTarget(), CLightCaveEditor::StartSymbol);
    editor->MouseUp(Layout({1200.0f, 600.0f}));
    EXPECT_EQ(editor->GetDragTarget(), CLightCaveEditor::None);

    // Within 35 of a mirror's centre (on a grid cell too): the mirror turns, none is added.
    const float angle = editor->GetMirrors()[1]->GetAngle();
    // The press is 30 across and 10 down from the mirror at (800, 300), about 31.6 away, so within
    // its reach.
    editor->MouseDown(Layout({830.0f, 310.0f}));
    EXPECT_EQ(editor->GetMirrors().size(), 2u);
    EXPECT_EQ(editor->GetSelectedMirror(), 1);
    EXPECT_FLOAT_EQ(editor->GetMirrors()[1]->GetAngle(), angle + CLightPuzzleMirror::kQuarterTurn);
    // 36 away: the grid's.
    editor->MouseDown(Layout({836.0f, 300.0f}));
    EXPECT_EQ(editor->GetMirrors().size(), 3u);
    EXPECT_EQ(editor->GetSelectedMirror(), -1) << "adding drops the selection";

    // The rotate target is still the start symbol: neither the release nor the presses on a mirror
    // and the grid since then have changed it.
    editor->MouseDown(editor->GetRotateButton()->GetPosition());
    EXPECT_EQ(editor->GetStartDirection(), glm::vec2(0.0f, 1.0f));
    editor->MouseDown(Layout({600.0f, 600.0f}));
    EXPECT_EQ(editor->GetSelectedMirror(), 0);
    editor->MouseDown(editor->GetDeleteButton()->GetPosition());
    EXPECT_EQ(editor->GetMirrors().size(), 2u);
    // The later mirrors move down one index on a delete, so an index kept from before would point
    // at the wrong one.
    EXPECT_EQ(editor->GetMirrors()[0]->GetPosition(), glm::vec2(800.0f, 300.0f));
    editor->MouseDown(editor->GetSaveButton()->GetPosition());
    const CLightCaveData saved(1);
    EXPECT_EQ(saved.startDirection, glm::vec2(0.0f, 1.0f));
    ASSERT_EQ(saved.items.size(), 2u);
    EXPECT_EQ(saved.items[0]->posX, 800);
    // The press at x 836 fell in column 12, since (836 - 154) / 54 is 12.6, and the mirror was
    // placed at 170 + 648 = 818.
    EXPECT_EQ(saved.items[1]->posX, 170 + 54 * 12);
}

TEST_F(LightCaveEditor, RotateTurnsTheStartDirectionAndTheCrystalRound) {
    WriteLevel(1);
    auto editor = OpenEditor(1);
    editor->MouseDown(editor->GetRotateButton()->GetPosition());
    EXPECT_EQ(editor->GetStartDirection(), glm::vec2(1.0f, 0.0f)) << "nothing pressed yet";

    editor->MouseDown(Layout({1200.0f, 600.0f}));
    editor->MouseUp({});
    // From +x the direction goes to +y, -x, -y and back to +x, one step for each press. The target
    // outlives the release above.
    for (const glm::vec2& expected : {glm::vec2(0, 1), glm::vec2(-1, 0), glm::vec2(0, -1), glm::vec2(1, 0)}) {
        editor->MouseDown(editor->GetRotateButton()->GetPosition());
        EXPECT_EQ(editor->GetStartDirection(), expected);
    }
    EXPECT_FLOAT_EQ(editor->GetStartSymbol()->GetRotationDegrees(), 0.0f) << "the symbol itself stays";

    editor->MouseDown(Layout({1250.0f, 200.0f}));
    editor->MouseUp({});
    // The crystal goes up by 90 degrees and wraps from 270 to 0, not to 360; the sunlight must
    // follow it at every step.
    for (const float expected : {90.0f, 180.0f, 270.0f, 0.0f}) {
        editor->MouseDown(editor->GetRotateButton()->GetPosition());
        EXPECT_FLOAT_EQ(editor->GetCrystal()->GetRotationDegrees(), expected);
        EXPECT_FLOAT_EQ(editor->GetSunLight()->GetRotationDegrees(), expected);
    }
}

TEST_F(LightCaveEditor, DeleteNeedsASelectionAndNeverTakesTheLastMirror) {
    WriteLevel(1);
    auto editor = OpenEditor(1);
    editor->MouseDown(editor->GetDeleteButton()->GetPosition());
    EXPECT_EQ(editor->GetMirrors().size(), 2u) << "nothing selected";
    editor->MouseDown(Layout({600.0f, 600.0f}));
    editor->MouseDown(editor->GetDeleteButton()->GetPosition());
    ASSERT_EQ(editor->GetMirrors().size(), 1u);
    // The delete also drops the selection, so pressing the button again without choosing a mirror
    // removes nothing.
    EXPECT_EQ(editor->GetSelectedMirror(), -1);
    editor->MouseDown(Layout({800.0f, 300.0f}));
    EXPECT_EQ(editor->GetSelectedMirror(), 0);
    editor->MouseDown(editor->GetDeleteButton()->GetPosition());
    // The last mirror is selected this time, so it is the count and not a missing selection that
    // blocks the delete.
    EXPECT_EQ(editor->GetMirrors().size(), 1u);
}

TEST_F(LightCaveEditor, DraggingTheCrystalRetracesOnEveryMoveAndCarriesTheSunlight) {
    WriteLevel(1);
    auto editor = OpenEditor(1);
    editor->MouseMove(Layout({500.0f, 500.0f}));
    // Read before the press. The first move must give exactly one more, so the press that starts
    // the drag may not trace by itself.
    const int before = editor->GetTraceCount();
    EXPECT_EQ(editor->GetCrystal()->GetPosition(), glm::vec2(1250.0f, 200.0f)) << "no drag, no move";

    editor->MouseDown(Layout({1250.0f, 200.0f}));
    ASSERT_EQ(editor->GetDragTarget(), CLightCaveEditor::EndCrystal);
    int moves = 0;
    for (const glm::vec2& to : {glm::vec2(1000, 400), glm::vec2(900, 450), glm::vec2(1300.5f, 600.5f)}) {
        editor->MouseMove(Layout(to));
        ++moves;
        EXPECT_EQ(editor->GetTraceCount(), before + moves);
        EXPECT_EQ(editor->GetCrystal()->GetPosition(), to);
        EXPECT_EQ(editor->GetSunLight()->GetPosition(), to);
    }
    // The beam runs along y 600 towards +x: the crystal on it lights the sunlight.
    EXPECT_TRUE(editor->GetTrace().litCrystal);
    editor->MouseUp({});
    // The release traces once more, on top of the one trace for each move.
    EXPECT_EQ(editor->GetTraceCount(), before + moves + 1);
    EXPECT_EQ(editor->GetOutcomeState(), CMiniGameCore::Running) << "the editor never wins";
    ASSERT_TRUE(editor->SaveLevel());
    // The crystal was dropped at (1300.5, 600.5); the file holds whole numbers, so the halves are
    // gone when it is read back.
    EXPECT_EQ(CLightCaveData(1).endPoint, glm::vec2(1300.0f, 600.0f));
}

TEST_F(LightCaveEditor, TwoMirrorsOnOneCellEndTheTrace) {
    // The beam runs along row 5 of the grid; two mirrors on cell (5, 5) face each other.
    WriteLevel(1, "150\" startPointY=\"440");
    // Cell (5, 5) is centred on (440, 440), and the beam starts at (150, 440) towards +x, so it
    // runs straight at the pair.
    auto editor = OpenEditor(1);
    const size_t mirrors = editor->GetMirrors().size();
    editor->AddMirrorAt(5, 5);
    editor->AddMirrorAt(5, 5);
    ASSERT_EQ(editor->GetMirrors().size(), mirrors + 2);
    // A beam caught between the two could bounce without end; the limit on legs is what makes the
    // trace stop.
    EXPECT_LE(editor->GetTrace().from.size(), size_t(kLightMaxLegs));
    EXPECT_FALSE(editor->GetRaySegments().empty());
}

TEST_F(LightCaveEditor, TheBuiltInLevelSavesIntegersOnly) {
    auto editor = OpenEditor(9);  // no file
    ASSERT_TRUE(editor->SaveLevel());
    const std::string text = Text("LightCave_9");
    EXPECT_NE(text.find("startDirectionX=\"1\" startDirectionY=\"0\""), std::string::npos) << text;
    EXPECT_NE(text.find("endDirection=\"0\""), std::string::npos) << text;
    // The search begins at the root element because an XML declaration before it may hold a dot in
    // its version number.
    EXPECT_EQ(text.find_first_of('.', text.find("<Level")), std::string::npos) << text;
    EXPECT_EQ(text.find("rotation"), std::string::npos) << "mirror turns are not saved";
}

TEST_F(LightCaveEditor, AsManyMirrorsAsPlacesAreSavedAndReadBackOneMoreIsRefusedAndNothingWritten) {
    WriteLevel(1);
    auto editor = OpenEditor(1);
    // The two mirrors read from the file count as 0 and 1, so the loop starts at cell (2, 0) and
    // fills each further place once, up to 200 mirrors on 20 by 10 places.
    for (int i = int(editor->GetMirrors().size()); i < CLightCaveData::kMaxMirrors; ++i)
        editor->AddMirrorAt(i % 20, (i / 20) % 10);
    ASSERT_EQ(editor->GetMirrors().size(), size_t(CLightCaveData::kMaxMirrors));
    ASSERT_TRUE(editor->SaveLevel());
    testing::internal::CaptureStdout();
    const CLightCaveData saved(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the reader takes what the editor wrote";
    ASSERT_EQ(saved.items.size(), editor->GetMirrors().size());
    for (size_t i = 0; i < saved.items.size(); ++i)
        EXPECT_EQ(glm::ivec2(saved.items[i]->posX, saved.items[i]->posY),
                  glm::ivec2(editor->GetMirrors()[i]->GetPosition()));

    const std::string bytes = Text("LightCave_1");
    // Cell (3, 3) is already taken, and the mirror is added all the same: the limit is applied
    // when saving, not when adding.
    editor->AddMirrorAt(3, 3);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(editor->SaveLevel());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ShowsSaveFailure(editor->GetSaveButton()));
    EXPECT_NE(log.find("LightCave_1 is not saved: 201 mirrors"), std::string::npos) << log;
    // A refused save must leave the previous file as it was, byte for byte.
    EXPECT_EQ(Text("LightCave_1"), bytes);
}
