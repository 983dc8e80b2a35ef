// One settle frame of the match rule on a 200 by 200 map in the middle of a cascade: the view
// (27 by 15 cells) holds lines to clear and holes that chips above fall into, and the whole map
// is walked by the refills and the fall pass. Each iteration restores the board first (not
// timed) and drops the cell actions the frame started.

#include <benchmark/benchmark.h>

#include <vector>

#include "match3/board/Cell.h"
#include "match3/board/DefaultMatchStrategy.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"

namespace {

constexpr int kSide = 200;

struct SavedCell {
    int chipType;
    bool locked;
};

void SettleFrame(benchmark::State& state) {
    Match::CreateGridCells();
    Match::CMatchBoard board;
    board.SetMapSize(kSide, kSide);
    board.SetViewWindow(90, 90, 116, 104);
    auto rule = Match::MakeDefaultMatchStrategy();
    board.SetMatchStrategy(rule);

    // Gems that never line up ((x + 2 y) mod 4 + 2); in view a line of three 1s every few
    // rows and a hole under every fifth column.
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            Match::Cell* cell = Match::GetGridCell(x, y);
            cell->enabled = true;
            cell->cellType = Match::CT_Normal;
            cell->chipType = (x + 2 * y) % 4 + 2;
        }
    }
    const Match::CellWindow& v = board.GetViewWindow();
    for (int y = v.y0 + 1; y <= v.y1; y += 3)
        for (int x = v.x0; x + 2 <= v.x1; x += 6)
            for (int i = 0; i < 3; ++i) Match::GetGridCell(x + i, y)->chipType = 1;
    for (int x = v.x0 + 2; x <= v.x1; x += 5) Match::GetGridCell(x, v.y1)->chipType = 0;

    std::vector<SavedCell> saved;
    for (const auto& cell : Match::GetGameField().cells) saved.push_back({cell->chipType, cell->locked});

    Match::CellList matched;
    std::size_t actions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        board.ClearActions();
        Match::RunningCellActionCount = 0;
        auto& cells = Match::GetGameField().cells;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            cells[i]->chipType = saved[i].chipType;
            cells[i]->locked = saved[i].locked;
        }
        matched.clear();
        state.ResumeTiming();

        rule->SettleBoard(board, matched);
        benchmark::DoNotOptimize(matched);
        actions = board.GetActionCount();
    }
    state.counters["matched"] = static_cast<double>(matched.size());
    state.counters["actions"] = static_cast<double>(actions);
    board.TearDown();
}
BENCHMARK(SettleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
