// A level in the real game: started with "level=1" the game opens straight on the board of
// level 1, drawn, whose set lines clear at once; a new player reaches the same level by the
// title's "Play" and returns by "Menu"; there they swap gems by clicks and by a drag, and the
// swapped lines clear; with no move left new gems are dealt.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/BoardStrategy.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"

namespace level {
namespace {

// Layout points (data/layers/menu.xml, match3.xml). Level 1 starts with its cell (7, 5) at the
// layout's centre, so cell (x, y) is centred at (960 + 76 (x - 7), 540 + 76 (y - 5)) until
// the view drifts; CellOnScreen follows the view.
constexpr glm::ivec2 kMenuButton{140, 50};
glm::ivec2 CellCentre(int x, int y) { return {960 + 76 * (x - 7), 540 + 76 * (y - 5)}; }
glm::ivec2 CellOnScreen(const Match::CMatchBoard& board, int x, int y) {
    const glm::vec2 p = board.GetZoomedOffset() + glm::vec2(76.0f * x, 76.0f * y) * board.GetScale();
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

class Level : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<Match::CMatchBoard> Board() {
    auto layer = Core::GetLayer("match3_layer");
    auto object = layer ? layer->GetChildAs<Match::MatchLayerObject>("match3_object") : nullptr;
    return object ? object->GetBoard() : nullptr;
}

int GlowingPieces() {
    int n = 0;
    for (const auto& cell : Match::GetGameField().cells) n += cell->chipAttributes.contains(Match::CA_GlowingAny);
    return n;
}

// Counts the matches that the player's swaps make (kind 2).
class MoveMatches : public Match::IBoardStrategy {
public:
    void OnMatch(Match::CMatchBoard&, int kind, glm::ivec2, const Match::CellList& cells) override {
        if (kind == 2 && cells.size() >= 3) ++count;
    }
    int count = 0;
};

// A move that the match rule finds in the view less its edge: (first cell, second cell).
std::pair<glm::ivec2, glm::ivec2> AMove(Match::CMatchBoard& board) {
    Match::CellList moves;
    const Match::CellWindow& v = board.GetViewWindow();
    board.GetMatchStrategy()->FindPossibleMoves(board, moves, v.x0 + 1, v.y0 + 1, v.x1 - 1, v.y1 - 1);
    if (moves.size() < 2) return {{-1, -1}, {-1, -1}};
    return {moves.front()->boardPos, (*std::next(moves.begin()))->boardPos};
}

void SwapsByClicksAndByDrag() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    // The story's first dialog, which level 1 opens for a new player, is not in the way.
    g_Setting().SetTutorialShowed("StoryDialogue-1");
    g_Setting().SetTutorialShowed("Tutorial_5");  // no rune stone bubble over the gems
    E2E::PlayThroughTheVillage(game);
    // The level's set line goes off and new gems settle; the level's intro ends in play.
    ASSERT_TRUE(game.Run(8.0f));
    const auto board = Board();
    ASSERT_NE(board, nullptr);
    auto matches = std::make_shared<MoveMatches>();
    board->AddStrategy(matches);

    // A click on a gem selects it; a click on its neighbour swaps them and the line clears.
    auto [a, b] = AMove(*board);
    ASSERT_NE(a, glm::ivec2(-1, -1)) << "level 1 has no move";
    ASSERT_EQ(board->GetState(), Match::GBS_Normal);
    game.Click(CellOnScreen(*board, a.x, a.y));
    EXPECT_EQ(board->GetSelectedCell(), board->GetCell(a.x, a.y));
    game.Click(CellOnScreen(*board, b.x, b.y));
    ASSERT_TRUE(game.Run(3.0f));
    const int afterClicks = matches->count;
    EXPECT_GE(afterClicks, 1) << a.x << "," << a.y << " - " << b.x << "," << b.y;

    // A drag from a gem 40 px toward its neighbour swaps them too.
    std::tie(a, b) = AMove(*board);
    ASSERT_NE(a, glm::ivec2(-1, -1));
    const glm::ivec2 from = CellOnScreen(*board, a.x, a.y);
    const glm::ivec2 to = from + (b - a) * 40;
    game.MoveTo(from);
    game.Press(from);
    ASSERT_TRUE(game.Step());
    game.MoveTo(to);
    ASSERT_TRUE(game.Step());
    game.Release(to);
    ASSERT_TRUE(game.Run(3.0f));
    EXPECT_GT(matches->count, afterClicks) << a.x << "," << a.y << " - " << b.x << "," << b.y;

    // No move left: the caption drops in over the board, and 2 s later new gems come and the
    // board takes input again.
    const E2E::Frame before = game.ReadFrame();
    board->SetBoardValue(Match::BVT_NoMoreMoves, 0, 0.0f, {0, 0});
    board->SetPause(Match::BPT_Input);
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_NE(board->GetEffectsNode()->GetChild("NoMoreMove"), nullptr);
    const E2E::Frame shown = game.ReadFrame();
    EXPECT_GT(shown.MeanDifference(before, 760, 480, 400, 120), 30.0) << "no caption over the board";
    EXPECT_EQ(board->GetPause(), Match::BPT_Input);
    ASSERT_TRUE(game.Run(1.6f));
    EXPECT_EQ(board->GetPause(), Match::BPT_None);
    EXPECT_EQ(board->GetEffectsNode()->GetChild("NoMoreMove"), nullptr);
    game.Shutdown();
}

void LevelOneFromTheCommandLine() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    g_Setting().GetTestLevelName() = "level=1";
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.Step(16));
    ASSERT_EQ(game.TopLayer(), "match3_ui");
    EXPECT_EQ(g_Setting().User().GetCurrentLevel(), 1);
    const auto board = Board();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetMapSize(), glm::ivec2(14, 10));
    // Every play cell holds a gem; the border holds none.
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 12; ++x) {
            const Match::Cell* cell = board->GetCell(x, y);
            if (cell->cellType != Match::CT_Normal) continue;
            EXPECT_TRUE(cell->HasChip()) << x << "," << y;
        }
    EXPECT_EQ(board->GetCell(0, 0)->cellType, Match::CT_Border);
    EXPECT_FALSE(board->GetCell(0, 0)->HasChip());
    EXPECT_EQ(board->GetCell(2, 1)->tileType, Match::TT_Grass);

    // Drawn once the entrance has faded the board in and dropped the gems (before the intro's
    // caption comes): the gems are vivid (the field's tiles are not), the border stones fill
    // the map's edge, the level's picture lies around it.
    ASSERT_TRUE(game.Run(1.35f));
    const E2E::Frame frame = game.ReadFrame();
    EXPECT_GT(frame.VividShare(CellCentre(1, 1).x, CellCentre(1, 1).y, 76 * 12, 76 * 8), 0.1);
    EXPECT_NE(frame.Pixel(CellCentre(0, 0)), glm::ivec3(0, 0, 0)) << "no border stone";
    const glm::ivec3 outside = frame.Pixel({40, 1040});
    EXPECT_GT(outside.x + outside.y + outside.z, 60) << "no picture behind the board";

    // The set gold line and its glowing gold go off at once; new gems fill the cells.
    ASSERT_TRUE(game.Run(3.0f));
    EXPECT_EQ(GlowingPieces(), 0);
    EXPECT_EQ(board->GetCell(6, 2)->HasChip(), true);
    game.Shutdown();
}

