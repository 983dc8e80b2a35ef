// The match rule's move search on level 1, whose rune stones carry chronicle rune 5 (a gem
// colour): the board is laid out so that the "moves" beside the stones lean on them. The
// idle hint lights the real move nearest the centre, not the look-alike beside the centre
// stone; with the real moves gone the board is stuck and "No more moves" drops in.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/CellActions.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "media/Emitter.h"

namespace movesearch {
namespace {

class MoveSearch : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<Match::CMatchBoard> Board() { return E2E::LevelBoard(); }

glm::ivec2 CellOnScreen(const Match::CMatchBoard& board, glm::ivec2 cell) {
    const glm::vec2 p = board.GetZoomedOffset() + glm::vec2(76.0f * cell.x, 76.0f * cell.y) * board.GetScale();
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// The hint sparkles (emitters on the board's hint node) that are lit, as cells.
std::vector<glm::ivec2> LitCells(Match::CMatchBoard& board) {
    std::vector<glm::ivec2> cells;
    for (const auto& node : board.GetHintNode()->GetChildren())
        if (auto emitter = std::dynamic_pointer_cast<CEmitter>(node); emitter && emitter->GetOpacity() > 0.99f)
            cells.push_back(glm::ivec2(glm::round(emitter->GetPosition() / 76.0f)));
    std::sort(cells.begin(), cells.end(),
              [](glm::ivec2 a, glm::ivec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return cells;
}

// Every gem of the field becomes 1 + (x + 2 y) mod 3, which makes no move; the stones keep
// rune 5. Then 5s at (7, 4) and (9, 4), and at (9, 7) and (11, 7): beside the stones at
// (6, 4) and (8, 7) they look like two moves ((8, 4) with (9, 4), (10, 7) with (11, 7)) that
// only swing back.
void LayOut(Match::CMatchBoard& board) {
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 12; ++x) {
            Match::Cell* cell = board.GetCell(x, y);
            if (cell->cellType != Match::CT_Normal || !cell->enabled || !cell->HasChip()) continue;
            cell->chipType = 1 + (x + 2 * y) % 3;
            cell->chipAttributes.clear();
            cell->chipEffect.reset();
        }
    for (glm::ivec2 p : {glm::ivec2(7, 4), glm::ivec2(9, 4), glm::ivec2(9, 7), glm::ivec2(11, 7)})
        board.GetCell(p.x, p.y)->chipType = 5;
}

void TheHintAndNoMoreMovesCountOnlyGems() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::UsePlayerProfile(false, false);
    g_Setting().SetTutorialShowed("StoryDialogue-1");
    g_Setting().SetTutorialShowed("Tutorial_2");
    ASSERT_TRUE(game.ToMainMenu());
    E2E::PlayThroughTheVillage(game);
    const auto board = Board();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->GetMapSize(), glm::ivec2(14, 10));
    // The level's set lines clear and the field settles in play.
    ASSERT_TRUE(game.RunUntil(
        [&] {
            return board->GetState() == Match::GBS_Normal && Match::RunningCellActionCount == 0 && !board->HasActions();
        },
        12.0f, 250));
    ASSERT_EQ(board->GetCell(6, 4)->cellType, Match::CT_Rune);
    ASSERT_EQ(board->GetCell(6, 4)->chipType, 5);

    // Two real moves further from the centre (6, 4): 4s at (2, 2), (3, 2) and (5, 2), and at
    // (9, 6), (10, 6) and (12, 6).
    // The pointer rests mid-screen (at the screen's edge it would push the view).
    game.MoveTo({960, 540});
    LayOut(*board);
    for (int x : {2, 3, 5}) board->GetCell(x, 2)->chipType = 4;
    for (int x : {9, 10, 12}) board->GetCell(x, 6)->chipType = 4;
    Match::CellList matches;
    board->GetMatchStrategy()->FindMatches(*board, matches, true);
    ASSERT_TRUE(matches.empty());
    board->GetMatchStrategy()->ResetIdleTimer();
    ASSERT_TRUE(game.Step(1));
    const E2E::Frame quiet = game.ReadFrame();
    // The rule waits for seven idle seconds of play (the level may still hold the input a
    // while), then lights a pair.
    ASSERT_TRUE(game.RunUntil([&] { return LitCells(*board).size() == 2; }, 20.0f, 250));
    // The hint lights the pair the rule picked, and swapping it makes a line.
    const std::vector<glm::ivec2> lit = LitCells(*board);
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_EQ(lit, (std::vector<glm::ivec2>{{4, 2}, {5, 2}}));
    const E2E::Frame hinted = game.ReadFrame();
    const glm::ivec2 at = CellOnScreen(*board, lit[0]);
    EXPECT_GT(hinted.MeanDifference(quiet, at.x - 38, at.y - 38, 152, 76), 3.0) << "no sparkle on the pair";
    // The glow lights around each hinted gem, whose own picture stays as it was (the same frame
    // drawn without the glow): the player reads which gems the hint means.
    board->GetHintNode()->SetVisible(false);
    ASSERT_TRUE(game.StepWithoutDrawing(1));
    const E2E::Frame unlit = game.ReadFrame();
    board->GetHintNode()->SetVisible(true);
    EXPECT_GT(hinted.MeanDifference(unlit, at.x - 38, at.y - 38, 152, 76), 3.0) << "no glow around the pair";
    for (const glm::ivec2& cell : lit) {
        const glm::ivec2 c = CellOnScreen(*board, cell);  // the cell's middle
        EXPECT_LT(hinted.MeanDifference(unlit, c.x - 12, c.y - 12, 24, 24), 8.0) << "the glow hides gem " << cell.x;
    }
    EXPECT_TRUE(board->SwapMakesMatch(board->GetCell(lit[0].x, lit[0].y), board->GetCell(lit[1].x, lit[1].y)));
    EXPECT_EQ(board->GetEffectsNode()->GetChild("NoMoreMove"), nullptr);

    // Without them only the stones' look-alikes are left: no move, and the caption drops in.
    LayOut(*board);
    board->GetMatchStrategy()->ResetIdleTimer();
    ASSERT_TRUE(game.Step(1));
    const E2E::Frame laidOut = game.ReadFrame();
    ASSERT_TRUE(game.RunUntil([&] { return board->GetEffectsNode()->GetChild("NoMoreMove") != nullptr; }, 20.0f, 250));
    ASSERT_TRUE(game.Run(1.0f));  // the caption drops in
    const E2E::Frame stuck = game.ReadFrame();
    EXPECT_GT(stuck.MeanDifference(laidOut, 560, 340, 800, 400), 15.0) << "no caption over the board";
    game.Shutdown();
}

TEST_F(MoveSearch, TheHintAndNoMoreMovesCountOnlyGems) { E2E_RUN_ISOLATED(TheHintAndNoMoreMovesCountOnlyGems); }

}  // namespace

}  // namespace movesearch
