// The glyphs puzzle in the real game: a new player opens it from the puzzles screen, reads
// the instructions, solves level 1 by clicks, sees the caption and returns; the instructions
// stay away on the next opening and after a restart. Close, reset and skip (through the
// question layer, refused and accepted), and the editor saving a level in a copy of the
// game folder that the reset and a later game read back. What the opening makes ahead: the
// frames of the puzzle and of its win make no texture, read none back and decode no sound,
// and what was made for them goes with the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "app/Setting.h"
#include "core/Font.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/MinigameComponent.h"
#include "core/Texture.h"
#include "e2e/GameSession.h"
#include "e2e/PuzzleSession.h"
#include "media/GameSound.h"
#include "minigames/MiniGameLayerObject.h"
#include "minigames/WinAnim.h"
#include "minigames/glyphs/GlyphsCore.h"
#include "minigames/glyphs/GlyphsData.h"
#include "platform/gpu/Gpu.h"
#include "ui/Text.h"

namespace minigame {
namespace {

// Layout points (data/layers/menu.xml and minigames.xml; the host's layer stands at
// (277, 156) and its buttons are 240 x 60).
constexpr glm::ivec2 kHelpButton{497, 931};
constexpr glm::ivec2 kResetButton{797, 931};
constexpr glm::ivec2 kSkipButton{1097, 931};
constexpr glm::ivec2 kCloseButton{1397, 931};
constexpr glm::ivec2 kAskYes{820, 610};
constexpr glm::ivec2 kSaveButton{100, 100};
constexpr glm::ivec2 kAside{1700, 250};
glm::ivec2 PlayButton(int level) { return {1120, 360 + 100 * (level - 1)}; }
glm::ivec2 EditButton(int level) { return {1400, 360 + 100 * (level - 1)}; }
glm::ivec2 Cell(int column, int row) { return {277 + 484 + 44 * column, 156 + 243 + 44 * row}; }

class Minigames : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<MiniGameLayerObject> Host() {
    auto layer = Core::GetLayer("minigame_layer");
    return layer ? layer->GetChildAs<MiniGameLayerObject>("minigame") : nullptr;
}
std::shared_ptr<CGlyphsCore> Glyphs() {
    auto host = Host();
    return host ? std::dynamic_pointer_cast<CGlyphsCore>(host->GetCore()) : nullptr;
}

// Title -> puzzles screen.
void ToPuzzles(E2E::GameSession& game) {
    ASSERT_TRUE(game.ToMainMenu());
    game.PressKey(E2E::kPuzzlesKey);
    ASSERT_TRUE(game.Run(0.8f));
    ASSERT_EQ(game.TopLayer(), "puzzles_layer");
}

// A button of the puzzles screen -> the puzzle, its instructions (if any) grown.
void OpenPuzzle(E2E::GameSession& game, glm::ivec2 button) {
    game.Click(button);
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_EQ(game.TopLayer(), "minigame_layer");
    ASSERT_NE(Glyphs(), nullptr);
}

void DismissInstructions(E2E::GameSession& game) {
    ASSERT_EQ(Host()->GetInstructionsState(), MiniGameLayerObject::Shown);
    game.Click(kAside);
    ASSERT_TRUE(game.Run(0.7f));
    ASSERT_EQ(Host()->GetInstructionsState(), MiniGameLayerObject::Hidden);
}

// "Skip" -> the question over the puzzle: its caption with the price put in, and either the
// single "OK" or "Yes" and "No".
void AskToSkip(E2E::GameSession& game, const std::wstring& caption, bool single) {
    game.Click(kSkipButton);
    ASSERT_TRUE(game.Run(0.6f));
    ASSERT_EQ(game.TopLayer(), "confirm_layer");
    auto confirm = Core::GetLayer("confirm_layer");
    auto label = confirm->GetChildAs<Core::CText>("lbl_caption");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), caption);
    EXPECT_EQ(confirm->GetControl("btn_ask_ok")->IsVisible(), single);
    EXPECT_EQ(confirm->GetControl("btn_ask_yes")->IsVisible(), !single);
    EXPECT_EQ(confirm->GetControl("btn_ask_no")->IsVisible(), !single);
}

std::string SharedSaveFolder() {
    // Set by the parent; the scenario processes inherit it.
    if (const char* dir = std::getenv("STONEROW_E2E_SHARED_SAVE")) return dir;
    const std::string pattern = TestPaths::MakeTempFolder("e2e_shared").string();
    setenv("STONEROW_E2E_SHARED_SAVE", pattern.c_str(), 1);
    return pattern;
}

