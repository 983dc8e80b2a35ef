#pragma once
// Where the game keeps its saves: $XDG_DATA_HOME/Stonerow/, else ~/.local/share/Stonerow/,
// else ./Save/ (under the working directory).

#include <string>

namespace Os {

// The folder path, ending in '/'. The folder is not created here (MakeSaveFolder does).
std::string GetSaveFolder();

// Makes the save folder and returns it: the folder of GetSaveFolder when it can be made and
// written, else ./Save/. Empty when neither can be used: the game then has nowhere to save and
// must not write its profiles anywhere else. `problems` (when given) names every folder
// refused and why, empty when the first one was taken.
std::string MakeSaveFolder(std::string* problems = nullptr);

}  // namespace Os
