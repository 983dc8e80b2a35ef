#pragma once
// A solver of the bridge-builder puzzle, worked out from a level file by the puzzle's rules
// without a window: the deck of 17 x 5 tiles lacks the columns the file names; over it lie
// 17 x 5 planks of three kinds. A move drags from one plank (the anchor) to another (the
// end); a block of at least 2 x 2 with four equal corners restores the missing tiles under
// it and its planks are drawn anew. The puzzle is won with every tile back.
//
// The planks are random, so a move list belongs to one deal: SolveBridge deals and refills
// with the game's generator in the puzzle's order (row by row at the start, the block's
// places in slot order after each accept), so the same seed gives the game's own planks.
// ChooseBridgeMove picks the next move for any board, which is what a replay asks of the
// running game's planks.
//
// Three kinds on 17 columns of 5 always hold four equal corners (each column has two equal
// planks in some pair of rows: 17 columns x 2 pairs > 10 row pairs x 3 kinds), so there is
// always a move and the puzzle is never lost: a level is winnable when it names at least one
// column and every column lies on the deck.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace solvers {

constexpr int kBridgeColumns = 17;
constexpr int kBridgeRows = 5;
constexpr int kBridgePlankKinds = 3;

struct BridgeLevel {
    std::vector<int> columns;  // missing deck columns, file order
};

// Reads a level file by the file's rules: every child of "Level" names a missing column
// (its name's leading integer). Nothing, with `error` saying why, when the file cannot be
// read, names no column (nothing to mend: won as it opens) or a column off the deck.
std::optional<BridgeLevel> ReadBridgeLevel(const std::string& path, std::string& error);

struct BridgeBoard {
    std::array<std::array<int, kBridgeRows>, kBridgeColumns> plank{};     // [column][row]
    std::array<std::array<bool, kBridgeRows>, kBridgeColumns> missing{};  // [column][row]

    // The level's gaps, with planks drawn row by row (as the puzzle deals them).
    static BridgeBoard Deal(const BridgeLevel& level, const std::function<int()>& drawKind);
    bool Complete() const;
    int MissingCount() const;
};

// Cells are (column, row).
struct BridgeMove {
    glm::ivec2 anchor;
    glm::ivec2 end;
};

// The block to drag: four equal corners, the most missing tiles restored, then the block
// nearest to a missing tile, then the smallest. None only when no block has four equal
// corners (which the rules never allow).
std::optional<BridgeMove> ChooseBridgeMove(const BridgeBoard& board);
// Whether the move's four corners share one kind (and it spans two rows and two columns).
bool BridgeMoveAccepted(const BridgeBoard& board, const BridgeMove& move);
// The accepted block: the missing tiles under it come back, its planks are drawn anew in slot
// order (rows top to bottom, each left to right).
void ApplyBridgeMove(BridgeBoard& board, const BridgeMove& move, const std::function<int()>& drawKind);

// Deals the level with the game's generator seeded `seed` and plays it to the win; the
// moves, or nothing (with `error`) when no move is left or `maxMoves` pass.
std::optional<std::vector<BridgeMove>> SolveBridge(const BridgeLevel& level, uint32_t seed, std::string& error,
                                                   int maxMoves = 200);

}  // namespace solvers
