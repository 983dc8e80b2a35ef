#include "media/MixerLibrary.h"

#include <SDL2/SDL.h>

namespace Core {

namespace {

// The library's name as the system's loader knows it (its soname; the unversioned name
// belongs to the development package).
constexpr const char* kMixerLibraryName = "libSDL2_mixer-2.0.so.0";

struct Opened {
    MixerLibrary functions;
    std::string error;  // empty when every function was found
};

Opened Open() {
    Opened opened;
    void* library = SDL_LoadObject(kMixerLibraryName);
    if (!library) {
        opened.error = std::string(kMixerLibraryName) + ": " + SDL_GetError();
        return opened;
    }
    // The library stays loaded to the end of the program: its audio thread may run until then.
#define STONEROW_MIXER_FIND(name, function)                                                                \
    opened.functions.name = reinterpret_cast<decltype(&::function)>(SDL_LoadFunction(library, #function)); \
    if (!opened.functions.name && opened.error.empty())                                                    \
        opened.error = std::string(kMixerLibraryName) + " has no " #function;
    STONEROW_MIXER_FUNCTIONS(STONEROW_MIXER_FIND)
#undef STONEROW_MIXER_FIND
    return opened;
}

const Opened& TheLibrary() {
    static const Opened opened = Open();
    return opened;
}

}  // namespace

bool OpenMixerLibrary(std::string* error) {
    const Opened& opened = TheLibrary();
    if (error) *error = opened.error;
    return opened.error.empty();
}

const MixerLibrary& Mixer() { return TheLibrary().functions; }

}  // namespace Core
