// The level editors in the real game, in a copy of the game folder: a new player ticks "Edit
// levels" on the puzzles screen and opens castle level 9, makes a two-item card by clicks,
// drags it, saves; Reset shows the card where it was dragged, and played, level 9 has it.
// The same save-and-reset path for move water, the light cave and the raft builder. No editor
// offers "Skip": a click where it stands in play asks nothing.
//
// With STONEROW_SHOTS set to a folder, each editor is captured there after its edit
// ("editor_castle.png" and so on).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <stb/stb_image_write.h>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Node.h"
#include "e2e/GameSession.h"
#include "e2e/PuzzleSession.h"
#include "minigames/MinigameLevelFile.h"
#include "minigames/castle/CastleEditor.h"
#include "minigames/lightcave/LightCaveEditor.h"
#include "minigames/movewater/MoveWaterEditor.h"
#include "minigames/raftbuilder/RaftBuilderEditor.h"

namespace leveleditors {
namespace {

// Layout points (data/layers/minigames.xml; the host's layer stands at (277, 156)): the
// "Edit levels" box, the level-9 buttons of each row, the host's Reset and Close.
constexpr glm::ivec2 kHost{277, 156};
constexpr glm::ivec2 kEditLevels{104, 884};
constexpr glm::ivec2 kCastle9{1712, 740};
constexpr glm::ivec2 kMoveWater9{1712, 810};
constexpr glm::ivec2 kLightCave9{1712, 880};
constexpr glm::ivec2 kRaft9{474, 564};
constexpr glm::ivec2 kResetButton{797, 931};
constexpr glm::ivec2 kSkipButton{1097, 931};
constexpr glm::ivec2 kCloseButton{1397, 931};

class LevelEditorsInGame : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

glm::ivec2 Screen(glm::vec2 editorPoint) { return glm::ivec2(editorPoint) + kHost; }
glm::ivec2 Centre(const std::shared_ptr<Core::CNode>& button) { return glm::ivec2(button->GetPosition()); }
// A pointer position comes back through the window's scale: a unit off at most.
void ExpectAbout(glm::vec2 actual, glm::vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1.01f);
    EXPECT_NEAR(actual.y, expected.y, 1.01f);
}
// Where a saved point reads back: its position cut to whole units.
glm::vec2 Whole(glm::vec2 point) { return glm::vec2(glm::ivec2(point)); }

void Shot(E2E::GameSession& game, const char* name) {
    if (const char* shots = std::getenv("STONEROW_SHOTS")) {
        const E2E::Frame frame = game.ReadFrame();
        const std::string path = std::string(shots) + "/" + name;
        stbi_write_png(path.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4);
    }
}

void ToPuzzles(E2E::GameSession& game) {
    ASSERT_TRUE(game.ToMainMenu());
    ASSERT_EQ(game.TopLayer(), "mainmenu_layer");
    game.PressKey(E2E::kPuzzlesKey);
    ASSERT_TRUE(game.Run(0.8f));
    ASSERT_EQ(game.TopLayer(), "puzzles_layer");
}

// A level button of the puzzles screen -> the host, its first instructions put away.
template <typename Editor>
std::shared_ptr<Editor> Open(E2E::GameSession& game, glm::ivec2 button) {
    game.Click(button);
    EXPECT_TRUE(game.Run(1.0f));
    EXPECT_EQ(game.TopLayer(), "minigame_layer");
    if (E2E::PuzzleHost()->GetInstructionsState() == MiniGameLayerObject::Shown) {
        game.Click(E2E::kAside);
        EXPECT_TRUE(game.Run(0.7f));
    }
    EXPECT_EQ(E2E::PuzzleHost()->GetInstructionsState(), MiniGameLayerObject::Hidden);
    return E2E::PuzzleCore<Editor>();
}

// An editor has no "Skip": nothing shows there and a click there opens no question.
void ExpectNoSkip(E2E::GameSession& game) {
    EXPECT_FALSE(Core::GetLayer("minigame_layer")->GetControl("SkipMinigameBtn")->IsVisible());
    game.Click(kSkipButton);
    ASSERT_TRUE(game.Run(0.4f));
    EXPECT_EQ(game.TopLayer(), "minigame_layer") << "the editor asked to skip";
}

void Drag(E2E::GameSession& game, glm::ivec2 from, glm::ivec2 to) {
    game.MoveTo(from);
    game.Press(from);
    ASSERT_TRUE(game.Step());
    game.MoveTo((from + to) / 2);
    ASSERT_TRUE(game.Step());
    game.MoveTo(to);
    ASSERT_TRUE(game.Step());
    game.Release(to);
    ASSERT_TRUE(game.Step());
}

void Reset(E2E::GameSession& game) {
    game.Click(kResetButton);
    ASSERT_TRUE(game.Run(0.1f));
}

void Close(E2E::GameSession& game) {
    game.Click(kCloseButton);
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_EQ(game.TopLayer(), "puzzles_layer");
}

void TheCastleCardIsSavedAndShown() {
    const std::string folder = E2E::CopyGameFolder();
    {
        E2E::GameSession game(folder);
        // The editor opens a level that has no file yet.
        game.ExpectFault("Failed to open file : Data//MinigameLevels//Castle_9");
        ASSERT_TRUE(game.Start());
        ToPuzzles(game);
        ASSERT_FALSE(std::filesystem::exists("Data/MinigameLevels/Castle_9"));
        game.Click(kEditLevels);
        ASSERT_TRUE(game.Run(0.1f));
        Shot(game, "puzzles_edit_levels.png");
        auto editor = Open<CCastleEditor>(game, kCastle9);
        ASSERT_NE(editor, nullptr) << "the castle level opened to play";
        ExpectNoSkip(game);
        ASSERT_EQ(editor->GetRules().size(), 1u);

        // Item 1 directly left of item 2: a two-item card that holds.
        game.Click(Centre(editor->GetBeginButton()));
        game.Click(Screen(editor->GetSlot(0, 1)->position));
        game.Click(glm::ivec2(50, CCastleEditor::kRelationButtonY));
        game.Click(Screen(editor->GetSlot(1, 1)->position));
        game.Click(Centre(editor->GetEndButton()));
        ASSERT_EQ(editor->GetRules().size(), 2u);
        const CastleRulePtr card = editor->GetRules()[1];
        EXPECT_TRUE(card->IsSatisfied());
        Drag(game, Screen(card->GetPosition() + card->GetHitBox()->GetPosition()), {1250, 700});
        const glm::vec2 dragged = card->GetPosition();
        ExpectAbout(dragged, {1250.0f - 277.0f, 700.0f - 156.0f});  // the pointer minus the origin
        ASSERT_TRUE(game.Run(0.1f));
        Shot(game, "editor_castle.png");
        game.Click(Centre(editor->GetSaveButton()));
        ASSERT_TRUE(std::filesystem::exists("Data/MinigameLevels/Castle_9")) << "the save button wrote nothing";

        Reset(game);
        auto again = E2E::PuzzleCore<CCastleEditor>();
        ASSERT_NE(again, nullptr);
        ASSERT_NE(again, editor);
        ASSERT_EQ(again->GetRules().size(), 2u);
        EXPECT_EQ(again->GetRules()[1]->GetPosition(), Whole(dragged));
        EXPECT_EQ(again->GetRules()[1]->GetC(), -1);
        Close(game);

        // Played, level 9 has the card.
        game.Click(kEditLevels);
        auto puzzle = Open<CCastleCore>(game, kCastle9);
        ASSERT_NE(puzzle, nullptr) << "the box did not let go of editing";
        ASSERT_EQ(puzzle->GetRules().size(), 2u);
        EXPECT_EQ(puzzle->GetRules()[1]->GetPosition(), Whole(dragged));
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void TheOtherEditorsSaveWhatResetShows() {
    const std::string folder = E2E::CopyGameFolder();
    {
        E2E::GameSession game(folder);
        // Each editor opens a level that has no file yet.
        for (const char* level : {"MoveWater_9", "LightCave_9", "RaftBuilder_9"})
            game.ExpectFault(std::string("Failed to open file : Data//MinigameLevels//") + level);
        ASSERT_TRUE(game.Start());
        ToPuzzles(game);
        game.Click(kEditLevels);

        // Move water: side 1 of pipe (2, 2) painted with colour 1.
        auto water = Open<CMoveWaterEditor>(game, kMoveWater9);
        ASSERT_NE(water, nullptr);
        ExpectNoSkip(game);
        game.Click(Centre(water->GetColourButton(1)));
        game.Click(Screen(water->GetSlot(2, 2)->GetPosition() + glm::vec2(40.0f, 0.0f)));
        ASSERT_EQ(water->GetSlot(2, 2)->GetPipe()->GetSideValue(1), 1);
        ASSERT_TRUE(game.Run(0.1f));
        Shot(game, "editor_movewater.png");
        game.Click(Centre(water->GetSaveButton()));
        const CMoveWaterData savedWater(9);
        EXPECT_EQ(savedWater.items.size(), 25u);
        EXPECT_EQ(savedWater.items[6]->m[1], 1);
        Reset(game);
        auto waterAgain = E2E::PuzzleCore<CMoveWaterEditor>();
        ASSERT_NE(waterAgain, nullptr);
        EXPECT_NE(waterAgain, water);
        EXPECT_EQ(waterAgain->GetSlot(2, 2)->GetPipe()->GetSideValue(1), 1);
        Close(game);

        // Light cave: a mirror on the grid, the crystal dragged.
        auto cave = Open<CLightCaveEditor>(game, kLightCave9);
        ASSERT_NE(cave, nullptr);
        ExpectNoSkip(game);
        const size_t mirrors = cave->GetMirrors().size();
        game.Click(Screen(cave->GetGridBox(15, 5)->GetPosition()));
        ASSERT_EQ(cave->GetMirrors().size(), mirrors + 1);
        Drag(game, Screen(cave->GetCrystal()->GetPosition()), {1000, 700});
        const glm::vec2 crystal = cave->GetCrystal()->GetPosition();
        ExpectAbout(crystal, {723.0f, 544.0f});
        ASSERT_TRUE(game.Run(0.5f));
        Shot(game, "editor_lightcave.png");
        game.Click(Centre(cave->GetSaveButton()));
        EXPECT_EQ(CLightCaveData(9).items.size(), mirrors + 1);
        Reset(game);
        auto caveAgain = E2E::PuzzleCore<CLightCaveEditor>();
        ASSERT_NE(caveAgain, nullptr);
        EXPECT_NE(caveAgain, cave);
        EXPECT_EQ(caveAgain->GetMirrors().size(), mirrors + 1);
        EXPECT_EQ(caveAgain->GetCrystal()->GetPosition(), Whole(crystal));
        Close(game);

        // Raft: a knot and a target added and dragged into the field.
        auto raft = Open<CRaftBuilderEditor>(game, kRaft9);
        ASSERT_NE(raft, nullptr);
        ExpectNoSkip(game);
        game.Click(Centre(raft->GetPlusButton()) + glm::ivec2(30, 10));
        game.Click(Centre(raft->GetAddButton()) + glm::ivec2(30, 10));
        ASSERT_EQ(raft->GetKnots().size(), 1u);
        ASSERT_EQ(raft->GetTargets().size(), 1u);
        Drag(game, kHost, {900, 500});
        Drag(game, kHost, {700, 500});
        const glm::vec2 knot = raft->GetKnots()[0]->GetPosition();
        const glm::vec2 buoy = raft->GetTargets()[0]->GetPosition();
        ExpectAbout(knot, {623.0f, 344.0f});
        ExpectAbout(buoy, {423.0f, 344.0f});
        ASSERT_TRUE(game.Run(0.1f));
        Shot(game, "editor_raft.png");
        game.Click(Centre(raft->GetSaveButton()) + glm::ivec2(30, 10));
        EXPECT_EQ(CWireData(9).items.size(), 2u);
        Reset(game);
        auto raftAgain = E2E::PuzzleCore<CRaftBuilderEditor>();
        ASSERT_NE(raftAgain, nullptr);
        EXPECT_NE(raftAgain, raft);
        ASSERT_EQ(raftAgain->GetKnots().size(), 1u);
        EXPECT_EQ(raftAgain->GetKnots()[0]->GetPosition(), Whole(knot));
        ASSERT_EQ(raftAgain->GetTargets().size(), 1u);
        EXPECT_EQ(raftAgain->GetTargets()[0]->GetPosition(), Whole(buoy));
        Close(game);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

TEST_F(LevelEditorsInGame, TheCastleEditorSavesACardThatResetAndPlayShow) {
    E2E_RUN_ISOLATED(TheCastleCardIsSavedAndShown);
}

TEST_F(LevelEditorsInGame, MoveWaterLightCaveAndRaftEditorsSaveWhatResetShows) {
    E2E_RUN_ISOLATED(TheOtherEditorsSaveWhatResetShows);
}

}  // namespace leveleditors
