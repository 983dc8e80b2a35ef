// The match rule while a level is played: the moves it finds (rows, columns, pairs, gaps, the
// rectangle's edges, cells that may not move).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match3/CellActionTestSupport.h"
#include "match3/board/DefaultMatchStrategy.h"

namespace {

using Match::Cell;
using Match::CellList;

class PlayRuleTest : public boardtest::CellActionFixture {
protected:
    void SetUp() override {
        CellActionFixture::SetUp();
        rule = Match::MakeDefaultMatchStrategy();
        board->SetMatchStrategy(rule);
        board->SetMousePosition(-10000, -10000);
    }
    // Rows from the top: '1', '2' gems that make the moves; '.' a gem of the filler, which
    // never lines up (3 + (x + 2 y) mod 3); '-' an open cell without gem; 'L' a locked '1'.
    // The view is the whole map.
    void Build(const std::vector<std::string>& rows) {
        Match::CreateGridCells();
        const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
        board->SetMapSize(w, h);
        board->SetViewWindow(0, 0, w - 1, h - 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const char c = rows[y][x];
                Cell* cell = Chip(x, y, c == '1' || c == 'L' ? 1 : c == '2' ? 2 : c == '-' ? 0 : 3 + (x + 2 * y) % 3);
                cell->visible = true;
                cell->locked = c == 'L';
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
        {"row gap, both sides", {"......", "..1...", ".1.1..", "..1...", "......"},
         {"2,3-2,2", "2,2-1,2"}},
        {"column pair, gem two above", {"......", "..1...", "......", "..1...", "..1..."}, {"2,2-2,1"}},
        {"column pair, gem at the top", {"..1...", "......", "..1...", "..1...", "......"}, {"2,1-2,0"}},
        {"column pair, gem below left", {"......", "..1...", "..1...", ".1....", "......"}, {"2,3-1,3"}},
        {"column gap, gem left", {"......", "..1...", ".1....", "..1...", "......"}, {"2,2-1,2"}},
        // Patterns on the rectangle's first row or column are not looked at.
        {"edge row", {"11.1..", "......", "......", "......", "......"}, {}},
        {"edge column", {"1.....", "1.....", "......", "1.....", "......"}, {}},
        // A locked candidate cannot be moved.
        {"locked candidate", {"......", "......", "L.11..", "......", "......"}, {}},
    };
    for (const MoveCase& c : cases) {
        Build(c.rows);
        EXPECT_EQ(Moves(), c.moves) << c.name;
    }
}

}  // namespace
