#pragma once
// A solver for the glyphs puzzle that works as a player does: from the numbers beside the
// grid only (computed from the level's picture as the puzzle computes them), it deduces
// the cells line by line and guesses where the lines alone do not decide, and it counts
// whether the numbers allow more than one picture. The replay fills the cells of the
// solved picture in the running game by clicks.
//
//   const CGlyphsData level(3);                        // the game's reader (Glyphs_3)
//   const solvers::GlyphsPuzzle puzzle = solvers::GlyphsPuzzleOf(level);
//   const solvers::GlyphsSolution solution = solvers::SolveGlyphs(puzzle);
//   ... open the puzzle in the game ...
//   solvers::ReplayGlyphs(game, solution);             // true: the host took the win

#include <cstdint>
#include <vector>

class CGlyphsData;

namespace E2E {
class GameSession;
}

namespace solvers {

// The numbers beside the grid: the runs of each column (top to bottom) and of each row
// (left to right). A line without a number has no runs.
struct GlyphsPuzzle {
    int width = 0;
    int height = 0;
    std::vector<std::vector<int>> columnRuns;
    std::vector<std::vector<int>> rowRuns;
};

// The runs of the level's picture (cells of value exactly 1).
GlyphsPuzzle GlyphsPuzzleOf(const CGlyphsData& level);

struct GlyphsSolution {
    bool solved = false;
    // 1 when the numbers allow one picture only, 2 when they allow more (the search stops at
    // the second).
    int pictures = 0;
    // The first picture found, row by row (index = row x width + column): 1 filled.
    std::vector<std::uint8_t> fills;
};

GlyphsSolution SolveGlyphs(const GlyphsPuzzle& puzzle);

// The puzzle's win rule on fills (row by row): every line that has numbers shows exactly
// its runs; lines without numbers do not count.
bool GlyphsWon(const GlyphsPuzzle& puzzle, const std::vector<std::uint8_t>& fills);

// With the glyphs puzzle open in the host (instructions closed), clicks every cell whose
// fill differs from the solution (a press on an empty cell fills it, on a filled one
// empties it), then lets the host take the outcome up. True when the host shows a win.
bool ReplayGlyphs(E2E::GameSession& game, const GlyphsSolution& solution);

}  // namespace solvers
