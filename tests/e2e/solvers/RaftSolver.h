#pragma once
// A solver of the raft-builder puzzle, worked out from a level file by the puzzle's rules
// without a window. The field holds targets (buoys) and knots; ropes run straight between
// pairs of knots. The player drags the movable knots (type 1) inside the field; the puzzle
// is won when every target lies on a rope: its point shifted by (10, 5) is at most 34 units
// from the rope's line and sees both ends at acute angles.
//
// The solver searches places for the movable knots (random restarts and local moves over a
// measure of how far each target is from being covered, with a margin; knots kept apart
// from each other and from the places of knots still to be moved, so a press always takes
// the knot meant), then checks the result with the puzzle's own test. Deterministic: the
// search's generator has a fixed seed.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace solvers {

struct RaftPoint {
    int id = 0;
    int type = 0;  // 0 target, 1 movable knot, other fixed knot
    glm::vec2 position{0.0f, 0.0f};
    std::vector<int> links;
};

struct RaftLevel {
    std::vector<RaftPoint> targets;  // file order
    std::vector<RaftPoint> knots;    // file order
    // Ropes as indexes into knots, in the puzzle's order (each knot's links in turn).
    std::vector<std::pair<int, int>> ropes;
};

// The puzzle's field: a knot is kept inside it.
constexpr glm::vec2 kRaftFieldMin{160.0f, 38.0f};
constexpr glm::vec2 kRaftFieldMax{1236.0f, 710.0f};

// Reads a level file by the file's rules. Nothing, with `error`, when the file cannot be
// read, an item lacks an attribute, a link names no knot, there is no target or no rope, or
// every target is covered as the level opens (nothing to do).
std::optional<RaftLevel> ReadRaftLevel(const std::string& path, std::string& error);

// The puzzle's coverage test of one target by the rope from a to b.
bool RaftCovers(glm::vec2 target, glm::vec2 a, glm::vec2 b);
// Every target covered with the knots at these places (one per knot, level order).
bool RaftSolved(const RaftLevel& level, const std::vector<glm::vec2>& knots);

// A knot to drag (index into the level's knots) and where to put it.
struct RaftMove {
    int knot;
    glm::vec2 to;
};

// Drags, in knot order, that cover every target; nothing when the search finds none.
std::optional<std::vector<RaftMove>> SolveRaft(const RaftLevel& level);

}  // namespace solvers
