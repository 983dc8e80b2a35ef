// The match rule on small boards built in code: what may be selected, swapped and matched,
// the shapes a match takes, glowing pieces blasting and being formed, the settle passes, new
// gems from seeded draws; and an exhaustive settle over many random boards that checks the
// board at rest and counts every chip.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/Setting.h"
#include "core/LayerList.h"
#include "core/Random.h"
#include "match3/CellActionTestSupport.h"
#include "match3/board/CellActions.h"
#include "match3/board/DefaultMatchStrategy.h"

namespace {

using Match::Cell;
using Match::CellList;

using Positions = std::set<std::pair<int, int>>;

// Drops order and repeats: a cell listed twice gives one position. Tests that care about repeats
// compare the list's size with the set's as well, and tests that care about order build a vector
// of pairs instead.
Positions PositionsOf(const CellList& cells) {
    Positions out;
    for (const Cell* c : cells) out.insert({c->boardPos.x, c->boardPos.y});
    return out;
}

// All positions of the rectangle (inclusive).
Positions Rect(int x0, int y0, int x1, int y1) {
    // Both corners belong to the result, so Rect(4, 4, 6, 6) gives the nine positions of a 3x3
    // square. The bounds are not clipped to any map, which is why cases at an edge pass corners
    // already cut to the map.
    Positions out;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) out.insert({x, y});
    return out;
}

// Puts the real match rule on the fixture's board and draws levels from text. A test usually
// builds a map, changes single cells through At, then either asks the rule directly (Matches,
// Settle) or lets the whole board run (RunToRest). Build makes the cell table anew, so a Cell
// pointer taken before it must not be used after it.
class MatchRuleTest : public boardtest::CellActionFixture {
protected:
    // The base set-up comes first because UseRule works on the fixture's board.
    void SetUp() override {
        CellActionFixture::SetUp();
        UseRule();
    }

    void UseRule() {
        // The test and the board share one rule object, so state the board's frames leave in the
        // rule, such as the refill count, can be read here through the same pointer.
        rule = Match::MakeDefaultMatchStrategy();
        board->SetMatchStrategy(rule);
        board->SetMousePosition(-10000, -10000);  // no hover pulses
    }
    // A new level: a fresh board, cell table and rule (the last swap forgotten).
    void FreshBoard() {
        // The order matters: the rule and the recorder are attached to a particular board, so both
        // have to be put on again after NewBoard. Without the recorder the values counted by the
        // tests would not come from the new board.
        NewBoard();
        UseRule();
        board->AddStrategy(recorder);
    }

    // Rows of the map from the top: '1'..'5' a gem on an open normal cell, '.' an open empty
    // cell, '#' a closed cell, 'C' a crate, 'L' an open empty locked cell. The board's actions
    // finish and the table is made anew first; the view is the whole map.
    void Build(const std::vector<std::string>& rows) {
        // A fall or a new chip that finishes starts its landing squash.
        while (board->HasActions()) board->ClearActions();
        // The actions are emptied before the table is replaced, since an action works on cells of
        // the old table. Clearing the recorder afterwards means that counts in a test start at
        // this Build, which lets one test build several boards and count each from zero.
        Match::CreateGridCells();
        recorder->values.clear();
        const int h = static_cast<int>(rows.size());
        // The first row sets the width, so there must be at least one row, and each row has to be
        // as long as the first.
        const int w = static_cast<int>(rows[0].size());
        board->SetMapSize(w, h);
        // The window's corners are inclusive, hence the minus one: a map of 5 by 3 gets the view
        // 0,0 to 4,2. Tests that need a smaller view set it after Build, because this call
        // overwrites it.
        board->SetViewWindow(0, 0, w - 1, h - 1);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Cell* cell = Match::GetGridCell(x, y);
                const char ch = rows[y][x];
                cell->cellType = Match::CT_Normal;
                cell->enabled = true;
                // Digits become their own value, '3' giving chip type 3; any other character gives
                // 0. The branches below therefore change just the cell and never need to remove a
                // chip, and a mistyped character quietly becomes an open empty cell.
                cell->chipType = ch >= '1' && ch <= '5' ? ch - '0' : 0;
                if (ch == '#') {
                    cell->enabled = false;
                    cell->cellType = Match::CT_Empty;
                } else if (ch == 'C') {
                    // A crate is closed like '#', but it keeps a cell type and a tile of its own,
                    // which is how a blast can take it while it passes over a plainly closed cell.
                    cell->enabled = false;
                    cell->cellType = Match::CT_Crate;
                    cell->tileType = Match::TT_Crate;
                } else if (ch == 'L') {
                    // The cell stays enabled: it is open and has no chip, but the lock keeps chips
                    // from falling in.
                    cell->locked = true;
                }
            }
        }
    }
    Cell* At(int x, int y) { return Match::GetGridCell(x, y); }

    // The map's chips as rows ('.' none).
    std::vector<std::string> Chips() {
        // Shows chip types and nothing else, so closed cells, crates and locked empty cells all
        // come out as '.'. A test that compares with a map written for Build has to turn '#' and
        // 'L' into '.' first.
        std::vector<std::string> rows;
        const glm::ivec2 size = board->GetMapSize();
        for (int y = 0; y < size.y; ++y) {
            std::string row;
            for (int x = 0; x < size.x; ++x) {
                const int t = At(x, y)->chipType;
                row += t > 0 ? static_cast<char>('0' + t) : '.';
            }
            rows.push_back(row);
        }
        return rows;
    }

    // With testOnly left true the search just reports the matched cells. With false, glowing
    // pieces inside a match go off as well: their blasts join the list and are reported to the
    // recorder.
    CellList Matches(bool testOnly = true) {
        CellList list;
        rule->FindMatches(*board, list, testOnly);
        return list;
    }
    // Runs one pass of the rule with no board time passing. The returned list holds the matches
    // the pass reports; tests call Run afterwards before they look for cleared chips.
    CellList Settle() {
        CellList list;
        rule->SettleBoard(*board, list);
        return list;
    }

    // A glowing gem carries two attributes, the general one that GlowingCells counts and the one
    // that gives its size. Tests set both together, as the board's own pieces have them.
    void MakeGlowing(Cell* cell, int attribute) {
        cell->chipAttributes.insert(Match::CA_GlowingAny);
        cell->chipAttributes.insert(attribute);
    }

    // All four conditions are needed. A refresh can be pending while nothing moves, and the panel
    // worker has actions of its own that the board's HasActions does not stand for.
    bool AtRest() const {
        return !board->IsRefreshPending() && Match::RunningCellActionCount == 0 && !board->HasActions() &&
               !board->GetPanelWorker().HasActions();
    }
    // Steps the whole board in fixed frames until nothing is pending or moving; false when it
    // does not come to rest. `each` sees every frame.
    bool RunToRest(const std::function<void()>& each = {}, int maxFrames = 20000) {
        // The frame runs before the check, so a board already at rest still gets one update, and
        // the callback also sees the frame in which rest is reached. The limit of 20000 frames is
        // about 333 seconds of board time and turns an endless cascade into a failed test.
        for (int i = 0; i < maxFrames; ++i) {
            board->Update(kFrame);
            if (each) each();
            if (AtRest()) return true;
        }
        return false;
    }
    int GlowingCells() {
        int n = 0;
        // Adds one for each cell with the general attribute, whatever size of piece it is. The
        // count goes over the whole cell table, not just the map, so a glow left outside the map
        // would show up too.
        for (const auto& cell : Match::GetGameField().cells) n += cell->chipAttributes.contains(Match::CA_GlowingAny);
        return n;
    }
    bool Told(const std::string& message) {
        // The whole message has to be equal; a part of it does not count.
        return std::find(TutorialMessages().begin(), TutorialMessages().end(), message) != TutorialMessages().end();
    }

    static constexpr float kFrame = 1.0f / 60.0f;
    std::shared_ptr<Match::CDefaultMatchStrategy> rule;
};

