#pragma once
// A solver for the castle puzzle: from the level's items (their numbers, starting cells and
// the kinds of their places) and its clues, it searches an arrangement in which every clue
// holds, then the swaps that lead there, each one a swap the puzzle allows. The replay
// clicks the swaps in the running game.
//
//   const CCastleData level(2);                        // the game's reader (Castle_2)
//   const solvers::CastleSolution solution = solvers::SolveCastle(level);
//   ... open the puzzle in the game ...
//   solvers::ReplayCastle(game, solution);             // true: the host took the win

#include <string>
#include <vector>

#include <glm/vec2.hpp>

class CCastleData;

namespace E2E {
class GameSession;
}

namespace solvers {

// One swap as the player makes it: a click on the item in `picked` (column, row), then on
// the item in `target`.
struct CastleSwap {
    glm::ivec2 picked;
    glm::ivec2 target;
};

struct CastleSolution {
    bool solved = false;
    // Why not, when not solved.
    std::string why;
    // The items' numbers by place when every clue holds, in the board's place order.
    std::vector<int> arrangement;
    std::vector<CastleSwap> swaps;
};

CastleSolution SolveCastle(const CCastleData& level);

// The puzzle's win rule: every clue holds with the items standing as `numberAt` says
// (number by place, in the board's place order; -1 for an empty place).
bool CastleWon(const CCastleData& level, const std::vector<int>& numberAt);

// With the castle puzzle open in the host (instructions closed), clicks the swaps, letting
// each one play out, and lets the host take the outcome up. True when the host shows a win.
bool ReplayCastle(E2E::GameSession& game, const CastleSolution& solution);

}  // namespace solvers
