#pragma once
// A solver of the move-water puzzle, worked out from a level file by the puzzle's rules
// without a window. The board's 25 inner cells (columns and rows 1 to 5 of a 7 x 7 hex
// grid) hold pipes; every side of a pipe is closed (-1), carries water of a colour (0 to 3)
// or is an outlet (4). Movable pipes (cell type 0) swap places when one is put on the
// other; fixed pipes (type 1 and above) stay. The board is solved when every open side
// meets a neighbour whose facing side carries the same value, an outlet also meeting a cell
// without a pipe.
//
// The solver searches an arrangement of the movable pipes that solves the board (cell by
// cell, each pipe checked against the neighbours placed so far), then turns the board the
// puzzle shows into it by swaps. The opening shuffle is random: ShuffleMoveWater draws it
// with the game's generator in the puzzle's order, so a seed gives the game's own start.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace solvers {

constexpr int kWaterSide = 5;                          // inner cells per column and per row
constexpr int kWaterCells = kWaterSide * kWaterSide;  // 25
constexpr int kWaterNoPipe = -2;                       // a cell type without a pipe (-1 in files)

using WaterPipe = std::array<int, 6>;  // side values, sides 0 to 5

struct MoveWaterLevel {
    std::array<int, kWaterCells> type{};  // per inner cell in column order: -1, 0 or 1+
    std::array<WaterPipe, kWaterCells> pipe{};
};

// The inner cell (column, row) of item k, and back.
inline glm::ivec2 WaterCell(int k) { return {1 + k / kWaterSide, 1 + k % kWaterSide}; }

// Reads a level file by the file's rules (w, h and one item per inner cell, the first 25
// used). Nothing, with `error`, when the file cannot be read, lacks an attribute, holds
// fewer than 25 items, or has nothing to do: fewer than two movable pipes that differ.
std::optional<MoveWaterLevel> ReadMoveWaterLevel(const std::string& path, std::string& error);

// Which pipe lies on each inner cell: an index into the level's pipes (the pipe the file puts
// on that cell), or -1.
using WaterBoard = std::array<int, kWaterCells>;

// The file's own layout.
WaterBoard FileLayout(const MoveWaterLevel& level);
// The opening shuffle of the puzzle, drawn with `rand` (values 0..32767).
WaterBoard ShuffleMoveWater(const MoveWaterLevel& level, const std::function<int()>& rand);
// Every open side met, as the puzzle tests it.
bool WaterSolved(const MoveWaterLevel& level, const WaterBoard& board);

// A solving layout of the movable pipes; nothing when there is none.
std::optional<WaterBoard> SolveMoveWaterLayout(const MoveWaterLevel& level);

// Put the pipe of cell `from` onto cell `to` (the two swap). Cells are inner cell numbers.
struct WaterMove {
    int from;
    int to;
};

// The swaps that turn `board` into a layout with the same pipes (side values) as `solved`.
std::vector<WaterMove> WaterMovesTo(const MoveWaterLevel& level, WaterBoard board, const WaterBoard& solved);
void ApplyWaterMove(WaterBoard& board, const WaterMove& move);

}  // namespace solvers