// ---- selection and swaps ------------------------------------------------------------------------

TEST_F(MatchRuleTest, SelectionNeedsAFreeVisibleChipThatNeitherAttributeHolds) {
    // The change is a plain function pointer, so the lambdas in the table must not capture
    // anything; what they need is passed in as the cell.
    struct Case {
        const char* name;
        void (*change)(Cell*);
        bool selectable;
    };
    const Case cases[] = {
        {"plain chip", [](Cell*) {}, true},
        {"closed", [](Cell* c) { c->enabled = false; }, false},
        {"hidden", [](Cell* c) { c->visible = false; }, false},
        {"locked", [](Cell* c) { c->locked = true; }, false},
        {"no chip", [](Cell* c) { c->chipType = 0; }, false},
        {"chip held", [](Cell* c) { c->chipAttributes.insert(Match::CA_DontMove); }, false},
        {"tile holds", [](Cell* c) { c->tileAttributes.insert(Match::CA_DontMove); }, false},
        {"glowing piece", [](Cell* c) { c->chipAttributes.insert(Match::CA_GlowingPiece5); }, true},
    };
    for (const Case& c : cases) {
        // A fresh map for each case keeps one change, such as a lock or an attribute, from
        // reaching the next one.
        Build({"123", "231", "312"});
        c.change(At(1, 1));
        EXPECT_EQ(rule->IsSelectable(*board, At(1, 1)), c.selectable) << c.name;
        // The changed cell is tried as the first and then as the second partner, because a swap
        // has to be refused whichever of its two cells is unfit. The neighbour at (2, 1) is a
        // plain chip throughout, so the answer depends on the changed cell alone.
        EXPECT_EQ(rule->CanSwap(*board, At(1, 1), At(2, 1)), c.selectable) << c.name;
        EXPECT_EQ(rule->CanSwap(*board, At(2, 1), At(1, 1)), c.selectable) << c.name;
    }
    EXPECT_FALSE(rule->IsSelectable(*board, nullptr));
}

TEST_F(MatchRuleTest, OnlyNeighboursInARowOrColumnSwap) {
    Build({"123", "231", "312"});
    // A swap is allowed when the distances in x and y add up to one. The diagonal pair and the
    // pair two apart both add up to two, and a cell with itself gives zero.
    EXPECT_TRUE(rule->CanSwap(*board, At(1, 1), At(1, 0)));
    EXPECT_TRUE(rule->CanSwap(*board, At(1, 1), At(0, 1)));
    EXPECT_FALSE(rule->CanSwap(*board, At(1, 1), At(2, 2)));  // diagonal
    EXPECT_FALSE(rule->CanSwap(*board, At(0, 1), At(2, 1)));  // two apart
    EXPECT_FALSE(rule->CanSwap(*board, At(1, 1), At(1, 1)));
    EXPECT_FALSE(rule->CanSwap(*board, At(1, 1), nullptr));
}

// ---- matches ----------------------------------------------------------------------------------------

TEST_F(MatchRuleTest, AChipAboutToFallMatchesOnlyWhenItsTileHoldsIt) {
    // The map is a single column of three: a 3, the tested 1 in the middle, and the varying cell
    // beneath it. The tile type and the hold are put on the tested chip's own cell, not on the one
    // below.
    struct Case {
        const char* name;
        const char* below;  // the cell under the chip at (0, 1)
        int tileType;
        bool tileHolds;
        bool matchable;
    };
    // A chip counts as about to fall when the cell below is open and has no chip, even if that
    // cell is locked and could not take it. A hold by the chip's own tile overrides this, but just
    // when the tile's type is above 0; the last two cases show that neither the hold nor the type
    // is enough alone.
    const Case cases[] = {
        {"chip below", "2", 0, false, true},
        {"open empty below", ".", 0, false, false},
        {"closed below", "#", 0, false, true},
        {"locked empty below", "L", 0, false, false},
        {"held by a tile above type 0", ".", 1, true, true},
        {"held by a tile of type 0", ".", 0, true, false},
        {"tile above 0 without hold", ".", 1, false, false},
    };
    for (const Case& c : cases) {
        Build({"3", "1", c.below});
        At(0, 1)->tileType = c.tileType;
        if (c.tileHolds) At(0, 1)->tileAttributes.insert(Match::CA_DontMove);
        EXPECT_EQ(rule->IsMatchable(*board, At(0, 1)), c.matchable) << c.name;
    }
    // With two rows, (0, 1) is at the bottom of the map and has nothing to fall into, so it can
    // match. Locking it then takes that away, which shows that the lock is checked for the chip
    // itself too.
    Build({"1", "2"});
    EXPECT_TRUE(rule->IsMatchable(*board, At(0, 1))) << "the last row";
    At(0, 1)->locked = true;
    EXPECT_FALSE(rule->IsMatchable(*board, At(0, 1)));
    EXPECT_FALSE(rule->IsMatchable(*board, nullptr));
}

TEST_F(MatchRuleTest, LinesAndCrossingShapesComeOutAsTheUnionOfTheirTriplesEachCellOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Positions expected;
    };
    // Triples that share cells are joined without repeats. In the plus, the row gives five cells
    // and column 2 gives four, with (2, 1) in both, so eight are expected. In the last case (1, 0)
    // stands above the hole at (1, 1); it is about to fall and cannot match, which leaves no three
    // in the row.
    const std::vector<Case> cases = {
        {"three", {"11123", "23412", "34123"}, {{0, 0}, {1, 0}, {2, 0}}},
        {"four", {"11112", "23423", "34534"}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"five", {"11111", "23423", "34534"}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"column", {"23", "13", "14", "12", "34"}, {{0, 1}, {0, 2}, {0, 3}}},
        {"L", {"12345", "13452", "11123"}, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
        {"T", {"11123", "23145", "34153"}, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
        {"plus",
         {"23145", "11111", "45123", "53134"},
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {2, 0}, {2, 2}, {2, 3}}},
        {"two runs in a row", {"1112555", "2343212", "3454323"}, {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {5, 0}, {6, 0}}},
        {"a gap breaks the run", {"11211", "23423", "34534"}, {}},
        {"a chip over a hole", {"11123", "2.412", "34523"}, {}},
    };
    for (const Case& c : cases) {
        Build(c.rows);
        const CellList list = Matches();
        EXPECT_EQ(PositionsOf(list), c.expected) << c.name;
        // The set comparison above cannot see a repeat, so the size is checked separately. The T,
        // for example, must list five cells even though (2, 0) belongs to its row and its column.
        EXPECT_EQ(list.size(), c.expected.size()) << c.name << ": a cell twice";
    }
}

TEST_F(MatchRuleTest, ARunIsListedFromItsLastCellBackAndRowsComeBeforeColumns) {
    Build({"11112", "23432", "34522"});
    std::vector<std::pair<int, int>> order;
    for (const Cell* c : Matches()) order.push_back({c->boardPos.x, c->boardPos.y});
    // The row of four holds two triples. The first, ending at x = 2, is listed backwards as 2, 1,
    // 0; the second, ending at x = 3, adds just (3, 0) since its other cells are already in. The
    // column of 2s at x = 4 follows, again from its last cell back.
    const std::vector<std::pair<int, int>> expected = {{2, 0}, {1, 0}, {0, 0}, {3, 0}, {4, 2}, {4, 1}, {4, 0}};
    EXPECT_EQ(order, expected);
}

