/*
 * Reads an image file, decodes it with stb_image and hands it to SDL as the window icon.
 */
#include "platform/os/WindowIcon.h"

#include <stb/stb_image.h>

#include "platform/os/Path.h"

namespace Os {

bool SetWindowIconFromFile(SDL_Window* window, const std::string& path) {
    if (!window) return false;
    std::string bytes;
    // The decoder takes the length as an int, so larger files are refused before the cast.
    if (!ReadWholeFile(path, bytes) || bytes.empty() || bytes.size() > 0x7fffffff) return false;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &width,
                                            &height, &channels, 4);
    if (!pixels) return false;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
    // The surface borrows these pixels without copying them, so they must outlive it and are freed
    // last.
    stbi_image_free(pixels);
    return surface != nullptr;
}

}  // namespace Os
