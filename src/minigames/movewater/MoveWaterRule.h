#pragma once
// CMoveWaterRule: the move-water puzzle's rule on plain data, the one the puzzle plays by,
// its level editor lights its links by and the tests' solver searches with. It holds a
// width by height hex board (CHexManager's addressing): per cell its type (no cell, movable,
// fixed) and which pipe lies there, an index into the six side values of every pipe.
//
//   set-up       FromLevel lays the level's pipes as its file holds them (the solved board,
//                always 7 x 7); Shuffle is the puzzle's opening shuffle, drawn with the
//                game's generator in the puzzle's order, and Deal repeats it until the
//                board no longer opens solved.
//   moves        a pipe picked up from a movable cell and put down on another movable cell
//                changes places with the pipe there (CanSwap, Swap).
//   solved       every open side of every pipe meets a neighbour's facing side of the same
//                value, or, towards a cell without a pipe, is an outlet (SideHolds, IsSolved).

#include <array>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

class CMoveWaterData;

// Side values.
inline constexpr int kMoveWaterClosed = -1;
inline constexpr int kMoveWaterOutlet = 4;
// Cell types: a cell of type 2 or more holds a fixed pipe too.
inline constexpr int kMoveWaterNoCell = -1;
inline constexpr int kMoveWaterMovable = 0;
inline constexpr int kMoveWaterFixed = 1;

// The six side values of a pipe, sides 0 to 5.
using MoveWaterSides = std::array<int, 6>;

class CMoveWaterRule {
public:
    // A board of no cells.
    CMoveWaterRule(int width, int height);

    // The level as its file lays it: the puzzle's 7 x 7 board, item k on inner cell k in
    // column order, a pipe on each cell of type 0 or more (numbered in that order).
    static CMoveWaterRule FromLevel(const CMoveWaterData& data);

    // The opening shuffle: each movable pipe, in column order, may change places with the
    // movable pipe of a drawn cell. A row is drawn first, then a column, among all but one of
    // them, so a draw can fall on the border (which exchanges nothing).
    void Shuffle(const std::function<int()>& rand);
    // The board the puzzle opens with: the shuffle, run again over its own result while the
    // water flows or fewer than kDealMisplaced cells hold another pipe than the level writes
    // there (each swap mends two cells at most, so the written board is then kDealSwaps swaps
    // away at least), kDealRounds rounds at most; a level whose pipes cannot stray that far
    // (few pipes that differ) is shuffled again only while the water flows. Then, while it
    // still flows, up to kDealRounds rounds more; a level that flows whatever the
    // arrangement (blank pieces only) opens as it ends up.
    static constexpr int kDealRounds = 16;
    static constexpr int kDealSwaps = 4;
    static constexpr int kDealMisplaced = 2 * kDealSwaps - 1;
    void Deal(const std::function<int()>& rand);
    // The inner cells whose pipe's sides differ from those of `written`'s pipe there.
    int MisplacedFrom(const CMoveWaterRule& written) const;

    // Whether the pipe on `from` may be put on `to`: both inner movable cells with a pipe, and
    // two different cells.
    bool CanSwap(glm::ivec2 from, glm::ivec2 to) const;
    void Swap(glm::ivec2 from, glm::ivec2 to);

    // A side of value `value` towards a neighbour whose facing side holds `facing` (null when
    // the neighbour has no pipe): a closed side always holds; an open side holds against the
    // same value, or, without a pipe beyond, when it is an outlet.
    static bool SideHolds(int value, const int* facing);
    // Side i of the pipe on the cell (neighbours in the order of kHexNeighbourSteps; true
    // without a pipe).
    bool SideHoldsAt(glm::ivec2 cell, int i) const;
    bool CellHolds(glm::ivec2 cell) const;
    // Every inner cell holds.
    bool IsSolved() const;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Inside(glm::ivec2 cell) const { return cell.x >= 0 && cell.y >= 0 && cell.x < m_width && cell.y < m_height; }
    bool Inner(glm::ivec2 cell) const {
        return cell.x >= 1 && cell.y >= 1 && cell.x < m_width - 1 && cell.y < m_height - 1;
    }
    int TypeAt(glm::ivec2 cell) const { return Inside(cell) ? m_type[Index(cell)] : kMoveWaterNoCell; }
    bool IsMovable(glm::ivec2 cell) const { return TypeAt(cell) == kMoveWaterMovable; }
    // The pipe on the cell, an index into Pipes(); -1 when none (or outside the board).
    int PipeAt(glm::ivec2 cell) const { return Inside(cell) ? m_pipe[Index(cell)] : -1; }
    const MoveWaterSides* SidesAt(glm::ivec2 cell) const {
        const int pipe = PipeAt(cell);
        return pipe < 0 ? nullptr : &m_sides[size_t(pipe)];
    }
    const std::vector<MoveWaterSides>& Pipes() const { return m_sides; }

    void SetType(glm::ivec2 cell, int type) { m_type[Index(cell)] = type; }
    // Puts a new pipe on the cell and returns its number.
    int AddPipe(glm::ivec2 cell, const MoveWaterSides& sides);
    // Puts pipe `pipe` (a number from Pipes(), or -1) on the cell.
    void SetPipe(glm::ivec2 cell, int pipe) { m_pipe[Index(cell)] = pipe; }

private:
    size_t Index(glm::ivec2 cell) const { return size_t(cell.x) * size_t(m_height) + size_t(cell.y); }

    int m_width;
    int m_height;
    std::vector<int> m_type;
    std::vector<int> m_pipe;
    std::vector<MoveWaterSides> m_sides;
};
