// The match rule while a level is played: the moves it finds (rows, columns, pairs, gaps, the
// rectangle's edges), its idle timeline (the first check, later checks, the hint, nothing
// while paused or while chips move), no more moves (BVT_NoMoreMoves, the input pause only in
// normal play, new gems 2 s later), the order of the first tip's messages and the hint's
// choice of move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Setting.h"
#include "match3/CellActionTestSupport.h"
#include "match3/board/DefaultMatchStrategy.h"
#include "match3/strategies/BoardUIStrategy.h"

namespace {

using Match::Cell;
using Match::CellList;

class PlayRuleTest : public boardtest::CellActionFixture {
protected:
    void SetUp() override {
        CellActionFixture::SetUp();
        // Each test starts with a profile that has not seen the first tip (tests mark it seen).
        g_Setting().User().ShownIds.erase("Tutorial_2");
        rule = Match::MakeDefaultMatchStrategy();
        board->SetMatchStrategy(rule);
        board->SetMousePosition(-10000, -10000);
    }
    // Rows from the top: '1', '2' gems that make the moves; '.' a gem of the filler, which
    // never lines up (3 + (x + 2 y) mod 3); '-' an open cell without gem; 'L' a locked '1';
    // 'R' a rune stone whose rune number is 1, closed as the level makes it. The view is the
    // whole map.
    void Build(const std::vector<std::string>& rows) {
        Match::CreateGridCells();
        const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
        board->SetMapSize(w, h);
        board->SetViewWindow(0, 0, w - 1, h - 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const char c = rows[y][x];
                Cell* cell = Chip(x, y,
                                  c == '1' || c == 'L' || c == 'R' ? 1
                                  : c == '2'                       ? 2
                                  : c == '-'                       ? 0
                                                                   : 3 + (x + 2 * y) % 3);
                cell->visible = true;
                cell->locked = c == 'L';
                if (c == 'R') {
                    cell->cellType = Match::CT_Rune;
                    cell->enabled = false;
                }
            }
    }
    static std::vector<std::string> Pairs(const CellList& moves) {
        std::vector<std::string> out;
        for (auto it = moves.begin(); it != moves.end();) {
            const Cell* a = *it++;
            const Cell* b = *it++;
            out.push_back(std::to_string(a->boardPos.x) + "," + std::to_string(a->boardPos.y) + "-" +
                          std::to_string(b->boardPos.x) + "," + std::to_string(b->boardPos.y));
        }
        return out;
    }
    std::vector<std::string> Moves() {
        CellList moves;
        const glm::ivec2 size = board->GetMapSize();
        rule->FindPossibleMoves(*board, moves, 0, 0, size.x - 1, size.y - 1);
        return Pairs(moves);
    }
    Cell* At(int x, int y) { return Match::GetGridCell(x, y); }
    // Steps the rule alone.
    void Idle(float seconds, float dt = 0.05f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) rule->Update(*board, dt);
    }

    std::shared_ptr<Match::CDefaultMatchStrategy> rule;
};

struct MoveCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::string> moves;
};

