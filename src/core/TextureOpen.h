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

// Whether the picture at `path` keeps within the size its list declares (an atlas's width and
// height), read from its header before anything is decoded. A larger one is refused with
// "Can't create texture ("<path>") : <w> x <h> is larger than <declaredBy> declares (<width>
// x <height>)". True for a file without a readable header (opening it reports that).
bool CheckDeclaredImageSize(const std::string& path, int width, int height, const std::string& declaredBy);

}  // namespace Core