TEST_F(MatchRuleTest, CellsOutsideTheViewWindowNeverMatch) {
    Build({"11111", "23423", "34534", "22245"});
    // The run of 1s is five long, but each window leaves three of its cells in view and just those
    // match. The last window cuts the run of 2s in row 3 down to x = 1 and 2, which is too short.
    board->SetViewWindow(1, 0, 3, 2);
    EXPECT_EQ(PositionsOf(Matches()), (Positions{{1, 0}, {2, 0}, {3, 0}}));
    board->SetViewWindow(2, 0, 4, 2);
    EXPECT_EQ(PositionsOf(Matches()), (Positions{{2, 0}, {3, 0}, {4, 0}}));
    board->SetViewWindow(0, 1, 4, 2);
    EXPECT_TRUE(Matches().empty());
    board->SetViewWindow(1, 1, 4, 3);
    EXPECT_TRUE(Matches().empty()) << "the run of 2s starts outside";
}

// ---- glowing piece blasts -------------------------------------------------------------------------

// Gems of types 2 to 5 that never line up: ((x + 2 y) mod 4) + 2, so 1s are all a test puts.
std::vector<std::string> QuietRows(int w, int h) {
    // Along a row the value moves by one and down a column by two, both modulo 4, so direct
    // neighbours always differ. Row 0 starts 2345 and row 1 starts 4523. A test can therefore put
    // 1s on it and know that no other match takes part.
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) row += static_cast<char>('2' + (x + 2 * y) % 4);
        rows.push_back(row);
    }
    return rows;
}

TEST_F(MatchRuleTest, EachPieceSizeBlastsItsOwnSquareClippedAtTheMapEdges) {
    // The square is given after clipping. The id is the value the recorder must receive with the
    // explosion; it equals the side of the full square, so a piece in a corner still reports 6
    // although 4 by 4 cells are left of its blast.
    struct Case {
        int attribute;
        int x, y;
        Positions square;
        int id;
    };
    // Odd sides are centred on the piece. Even sides reach one cell further to the right and
    // upwards for the 4x4, which covers x 4 to 7 and y 3 to 6 around (5, 5), while the 6x6 reaches
    // further right and down, 3 to 8 in both. At (11, 9) on the 12 by 10 map the latter is cut to
    // x 9 to 11 and y 7 to 9.
    const std::vector<Case> cases = {
        {Match::CA_GlowingPiece5, 5, 5, Rect(4, 4, 6, 6), 3}, {Match::CA_GlowingPiece6, 5, 5, Rect(4, 3, 7, 6), 4},
        {Match::CA_GlowingPiece7, 5, 5, Rect(3, 3, 7, 7), 5}, {Match::CA_GlowingPieceX, 5, 5, Rect(3, 3, 8, 8), 6},
        {Match::CA_GlowingPieceX, 0, 0, Rect(0, 0, 3, 3), 6}, {Match::CA_GlowingPieceX, 11, 9, Rect(9, 7, 11, 9), 6},
        {Match::CA_GlowingPiece6, 0, 9, Rect(0, 7, 2, 9), 4},
    };
    for (const Case& c : cases) {
        Build(QuietRows(12, 10));
        Cell* piece = At(c.x, c.y);
        MakeGlowing(piece, c.attribute);
        CellList list{piece};
        EXPECT_TRUE(rule->ExplodeGlowingPieces(*board, list));
        EXPECT_EQ(PositionsOf(list), c.square) << c.attribute << " at " << c.x << "," << c.y;
        EXPECT_EQ(list.front(), piece);
        EXPECT_FALSE(piece->chipAttributes.contains(Match::CA_SpecialChecked));
        // Cells added by the blast keep the mark that they were checked, while the piece that
        // started it ends without one. The mark stays on the cells after the call, so a second
        // blast on the same board would begin from a different state; each case builds anew.
        for (const Cell* cell : list) EXPECT_EQ(cell->chipAttributes.contains(Match::CA_SpecialChecked), cell != piece);
        ASSERT_EQ(CountValues(Match::BVT_GlowingPieceExplode), 1);
        const auto& v = recorder->values.back();
        EXPECT_EQ(v.id, c.id);
        EXPECT_EQ(v.pos, glm::ivec2(c.x, c.y));
    }
}

TEST_F(MatchRuleTest, ABlastWalksColumnByColumnAndTakesCratesButNotClosedOrHangingCells) {
    Build({"23452", "2C#52", "34512", "4.123", "51234"});
    Cell* piece = At(2, 2);
    MakeGlowing(piece, Match::CA_GlowingPiece5);
    CellList list{piece};
    rule->ExplodeGlowingPieces(*board, list);
    // (1, 1) the crate joins without a chip; (2, 1) is closed; (1, 2) hangs over the hole
    // at (1, 3), which has no chip.
    std::vector<std::pair<int, int>> order;
    for (const Cell* c : list) order.push_back({c->boardPos.x, c->boardPos.y});
    // The piece was in the list already and keeps its first place. The square is then walked with
    // x outside and y inside: column 1 gives the crate, column 2 just (2, 3), column 3 all three
    // cells. A walk by rows would put (3, 1) directly after the crate.
    const std::vector<std::pair<int, int>> expected = {{2, 2}, {1, 1}, {2, 3}, {3, 1}, {3, 2}, {3, 3}};
    EXPECT_EQ(order, expected);
}

TEST_F(MatchRuleTest, AChainedPieceGoesOffOnceOnTheMatchRoadAndAgainOnThePowerUpRoad) {
    // The line of 1s at (3..5, 4) holds A; B lies in A's blast, C in B's only.
    auto setUp = [&] {
        // Each piece blasts a 3x3 square. A at (4, 4) reaches 3 to 5 and so takes in B at (5, 5),
        // but not C at (6, 6), which needs B's blast. The set-up is repeated before each road
        // because a blast leaves marks on the cells and values in the recorder.
        Build(QuietRows(12, 10));
        for (int x = 3; x <= 5; ++x) At(x, 4)->chipType = 1;
        MakeGlowing(At(4, 4), Match::CA_GlowingPiece5);  // A
        MakeGlowing(At(5, 5), Match::CA_GlowingPiece5);  // B
        MakeGlowing(At(6, 6), Match::CA_GlowingPiece5);  // C
    };
    // Three squares of nine cells, each overlapping the next in four, make 9 + 5 + 5 = 19
    // positions. Merging sets leaves repeated positions out, so the size can be compared with a
    // list that must not repeat cells either.
    Positions reach = Rect(3, 3, 5, 5);
    reach.merge(Rect(4, 4, 6, 6));
    reach.merge(Rect(5, 5, 7, 7));

    setUp();
    const CellList matched = Matches(false);
    EXPECT_EQ(CountValues(Match::BVT_GlowingPieceExplode), 3) << "A, B and C once each";
    EXPECT_EQ(PositionsOf(matched), reach);
    EXPECT_EQ(matched.size(), reach.size());

    setUp();
    // Starts from the list alone, without searching for a match first. A goes off once and B and C
    // twice, which gives the five reports, yet the cells reached are the same as on the other
    // road.
    CellList struck{At(4, 4)};
    EXPECT_TRUE(rule->ExplodeGlowingPieces(*board, struck));
    EXPECT_EQ(CountValues(Match::BVT_GlowingPieceExplode), 5) << "B and C again when the walk reaches them";
    EXPECT_EQ(PositionsOf(struck), reach);

    setUp();
    // Neither gem glows, so the call must return false and leave the list and the recorder as they
    // were.
    CellList plain{At(0, 0), At(1, 0)};
    EXPECT_FALSE(rule->ExplodeGlowingPieces(*board, plain));
    EXPECT_EQ(plain.size(), 2u);
    EXPECT_EQ(CountValues(Match::BVT_GlowingPieceExplode), 0);
}

