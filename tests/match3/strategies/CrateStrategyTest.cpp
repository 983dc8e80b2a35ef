// Crates beside matches and strikes: which neighbours break (up, left, right, down; never a
// diagonal; none outside the grid), whatever the match kind; a crate beside two cells of one
// match; the morning star and the lightning striking a cell between four crates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "match3/board/powerups/Lightning.h"
#include "match3/board/powerups/MorningStar.h"
#include "match3/board/powerups/PowerUpBoardFixture.h"
#include "match3/strategies/CrateStrategy.h"

namespace {

using Match::Cell;
using Match::CellList;

// Fixture with a crate strategy on the power-up board. Tests reach it in two ways: by calling
// OnMatch directly with the matched cells, or by a board value or fired power-up whose strike the
// board passes on. Breaking has two stages: the strategy enables the crate and queues a tile
// action, then a board frame runs the action and turns the cell into a normal one. Run or Step
// must therefore come before Broken is checked.
class CrateStrategyTest : public powerup2test::PowerUpBoardFixture {
protected:
    void SetUp() override {
        PowerUpBoardFixture::SetUp();
        crates = Match::MakeCrateStrategy();
        board->AddStrategy(crates);
    }
    static Cell* Crate(int x, int y) {
        Cell* cell = Match::GetGridCell(x, y);
        cell->cellType = Match::CT_Crate;
        cell->tileType = Match::TT_Crate;
        // Starts disabled so that the enabling done by OnMatch shows; an enabled crate would pass
        // that check with nothing having happened.
        cell->enabled = false;
        cell->chipType = 0;
        return cell;
    }
    static CellList Cells(const std::vector<glm::ivec2>& positions) {
        CellList cells;
        for (const glm::ivec2& p : positions) cells.push_back(Match::GetGridCell(p.x, p.y));
        return cells;
    }
    // Requires all three changes. A crate whose action is still queued is enabled but still
    // CT_Crate, so it counts as neither Broken nor Whole.
    static bool Broken(const glm::ivec2& p) {
        const Cell* cell = Match::GetGridCell(p.x, p.y);
        return cell->cellType == Match::CT_Normal && cell->enabled && cell->tileType == Match::TT_Normal_2;
    }
    static bool Whole(const glm::ivec2& p) {
        const Cell* cell = Match::GetGridCell(p.x, p.y);
        return cell->cellType == Match::CT_Crate && !cell->enabled && cell->tileType == Match::TT_Crate;
    }
    std::shared_ptr<Match::CCrateStrategy> crates;
};

// Crates go on both breaking and staying, gems on matched, so the lists must not overlap. Each
// breaking crate must touch exactly one matched cell, because the test expects as many actions as
// breaking has entries.
struct CrateCase {
    std::string name;
    std::vector<glm::ivec2> matched;
    std::vector<glm::ivec2> breaking;
    std::vector<glm::ivec2> staying;
};

TEST_F(CrateStrategyTest, AMatchBreaksTheOrthogonalCratesOnlyWhateverItsKind) {
    const std::vector<CrateCase> cases = {
        {"one cell among eight crates", {{5, 5}}, {{5, 4}, {4, 5}, {6, 5}, {5, 6}}, {{4, 4}, {6, 4}, {4, 6}, {6, 6}}},
        {"the grid's corner", {{0, 0}}, {{1, 0}, {0, 1}}, {{1, 1}}},
        {"a line of three beside two crates", {{3, 8}, {4, 8}, {5, 8}}, {{3, 7}, {5, 9}}, {{6, 7}, {2, 9}}},
        {"a vertical line", {{9, 2}, {9, 3}, {9, 4}}, {{9, 1}, {8, 3}, {9, 5}}, {{10, 5}, {8, 1}}},
    };
    for (int kind : {Match::RF_None, Match::RF_Settle, Match::RF_Swap}) {
        for (const CrateCase& c : cases) {
            SCOPED_TRACE(c.name + ", kind " + std::to_string(kind));
            // Crates of the previous case must not linger, and the new board does not know the
            // strategy that SetUp added to the old one, so it is added again.
            NewBoard();
            board->AddStrategy(crates);
            for (const glm::ivec2& p : c.breaking) Crate(p.x, p.y);
            for (const glm::ivec2& p : c.staying) Crate(p.x, p.y);
            for (const glm::ivec2& p : c.matched) Gem(p.x, p.y, 1);
            // The position stays {0, 0} although only the corner case matches there: the crates to
            // break follow from the cell list.
            crates->OnMatch(*board, kind, {0, 0}, Cells(c.matched));
            EXPECT_EQ(board->GetActionCount(), c.breaking.size());
            // Enabled at once; still a crate until its action steps.
            for (const glm::ivec2& p : c.breaking) {
                EXPECT_TRUE(Match::GetGridCell(p.x, p.y)->enabled);
                EXPECT_EQ(Match::GetGridCell(p.x, p.y)->cellType, Match::CT_Crate);
            }
            Run(0.05f);
            for (const glm::ivec2& p : c.breaking) EXPECT_TRUE(Broken(p)) << p.x << "," << p.y;
            for (const glm::ivec2& p : c.staying) EXPECT_TRUE(Whole(p)) << p.x << "," << p.y;
        }
    }
}

TEST_F(CrateStrategyTest, ACrateBesideTwoCellsOfOneMatchGetsTwoHarmlessTileActions) {
    UseSounds({"crate_destroy"});
    // An L: the crate at (3, 2) touches (2, 2) on its left and (3, 3) below.
    for (const glm::ivec2& p : std::vector<glm::ivec2>{{0, 2}, {1, 2}, {2, 2}, {3, 3}, {3, 4}, {3, 5}})
        Gem(p.x, p.y, 2);
    Cell* crate = Crate(3, 2);
    crates->OnMatch(*board, Match::RF_Swap, {2, 2}, Cells({{0, 2}, {1, 2}, {2, 2}, {3, 3}, {3, 4}, {3, 5}}));
    // One action per touching matched cell, with no merging: (2, 2) and (3, 3) each queue one for
    // the same crate, and each has already started its sound before a frame runs.
    EXPECT_EQ(board->GetActionCount(), 2u);
    EXPECT_EQ(Playing("crate_destroy"), 2);
    Run(0.05f);
    EXPECT_TRUE(Broken({3, 2}));
    EXPECT_FALSE(crate->HasChip());
    EXPECT_EQ(board->GetActionCount(), 0u);
    const auto tiles = Values(Match::BVT_TileGet);
    // Each action reports the tile it finds when it steps, so the first sees the crate and the
    // second the normal tile the first left behind.
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].value, static_cast<float>(Match::TT_Crate));
    EXPECT_EQ(tiles[1].value, static_cast<float>(Match::TT_Normal_2)) << "the second finds the crate gone";
    // A match beside the broken crate later starts nothing.
    crates->OnMatch(*board, Match::RF_Settle, {0, 0}, Cells({{2, 2}}));
    EXPECT_EQ(board->GetActionCount(), 0u);
}

