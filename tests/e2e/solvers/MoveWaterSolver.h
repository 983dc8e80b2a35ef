#pragma once
// A solver of the move-water puzzle. The rule is the puzzle's own (CMoveWaterRule): its
// set-up, its swaps and its solved test; the solver only searches. It looks for an
// arrangement of the movable pipes that the rule calls solved (cell by cell, each pipe
// checked by the rule's side test against the neighbours placed so far), then turns the
// board the puzzle shows into it by the rule's swaps.

#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "minigames/movewater/MoveWaterRule.h"

namespace solvers {

// A level file read by the puzzle's own level record, laid out by the rule. Nothing, with
// `error`, when the record refuses the file (the built-in level would stand in its place)
// or the level has nothing to do: fewer than two movable pipes that differ.
std::optional<CMoveWaterRule> ReadMoveWaterLevel(const std::string& path, std::string& error);

// The board with its movable pipes arranged so that the rule calls it solved; nothing when
// there is no such arrangement.
std::optional<CMoveWaterRule> SolveMoveWaterLayout(const CMoveWaterRule& board);

// Put the pipe of cell `from` onto cell `to` (the two swap).
struct WaterMove {
    glm::ivec2 from;
    glm::ivec2 to;
};

// The swaps that turn `board` into a board whose cells hold the same pipes (side values) as
// `solved`'s; `solved` is an arrangement of `board`'s pipes.
std::vector<WaterMove> WaterMovesTo(CMoveWaterRule board, const CMoveWaterRule& solved);

}  // namespace solvers
