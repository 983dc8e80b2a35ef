// The castle puzzle in the real game: a new player opens level 0 from the puzzles screen,
// reads the castle's instructions, solves it by clicks, sees the caption and returns; level
// 9, which has no file, opens the built-in level.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "e2e/PuzzleSession.h"
#include "minigames/MiniGameLayerObject.h"
#include "minigames/WinAnim.h"
#include "minigames/castle/CastleCore.h"
#include "ui/Text.h"

namespace {

// Layout points (data/layers/menu.xml and minigames.xml; the host's layer stands at
// (277, 156)).
constexpr glm::ivec2 kAside{1700, 250};
glm::ivec2 CastleButton(int index) { return {1072 + 160 * index, 740}; }
// Where a cell's item stands on the screen.
glm::ivec2 Cell(const CCastleCore& core, int column, int row) {
    return glm::ivec2(core.GetSlot(column, row)->position) + glm::ivec2(277, 156);
}

class CastlePuzzle : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<MiniGameLayerObject> Host() {
    auto layer = Core::GetLayer("minigame_layer");
    return layer ? layer->GetChildAs<MiniGameLayerObject>("minigame") : nullptr;
}
std::shared_ptr<CCastleCore> Castle() {
    auto host = Host();
    return host ? std::dynamic_pointer_cast<CCastleCore>(host->GetCore()) : nullptr;
}

void OpenCastle(E2E::GameSession& game, int buttonIndex) {
    ASSERT_TRUE(game.ToMainMenu());
    game.PressKey(E2E::kPuzzlesKey);
    ASSERT_TRUE(game.Run(0.8f));
    ASSERT_EQ(game.TopLayer(), "puzzles_layer");
    game.Click(CastleButton(buttonIndex));
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_EQ(game.TopLayer(), "minigame_layer");
    ASSERT_NE(Castle(), nullptr);
}

void NewPlayerSolvesTheGateLevel() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    OpenCastle(game, 0);
    EXPECT_EQ(Castle()->GetLevel(), 0);
    ASSERT_EQ(Host()->GetInstructionsState(), MiniGameLayerObject::Shown);
    EXPECT_EQ(Host()->GetInstructionsText()->GetText().rfind(L"Who stands where in the castle?", 0), 0u);
    game.Click(kAside);
    ASSERT_TRUE(game.Run(0.7f));
    ASSERT_EQ(Host()->GetInstructionsState(), MiniGameLayerObject::Hidden);
    const auto core = Castle();
    ASSERT_EQ(core->GetRules().size(), 4u);

    // Each card names a pair that stands the other way round; the first swap ticks the first
    // card: its tick appears beside it.
    const E2E::Frame before = game.ReadFrame();
    game.Click(Cell(*core, 0, 1));
    EXPECT_EQ(core->GetPickedSlot(), core->GetSlot(0, 1));
    game.Click(Cell(*core, 0, 2));
    ASSERT_TRUE(game.Run(0.4f));
    EXPECT_TRUE(core->GetRules()[0]->IsSatisfied());
    EXPECT_FALSE(Host()->IsBusy());
    const glm::ivec2 tick =
        glm::ivec2(core->GetRules()[0]->GetPosition() + core->GetRules()[0]->GetTick()->GetPosition()) +
        glm::ivec2(277, 156);
    const E2E::Frame ticked = game.ReadFrame();
    EXPECT_GT(ticked.VividShare(tick.x - 15, tick.y - 15, 30, 30), 0.3) << "no green tick";
    EXPECT_LT(before.VividShare(tick.x - 15, tick.y - 15, 30, 30), 0.1);

    // Two more swaps leave it unsolved; the fourth solves the level: the caption, then back
    // to the puzzles screen.
    const glm::ivec2 swaps[][2] = {{{1, 1}, {2, 1}}, {{1, 2}, {1, 3}}, {{1, 4}, {2, 4}}};
    for (const auto& swap : swaps) {
        EXPECT_FALSE(Host()->IsBusy()) << "won before the last card";
        game.Click(Cell(*core, swap[0].x, swap[0].y));
        game.Click(Cell(*core, swap[1].x, swap[1].y));
        ASSERT_TRUE(game.Run(0.4f));
    }
    ASSERT_TRUE(game.Run(0.5f));
    ASSERT_TRUE(Host()->IsBusy());
    EXPECT_TRUE(Host()->IsWon());
    EXPECT_FLOAT_EQ(Host()->GetWinAnim()->GetCaption()->GetOpacity(), 1.0f);
    EXPECT_GT(game.ReadFrame().MeanDifference(ticked, 800, 470, 350, 120), 8.0) << "no caption was drawn";
    ASSERT_TRUE(game.Run(3.0f));
    EXPECT_EQ(game.TopLayer(), "puzzles_layer");
}

void LevelNineIsTheBuiltInLevel() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    // Level 9 ships no file: the game reports it and plays the built-in level.
    game.ExpectFault("Failed to open file : Data//MinigameLevels//Castle_9");
    ASSERT_TRUE(game.Start());
    OpenCastle(game, 4);
    const auto core = Castle();
    EXPECT_EQ(core->GetLevel(), 9);
    ASSERT_EQ(core->GetRules().size(), 1u);
    EXPECT_EQ(core->GetRules()[0]->GetPosition(), glm::vec2(1200.0f, 300.0f));
    EXPECT_EQ(core->GetItems().size(), 12u);
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
}

}  // namespace

TEST_F(CastlePuzzle, ANewPlayerSolvesTheGateLevelByClicks) { E2E_RUN_ISOLATED(NewPlayerSolvesTheGateLevel); }

TEST_F(CastlePuzzle, LevelNineOpensTheBuiltInLevel) { E2E_RUN_ISOLATED(LevelNineIsTheBuiltInLevel); }
