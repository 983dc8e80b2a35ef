/*
 * Turns a level's picture into its row and column runs, finds a grid that satisfies them, and
 * enters that grid into the running puzzle. During the search a cell is unknown, empty or filled:
 * Propagate hands each line to a LinePlacer and writes back the cells on which its placements
 * agree, and Explore guesses a cell when that stalls. Empty and filled are 0 and 1 throughout, so
 * a finished grid is copied straight into the fills. The replay needs a solved solution and an
 * open puzzle of the same size.
 */
#include "e2e/solvers/GlyphsSolver.h"

#include <cstddef>

#include "e2e/solvers/OpenPuzzle.h"
#include "minigames/glyphs/GlyphsCore.h"
#include "minigames/glyphs/GlyphsData.h"

namespace solvers {

namespace {

// Cell knowledge during the search.
constexpr int kUnknown = -1;

// The cells 1 1 0 1 give {2, 1}; a line without a filled cell gives an empty list.
std::vector<int> RunsOf(const std::vector<int>& line) {
    std::vector<int> runs;
    int run = 0;
    for (int cell : line) {
        if (cell == 1) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    // A run that touches the end of the line has no empty cell after it to close it.
    if (run > 0) runs.push_back(run);
    return runs;
}

// Every placement of the runs in a line of `known` cells that agrees with what is known;
// `canFill` / `canEmpty` collect, cell by cell, what some placement does. False when no
// placement fits.
class LinePlacer {
public:
    // Runs and known cells are held by reference, so both must outlive the placer.
    LinePlacer(const std::vector<int>& runs, const std::vector<int>& known)
        : canFill(known.size(), false),
          canEmpty(known.size(), false),
          runs_(runs),
          known_(known),
          line_(known.size(), 0) {}

    bool Run() {
        Place(0, 0);
        return found_;
    }

    std::vector<bool> canFill;
    std::vector<bool> canEmpty;

private:
    // Runs from `run` on, the first starting at `from` or later; the cells before `from`
    // are set.
    void Place(std::size_t run, std::size_t from) {
        const std::size_t n = known_.size();
        // With all runs placed, a known filled cell in the tail belongs to no run and rules the
        // placement out. An empty run list comes here at once, so its whole line is deduced empty.
        if (run == runs_.size()) {
            for (std::size_t i = from; i < n; ++i) {
                if (known_[i] == 1) return;
            }
            found_ = true;
            // From `from` on, line_ may still hold cells of an earlier placement, so the tail
            // counts as 0 without being read.
            for (std::size_t i = 0; i < n; ++i) {
                const int value = i < from ? line_[i] : 0;
                if (value == 1)
                    canFill[i] = true;
                else
                    canEmpty[i] = true;
            }
            return;
        }
        // The least room the later runs need, each with one gap cell before it. Runs {2, 1} in
        // five cells give a rest of 2, so the first run can start only at 0 or 1.
        std::size_t rest = 0;
        for (std::size_t r = run + 1; r < runs_.size(); ++r) rest += std::size_t(runs_[r]) + 1;
        const std::size_t length = std::size_t(runs_[run]);
        // Once a known filled cell falls into the gap, every later start would leave it there too,
        // so the loop ends instead of trying the next start.
        for (std::size_t start = from; start + length + rest <= n; ++start) {
            // The gap before the run is empty.
            if (start > from && known_[start - 1] == 1) break;
            bool fits = true;
            for (std::size_t i = start; i < start + length && fits; ++i) fits = known_[i] != 0;
            const std::size_t end = start + length;
            // A filled cell right behind the run would make the run longer than its number.
            if (fits && end < n && known_[end] == 1) fits = false;
            if (!fits) continue;
            for (std::size_t i = from; i < start; ++i) line_[i] = 0;
            for (std::size_t i = start; i < end; ++i) line_[i] = 1;
            if (end < n) line_[end] = 0;
            // The next run starts past the separating empty cell, unless this run ends the line.
            Place(run + 1, end < n ? end + 1 : end);
        }
    }

    const std::vector<int>& runs_;
    const std::vector<int>& known_;
    std::vector<int> line_;
    bool found_ = false;
};

class GlyphsSearch {
public:
    explicit GlyphsSearch(const GlyphsPuzzle& puzzle) : p_(puzzle) {}

    GlyphsSolution Solve() {
        std::vector<int> grid(std::size_t(p_.width) * std::size_t(p_.height), kUnknown);
        Explore(grid);
        return result_;
    }

private:
    std::vector<int> Line(const std::vector<int>& grid, bool column, int index) const {
        std::vector<int> line;
        const int length = column ? p_.height : p_.width;
        for (int i = 0; i < length; ++i) line.push_back(grid[Index(column, index, i)]);
        return line;
    }
    // Maps position `i` of a column or row to the row-by-row grid, so Line and the write-back in
    // Propagate address the same cells.
    std::size_t Index(bool column, int index, int i) const {
        return column ? std::size_t(i) * std::size_t(p_.width) + std::size_t(index)
                      : std::size_t(index) * std::size_t(p_.width) + std::size_t(i);
    }

    // Line by line until nothing changes; false on a contradiction.
    bool Propagate(std::vector<int>& grid) const {
        // Each change makes an unknown cell known and none is reset, so the loop must end. After a
        // contradiction the grid keeps its partial deductions, and Explore drops it.
        for (bool changed = true; changed;) {
            changed = false;
            for (int pass = 0; pass < 2; ++pass) {
                const bool column = pass == 0;
                const int lines = column ? p_.width : p_.height;
                for (int index = 0; index < lines; ++index) {
                    // A named copy, because the placer refers to it while the results go to the
                    // grid.
                    const std::vector<int> known = Line(grid, column, index);
                    LinePlacer placer(column ? p_.columnRuns[std::size_t(index)] : p_.rowRuns[std::size_t(index)],
                                      known);
                    if (!placer.Run()) return false;
                    for (std::size_t i = 0; i < known.size(); ++i) {
                        if (known[i] != kUnknown) continue;
                        // A run of 4 in five unknown cells can start at 0 or 1: cells 1 to 3 are
                        // filled in both placements and become 1, while cells 0 and 4 can be
                        // either and stay unknown.
                        const int decided =
                            placer.canFill[i] && !placer.canEmpty[i] ? 1 : (!placer.canFill[i] ? 0 : kUnknown);
                        if (decided == kUnknown) continue;
                        grid[Index(column, index, int(i))] = decided;
                        changed = true;
                    }
                }
            }
        }
        return true;
    }

    // The grid comes by value, so what is deduced under one guess never reaches the other.
    void Explore(std::vector<int> grid) {
        if (result_.pictures >= 2 || !Propagate(grid)) return;
        std::size_t open = grid.size();
        // Stops at the first unknown cell; `open` keeps the grid's size when there is none, which
        // means the picture is complete.
        for (std::size_t i = 0; i < grid.size() && open == grid.size(); ++i)
            if (grid[i] == kUnknown) open = i;
        if (open == grid.size()) {
            if (++result_.pictures == 1) {
                result_.solved = true;
                result_.fills.assign(grid.begin(), grid.end());
            }
            return;
        }
        // The second value is tried even after the first gave a picture, since only that shows
        // whether another one exists. The test on entry ends the search at two.
        for (int guess : {1, 0}) {
            std::vector<int> next = grid;
            next[open] = guess;
            Explore(next);
        }
    }

    const GlyphsPuzzle& p_;
    GlyphsSolution result_;
};

}  // namespace

GlyphsPuzzle GlyphsPuzzleOf(const CGlyphsData& level) {
    GlyphsPuzzle puzzle;
    puzzle.width = level.width;
    puzzle.height = level.height;
    // A cell beyond the end of the level's data counts as empty.
    auto cell = [&](int column, int row) {
        const std::size_t i = std::size_t(row) * std::size_t(level.width) + std::size_t(column);
        return i < level.cells.size() && level.cells[i] == 1 ? 1 : 0;
    };
    for (int column = 0; column < level.width; ++column) {
        std::vector<int> line;
        for (int row = 0; row < level.height; ++row) line.push_back(cell(column, row));
        puzzle.columnRuns.push_back(RunsOf(line));
    }
    for (int row = 0; row < level.height; ++row) {
        std::vector<int> line;
        for (int column = 0; column < level.width; ++column) line.push_back(cell(column, row));
        puzzle.rowRuns.push_back(RunsOf(line));
    }
    return puzzle;
}

GlyphsSolution SolveGlyphs(const GlyphsPuzzle& puzzle) { return GlyphsSearch(puzzle).Solve(); }

bool GlyphsWon(const GlyphsPuzzle& puzzle, const std::vector<std::uint8_t>& fills) {
    // The loops below index `fills` by the puzzle's size, so a mismatch has to end here.
    if (fills.size() != std::size_t(puzzle.width) * std::size_t(puzzle.height)) return false;
    for (int column = 0; column < puzzle.width; ++column) {
        std::vector<int> line;
        for (int row = 0; row < puzzle.height; ++row) line.push_back(fills[std::size_t(row * puzzle.width + column)]);
        const auto& runs = puzzle.columnRuns[std::size_t(column)];
        if (!runs.empty() && RunsOf(line) != runs) return false;
    }
    for (int row = 0; row < puzzle.height; ++row) {
        std::vector<int> line;
        for (int column = 0; column < puzzle.width; ++column)
            line.push_back(fills[std::size_t(row * puzzle.width + column)]);
        const auto& runs = puzzle.rowRuns[std::size_t(row)];
        if (!runs.empty() && RunsOf(line) != runs) return false;
    }
    return true;
}

bool ReplayGlyphs(E2E::GameSession& game, const GlyphsSolution& solution) {
    const auto core = OpenPuzzleCore<CGlyphsCore>();
    if (!core || !solution.solved) return false;
    const int width = core->GetWidth();
    if (solution.fills.size() != std::size_t(width) * std::size_t(core->GetHeight())) return false;
    // The win is checked before each click, so none is sent once the host has declared it. The
    // index splits into column (remainder) and row (quotient): with width 5, index 7 is column 2,
    // row 1.
    for (std::size_t i = 0; i < solution.fills.size() && !HostWon(); ++i) {
        const auto& cell = core->GetCell(int(i) % width, int(i) / width);
        const bool filled = cell->GetState() == CGlyphsSlot::Filled;
        if (filled == (solution.fills[i] == 1)) continue;
        ClickAndWait(game, PuzzleToScreen(cell->GetPosition()), 0.0f);
    }
    game.Run(0.5f);
    return HostWon();
}

}  // namespace solvers
