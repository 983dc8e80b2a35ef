#pragma once
// The game's global resource registries, found by exact string: textures by name and by
// path, texture-list entries (surfaces), atlases and their parts, fonts, layers and the
// object templates from which scripts build ready-made controls. Including this header
// gives every registry; each one also has its own header.

#include <string>
#include <vector>

#include "core/Atlas.h"
#include "core/FontList.h"
#include "core/LayerList.h"
#include "core/ObjectTemplates.h"
#include "core/TextureRegistry.h"

namespace Core {

// Reads the whole file (binary, through the path resolver) and appends it to `out`
// followed by a zero byte, so the buffer can be parsed in place. On failure prints
// "Failed to open file : <path> \n" and returns false (`out` is left as it was).
bool ReadFileToBuffer(std::vector<char>& out, const std::string& path);

}  // namespace Core