TEST_F(CrateStrategyTest, AStrikeBreaksTheCratesAroundItsCell) {
    // The first four share a side with (4, 4); (5, 5) touches it only at a corner and must
    // survive.
    for (const glm::ivec2& p : std::vector<glm::ivec2>{{4, 3}, {3, 4}, {5, 4}, {4, 5}, {5, 5}}) Crate(p.x, p.y);
    board->SetBoardValue(Match::BVT_CellStrike, 0, 0.0f, {4, 4});
    board->SetBoardValue(Match::BVT_ItemFound, 0, 0.0f, {6, 6});  // not a strike
    Run(0.05f);
    for (const glm::ivec2& p : std::vector<glm::ivec2>{{4, 3}, {3, 4}, {5, 4}, {4, 5}}) EXPECT_TRUE(Broken(p));
    EXPECT_TRUE(Whole({5, 5}));
}

class CrateStrikeTest : public CrateStrategyTest {
protected:
    void SetUp() override {
        CrateStrategyTest::SetUp();
        for (const glm::ivec2& p : square) Crate(p.x, p.y);
        // Gives the power-ups a chip to strike in the middle of the four crates.
        Gem(4, 4, 3);
    }
    const std::vector<glm::ivec2> square{{4, 3}, {3, 4}, {5, 4}, {4, 5}};
};

TEST_F(CrateStrikeTest, AMorningStarBlowBetweenFourCratesBreaksAllFour) {
    auto star = std::dynamic_pointer_cast<Match::CMorningStar>(Fire(7, 0, 0));
    ASSERT_NE(star, nullptr);
    // The hit is delivered by hand, so the test does not depend on where the star, fired at (0,
    // 0), would travel.
    star->OnCellHit(Match::GetGridCell(4, 4));
    Step(0.2f);
    ASSERT_EQ(Values(Match::BVT_CellStrike).size(), 1u);
    for (const glm::ivec2& p : square) EXPECT_TRUE(Broken(p)) << p.x << "," << p.y;
}

TEST_F(CrateStrikeTest, ALightningStrikeBetweenFourCratesBreaksAllFourBeforeItEnds) {
    auto lightning = Fire(3, 4, 4);
    ASSERT_NE(lightning, nullptr);
    Step(0.25f);
    for (const glm::ivec2& p : square) EXPECT_TRUE(Whole(p)) << "not before the chip is struck";
    Step(0.15f);  // 0.4 s: the struck chip is hidden, the lightning still runs
    // Still running at 0.25 + 0.15 = 0.4 s, so the crates broke through the strike and not through
    // the lightning's end.
    ASSERT_FALSE(lightning->IsFinished());
    ASSERT_EQ(Values(Match::BVT_CellStrike).size(), 1u);
    for (const glm::ivec2& p : square) EXPECT_TRUE(Broken(p)) << p.x << "," << p.y;
}

}  // namespace
