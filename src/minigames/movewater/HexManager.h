#pragma once
// CHexManager: the hexagonal grid of the move-water board and its editor. Cells are addressed
// by column x and row y (axial coordinates): one row down shifts a cell half a cell to the
// right, so the board leans right. Side k of a cell points at (k - 1) x 60 degrees clockwise
// from the x axis (screen y grows down); the neighbour behind side k and the side of that
// neighbour facing back are given by the tables below.
//
//   side  direction    neighbour      facing side
//   0     up right     (x+1, y-1)     3
//   1     right        (x+1, y)       4
//   2     down right   (x,   y+1)     5
//   3     down left    (x-1, y+1)     0
//   4     left         (x-1, y)       1
//   5     up left      (x,   y-1)     2
//
// The owners visit a cell's six neighbours in the order of kHexNeighbourSteps: the first
// three lie before the cell in column order (each link between two cells is drawn once).

#include <glm/vec2.hpp>

// Steps to the six neighbours, in visiting order.
inline constexpr int kHexNeighbourSteps[6][2] = {{-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}};
// For neighbour i of that order: the cell's own side towards it, and the neighbour's side
// facing back.
inline constexpr int kHexOwnSides[6] = {4, 5, 0, 1, 2, 3};
inline constexpr int kHexFacingSides[6] = {1, 2, 3, 4, 5, 0};
// The step to the neighbour behind each side.
inline constexpr int kHexSideSteps[6][2] = {{1, -1}, {1, 0}, {0, 1}, {-1, 1}, {-1, 0}, {0, -1}};

class CHexManager {
public:
    CHexManager(float spacing, int transposed) : spacing(spacing), transposed(transposed) {}

    // The centre of cell (x, y) relative to the centre of cell (0, 0), in single precision:
    // ((x + y / 2) x spacing, y x spacing x sqrt(3) / 2); the two exchanged when transposed.
    // Negative cells follow the same formulas.
    glm::vec2 CellToPixel(int x, int y) const;

    float spacing;
    int transposed;
};
