#pragma once
// A solver of the raft-builder puzzle. The rule is the puzzle's own (CRaftRule): its points
// and ropes as the level sets them up, its field, its coverage test; the solver only
// searches. It looks for places for the movable knots (random restarts and local moves over
// a measure of how far each target is from being covered, with a margin; knots kept apart
// from each other and from the places of knots still to be moved, so a press always takes
// the knot meant) and takes a result the rule calls solved. Deterministic: the search's
// generator has a fixed seed.

#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "minigames/raftbuilder/RaftRule.h"

namespace solvers {

// A level file read by the puzzle's own level record and set up by the rule. Nothing, with
// `error`, when the record refuses the file or leaves an item out, there is no target or no
// rope, or every target is covered as the level opens (nothing to do).
std::optional<CRaftRule> ReadRaftLevel(const std::string& path, std::string& error);

// A knot to drag (index into the rule's knots) and where to put it.
struct RaftMove {
    int knot;
    glm::vec2 to;
};

// Drags, in knot order, after which the rule finds every target covered; nothing when the
// search finds none.
std::optional<std::vector<RaftMove>> SolveRaft(const CRaftRule& level);

}  // namespace solvers