void PlayFromTheTitleAndBack() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    const E2E::Frame title = game.ReadFrame();
    E2E::PlayThroughTheVillage(game);
    ASSERT_TRUE(game.Run(2.0f));
    ASSERT_EQ(game.TopLayer(), "match3_ui");
    ASSERT_NE(Board(), nullptr);
    EXPECT_EQ(Board()->GetMapSize(), glm::ivec2(14, 10));  // a new player plays level 1
    // The interface takes clicks once the level's intro has ended.
    ASSERT_TRUE(game.Run(5.5f));
    EXPECT_EQ(Board()->GetState(), Match::GBS_Normal);
    // The board has taken the title's place (the intro's ribbon has gone from over it).
    const E2E::Frame level = game.ReadFrame();
    const glm::ivec2 field = CellCentre(0, 0);
    EXPECT_GT(level.MeanDifference(title, field.x, field.y, 76 * 13, 76 * 9), 30.0);
    EXPECT_GT(level.VividShare(field.x, field.y, 76 * 13, 76 * 9), 0.1);
    game.Click(kMenuButton);
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_EQ(game.TopLayer(), "mainmenu_layer");
    EXPECT_EQ(Board(), nullptr);
    EXPECT_TRUE(Match::GetGameField().cells.empty());
    game.Shutdown();
}

TEST_F(Level, StartedWithLevelOneTheGameShowsItsBoard) { E2E_RUN_ISOLATED(LevelOneFromTheCommandLine); }

TEST_F(Level, ANewPlayerPlaysFromTheTitleAndReturns) { E2E_RUN_ISOLATED(PlayFromTheTitleAndBack); }

TEST_F(Level, ANewPlayerSwapsGemsByClicksAndByADragAndTheLinesClear) { E2E_RUN_ISOLATED(SwapsByClicksAndByDrag); }

}  // namespace

}  // namespace level
