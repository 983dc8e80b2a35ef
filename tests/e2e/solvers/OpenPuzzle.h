#pragma once
// What every replay of a puzzle in the running game shares, and the one call that plays the
// open puzzle whatever its kind: the open puzzle's host and core, the screen point of a
// point in the puzzle's own space, the wait for the puzzle to take the pointer, and the
// mouse gestures (click, drag) sent through the game's event queue.
//
// A replay works on whatever opened the puzzle (the board's chest, an obstacle, the puzzles
// screen): it only needs the minigame host's layer on the stack with its core built.
//
//   if (solvers::PlayOpenPuzzle(game)) ...  // solved by clicks and drags, the host shows the win

#include <memory>

#include <glm/vec2.hpp>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "minigames/MiniGameLayerObject.h"
#include "minigames/MinigameCore.h"

namespace solvers {

inline std::shared_ptr<MiniGameLayerObject> OpenPuzzleHost() {
    auto layer = Core::GetLayer("minigame_layer");
    return layer ? layer->GetChildAs<MiniGameLayerObject>("minigame") : nullptr;
}

template <typename Core>
std::shared_ptr<Core> OpenPuzzleCore() {
    auto host = OpenPuzzleHost();
    return host ? std::dynamic_pointer_cast<Core>(host->GetCore()) : nullptr;
}

// The screen (layout) point of a point of the puzzle: the cores take the pointer in their
// host's layer, which the scripts place on the screen.
inline glm::ivec2 PuzzleToScreen(glm::vec2 point) {
    auto layer = Core::GetLayer("minigame_layer");
    const glm::vec2 origin = layer ? layer->GetPosition() : glm::vec2(0.0f);
    return glm::ivec2(int(point.x + origin.x + 0.5f), int(point.y + origin.y + 0.5f));
}

// A point beside the puzzle's frame where a press only closes the instructions.
constexpr glm::ivec2 kBesideThePuzzle{1700, 250};

// Closes the host's instructions when they are up (a press anywhere while they are shown)
// and waits until they are gone; false when they stay.
inline bool ClosePuzzleInstructions(E2E::GameSession& game) {
    auto host = OpenPuzzleHost();
    if (!host) return false;
    for (int tries = 0; tries < 40 && host->GetInstructionsState() != MiniGameLayerObject::Hidden; ++tries) {
        if (host->GetInstructionsState() == MiniGameLayerObject::Shown) game.Click(kBesideThePuzzle);
        if (!game.Run(0.1f)) return false;
    }
    return host->GetInstructionsState() == MiniGameLayerObject::Hidden;
}

// Steps the game until the core takes the pointer again (not finished, still running) or
// its game has ended; false when the loop ended or `seconds` passed first.
template <typename Core>
bool WaitForPuzzleTurn(E2E::GameSession& game, const Core& core, float seconds = 5.0f) {
    return game.RunUntil([&] { return !core.IsFinished() || core.GetOutcomeState() != CMiniGameCore::Running; },
                         seconds, 50);
}

// Whether the core's game has ended in a win: declared (Won), or taken up by the host as a win.
inline bool PuzzleWon(const CMiniGameCore& core) {
    const auto host = OpenPuzzleHost();
    return core.GetOutcomeState() == CMiniGameCore::Won ||
           (core.GetOutcomeState() == CMiniGameCore::Handled && host && host->IsWon());
}

// Press at `from`, move there in steps, release at `to`, one pass of the loop after each
// event (puzzle points).
inline void DragInPuzzle(E2E::GameSession& game, glm::vec2 from, glm::vec2 to, int steps = 3) {
    game.MoveTo(PuzzleToScreen(from));
    game.Step();
    game.Press(PuzzleToScreen(from));
    game.Step();
    for (int i = 1; i <= steps; ++i) {
        game.MoveTo(PuzzleToScreen(from + (to - from) * (float(i) / float(steps))));
        game.Step();
    }
    game.Release(PuzzleToScreen(to));
    game.Step();
}

inline void ClickInPuzzle(E2E::GameSession& game, glm::vec2 point) { game.Click(PuzzleToScreen(point)); }

// Whether the host has taken up a win (its caption shows from then on).
inline bool HostWon() {
    auto host = OpenPuzzleHost();
    return host && host->IsWon();
}

// Move, press and release at the point, then `seconds` of play in one step.
inline void ClickAndWait(E2E::GameSession& game, glm::ivec2 screen, float seconds) {
    game.Click(screen);
    if (seconds > 0.0f) game.Run(seconds);
}

// The solver of the open puzzle's kind (glyphs, castle, light cave, bridge, lockpicking,
// move water, raft) plays it by the player's gestures. False when no puzzle is open, its
// level cannot be solved, or the puzzle shows no win after the moves (a lock whose deal
// runs dry is one attempt: the host deals again).
bool PlayOpenPuzzle(E2E::GameSession& game);

}  // namespace solvers