TEST_F(MatchRuleTest, TwoPiecesInOneLineEachGoOffOnceThroughAMatch) {
    Build(QuietRows(12, 10));
    for (int x = 3; x <= 5; ++x) At(x, 4)->chipType = 1;
    // The two pieces stand side by side and lie in each other's 3x3 square, so each blast meets
    // the other piece. The count of two shows that neither is set off again by its neighbour.
    MakeGlowing(At(3, 4), Match::CA_GlowingPiece5);
    MakeGlowing(At(4, 4), Match::CA_GlowingPiece5);
    Matches(false);
    EXPECT_EQ(CountValues(Match::BVT_GlowingPieceExplode), 2);
}

// ---- the clear pass ---------------------------------------------------------------------------------

TEST_F(MatchRuleTest, TheClearPassSparesDontDeleteOnceAndLeavesTileHeldChipsOutOfTheReport) {
    Build({"11123", "23412", "34523", "45134"});
    At(1, 0)->chipAttributes.insert(Match::CA_DontDelete);
    At(2, 0)->tileType = Match::TT_Normal_2;
    At(2, 0)->tileAttributes.insert(Match::CA_DontMove);
    EXPECT_EQ(PositionsOf(Settle()), (Positions{{0, 0}, {1, 0}}));
    EXPECT_EQ(rule->GetIdleTime(), 0.0f);
    EXPECT_FALSE(At(1, 0)->chipAttributes.contains(Match::CA_DontDelete));
    // The report and the lost attribute are checked straight after the pass, the chips after some
    // board time has run.
    Run(0.05f);
    EXPECT_EQ(At(0, 0)->chipType, 0);
    EXPECT_EQ(At(1, 0)->chipType, 1) << "survives its first match";
    EXPECT_EQ(At(2, 0)->chipType, 0) << "held by its tile, still cleared";
    // Matched again, it goes.
    At(0, 0)->chipType = 1;
    // The two cleared ends of the line are filled again by hand. The middle chip has used up its
    // protection, so the same line now takes it as well.
    At(2, 0)->chipType = 1;
    Settle();
    Run(0.05f);
    EXPECT_EQ(At(1, 0)->chipType, 0);
}

TEST_F(MatchRuleTest, TheClearPassBreaksGroundLayersAndHidesTheGlowingPieceTip) {
    Build({"11123", "23412", "34523"});
    At(0, 0)->tileType = Match::TT_Grass;
    At(1, 0)->tileType = Match::TT_Normal_2;
    // The tip is remembered by the key of its cell, not by a pointer; keys hold the column times
    // 10000 plus the row, as (12, 7) gives 120007. The chosen cell is part of the matched line, so
    // the clear pass must both forget the tip and send the message that hides it.
    g_Setting().LastGlowingPieceCell = At(2, 0)->GetKey();
    Settle();
    Run(0.05f);
    EXPECT_EQ(At(0, 0)->tileType, Match::TT_Normal_2);
    EXPECT_EQ(CountValues(Match::BVT_TileGet), 1) << "only the grass breaks";
    EXPECT_EQ(g_Setting().LastGlowingPieceCell, -666);
    EXPECT_TRUE(Told("HideTutorial:Tutorial_4"));
}

TEST_F(MatchRuleTest, WithoutTheTutorialsLayerTheTipIsStillForgotten) {
    // With the registry empty there is no layer to receive the hide message. The remembered cell
    // must be reset all the same, so the reset cannot depend on the message being delivered.
    Core::ClearLayerRegistry();
    Build({"11123", "23412", "34523"});
    g_Setting().LastGlowingPieceCell = At(2, 0)->GetKey();
    Settle();
    EXPECT_EQ(g_Setting().LastGlowingPieceCell, -666);
}

TEST_F(MatchRuleTest, IdleTimeResetsOnlyOnceTheMoveTutorialWasShown) {
    // The profile another test left may have seen the tutorial already.
    g_Setting().User().ShownIds.erase("Tutorial_2");
    auto unshown = Match::MakeDefaultMatchStrategy();
    EXPECT_EQ(unshown->GetIdleTime(), 2.5f);
    unshown->ResetIdleTimer();
    EXPECT_EQ(unshown->GetIdleTime(), 2.5f);
    g_Setting().User().ShownIds.insert("Tutorial_2");
    auto shown = Match::MakeDefaultMatchStrategy();
    // The id is removed again before the timer is reset, and the reset still works. The rule
    // therefore looks at the shown tutorials when it is made and keeps the answer, so a later
    // change in the profile does not reach an existing rule.
    g_Setting().User().ShownIds.erase("Tutorial_2");
    shown->ResetIdleTimer();
    EXPECT_EQ(shown->GetIdleTime(), 0.0f);
    EXPECT_TRUE(shown->IsEnabled());
    shown->SetEnabled(false);
    EXPECT_FALSE(shown->IsEnabled());
}

// ---- falls, slides and spawns -----------------------------------------------------------------------

TEST_F(MatchRuleTest, ChipsFallToTheLowestFreeCellAndSlideLowerRightFirst) {
    // One settle step from `before`; `after` gives the chips right after it ('?' a new chip,
    // '#' and 'L' no chip).
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<std::string> after;
        bool fell;
    };
    // A cell gets a new chip in row 0 or directly under a closed cell, which explains the '?' in
    // the results. Under the locked cell in the fourth case nothing enters, because that cell is
    // still open. In the sweep the 2 goes from row 1 to row 3 first, which frees the way for the 1
    // to reach row 2 in the same step.
    const std::vector<Case> cases = {
        {"straight to the bottom", {"#1#", "#.#", "#.#", "#.#"}, {"#?#", "#.#", "#.#", "#1#"}, true},
        {"a column moves in one sweep", {"#1#", "#2#", "#.#", "#.#"}, {"#?#", "#.#", "#1#", "#2#"}, true},
        {"stops above a closed cell", {"#1#", "#.#", "###", "#.#"}, {"#?#", "#1#", "###", "#?#"}, true},
        {"stops above a locked empty cell", {"#1#", "#.#", "#L#", "#.#"}, {"#?#", "#1#", "#L#", "#.#"}, true},
        {"never into a locked cell", {"#1#", "#L#", "#3#"}, {"#1#", "#L#", "#3#"}, false},
        {"slides lower right first", {"#1#", ".3.", "#4#"}, {"#?#", "?31", "#4#"}, true},
        {"slides lower left when the right is closed", {"#1#", ".3#", "#4#"}, {"#?#", "13#", "#4#"}, true},
        {"slides lower left when the right is taken", {"#12", ".32", "#45"}, {"#?2", "132", "#45"}, true},
        {"nothing to do", {"12", "34"}, {"12", "34"}, false},
    };
    for (const Case& c : cases) {
        Build(c.before);
        Settle();
        std::vector<std::string> chips = Chips();
        std::vector<std::string> expected = c.after;
        for (std::size_t y = 0; y < expected.size(); ++y) {
            for (std::size_t x = 0; x < expected[y].size(); ++x) {
                char& e = expected[y][x];
                if (e == '#' || e == 'L') e = '.';
                // New gems are random, so any chip in such a place is accepted by writing '?' on
                // both sides. A cell left empty keeps its '.' and still fails the comparison.
                if (e == '?' && chips[y][x] != '.') chips[y][x] = '?';
            }
        }
        EXPECT_EQ(chips, expected) << c.name;
        // The fall is reported once for the whole pass, not once for each chip: the sweep that
        // moves two chips also expects a count of one.
        EXPECT_EQ(CountValues(Match::BVT_ChipsFell), c.fell ? 1 : 0) << c.name;
    }
}

