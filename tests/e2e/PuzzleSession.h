#pragma once
// Puzzles in the real game: the host of the minigame layer, its core, and the way a tester
// opens a puzzle from the puzzles screen (the debug key F11 on the title).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include <SDL.h>
#include <glm/vec2.hpp>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Random.h"
#include "e2e/GameSession.h"
#include "e2e/solvers/OpenPuzzle.h"
#include "minigames/MiniGameLayerObject.h"
#include "ui/Text.h"

namespace E2E {

// The debug key that takes the title to the puzzles screen, and a layout point beside the
// instructions that closes them.
constexpr SDL_Keycode kPuzzlesKey = SDLK_F11;
constexpr glm::ivec2 kAside{1700, 250};

// The open puzzle's host and core (the solvers' lookups under this file's names).
inline std::shared_ptr<MiniGameLayerObject> PuzzleHost() { return solvers::OpenPuzzleHost(); }

template <typename Core>
std::shared_ptr<Core> PuzzleCore() {
    return solvers::OpenPuzzleCore<Core>();
}

// Title -> puzzles screen -> the button (the generator seeded just before); the instructions
// open (a new player) beginning with `instructions`, and a click beside them closes them.
inline void OpenFromPuzzles(GameSession& game, glm::ivec2 button, const std::wstring& instructions, uint32_t seed = 1) {
    ASSERT_TRUE(game.ToMainMenu());
    game.PressKey(kPuzzlesKey);
    ASSERT_TRUE(game.Run(0.8f));
    ASSERT_EQ(game.TopLayer(), "puzzles_layer");
    Core::SeedRand(seed);
    game.Click(button);
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_EQ(game.TopLayer(), "minigame_layer");
    ASSERT_EQ(PuzzleHost()->GetInstructionsState(), MiniGameLayerObject::Shown);
    EXPECT_EQ(PuzzleHost()->GetInstructionsText()->GetText().rfind(instructions, 0), 0u);
    game.Click(kAside);
    ASSERT_TRUE(game.Run(0.7f));
    ASSERT_EQ(PuzzleHost()->GetInstructionsState(), MiniGameLayerObject::Hidden);
}

}  // namespace E2E