void NewPlayerSolvesTheFirstPicture() {
    E2E::GameSession game(STONEROW_GAME_DIR, SharedSaveFolder());
    ASSERT_TRUE(game.Start());
    ToPuzzles(game);
    OpenPuzzle(game, PlayButton(1));
    const E2E::Frame instructions = game.ReadFrame();
    DismissInstructions(game);
    const E2E::Frame puzzle = game.ReadFrame();
    EXPECT_GT(puzzle.MeanDifference(instructions, 700, 400, 520, 300), 8.0) << "no instructions panel was drawn";
    // White numbers on a dark wall: nothing vivid beside the rows yet.
    EXPECT_LT(puzzle.VividShare(690, 380, 45, 440), 0.005);

    const CGlyphsData picture(1);
    int clicks = 0;
    for (int row = 0; row < picture.height; ++row) {
        for (int column = 0; column < picture.width; ++column) {
            if (picture.cells[row * picture.width + column] != 1) continue;
            ASSERT_FALSE(Host()->IsBusy()) << "won before the picture was complete";
            game.Click(Cell(column, row));
            ++clicks;
        }
    }
    ASSERT_GT(clicks, 0);
    ASSERT_TRUE(game.Run(0.6f));
    ASSERT_TRUE(Host()->IsBusy());
    EXPECT_TRUE(Host()->IsWon());
    for (const auto& label : Glyphs()->GetRowLabels()) EXPECT_EQ(label->GetState(), CGlyphsSlot::Agrees);
    const E2E::Frame won = game.ReadFrame();
    // Green numbers, and the caption over the grid.
    EXPECT_GT(won.VividShare(690, 380, 45, 440), 0.01) << "the row numbers are not tinted";
    EXPECT_FLOAT_EQ(Host()->GetWinAnim()->GetCaption()->GetOpacity(), 1.0f);
    EXPECT_GT(won.MeanDifference(puzzle, 800, 470, 350, 120), 8.0) << "no caption was drawn";
    ASSERT_TRUE(game.Run(3.0f));
    EXPECT_EQ(game.TopLayer(), "puzzles_layer");

    // Seen once: no instructions the next time.
    OpenPuzzle(game, PlayButton(1));
    EXPECT_EQ(Host()->GetInstructionsState(), MiniGameLayerObject::Hidden);
    EXPECT_FALSE(Host()->IsBusy());
    game.Click(kCloseButton);
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_EQ(game.TopLayer(), "puzzles_layer");
}

void AfterARestartTheInstructionsStayAway() {
    E2E::GameSession game(STONEROW_GAME_DIR, SharedSaveFolder());
    ASSERT_TRUE(game.Start());
    ToPuzzles(game);
    OpenPuzzle(game, PlayButton(2));
    EXPECT_EQ(Host()->GetInstructionsState(), MiniGameLayerObject::Hidden);
}

void ResetCloseAndSkip() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ToPuzzles(game);
    OpenPuzzle(game, PlayButton(2));
    DismissInstructions(game);
    const std::wstring instructions = Host()->GetInstructionsText()->GetText();

    // Reset: a new core from the file, the cell empty again, the instructions as they were.
    game.Click(Cell(0, 0));
    const auto first = Glyphs();
    ASSERT_EQ(first->GetCell(0, 0)->GetState(), CGlyphsSlot::Filled);
    game.Click(kResetButton);
    ASSERT_TRUE(game.Run(0.1f));
    ASSERT_NE(Glyphs(), first);
    EXPECT_EQ(Glyphs()->GetCell(0, 0)->GetState(), CGlyphsSlot::Empty);
    EXPECT_EQ(Host()->GetInstructionsText()->GetText(), instructions);
    EXPECT_EQ(Host()->GetInstructionsState(), MiniGameLayerObject::Hidden);

    // The help button brings the instructions back; a press closes them.
    game.Click(kHelpButton);
    ASSERT_TRUE(game.Run(0.7f));
    DismissInstructions(game);

    // From the puzzles screen a skip costs nothing, and the question names no price: a new
    // player without gold is asked with "Yes" and "No"; "Yes" leaves the puzzle.
    ASSERT_EQ(g_Setting().GetResourceCount(KX::RT_Gold), 0);
    AskToSkip(game, L"Skip this puzzle?", false);
    game.Click(kAskYes);
    ASSERT_TRUE(game.Run(1.5f));
    EXPECT_EQ(game.TopLayer(), "puzzles_layer");
    EXPECT_EQ(g_Setting().GetResourceCount(KX::RT_Gold), 0);

    // Close leaves at once.
    OpenPuzzle(game, PlayButton(3));
    game.Click(kCloseButton);
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_EQ(game.TopLayer(), "puzzles_layer");
}

