// A board's cell table dropped at the level's end: the 200 by 200 cells made as a level's
// build makes them (every 7th with a gem's attributes and a tile attribute, so that some hold
// allocations of their own), then the table emptied, which is what is timed.
//   DropTheCells     the cells as the game makes them, in their blocks (Cell's own new)
//   DropHeapCells    the same cells, each from the heap alone (global new and delete), as
//                    they were made before the blocks: the heap's bookkeeping of each free
// Between two tables the heap is stirred (other objects made and freed among the cells'),
// as play does between a level's build and its end.

#include <benchmark/benchmark.h>

#include <memory>
#include <new>
#include <vector>

#include "match3/board/Cell.h"
#include "match3/board/GameField.h"

namespace {

void Decorate(Match::Cell& cell, int i) {
    if (i % 7 != 0) return;
    cell.chipAttributes.insert(i % 5);
    cell.tileAttributes.insert(i % 3);
}

// Objects of other sizes made and freed among the cells' lifetimes.
std::vector<std::unique_ptr<char[]>> Stir(int count) {
    std::vector<std::unique_ptr<char[]>> kept;
    for (int i = 0; i < count; ++i) {
        auto made = std::make_unique<char[]>(std::size_t(32 + (i * 37) % 480));
        if (i % 3 == 0) kept.push_back(std::move(made));
    }
    return kept;
}

void DropTheCells(benchmark::State& state) {
    std::vector<std::unique_ptr<char[]>> stirred;
    for (auto _ : state) {
        state.PauseTiming();
        Match::CreateGridCells();
        int i = 0;
        for (auto& cell : Match::GetGameField().cells) Decorate(*cell, i++);
        stirred = Stir(20000);
        state.ResumeTiming();
        Match::ClearGameField();
    }
}
BENCHMARK(DropTheCells)->Unit(benchmark::kMillisecond);

struct HeapCellDeleter {
    void operator()(Match::Cell* cell) const {
        cell->~Cell();
        ::operator delete(static_cast<void*>(cell));
    }
};

void DropHeapCells(benchmark::State& state) {
    using HeapCell = std::unique_ptr<Match::Cell, HeapCellDeleter>;
    std::vector<std::unique_ptr<char[]>> stirred;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<HeapCell> cells;
        cells.reserve(Match::kGridCellCount);
        for (int y = 0; y < Match::kGridSize; ++y)
            for (int x = 0; x < Match::kGridSize; ++x)
                cells.emplace_back(::new (::operator new(sizeof(Match::Cell))) Match::Cell(x, y));
        int i = 0;
        for (auto& cell : cells) Decorate(*cell, i++);
        stirred = Stir(20000);
        state.ResumeTiming();
        cells.clear();
        cells.shrink_to_fit();
    }
}
BENCHMARK(DropHeapCells)->Unit(benchmark::kMillisecond);

}  // namespace
