/*
 * Shows an error box through SDL, but only when DISPLAY or WAYLAND_DISPLAY holds a non-empty
 * value; otherwise it returns silently.
 */
#include "platform/os/StartMessage.h"

#include <cstdlib>

namespace Os {

void ShowStartMessage(const std::string& text, SDL_Window* parent) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kStartMessageTitle, text.c_str(), parent);
}

}  // namespace Os