void TheEditorSavesALevelThatPlayReads() {
    const std::string folder = E2E::CopyGameFolder();
    E2E::GameSession game(folder);
    game.ExpectFault("MinigameLevels//Glyphs_4");
    ASSERT_TRUE(game.Start());
    // Without its file (taken out of this copy), level 4 is an empty 10 x 10 picture without
    // numbers.
    ASSERT_TRUE(std::filesystem::remove(folder + "/Data/MinigameLevels/Glyphs_4"));
    ToPuzzles(game);
    OpenPuzzle(game, EditButton(4));
    DismissInstructions(game);
    EXPECT_TRUE(Glyphs()->GetRowLabels().empty());
    EXPECT_TRUE(Glyphs()->IsEditorMode());
    for (glm::ivec2 cell : {glm::ivec2{0, 0}, {1, 0}, {0, 1}}) game.Click(Cell(cell.x, cell.y));
    game.Click(kSaveButton);
    ASSERT_TRUE(std::filesystem::exists("Data/MinigameLevels/Glyphs_4")) << "the save button wrote nothing";
    std::vector<int> expected(100, 0);
    expected[0] = expected[1] = expected[10] = 1;
    EXPECT_EQ(CGlyphsData(4).cells, expected);
    // The reset reads the file just written: the numbers are there, the cells filled.
    game.Click(kResetButton);
    ASSERT_TRUE(game.Run(0.1f));
    EXPECT_EQ(Glyphs()->GetRowLabels().size(), 2u);
    EXPECT_EQ(Glyphs()->GetCell(1, 0)->GetState(), CGlyphsSlot::Filled);
    game.Click(kCloseButton);
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_EQ(game.TopLayer(), "puzzles_layer");

    // Played, the saved picture is the solution.
    OpenPuzzle(game, PlayButton(4));
    EXPECT_FALSE(Glyphs()->IsEditorMode());
    for (glm::ivec2 cell : {glm::ivec2{0, 0}, {1, 0}, {0, 1}}) game.Click(Cell(cell.x, cell.y));
    ASSERT_TRUE(game.Run(0.3f));
    EXPECT_TRUE(Host()->IsWon());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// The pictures that the visible nodes of a subtree draw, but those under `skipped`.
void CollectPictures(const Core::CNode& node, const Core::CNode* skipped, std::vector<Texture*>& pictures) {
    if (!node.IsVisible() || &node == skipped) return;
    if (const Core::Geometry* geometry = node.GetGeometry())
        if (Core::TextureSlot* slot = geometry->texture(); slot && slot->texture) pictures.push_back(slot->texture);
    for (const auto& child : node.GetChildren())
        if (child) CollectPictures(*child, skipped, pictures);
}

// The glyphs puzzle's effects and its win's fanfare.
const std::vector<std::string> kPuzzleSounds{"glyphs_fill_in_cell", "glyphs_complete_row", "glyphs_mess_up",
                                             "puzzle_completed"};

void OpeningAndWinOnlyDraw() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ToPuzzles(game);
    Core::CGameSound& sound = g_GameSound();
    for (const std::string& name : kPuzzleSounds) ASSERT_FALSE(sound.IsSoundCached(name)) << name;
    const std::shared_ptr<Core::Font> captionFont = get_font("BmLinuxBiolinumG");
    ASSERT_TRUE(captionFont && captionFont->GetTexture() && captionFont->GetTexture()->texture);
    ASSERT_FALSE(Core::IsTextureMade(captionFont->GetTexture()->texture))
        << "the caption's page is stored at the title";

    // The click builds the puzzle: what its screen draws is made then, its sounds decoded.
    game.Click(PlayButton(1));
    ASSERT_NE(Glyphs(), nullptr);
    for (const std::string& name : kPuzzleSounds)
        EXPECT_TRUE(sound.IsSoundCached(name) || sound.IsBeingDecoded(name)) << name << " is decoded with the opening";
    // (The instructions panel grows from nothing over half a second: its pictures are made
    // ahead for those frames.)
    std::vector<Texture*> pictures;
    for (const auto& layer : Core::GetLayersByGroup("minigame_group"))
        CollectPictures(*layer, Host()->GetInstructionsPanel().get(), pictures);
    ASSERT_GT(pictures.size(), 10u);
    for (Texture* picture : pictures)
        EXPECT_TRUE(Core::IsTextureMade(picture)) << picture->name << " is made in a frame";
    for (int pass = 0; pass < 3; ++pass) ASSERT_TRUE(game.Step(16));
    ASSERT_EQ(game.TopLayer(), "minigame_layer");
    ASSERT_TRUE(game.Run(1.0f));
    DismissInstructions(game);
    // (The buttons' own sounds are not the puzzle's.)
    const int decodes = sound.FrameThreadDecodes();

    // Played: the caption's page is stored by the worker meanwhile and the hidden caption laid
    // out; the last cell's click wins.
    Texture* page = captionFont->GetTexture()->texture;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Core::IsTextureMade(page) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(game.Step(16));
    }
    ASSERT_TRUE(Core::IsTextureMade(page)) << "the caption's page is not made while the puzzle is played";
    ASSERT_TRUE(game.Step(16));
    const CGlyphsData picture(1);
    std::vector<glm::ivec2> cells;
    for (int row = 0; row < picture.height; ++row)
        for (int column = 0; column < picture.width; ++column)
            if (picture.cells[row * picture.width + column] == 1) cells.push_back(Cell(column, row));
    ASSERT_GT(cells.size(), 1u);
    for (std::size_t i = 0; i + 1 < cells.size(); ++i) game.Click(cells[i]);
    ASSERT_TRUE(game.Step(16));
    ASSERT_FALSE(Host()->IsBusy());
    Gpu::TakeTextureWork();
    game.Click(cells.back());
    Gpu::TextureWork win;
    for (int pass = 0; pass < 20; ++pass) {
        ASSERT_TRUE(game.Step(16));
        const Gpu::TextureWork work = Gpu::TakeTextureWork();
        win.stored += work.stored;
        win.decodeMs += work.decodeMs;
        win.readBackMs += work.readBackMs;
    }
    ASSERT_TRUE(Host()->IsWon());
    EXPECT_FLOAT_EQ(Host()->GetWinAnim()->GetCaption()->GetOpacity(), 1.0f);
    EXPECT_EQ(win.stored, 0) << "textures stored in the frames of the win";
    EXPECT_EQ(win.decodeMs, 0.0);
    EXPECT_EQ(win.readBackMs, 0.0) << "the caption's page read back in the frames of the win";
    EXPECT_EQ(sound.FrameThreadDecodes(), decodes) << "sounds decoded in the frames of the puzzle";
    EXPECT_EQ(captionFont->GetTexture()->texture, page);

    // Back on the puzzles screen, what was made for the puzzle goes: its sounds once silent,
    // the caption's page at once.
    ASSERT_TRUE(game.Run(3.0f));
    ASSERT_EQ(game.TopLayer(), "puzzles_layer");
    EXPECT_FALSE(Core::IsTextureMade(captionFont->GetTexture()->texture)) << "the caption's page stays stored";
    ASSERT_TRUE(game.StepUntilSilent(kPuzzleSounds)) << "the puzzle's sounds still play after 30 s";
    ASSERT_TRUE(game.Step());
    for (const std::string& name : kPuzzleSounds) EXPECT_FALSE(sound.IsSoundCached(name)) << name;
}

}  // namespace

TEST_F(Minigames, NewPlayerSolvesAGlyphPictureAndSeesTheInstructionsOnce) {
    const std::string saves = SharedSaveFolder();
    E2E_RUN_ISOLATED(NewPlayerSolvesTheFirstPicture);
    E2E_RUN_ISOLATED(AfterARestartTheInstructionsStayAway);
    std::error_code ignored;
    std::filesystem::remove_all(saves, ignored);
    unsetenv("STONEROW_E2E_SHARED_SAVE");
}

TEST_F(Minigames, ResetHelpCloseAndSkipThroughTheQuestion) { E2E_RUN_ISOLATED(ResetCloseAndSkip); }

TEST_F(Minigames, TheEditorSavesInTheGameFolder) { E2E_RUN_ISOLATED(TheEditorSavesALevelThatPlayReads); }

TEST_F(Minigames, TheOpeningAndTheWinOnlyDrawAndWhatTheyMadeGoesWithThem) { E2E_RUN_ISOLATED(OpeningAndWinOnlyDraw); }

}  // namespace minigame
