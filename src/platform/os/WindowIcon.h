#pragma once
// The window icon, read from an image file of the game's content.

#include <string>

#include <SDL.h>

namespace Os {

// The game's icon image, relative to the working directory.
inline constexpr const char* kWindowIconPath = "art/icon.png";

// Sets the window's icon from an image file (PNG, JPEG, ...). A missing or undecodable file
// leaves the window's icon as it is; returns whether the icon was set.
bool SetWindowIconFromFile(SDL_Window* window, const std::string& path);

}  // namespace Os
