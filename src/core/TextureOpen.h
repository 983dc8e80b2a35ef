#pragma once
// Textures opened from image files, made at their first use.

#include <string>

struct Texture;

namespace Core {

// As LoadTextureFile (core/Texture.h), with the same messages for a file that is missing or
// refused, but the image is only checked from its header: its pixels are decoded and
// uploaded when the texture is first drawn, locked, written or hit-tested (the textures a
// frame draws first are decoded side by side on worker threads). The record, its sizes and
// its place in the texture list are there at once. Without a device it loads at once.
Texture* OpenTextureFile(const std::string& path);

}  // namespace Core
