// The gate of level 5 in the real game: resting on it opens its card, whose button opens the
// glyph puzzle over the board. The player sees the puzzle (its grid where the board was, a
// clicked cell drawn filled), solves it by clicks and gets the board back with the gate
// opened; or buys the skip for 5 gold per map level and sees the gold counter drop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <stb/stb_image_write.h>
#include <vector>

#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "e2e/GameSession.h"
#include "e2e/PuzzleSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/panels/ResourcesPanel.h"
#include "minigames/glyphs/GlyphsCore.h"
#include "ui/Text.h"

namespace {

// Layout points (data/layers/minigames.xml; the host's layer stands at (277, 156), its
// buttons are 240 x 60): the host's "Skip" and the question's "Yes".
constexpr glm::ivec2 kHost{277, 156};
constexpr glm::ivec2 kSkipButton{1097, 931};
constexpr glm::ivec2 kAskYes{820, 610};
// The glyph grid (ten cells of 44 units from the core's (462, 221)).
constexpr int kGridX = 277 + 462, kGridY = 156 + 221, kGridSize = 440;

class GatePuzzle : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// With STONEROW_SHOTS set to a folder, the frames the test looks at are kept there.
void Shot(const E2E::Frame& frame, const char* name) {
    if (const char* shots = std::getenv("STONEROW_SHOTS")) {
        const std::string path = std::string(shots) + "/" + name;
        stbi_write_png(path.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4);
    }
}

// Level 5's board in normal play, entered as the test level.
std::shared_ptr<Match::CMatchBoard> StartLevelFive(E2E::GameSession& game) {
    g_Setting().GetTestLevelName() = "level=5";
    if (!game.Start() || !game.Run(2.0f) || game.TopLayer() != "ModeSelector") return nullptr;
    game.Click({960, 620});
    // The level's entrance ends in the glow-cursor tutorial; a click lets play begin.
    if (!game.RunUntil([&] { return game.TopLayer() == "GlowCursorTutorial"; }, 8.0f)) return nullptr;
    game.Click({960, 540});
    auto board = E2E::LevelBoard();
    if (!board || !game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 5.0f)) return nullptr;
    return board;
}

const ObstacleUnlockingData* Gate() {
    for (const auto& [id, record] : Match::GetGameField().obstacles)
        if (record && record->type == "gate") return record.get();
    return nullptr;
}

glm::ivec2 Centre(const Core::BoundsRect& r) {
    return {static_cast<int>((r.minX + r.maxX) / 2.0f), static_cast<int>((r.minY + r.maxY) / 2.0f)};
}

// The pointer rests on the gate's centre; its card's button opens the puzzle, whose first
// instructions are put away. Returns the frame of the board just before.
E2E::Frame OpenGatePuzzle(E2E::GameSession& game, const Match::CMatchBoard& board, const ObstacleUnlockingData& gate) {
    const glm::vec2 centre =
        board.GetZoomedOffset() + board.GetScale() * glm::vec2(gate.centreX * 76 + 38, gate.centreY * 76 + 38);
    game.MoveTo(glm::ivec2(centre));
    EXPECT_TRUE(game.RunUntil([] { return LayersController::HasLayer("ObstaclePopupLayer"); }, 2.0f));
    EXPECT_TRUE(game.Run(0.5f));
    const E2E::Frame onBoard = game.ReadFrame();
    auto unlock = Core::GetLayer("ObstaclePopupLayer")->GetChild("ObstaclePopup")->GetChild("UnlockBtn");
    EXPECT_NE(unlock, nullptr);
    if (!unlock) return onBoard;
    game.Click(Centre(unlock->GetBounds()));
    EXPECT_TRUE(game.Run(1.0f));
    EXPECT_EQ(game.TopLayer(), "minigame_layer");
    EXPECT_FALSE(LayersController::HasLayer("ObstaclePopupLayer"));
    EXPECT_EQ(E2E::PuzzleHost()->GetInstructionsState(), MiniGameLayerObject::Shown);
    game.Click(E2E::kAside);
    EXPECT_TRUE(game.Run(0.7f));
    EXPECT_EQ(E2E::PuzzleHost()->GetInstructionsState(), MiniGameLayerObject::Hidden);
    return onBoard;
}

// Back on the board: the host's layers are gone, the board takes the pointer again and the
// gate's opening has run to its end.
void ExpectBoardBackWithTheGateOpen(E2E::GameSession& game, const ObstacleUnlockingData& gate) {
    ASSERT_TRUE(game.RunUntil([] { return !LayersController::HasLayer("minigame_layer"); }, 4.0f));
    EXPECT_FALSE(LayersController::HasLayer("minigame_back_layer"));
    EXPECT_TRUE(Core::GetLayer("match3_layer")->GetEnable());
    EXPECT_TRUE(game.RunUntil([&] { return gate.opened; }, 6.0f)) << "the gate stayed shut";
}

