#pragma once
// The game's global resource registries, found by exact string: textures by name and by
// path, texture-list entries (surfaces), atlases and their parts, fonts, layers and the
// object templates from which scripts build ready-made controls. Including this header
// gives every registry; each one also has its own header.

#include <cstddef>
#include <string>
#include <vector>

#include "core/Atlas.h"
#include "core/FontList.h"
#include "core/LayerList.h"
#include "core/ObjectTemplates.h"
#include "core/TextureRegistry.h"
#include "platform/os/Path.h"

namespace Core {

// The bounds of each kind of content file (platform/os/Path.h).
using Os::kMaxImageFileBytes;
using Os::kMaxMeshFileBytes;
using Os::kMaxTextFileBytes;

enum class ContentRead { Ok, Missing, Refused };

// Reads a content file whole through the path resolver. A path that is not a regular file
// (a device such as "/dev/zero", a pipe, a folder) or a file larger than `maxBytes` is
// refused without being read, with "Refused file <path> : not a regular file\n" or
// "Refused file <path> : larger than <maxBytes> bytes\n". A missing file prints nothing:
// each reader reports it in its own words.
ContentRead ReadContentFile(const std::string& path, std::size_t maxBytes, std::string& out);

// Reads the whole file (binary, through ReadContentFile with `maxBytes`) and appends it to
// `out` followed by a zero byte, so the buffer can be parsed in place. A missing file
// prints "Failed to open file : <path> \n"; false on any failure (`out` is left as it was).
bool ReadFileToBuffer(std::vector<char>& out, const std::string& path, std::size_t maxBytes = kMaxTextFileBytes);

// Paths written in content files resolve inside the game's working folder. `written` is
// the path as the file `file` gives it, `base` what the reader puts before it (a folder,
// a prefix; may be empty). Refused, with "Refused path <base+written> in <file> : outside
// the game folder\n", when `written` is absolute or when base + written climbs above the
// folder it starts from through "..". A base the program itself gave as an absolute path
// is trusted; only `written` is checked then.
bool CheckContentPath(const std::string& base, const std::string& written, const std::string& file);

}  // namespace Core
