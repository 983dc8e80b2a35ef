#pragma once
// A solver for the light cave: it follows the beam from the start point by the cave's rule
// (nearest mirror first, the back of a mirror stops it, the front reflects it, only a beam
// that leaves freely can light the crystal) and, at each mirror the beam could meet, tries
// the mirror's four quarter turns. Mirrors the beam never comes near are left as they are.
// The replay turns the mirrors in the running game by clicks.
//
//   const CLightCaveData level(4);                     // the game's reader (LightCave_4)
//   const solvers::LightCaveSolution solution = solvers::SolveLightCave(level);
//   ... open the puzzle in the game ...
//   solvers::ReplayLightCave(game, solution);          // true: the host took the win

#include <string>
#include <vector>

class CLightCaveData;

namespace E2E {
class GameSession;
}

namespace solvers {

struct LightCaveSolution {
    bool solved = false;
    // Per mirror, in level order: the quarter turns (0 to 3, counted from the unturned
    // mirror, whose face looks towards +x, -y) it must show, or -1 when any will do.
    std::vector<int> quarters;
    // How many mirrors the beam meets on its way to the crystal.
    int reflections = 0;
};

LightCaveSolution SolveLightCave(const CLightCaveData& level);

// The cave's rule: whether the beam lights the crystal with the mirrors turned as given
// (every entry 0 to 3).
bool LightCaveLit(const CLightCaveData& level, const std::vector<int>& quarters);

// With the light cave open in the host (instructions closed), clicks each mirror the
// solution turns until it shows its quarters (stopping as soon as the crystal lights), and
// lets the host take the outcome up. True when the host shows a win.
bool ReplayLightCave(E2E::GameSession& game, const LightCaveSolution& solution);

}  // namespace solvers
