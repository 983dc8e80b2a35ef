#pragma once
// A solver of the bridge-builder puzzle, worked out from a level file without a window. The
// rule is the puzzle's own (CBridgeRule): its deal, its accepted blocks, its redraws, its
// complete deck; the solver only chooses the blocks.
//
// The planks are random, so a move list belongs to one deal: SolveBridge deals and redraws
// through the rule with the game's generator, so the same seed gives the game's own planks.
// ChooseBridgeMove picks the next move for any deck, which is what a replay asks of the
// running game's planks. The rule never leaves a deck without a move (see CBridgeRule), so a
// level is winnable when it names at least one column and every column lies on the deck.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "minigames/bridgebuilder/BridgeRule.h"

namespace solvers {

using BridgeMove = CBridgeRule::Move;

// Reads a level file by the file's rules: every child of "Level" names a missing column
// (its name's leading integer); the rule with those tiles out, no plank dealt. Nothing, with
// `error` saying why, when the file cannot be read, names no column (nothing to mend: won as
// it opens) or a column off the deck.
std::optional<CBridgeRule> ReadBridgeLevel(const std::string& path, std::string& error);

// The block to drag, among those the rule accepts: the most missing tiles restored, then the
// block nearest to a missing tile, then the smallest. None only when the rule accepts none.
std::optional<BridgeMove> ChooseBridgeMove(const CBridgeRule& board);

// Deals the level with the game's generator seeded `seed` and plays it to the win; the
// moves, or nothing (with `error`) when no move is left or `maxMoves` pass.
std::optional<std::vector<BridgeMove>> SolveBridge(const CBridgeRule& level, uint32_t seed, std::string& error,
                                                   int maxMoves = 200);

}  // namespace solvers
