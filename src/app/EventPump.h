#pragma once
// The event pump: turns SDL events into calls on the layer controller, with mouse positions
// mapped from window pixels into layout units; owns the quit paths (with the confirmation
// when the profile asks for it), Alt+Enter, the focus-driven pause, and hands every key to
// the debug mode.

#include <SDL.h>
#include <glm/vec2.hpp>

// Handles every event waiting in the queue. False when the main loop should end (also after a
// termination signal, whatever the profile asks on quitting).
bool PollEvents();

// Window pixels to layout units through g_Viewport (unchanged when the viewport has a zero
// width or height). Points in a letterbox border map outside the layout.
glm::ivec2 MapWindowToLayout(int x, int y);

// What a key press means to the pump itself (every key also reaches the layers).
enum class PumpKey {
    None,
    Quit,              // Alt+F4
    ToggleFullscreen,  // Alt+Enter on a desktop taller than 800 pixels
};

// Left Alt alone or right Alt alone; any other modifier or lock key held fails the test.
bool IsAltOnly(Uint16 modifiers);
PumpKey ClassifyKeyDown(SDL_Keycode key, Uint16 modifiers, int desktopHeight);

// In debug mode only: keypad plus doubles g_TimeScale, minus halves it, enter resets it to 1.
void ApplyTimeScaleKey(SDL_Keycode key);

// The user event code with which scripts end the program without confirmation.
constexpr int kExitGameRealCode = -666;