TEST_F(MatchRuleTest, HeldChipsStayAndLockedChipsStopTheirSquash) {
    Build({"1", ".", "."});
    At(0, 0)->tileAttributes.insert(Match::CA_DontMove);
    Settle();
    EXPECT_EQ(At(0, 0)->chipType, 1) << "held by its tile: no fall";

    Build({"#1#", "#.#", "#.#"});
    // A hold on the chip and a hold on the tile differ. The tile's hold above stopped the fall;
    // the chip's own hold lets it drop straight down and, in the next map, just keeps it from
    // moving sideways.
    At(1, 0)->chipAttributes.insert(Match::CA_DontMove);
    Settle();
    EXPECT_EQ(At(1, 2)->chipType, 1) << "a chip that holds itself still falls";

    Build({"#1#", "#3.", "#4#"});
    At(1, 0)->chipAttributes.insert(Match::CA_DontMove);
    Settle();
    EXPECT_EQ(At(1, 0)->chipType, 1) << "but never slides";

    Build({"#1#", "#.#", "#2#"});
    Cell* top = At(1, 0);
    // The squash is started by hand before the chip is locked. The settle pass must leave the chip
    // in place and also end this action, so the returned pointer is kept to ask whether it
    // finished.
    auto squeeze = board->AddParallelAction(Match::MakeSqueezeChipAction(*board, top));
    top->locked = true;
    Settle();
    EXPECT_EQ(top->chipType, 1) << "a locked chip waits";
    EXPECT_TRUE(squeeze->IsFinished());

    Build({"#1#", "#3.", "#4#"});
    squeeze = board->AddParallelAction(Match::MakeSqueezeChipAction(*board, At(1, 0)));
    At(1, 0)->locked = true;
    Settle();
    EXPECT_EQ(At(1, 0)->chipType, 1) << "nor slides";
    EXPECT_TRUE(squeeze->IsFinished());
}

TEST_F(MatchRuleTest, AFallNeedsItsCellBelowInTheView) {
    Build({"#1#", "#.#", "#.#", "#.#"});
    // The view is row 0 alone. The chip is inside it, but the cell it would fall into is not, and
    // that is enough to stop the fall.
    board->SetViewWindow(0, 0, 2, 0);
    Settle();
    EXPECT_EQ(At(1, 0)->chipType, 1);
    EXPECT_EQ(CountValues(Match::BVT_ChipsFell), 0);
}

TEST_F(MatchRuleTest, TheGlowingPieceTipFollowsItsChipOneCellDown) {
    Build({"#1#", "#.#", "#.#"});
    g_Setting().LastGlowingPieceCell = At(1, 0)->GetKey();
    Settle();
    // The key goes from 10000 to 10001, that is from row 0 to row 1, and the message carries the
    // new height: row 1 times the 76 units of a cell.
    EXPECT_EQ(g_Setting().LastGlowingPieceCell, At(1, 1)->GetKey());
    EXPECT_TRUE(Told("4SetY:76"));
}

TEST_F(MatchRuleTest, NewChipsEnterInRowZeroAndUnderClosedCellsAcrossTheWholeUpdateWindow) {
    // The last column and the last row are the update window's edges: they are fed too.
    Build({"....", "#123", "12##", "231."});
    Settle();
    std::vector<std::string> chips = Chips();
    // The types of the new gems are random, so every chip is reduced to 'x' and just the pattern
    // of filled cells is compared.
    for (auto& row : chips)
        for (char& ch : row)
            if (ch != '.') ch = 'x';
    EXPECT_EQ(chips, (std::vector<std::string>{"xxxx", ".xxx", "xx..", "xxxx"}));
    for (int x = 0; x < 4; ++x) EXPECT_TRUE(At(x, 0)->locked) << x;
    EXPECT_TRUE(At(3, 3)->locked);
    // Four chips enter along row 0 and one at (3, 3), which lies under a closed cell. Their entry
    // actions are still running at this point, which is also why these cells are locked.
    EXPECT_EQ(Match::RunningCellActionCount, 5);
}

TEST_F(MatchRuleTest, CellsOutOfViewAreRefilledAtOnceWithoutAnimation) {
    Build({".2121", "2...2", "1.3.1", "2...2", "1212."});
    // Just the middle cell is in view. Of the ten empty cells around it the next three lines shut
    // out one each, by closing it, by its cell type and by a lock, so seven are left to be
    // refilled.
    board->SetViewWindow(2, 2, 2, 2);
    At(3, 3)->enabled = false;
    At(1, 3)->cellType = Match::CT_Crate;
    At(3, 1)->locked = true;
    // The rule's count keeps running over its whole life, so the refills of one pass are the
    // difference between two readings.
    const long before = rule->GetRefilledCount();
    Settle();
    EXPECT_FALSE(board->HasActions()) << "no animation";
    EXPECT_EQ(At(3, 3)->chipType, 0) << "closed";
    EXPECT_EQ(At(1, 3)->chipType, 0) << "not a normal cell";
    EXPECT_EQ(At(3, 1)->chipType, 0) << "locked";
    const int refilled[][2] = {{0, 0}, {1, 1}, {2, 1}, {1, 2}, {3, 2}, {2, 3}, {4, 4}};
    for (const auto& p : refilled) EXPECT_TRUE(At(p[0], p[1])->HasChip()) << p[0] << "," << p[1];
    EXPECT_EQ(rule->GetRefilledCount() - before, 7);
    EXPECT_EQ(At(2, 2)->chipType, 3);
}

// ---- new gems ---------------------------------------------------------------------------------------

// The draws the rule makes from this seed.
std::vector<int> Draws(uint32_t seed, int n) {
    // Repeats the rule's own formula, a draw modulo 5 plus 1, so the values are what the rule will
    // see from this seed. The shared generator is left n draws further on; a test has to seed it
    // again before it calls the rule.
    Core::SeedRand(seed);
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(Core::Rand() % 5 + 1);
    return out;
}

// The first seed whose first `n` draws all lie in the set and whose next one does not.
uint32_t SeedDrawing(const std::set<int>& values, int n) {
    // Tries seeds from 1 upwards with no upper end, so the set must leave out at least one of the
    // five gem types or the search would never stop. For {1, 2} and n = 4 the first four draws are
    // 1s or 2s and the fifth is something else.
    for (uint32_t seed = 1;; ++seed) {
        const std::vector<int> d = Draws(seed, n + 1);
        if (std::all_of(d.begin(), d.end() - 1, [&](int t) { return values.contains(t); }) && !values.contains(d[n]))
            return seed;
    }
}