void TheGatePuzzleIsSeenSolvedByClicksAndOpensTheGate() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    const auto board = StartLevelFive(*game);
    ASSERT_NE(board, nullptr);
    const ObstacleUnlockingData* gate = Gate();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->required, "Minigame");
    EXPECT_EQ(gate->minigame, "MGT_Glyphs");
    EXPECT_FALSE(gate->opened);

    const E2E::Frame onBoard = OpenGatePuzzle(*game, *board, *gate);
    auto glyphs = E2E::PuzzleCore<CGlyphsCore>();
    ASSERT_NE(glyphs, nullptr);
    EXPECT_EQ(glyphs->GetLevel(), std::stoi(gate->minigameLevel));
    // The grid stands where the board was.
    const E2E::Frame puzzle = game->ReadFrame();
    Shot(onBoard, "gate_card.png");
    Shot(puzzle, "gate_puzzle.png");
    EXPECT_GT(puzzle.MeanDifference(onBoard, kGridX, kGridY, kGridSize, kGridSize), 20.0)
        << "the board still covers the puzzle";

    // The picture the shipped level hides, clicked cell by cell (a level whose file did not
    // load would be empty, and its missing file a fault line that fails the session).
    const CGlyphsData& picture = *glyphs->GetLevelData();
    std::vector<glm::ivec2> clicks;
    for (int row = 0; row < glyphs->GetHeight(); ++row)
        for (int column = 0; column < glyphs->GetWidth(); ++column)
            if (picture.cells.size() > size_t(row * picture.width + column) &&
                picture.cells[row * picture.width + column] == 1)
                clicks.emplace_back(column, row);
    ASSERT_FALSE(clicks.empty()) << "the gate's level " << gate->minigameLevel << " shows an empty picture";
    const auto cellOnScreen = [](glm::ivec2 cell) {
        return kHost + glm::ivec2(CGlyphsCore::CellCentre(cell.x, cell.y));
    };
    const glm::ivec2 first = cellOnScreen(clicks.front());
    game->Click(first);
    ASSERT_TRUE(game->Step());
    // The filled cell is drawn: the click reached the puzzle that the player sees.
    EXPECT_GT(game->ReadFrame().MeanDifference(puzzle, first.x - 18, first.y - 18, 36, 36), 20.0)
        << "the clicked cell did not change on screen";
    for (size_t i = 1; i < clicks.size(); ++i) {
        ASSERT_FALSE(E2E::PuzzleHost()->IsBusy()) << "won before the picture was complete";
        game->Click(cellOnScreen(clicks[i]));
    }
    ASSERT_TRUE(game->Run(0.6f));
    ASSERT_TRUE(E2E::PuzzleHost()->IsWon());
    EXPECT_EQ(game->TopLayer(), "minigame_layer");

    ExpectBoardBackWithTheGateOpen(*game, *gate);
    // The board is on screen again where the puzzle stood.
    const E2E::Frame back = game->ReadFrame();
    Shot(back, "gate_open.png");
    EXPECT_GT(back.MeanDifference(puzzle, kGridX, kGridY, kGridSize, kGridSize), 20.0) << "the puzzle is still drawn";
    game->Shutdown();
}

void TheGatePuzzleSkippedCostsFiveGoldPerMapLevel() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    const auto board = StartLevelFive(*game);
    ASSERT_NE(board, nullptr);
    const ObstacleUnlockingData* gate = Gate();
    ASSERT_NE(gate, nullptr);
    auto panel = Core::GetLayer("match3_ui")->GetChildAs<CResourcesPanel>("Resources");
    ASSERT_NE(panel, nullptr);
    auto counter = panel->GetChildAs<Core::CText>("RT_Gold");
    ASSERT_NE(counter, nullptr);
    g_Setting().AddResource(KX::RT_Gold, 100 - g_Setting().GetResourceCount(KX::RT_Gold));
    panel->UpdateCounters();
    ASSERT_EQ(g_Setting().User().GetCurrentLevel(), 5);

    OpenGatePuzzle(*game, *board, *gate);
    ASSERT_NE(E2E::PuzzleCore<CGlyphsCore>(), nullptr);
    const E2E::Frame puzzle = game->ReadFrame();
    game->Click(kSkipButton);
    ASSERT_TRUE(game->Run(0.6f));
    ASSERT_EQ(game->TopLayer(), "confirm_layer");
    EXPECT_EQ(g_Setting().GetResourceCount(KX::RT_Gold), 100) << "asking took the price";
    // The question is drawn over the puzzle.
    EXPECT_GT(game->ReadFrame().MeanDifference(puzzle, 700, 350, 520, 300), 20.0);
    game->Click(kAskYes);
    ExpectBoardBackWithTheGateOpen(*game, *gate);
    EXPECT_EQ(g_Setting().GetResourceCount(KX::RT_Gold), 75);
    EXPECT_EQ(counter->GetText(), L"75");
    EXPECT_FALSE(E2E::PuzzleHost()->IsWon()) << "a bought gate is not a solved puzzle";
    game->Shutdown();
}

TEST_F(GatePuzzle, TheGlyphPuzzleIsSeenOverTheBoardSolvedByClicksAndOpensTheGate) {
    E2E_RUN_ISOLATED(TheGatePuzzleIsSeenSolvedByClicksAndOpensTheGate);
}

TEST_F(GatePuzzle, TheGlyphPuzzleSkippedCostsFiveGoldPerMapLevelAndOpensTheGate) {
    E2E_RUN_ISOLATED(TheGatePuzzleSkippedCostsFiveGoldPerMapLevel);
}

}  // namespace