TEST_F(PlayRuleTest, EveryPatternGivesItsSwapInItsOrder) {
    const MoveCase cases[] = {
        // A pair in a row and a gem that can move in beside it; the cell it swaps with must
        // hold a gem too.
        {"row pair, partner cell empty", {"......", "......", ".1-11.", "......", "......"}, {}},
        {"row pair, gem left", {"......", "......", "1.11..", "......", "......"}, {"1,2-0,2"}},
        {"row pair, gem below right", {"......", "......", ".11...", "...1..", "......"}, {"3,2-3,3"}},
        {"row pair, gem above left", {"......", "1.....", ".11...", "......", "......"}, {"0,2-0,1"}},
        {"row pair, gem far right", {"......", "......", ".11.1.", "......", "......"}, {"3,2-4,2"}},
        // A gap in a row filled from below wins over the one from above; the columns find the
        // same gap from the side, partner first.
        {"row gap, both sides", {"......", "..1...", ".1.1..", "..1...", "......"}, {"2,3-2,2", "2,2-1,2"}},
        {"column pair, gem two above", {"......", "..1...", "......", "..1...", "..1..."}, {"2,2-2,1"}},
        {"column pair, gem at the top", {"..1...", "......", "..1...", "..1...", "......"}, {"2,1-2,0"}},
        {"column pair, gem below left", {"......", "..1...", "..1...", ".1....", "......"}, {"2,3-1,3"}},
        {"column gap, gem left", {"......", "..1...", ".1....", "..1...", "......"}, {"2,2-1,2"}},
        // Patterns on the rectangle's first row or column are not looked at.
        {"edge row", {"11.1..", "......", "......", "......", "......"}, {}},
        {"edge column", {"1.....", "1.....", "......", "1.....", "......"}, {}},
        // A locked candidate cannot be moved.
        {"locked candidate", {"......", "......", "L.11..", "......", "......"}, {}},
        // A rune stone is no gem, whatever its rune number: not one of the pair, not the gem
        // that moves in, not a side of a gap.
        {"rune in the row pair", {"......", "......", "1.1R..", "......", "......"}, {}},
        {"rune as the moving gem", {"......", "......", "R.11..", "......", "......"}, {}},
        {"rune beside a gap", {"......", "..1...", ".1.R..", "......", "......"}, {}},
        {"rune in the column pair", {"......", "..1...", "......", "..1...", "..R..."}, {}},
        {"rune beside, gem found", {"......", "......", "1.11R.", "......", "......"}, {"1,2-0,2"}},
    };
    for (const MoveCase& c : cases) {
        Build(c.rows);
        EXPECT_EQ(Moves(), c.moves) << c.name;
    }
}

// Two moves in the view less its edge: (3, 2)-(2, 2) and (3, 5)-(2, 5).
const std::vector<std::string> kTwoMoves = {"........", "........", "..1.11..", "........",
                                            "........", "..2.22..", "........", "........"};

TEST_F(PlayRuleTest, TheIdleTimelineChecksAfterOneSecondThenHintsAtSeven) {
    Build(kTwoMoves);
    g_Setting().SetTutorialShowed("Tutorial_2");
    Idle(0.95f);  // 2.5 + 0.95: not yet
    EXPECT_TRUE(rule->GetPossibleMoves().empty());
    Idle(0.1f);
    EXPECT_EQ(rule->GetPossibleMoves().size(), 4u);
    EXPECT_EQ(CountValues(Match::BVT_NoMoreMoves), 0);
    // While chips move the time stays at 0; while the board is paused nothing counts.
    Match::RunningCellActionCount = 1;
    Idle(1.0f);
    EXPECT_LT(rule->GetIdleTime(), 0.1f);
    Match::RunningCellActionCount = 0;
    board->SetPause(Match::BPT_Actions);
    Idle(10.0f);
    EXPECT_LT(rule->GetIdleTime(), 0.1f);
    board->SetPause(Match::BPT_None);
    tutorials->messages.clear();
    Idle(6.9f);
    EXPECT_TRUE(tutorials->messages.empty());
    Idle(0.2f);
    // Past 7 s: the hint at the move nearest the middle, then a fresh start.
    ASSERT_EQ(tutorials->messages.size(), 5u);
    EXPECT_EQ(tutorials->messages.back(), "TryShowHint:");
    EXPECT_LT(rule->GetIdleTime(), 0.2f);
    EXPECT_TRUE(rule->GetPossibleMoves().empty());
}

TEST_F(PlayRuleTest, OneMoveLeftIsNoMoreMovesAndPausesInputOnlyInNormalPlay) {
    Build({"......", "......", "1.11..", "......", "......", "......"});
    Idle(1.1f);
    EXPECT_EQ(CountValues(Match::BVT_NoMoreMoves), 1);
    EXPECT_EQ(board->GetPause(), Match::BPT_Input);
    EXPECT_LT(rule->GetIdleTime(), 0.1f);

    board->SetPause(Match::BPT_None);
    board->SetState(Match::GBS_Win);
    board->SetPause(Match::BPT_None);
    // The one move found is still listed: the next look comes at 7 s.
    Idle(7.1f);
    EXPECT_EQ(CountValues(Match::BVT_NoMoreMoves), 2);
    EXPECT_EQ(board->GetPause(), Match::BPT_None);
}

