#include "platform/os/SaveFolder.h"

#include <cstdlib>

namespace Os {

std::string GetSaveFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) return std::string(dataHome) + "/Stonerow/";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/Stonerow/";
    return "./Save/";
}

}  // namespace Os
