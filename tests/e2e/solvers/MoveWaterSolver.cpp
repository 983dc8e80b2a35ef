/*
 * Searches for a solved arrangement of the movable pipes and turns it into a list of swaps.
 * LayoutSearch works on its own copy of the board, filling the movable cells one after another and
 * backing out when a pipe's sides clash with a placed neighbour. WaterMovesTo then walks the shown
 * board's cells and swaps in pipes with the sides the layout wants. Pipes are compared by their
 * sides, so equal ones are interchangeable.
 */
#include "e2e/solvers/MoveWaterSolver.h"

#include <map>
#include <utility>

#include "minigames/movewater/HexManager.h"
#include "minigames/movewater/MoveWaterData.h"

namespace solvers {

namespace {

glm::ivec2 Step(int i) { return {kHexNeighbourSteps[i][0], kHexNeighbourSteps[i][1]}; }

// The inner cells in column order.
std::vector<glm::ivec2> InnerCells(const CMoveWaterRule& board) {
    std::vector<glm::ivec2> cells;
    for (int x = 1; x < board.Width() - 1; ++x)
        for (int y = 1; y < board.Height() - 1; ++y) cells.push_back({x, y});
    return cells;
}

bool Moves(const CMoveWaterRule& board, glm::ivec2 cell) { return board.IsMovable(cell) && board.PipeAt(cell) >= 0; }

class LayoutSearch {
public:
    // Every cell but those of the movable pipes stands as it is from the start.
    explicit LayoutSearch(const CMoveWaterRule& board)
        : board_(board), placed_(size_t(board.Width() * board.Height()), true) {
        for (const glm::ivec2& cell : InnerCells(board)) {
            if (!Moves(board, cell)) continue;
            placed_[Index(cell)] = false;
            // One stock per distinct pipe; any pipe of a stock will do.
            const int pipe = board.PipeAt(cell);
            // Pipes 4, 7 and 9 with sides A, A and B give the stocks {4, 7} and {9}, so at most
            // three full arrangements are tried instead of six.
            auto found = stockOf_.find(board.Pipes()[size_t(pipe)]);
            if (found == stockOf_.end()) {
                found = stockOf_.emplace(board.Pipes()[size_t(pipe)], stocks_.size()).first;
                stocks_.push_back({});
            }
            stocks_[found->second].push_back(pipe);
            movable_.push_back(cell);
        }
    }

    std::optional<CMoveWaterRule> Run() {
        // The fixed pipes must agree among themselves.
        for (const glm::ivec2& cell : InnerCells(board_))
            if (!Moves(board_, cell) && !Fits(cell)) return std::nullopt;
        // Place only proves that touching sides agree; the rule's own solved test has the last
        // word.
        if (!Place(0) || !board_.IsSolved()) return std::nullopt;
        return board_;
    }

private:
    // With a height of 7, cell (2, 3) lands at 2 * 7 + 3 = 17; the cell must lie inside the board.
    size_t Index(glm::ivec2 cell) const { return size_t(cell.x * board_.Height() + cell.y); }
    // Cells outside count as placed, so a side facing out of the board is tested too.
    bool Placed(glm::ivec2 cell) const { return !board_.Inside(cell) || placed_[Index(cell)]; }

    // The rule's side test between the cell and each neighbour placed so far, both ways.
    bool Fits(glm::ivec2 cell) const {
        for (int i = 0; i < 6; ++i) {
            const glm::ivec2 beyond = cell + Step(i);
            if (!Placed(beyond)) continue;
            // Side i faces side (i + 3) % 6 of the neighbour: 5 meets 2.
            if (!board_.SideHoldsAt(cell, i) || !board_.SideHoldsAt(beyond, (i + 3) % 6)) return false;
        }
        return true;
    }

    // Fills movable_ from index on, one recursion per cell. On success the pipes stay in board_;
    // on failure stocks_ and placed_ are as they were before the call.
    bool Place(size_t index) {
        if (index == movable_.size()) return true;
        const glm::ivec2 cell = movable_[index];
        placed_[Index(cell)] = true;
        for (std::vector<int>& stock : stocks_) {
            if (stock.empty()) continue;
            const int pipe = stock.back();
            board_.SetPipe(cell, pipe);
            stock.pop_back();
            if (Fits(cell) && Place(index + 1)) return true;
            stock.push_back(pipe);
        }
        // A pipe tried here may still stand in board_; clearing the mark keeps Fits from testing
        // other cells against it.
        placed_[Index(cell)] = false;
        return false;
    }

    CMoveWaterRule board_;
    std::vector<bool> placed_;
    std::map<MoveWaterSides, size_t> stockOf_;
    std::vector<std::vector<int>> stocks_;
    std::vector<glm::ivec2> movable_;
};

}  // namespace

std::optional<CMoveWaterRule> ReadMoveWaterLevel(const std::string& path, std::string& error) {
    const CMoveWaterData data(path);
    if (data.builtIn) {
        error = "is refused by the puzzle's level record (see the log)";
        return std::nullopt;
    }
    const CMoveWaterRule level = CMoveWaterRule::FromLevel(data);
    std::vector<int> movable;
    for (const glm::ivec2& cell : InnerCells(level))
        if (Moves(level, cell)) movable.push_back(level.PipeAt(cell));
    bool differ = false;
    // Comparing with the first is enough: if none differs from it, all are equal. With no movable
    // pipes the loop does not run, so movable[0] is not read.
    for (const int pipe : movable) differ = differ || level.Pipes()[size_t(pipe)] != level.Pipes()[size_t(movable[0])];
    if (movable.size() < 2 || !differ) {
        error = "has no two movable pipes that differ: there is nothing to do";
        return std::nullopt;
    }
    return level;
}

std::optional<CMoveWaterRule> SolveMoveWaterLayout(const CMoveWaterRule& board) { return LayoutSearch(board).Run(); }

std::vector<WaterMove> WaterMovesTo(CMoveWaterRule board, const CMoveWaterRule& solved) {
    auto sides = [](const CMoveWaterRule& b, glm::ivec2 cell) {
        const MoveWaterSides* s = b.SidesAt(cell);
        return s ? *s : MoveWaterSides{};
    };
    const std::vector<glm::ivec2> cells = InnerCells(board);
    std::vector<WaterMove> moves;
    for (size_t k = 0; k < cells.size(); ++k) {
        const glm::ivec2 here = cells[k];
        if (!Moves(board, here) || sides(board, here) == sides(solved, here)) continue;
        // A pipe that belongs here, from a later cell; one that wants this cell's pipe back
        // settles two cells at once.
        std::optional<glm::ivec2> from;
        // Earlier cells have had their turn, so only later ones may give up a pipe.
        for (size_t j = k + 1; j < cells.size(); ++j) {
            const glm::ivec2 there = cells[j];
            if (!Moves(board, there) || sides(board, there) != sides(solved, here) ||
                sides(board, there) == sides(solved, there))
                continue;
            // If here holds A and wants B, the first cell with B is taken, but a later one with B
            // that wants A replaces it and saves a swap.
            if (!from || sides(board, here) == sides(solved, there)) from = there;
        }
        if (!from || !board.CanSwap(*from, here)) continue;  // cannot happen when both hold the same pipes
        moves.push_back({*from, here});
        board.Swap(*from, here);
    }
    return moves;
}

}  // namespace solvers