TEST_F(MatchRuleTest, NewGemAtRedrawsAgainstTheLeftAndUpperGemFromColumnAndRowTwo) {
    Build(std::vector<std::string>(4, "...."));
    const uint32_t seed = 7;
    const std::vector<int> d = Draws(seed, 12);
    std::size_t other = 1;  // the first draw that differs from the first
    while (d[other] == d[0]) ++other;

    struct Case {
        const char* name;
        int x, y;
        int leftType, upType;  // put on the left and the upper neighbour
        int expected;
    };
    // A repeated neighbour makes the rule skip draws until one differs, which is d[other]. A left
    // neighbour in column 0 or an upper one in row 0 does not count, so with x = 1 or y = 1 the
    // first draw is kept although it repeats.
    const Case cases[] = {
        {"no neighbours", 2, 2, 0, 0, d[0]},
        {"the left repeats", 2, 2, d[0], 0, d[other]},
        {"the upper repeats", 2, 2, 0, d[0], d[other]},
        {"column 0 is not looked at", 1, 2, d[0], 0, d[0]},
        {"row 0 is not looked at", 2, 1, 0, d[0], d[0]},
        {"off the board", -1, 2, 0, 0, d[0]},
    };
    for (const Case& c : cases) {
        Build(std::vector<std::string>(4, "...."));
        // The guards keep the case with x = -1 from writing to a neighbour that does not exist;
        // that case expects the first draw, unrestricted.
        if (c.x > 0) At(c.x - 1, c.y)->chipType = c.leftType;
        if (c.x >= 0 && c.y > 0) At(c.x, c.y - 1)->chipType = c.upType;
        Core::SeedRand(seed);
        EXPECT_EQ(rule->NewGemAt(*board, c.x, c.y), c.expected) << c.name;
    }
    Core::SeedRand(seed);
    EXPECT_EQ(rule->NewGem(*board), d[0]);
}

TEST_F(MatchRuleTest, RedrawsStopAtTenForNewGemsAndAtTwentyForTheRefill) {
    Build(std::vector<std::string>(5, "....."));
    At(1, 2)->chipType = 1;  // left
    At(2, 1)->chipType = 2;  // above
    // All eleven draws from this seed are 1 or 2, the types of the two neighbours. Draw 0 is the
    // first try and draws 1 to 10 are the ten re-draws, so index 10 is returned even though it
    // repeats a neighbour.
    const uint32_t seed = SeedDrawing({1, 2}, 11);
    const int tenth = Draws(seed, 11)[10];
    Core::SeedRand(seed);
    EXPECT_EQ(rule->NewGemAt(*board, 2, 2), tenth) << "the tenth re-draw is kept";
    // Here draws 0 to 3 are refused and draw 4 is the first free one, so the re-drawing ends well
    // before its limit.
    const uint32_t early = SeedDrawing({1, 2}, 4);
    const int fifth = Draws(early, 5)[4];
    Core::SeedRand(early);
    EXPECT_EQ(rule->NewGemAt(*board, 2, 2), fifth) << "the first free draw ends it";

    At(3, 2)->chipType = 3;  // right
    At(2, 3)->chipType = 4;  // below
    // The same count as above with the longer limit: one first try and twenty re-draws make 21
    // draws, the last at index 20.
    const uint32_t refillSeed = SeedDrawing({1, 2, 3, 4}, 21);
    const int twentieth = Draws(refillSeed, 21)[20];
    Core::SeedRand(refillSeed);
    EXPECT_EQ(rule->RefillGemAt(*board, 2, 2), twentieth) << "the twentieth re-draw is kept";
    // Twelve draws from 1 to 4 are refused and the thirteenth must be a 5, the one type that no
    // neighbour has. The refill thereby also passes the ten re-draws at which NewGemAt would have
    // stopped.
    const uint32_t free = SeedDrawing({1, 2, 3, 4}, 12);
    Core::SeedRand(free);
    EXPECT_EQ(rule->RefillGemAt(*board, 2, 2), 5) << "the right and lower gems count too";
}

// ---- glowing groups --------------------------------------------------------------------------------

TEST_F(MatchRuleTest, OnlyTheMovesFirstMatchTurnsAGroupHoldingASwappedCellIntoAPiece) {
    // The target is the cell the group must fly to, and it is read just when a piece is expected;
    // the other cases fill in (0, 0) as a placeholder.
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::pair<int, int> a, b;                  // the swap
        std::vector<std::pair<int, int>> planted;  // 1s put in while the swap runs
        bool piece;
        std::pair<int, int> target;
        std::vector<std::pair<int, int>> glowing = {};  // glowing gems before the swap
    };
    // In the first case the swap brings the 1 from (2, 3) up to (2, 2) and turns 11411 into 11111.
    // The target is the swapped cell that now belongs to the line, not the one the 4 moved to.
    const std::vector<Case> cases = {
        {"a line of five",
         {"2345234", "4523452", "1141134", "4513452", "2345234", "4523452"},
         {2, 2},
         {2, 3},
         {},
         true,
         {2, 2}},
        // A column and a row of three crossing in the corner.
        {"an L of five", {"2315234", "4513452", "1141234", "4523452", "2345234"}, {2, 2}, {3, 2}, {}, true, {2, 2}},
        // The swap lines up three 1s in row 3; the five planted in row 0 hold no swapped cell.
        {"a group without a swapped cell",
         {"2345234", "4523452", "2345234", "1123452", "2315234"},
         {2, 3},
         {2, 4},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}},
         false,
         {0, 0}},
        // The swap's match clears column 2; the 1 above falls into row 3, which becomes a line
        // of five holding the swapped cell, in the cascade.
        {"a line from a cascade",
         {"2315234", "4553452", "2355234", "1121152", "2355234", "4523452"},
         {2, 3},
         {2, 4},
         {},
         false,
         {0, 0}},
        // One swap completes a column of five 1s and one of five 2s: the lower chip type
        // goes first and takes the move's only piece.
        {"two groups in one move",
         {"2312234", "4512452", "2321234", "4512452", "2312234", "4523452"},
         {2, 2},
         {3, 2},
         {},
         true,
         {2, 2}},
        // A glowing gem in the line goes off and flies with the group: its glow leaves the
        // board with it and only the new piece glows at rest.
        {"a line of five holding a glowing gem",
         {"2345234", "4523452", "1141134", "4513452", "2345234", "4523452"},
         {2, 2},
         {2, 3},
         {},
         true,
         {2, 2},
         {{0, 2}}},
        {"a line of five whose swapped gem glows",
         {"2345234", "4523452", "1141134", "4513452", "2345234", "4523452"},
         {2, 2},
         {2, 3},
         {},
         true,
         {2, 2},
         {{2, 3}}},
    };
    for (const Case& c : cases) {
        // A fresh rule as well as a fresh board is needed, because the rule remembers the last
        // swap and that memory decides whether a group becomes a piece.
        FreshBoard();
        Build(c.rows);
        for (auto [x, y] : c.glowing) MakeGlowing(At(x, y), Match::CA_GlowingPiece6);
        ASSERT_TRUE(Matches().empty()) << c.name << ": the board starts quiet";
        // Fixes the gems that fall in later, so the cascades after the swap are the same on every
        // run.
        Core::SeedRand(1);
        Cell* a = At(c.a.first, c.a.second);
        Cell* b = At(c.b.first, c.b.second);
        ASSERT_TRUE(board->SwapMakesMatch(a, b)) << c.name;
        ASSERT_TRUE(board->TrySwap(a, b)) << c.name;
        // One frame sets the swap going before the extra 1s are planted. They are thus on the
        // board when its match is settled, but took no part in deciding whether the swap makes a
        // match.
        board->Update(kFrame);
        for (auto [x, y] : c.planted) At(x, y)->chipType = 1;

        // Keeps the last flight alive after the board has dropped it, so its target can still be
        // read once it has landed. Holding it also makes the comparison below reliable, since no
        // later action can have the same address.
        std::shared_ptr<Match::CFlyCellToCenterAction> fly;
        int flights = 0;
        int piecesWhenLanded = -1;
        bool targetGlows = false;
        const bool rested = RunToRest([&] {
            bool running = false;
            for (const auto& action : board->GetRunningActions()) {
                auto f = std::dynamic_pointer_cast<Match::CFlyCellToCenterAction>(action);
                if (!f) continue;
                if (f != fly) ++flights;
                fly = f;
                running = true;
            }
            // True in the first frame in which a flight seen earlier is no longer running; the
            // negative start value makes it happen once. The glow is counted here and not at rest,
            // because a later cascade could still set the new piece off.
            if (fly && !running && piecesWhenLanded < 0) {
                piecesWhenLanded = GlowingCells();
                const Cell* target = fly->GetTarget();
                targetGlows =
                    target && target->chipType == 1 && target->chipAttributes.contains(Match::CA_GlowingPiece5);
            }
        });
        ASSERT_TRUE(rested) << c.name;
        // Counts flights over the whole run, cascades included, so a second piece formed later in
        // the move would fail here too.
        EXPECT_EQ(flights, c.piece ? 1 : 0) << c.name;
        if (!c.piece) {
            EXPECT_EQ(GlowingCells(), 0) << c.name;
            continue;
        }
        ASSERT_TRUE(fly) << c.name;
        EXPECT_EQ(fly->GetTarget(), At(c.target.first, c.target.second)) << c.name;
        EXPECT_EQ(piecesWhenLanded, 1) << c.name;
        EXPECT_TRUE(targetGlows) << c.name << ": the piece keeps the group's gem";
        if (!c.glowing.empty()) {
            // Every cell at rest: attributes only on a gem, and the one glowing gem is the
            // new piece of five, of that size alone.
            EXPECT_EQ(GlowingCells(), 1) << c.name;
            for (const auto& cell : Match::GetGameField().cells) {
                if (!cell->HasChip()) {
                    EXPECT_TRUE(cell->chipAttributes.empty()) << c.name;
                }
                if (cell->chipAttributes.contains(Match::CA_GlowingAny)) {
                    EXPECT_EQ(cell->chipAttributes, (std::set<int>{Match::CA_GlowingAny, Match::CA_GlowingPiece5}))
                        << c.name;
                    EXPECT_TRUE(cell->chipEffect) << c.name;
                }
                if (!cell->chipAttributes.contains(Match::CA_GlowingAny)) {
                    EXPECT_FALSE(cell->chipEffect) << c.name;
                }
            }
        }
    }
}

