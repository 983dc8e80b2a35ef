#pragma once
// Texture registries. Textures are handed out as cells (Core::TextureSlot) that are never
// freed: releasing a texture empties its cell, and every holder (geometries, script
// handles) sees the texture again once it is loaded back into the same cell.
//
// - name-keyed registry: load_texture / get_texture / release_texture (never cleared);
// - path-keyed registry: Core::GetTextureByPath / free_texture (atlases and fonts use it);
// - texture list entries ("surfaces"): load_textures / Core::GetSurface.

#include <string>

struct Texture;
namespace Core {
struct TextureSlot;
}

// Registers a name-keyed slot for `path` when there is none and loads the file into it
// when the slot is empty. A slot that already holds a texture is left alone.
void load_texture(const std::string& path);

// The name-keyed slot. On a miss prints
// "Can't find texture : <name> \n Loading ... Please fix it \n", runs load_texture(name)
// and returns the slot it registered (never null).
Core::TextureSlot* get_texture(const std::string& name);

// Destroys the texture of a registered name-keyed slot and empties the slot; the entry
// stays, so a later load_texture refills the same slot. Nothing on a miss.
void release_texture(const std::string& name);

// Path-keyed registry: when registered, destroys the slot's texture, empties the slot and
// removes the entry (the old slot stays empty for its holders).
void free_texture(const std::string& path);

// Reads a texture list XML ("Textures" with "texture" entries, optionally grouped) into
// the surface registry. An entry that declares its picture's size ("width" and "height") and
// names a larger picture is refused from the picture's header, before anything is decoded
// (Core::CheckDeclaredImageSize); its surface stays empty. False when the file cannot be read
// or does not parse.
bool load_textures(const std::string& path);

namespace Core {

// One texture-list entry: its group ("Default" when not grouped) and its texture slot.
struct Surface {
    std::string group;
    TextureSlot* texture = nullptr;
};

// The path-keyed slot; on a miss registers a new slot, loading the file into it only when
// `load` is true (an unloaded miss leaves an empty slot registered). Never null.
TextureSlot* GetTextureByPath(const std::string& path, bool load);
// Whether the path has a registered slot (GetTextureByPath then takes it as it is).
bool IsTexturePathRegistered(const std::string& path);

// A texture opened from a file and made (or being made ahead) goes back to being unmade: the
// slot gets the file opened again (made at its next use) and the texture is destroyed, its
// making ahead dropped, so that a picture a screen made ahead does not stay stored once the
// screen goes. Nothing for an empty slot, a texture untouched since it was opened or not
// opened from a file, or a file that no longer opens.
void UnmakeTexture(TextureSlot* slot);

// Number of path-keyed entries.
int GetTextureCount();

// A copy of the texture-list entry `id`; on a miss prints "Can't find surface <id>\n" and
// returns an empty entry (empty group, no slot).
Surface GetSurface(const std::string& id);

}  // namespace Core