TEST_F(PlayRuleTest, MovesThatLeanOnRuneStonesAreNoMoves) {
    // Two "moves" with a rune stone in each and no real one: the board is stuck and new gems
    // are dealt; the hint never points beside the stone.
    Build({"..........", "..........", "...1.1R...", "..........", "....1.....", "...1.R....", "..........",
           "..........", "..........", ".........."});
    g_Setting().SetTutorialShowed("Tutorial_2");
    Idle(1.1f);
    EXPECT_EQ(CountValues(Match::BVT_NoMoreMoves), 1);
    EXPECT_EQ(board->GetPause(), Match::BPT_Input);
    EXPECT_TRUE(tutorials->messages.empty());
}

TEST_F(PlayRuleTest, NoMoreMovesDealsNewGemsTwoSecondsLater) {
    Build({"......", "......", "1.11..", "..-...", "......", "......"});
    Cell* locked = At(4, 4);
    locked->locked = true;
    Cell* crate = At(5, 5);
    crate->cellType = Match::CT_Crate;
    auto ui = Match::MakeBoardUIStrategy();
    board->AddStrategy(ui);
    // The level's entry animation and intro run first and end in play.
    for (int i = 0; i < 80; ++i) ui->Update(*board, 0.1f);
    ASSERT_EQ(board->GetState(), Match::GBS_Normal);
    board->SetPause(Match::BPT_Input);
    board->SetBoardValue(Match::BVT_NoMoreMoves, 0, 0.0f, {0, 0});
    for (int i = 0; i < 19; ++i) ui->Update(*board, 0.1f);
    EXPECT_EQ(board->GetPause(), Match::BPT_Input);
    EXPECT_FALSE(At(0, 0)->locked);
    for (int i = 0; i < 5; ++i) ui->Update(*board, 0.1f);
    // Every normal cell with a gem gets a new one (its arrival locks it); the others keep
    // theirs, and the board takes input again.
    EXPECT_EQ(board->GetPause(), Match::BPT_None);
    EXPECT_TRUE(At(0, 0)->locked);
    EXPECT_TRUE(At(3, 2)->locked);
    EXPECT_FALSE(At(2, 3)->HasChip());
    EXPECT_FALSE(crate->locked);
    EXPECT_EQ(crate->chipType, 3 + (5 + 10) % 3);
    EXPECT_EQ(locked->chipType, 3 + (4 + 8) % 3);
}

TEST_F(PlayRuleTest, TheFirstTipIsPointedBeforeItIsShown) {
    Build(kTwoMoves);
    Idle(1.1f);
    // The first of the moves whose first cell lies furthest right; the arrow 30 pixels left
    // of the pair's left cell.
    EXPECT_EQ(tutorials->messages,
              (std::vector<std::string>{"SetXtut2A:228", "SetYtut2A:152", "SetXtut2B:152", "SetYtut2B:152", "SetX2:122",
                                        "SetY2:152", "Tutorial_2:"}));
    tutorials->messages.clear();
    // Once is enough.
    Idle(3.6f);
    EXPECT_TRUE(tutorials->messages.empty());
}

TEST_F(PlayRuleTest, TheHintPointsAtTheMoveNearestTheMiddle) {
    // View 9 by 9, shrunk by one: centre (4, 4). Moves around (1, 2) and (4, 5).
    Build({".........", ".........", "1.11.....", ".........", ".........", "....1....", "...1.....", "....1....",
           "........."});
    CellList moves;
    rule->FindPossibleMoves(*board, moves, 1, 1, 7, 7);
    ASSERT_GE(moves.size(), 4u);
    Idle(1.1f);
    tutorials->messages.clear();
    rule->TryShowHint(*board);
    ASSERT_EQ(tutorials->messages.size(), 5u);
    EXPECT_EQ(tutorials->messages[0], "SetXtut2A:304");
    EXPECT_EQ(tutorials->messages[1], "SetYtut2A:456");
    EXPECT_EQ(tutorials->messages[4], "TryShowHint:");
}

}  // namespace