// ---- the exhaustive settle -------------------------------------------------------------------------

// Random levels from fixed seeds, settled through the board's own frames until nothing moves:
// at rest nothing is left that a rule would still do, and every chip is accounted for.
class SettleRun {
public:
    // Keeps references, so the board, the rule and the recorder have to outlive the run. It must
    // be made after FreshBoard, which replaces the board and the rule.
    SettleRun(Match::CMatchBoard& board, Match::CDefaultMatchStrategy& rule, boardtest::RecordingStrategy& recorder)
        : board_(board), rule_(rule), recorder_(recorder) {}

    // Builds the level of this seed; returns a description for messages.
    std::string Build(uint32_t seed) {
        // Everything in the level comes from this one seed, and the gems drawn later continue the
        // same sequence. Adding, removing or moving a single draw below therefore changes all the
        // levels and how they settle.
        Core::SeedRand(seed);
        auto r = [](int n) { return Core::Rand() % n; };
        w_ = 6 + r(20);
        h_ = 6 + r(20);
        board_.SetMapSize(w_, h_);
        if (r(4) == 0) {
            board_.SetViewWindow(0, 0, w_ - 1, h_ - 1);
        } else {
            // Takes a view at least 4 cells wide and high and places it inside the map. With a
            // width of 6 the view is 4 to 6 wide, and a view of 4 can start at 0, 1 or 2.
            const int vw = 4 + r(w_ - 3), vh = 4 + r(h_ - 3);
            const int x0 = r(w_ - vw + 1), y0 = r(h_ - vh + 1);
            board_.SetViewWindow(x0, y0, x0 + vw - 1, y0 + vh - 1);
        }
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                Cell* cell = Match::GetGridCell(x, y);
                cell->cellType = Match::CT_Normal;
                cell->enabled = true;
                cell->chipType = r(5) + 1;
                // One roll picks at most one peculiarity for a cell: 7 in 100 are closed, 7 are
                // holes, 3 crates, 3 held by the tile, 2 held by the chip, 3 spared once, 3
                // glowing and 6 on a ground tile. The other 66 stay plain gems. The gem is drawn
                // before the roll even if the cell is emptied afterwards.
                const int roll = r(100);
                if (roll < 7) {
                    cell->enabled = false;
                    cell->cellType = Match::CT_Empty;
                    cell->chipType = 0;
                } else if (roll < 14) {
                    cell->chipType = 0;  // a hole
                } else if (roll < 17) {
                    cell->enabled = false;
                    cell->cellType = Match::CT_Crate;
                    cell->tileType = Match::TT_Crate;
                    cell->chipType = 0;
                } else if (roll < 20) {
                    cell->tileType = Match::TT_Normal_2;
                    cell->tileAttributes.insert(Match::CA_DontMove);
                } else if (roll < 22) {
                    cell->chipAttributes.insert(Match::CA_DontMove);
                } else if (roll < 25) {
                    cell->chipAttributes.insert(Match::CA_DontDelete);
                } else if (roll < 28) {
                    cell->chipAttributes.insert(Match::CA_GlowingAny);
                    // Picks among four consecutive attribute values beginning with the piece of
                    // five, so the sizes have to stay next to each other in this order.
                    cell->chipAttributes.insert(Match::CA_GlowingPiece5 + r(4));
                } else if (roll < 34) {
                    cell->tileType = Match::TT_Ground + r(3);
                }
            }
        }
        const Match::CellWindow& v = board_.GetViewWindow();
        return "seed " + std::to_string(seed) + ", map " + std::to_string(w_) + "x" + std::to_string(h_) + ", view " +
               std::to_string(v.x0) + "," + std::to_string(v.y0) + ".." + std::to_string(v.x1) + "," +
               std::to_string(v.y1);
    }

    // A line of five 1s in view, completed by the player's swap of two of its cells; false
    // when the view has no room for it.
    bool PlantAndSwap() {
        const Match::CellWindow& v = board_.GetViewWindow();
        for (int y = v.y0; y <= v.y1; ++y) {
            for (int x = v.x0; x + 4 <= v.x1; ++x) {
                bool fits = true;
                for (int i = 0; i < 5 && fits; ++i) {
                    Cell* c = Match::GetGridCell(x + i, y);
                    // The five cells must be free gems without attributes on chip or tile and must
                    // not be about to fall, or the planted line might not be matched as a whole.
                    fits = rule_.IsSelectable(board_, c) && c->chipAttributes.empty() && c->tileAttributes.empty() &&
                           rule_.IsMatchable(board_, c);
                }
                if (!fits) continue;
                for (int i = 0; i < 5; ++i) Match::GetGridCell(x + i, y)->chipType = 1;
                chipsBefore_ = Chips();
                // The swapped cells both hold a 1, so the line is complete before and after the
                // swap and the match holds both swapped cells. The planting changed types but not
                // the number of chips, as an empty cell is not selectable.
                return board_.TrySwap(Match::GetGridCell(x + 1, y), Match::GetGridCell(x + 2, y));
            }
        }
        return false;
    }

    // Has to be called before each phase: it notes the chips and the rule's running refill count
    // and sets the run's own counters to zero. Skipping it would charge one phase with the gems of
    // the one before.
    void Start() {
        chipsBefore_ = Chips();
        refilledBefore_ = rule_.GetRefilledCount();
        recorder_.values.clear();
        recorder_.log.clear();
        seen_.clear();
        spawned_ = 0;
        flights_ = 0;
    }

    // Steps until rest, noting every new chip and flight; false when it does not settle.
    bool Settle() {
        for (int i = 0; i < 20000; ++i) {
            board_.Update(1.0f / 60.0f);
            for (const auto& action : board_.GetRunningActions()) {
                // An action runs over many frames and is seen in each of them; the set lets it
                // count once. A flight without a target leaves no piece behind, so it is not
                // counted below.
                if (!seen_.insert(action).second) continue;
                if (std::dynamic_pointer_cast<Match::CNewCellAction>(action)) ++spawned_;
                if (auto f = std::dynamic_pointer_cast<Match::CFlyCellToCenterAction>(action); f && f->GetTarget())
                    ++flights_;
            }
            if (!board_.IsRefreshPending() && Match::RunningCellActionCount == 0 && !board_.HasActions()) return true;
        }
        return false;
    }

    // Everything the rules would still do at rest, one line each.
    std::vector<std::string> Leftovers() {
        std::vector<std::string> out;
        auto at = [](const Cell* c) {
            return " at " + std::to_string(c->boardPos.x) + "," + std::to_string(c->boardPos.y);
        };
        CellList matches;
        // The search is made in test mode, so looking for leftovers does not set off pieces or
        // otherwise change the board whose balance is checked next.
        rule_.FindMatches(board_, matches, true);
        for (const Cell* c : matches) out.push_back("match" + at(c));
        const Match::CellWindow& v = board_.GetViewWindow();
        const Match::CellWindow& u = board_.GetUpdateWindow();
        // A cell a chip could move into. The null check comes first because a neighbour may not
        // exist.
        auto open = [&](const Cell* c) {
            return c && !c->HasChip() && c->enabled && !c->locked && board_.IsCellInWindow(c);
        };
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const Cell* c = Match::GetGridCell(x, y);
                if (c->locked) out.push_back("locked" + at(c));
                if (c->chipType < 0 || c->chipType > 5)
                    out.push_back("chip type " + std::to_string(c->chipType) + at(c));
                const bool inView = x >= v.x0 && x <= v.x1 && y >= v.y0 && y <= v.y1;
                if (c->HasChip() && c->enabled && y < h_ - 1) {
                    // A straight fall is stopped just by the tile's hold, while a slide is stopped
                    // by either hold, so the two are tested with different conditions. With one
                    // condition for both, a chip that holds itself above an open cell would be
                    // missed.
                    if (!c->tileAttributes.contains(Match::CA_DontMove) && open(Match::GetGridCell(x, y + 1)))
                        out.push_back("could fall" + at(c));
                    const bool held = c->tileAttributes.contains(Match::CA_DontMove) ||
                                      c->chipAttributes.contains(Match::CA_DontMove);
                    if (!held && ((x < w_ - 1 && open(Match::GetGridCell(x + 1, y + 1))) ||
                                  (x > 0 && open(Match::GetGridCell(x - 1, y + 1)))))
                        out.push_back("could slide" + at(c));
                }
                if (!c->HasChip() && c->enabled && !inView && c->cellType == Match::CT_Normal)
                    out.push_back("not refilled" + at(c));
                const bool inUpdate = x >= u.x0 && x <= u.x1 && y >= u.y0 && y <= u.y1;
                // Row 0 is tested first, so the cell above is looked up just when there is one.
                if (!c->HasChip() && c->enabled && inUpdate && (y == 0 || !Match::GetGridCell(x, y - 1)->enabled))
                    out.push_back("not spawned" + at(c));
            }
        }
        if (Match::RunningCellActionCount != 0) out.push_back("cell actions still counted");
        return out;
    }

    // Chips before, less those taken and those a group merged into its piece, plus those
    // spawned and refilled, against the chips now.
    std::pair<long, long> Balance() {
        long taken = 0;
        for (const auto& v : recorder_.values) taken += v.type == Match::BVT_ChipGet;
        // A flight reports each of its chips as taken; its piece stays.
        const long expected = chipsBefore_ - taken + flights_ + spawned_ + (rule_.GetRefilledCount() - refilledBefore_);
        return {expected, Chips()};
    }

    long Chips() const {
        // Counts over the whole map and not just the view, since chips out of view are refilled
        // too and belong to the balance.
        long n = 0;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) n += Match::GetGridCell(x, y)->HasChip();
        return n;
    }
    int Flights() const { return flights_; }

    std::string Board() const {
        std::string out;
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const Cell* c = Match::GetGridCell(x, y);
                // Closed cells and crates both show as '#'. A glowing gem is followed by a star,
                // so rows can differ in length. The text serves failure messages and is also what
                // two runs of the same seed are compared by.
                out += c->HasChip() ? static_cast<char>('0' + c->chipType) : c->enabled ? '.' : '#';
                if (c->chipAttributes.contains(Match::CA_GlowingAny)) out += '*';
            }
            out += '\n';
        }
        return out;
    }

