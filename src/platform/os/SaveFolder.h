#pragma once
// Where the game keeps its saves: $XDG_DATA_HOME/Stonerow/, else ~/.local/share/Stonerow/,
// else ./Save/ (under the working directory).

#include <string>

namespace Os {

// The folder path, ending in '/'. The folder is not created here (Os::MakeDirectories).
std::string GetSaveFolder();

}  // namespace Os
