#pragma once
// A message that ends the start (the game database damaged, no save folder, another copy
// running): a player who starts the game from a desktop menu has no terminal to read it on,
// so it is also shown in a window of its own wherever a display exists.

#include <string>

#include <SDL.h>

namespace Os {

// The title of that window.
inline constexpr const char* kStartMessageTitle = "Stonerow did not start";

// Shows the message in a window (over `parent` when given) and waits until the player closes
// it; nothing where no display exists (no DISPLAY or WAYLAND_DISPLAY) or no window opens.
void ShowStartMessage(const std::string& text, SDL_Window* parent = nullptr);

}  // namespace Os