private:
    Match::CMatchBoard& board_;
    Match::CDefaultMatchStrategy& rule_;
    boardtest::RecordingStrategy& recorder_;
    int w_ = 0, h_ = 0;
    long chipsBefore_ = 0;
    long refilledBefore_ = 0;
    // Holds owning pointers on purpose of the count: a finished action stays alive here, so a new
    // one cannot get its address and be taken for one already seen.
    std::set<ActionPtr> seen_;
    int spawned_ = 0;
    int flights_ = 0;
};

TEST_F(MatchRuleTest, RandomLevelsSettleToRestWithEveryChipAccountedFor) {
    int groups = 0;
    auto level = [&](uint32_t seed) {
        FreshBoard();
        SettleRun run(*board, *rule, *recorder);
        const std::string name = run.Build(seed);
        // From the level as built to rest, then from rest through a move to rest again.
        for (int phase = 0; phase < 2; ++phase) {
            run.Start();
            // A level whose view has no room for the line ends after its first phase. Start comes
            // before the planting so that chips taken by the move are counted in this phase.
            if (phase == 1 && !run.PlantAndSwap()) break;
            EXPECT_TRUE(run.Settle()) << name << " phase " << phase;
            const auto leftovers = run.Leftovers();
            // Asking for the first leftover is fine here, because the message is put together just
            // when the check fails and the list then has an entry.
            EXPECT_TRUE(leftovers.empty()) << name << " phase " << phase << ": " << leftovers.front() << "\n"
                                           << run.Board();
            const auto [expected, now] = run.Balance();
            EXPECT_EQ(expected, now) << name << " phase " << phase << "\n" << run.Board();
            groups += run.Flights();
        }
        return run.Board();
    };
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        const std::string first = level(seed);
        // Ten of the sixty seeds are settled a second time on a new board and must give the same
        // final picture, glow included. A difference would mean that something besides the seed,
        // such as state kept from an earlier level, has an influence.
        if (seed % 6 == 0) {
            EXPECT_EQ(level(seed), first) << "seed " << seed << " settles the same way twice";
        }
        // Stops after the first seed that fails, so the output shows one board and not dozens.
        if (HasFailure()) break;
    }
    // Without any flight the merging of groups would never have been part of the balance, and the
    // test could pass without covering it.
    EXPECT_GT(groups, 0) << "some moves made glowing pieces";
}

}  // namespace
