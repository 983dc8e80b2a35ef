// Textures, atlases and fonts as scripts see them, and the registry functions. Textures and
// atlases are uncounted reference types (their cells live for the whole run); a font can
// be dropped by the next load_fonts, so Font handles count.

#include <memory>
#include <string>

#include "core/Atlas.h"
#include "core/Font.h"
#include "core/FontList.h"
#include "core/Resources.h"
#include "core/TextureRegistry.h"
#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"

namespace Core {
namespace {

// Paths that scripts name are content paths: one that would leave the game folder is
// refused (with a message) and nothing is loaded.
constexpr const char* kScript = "a script";

void ScriptLoadTextures(const std::string& path) {
    if (CheckContentPath("", path, kScript)) load_textures(path);
}
void ScriptLoadTexture(const std::string& path) {
    if (CheckContentPath("", path, kScript)) load_texture(path);
}
TextureSlot* ScriptGetTexture(const std::string& name) {
    return CheckContentPath("", name, kScript) ? get_texture(name) : nullptr;
}
void ScriptLoadAtlas(const std::string& path) {
    if (CheckContentPath("", path, kScript)) load_atlas(path);
}
void ScriptLoadFonts(const std::string& path) {
    if (CheckContentPath("", path, kScript)) load_fonts(path);
}

// The handle handed to the script holds its own reference to the font.
Font* ScriptGetFont(const std::string& name) {
    Font* font = get_font(name).get();
    if (font) font->AddScriptRef();
    return font;
}

}  // namespace

void RegisterScriptResources(asIScriptEngine* engine) {
    RegisterUncountedType(engine, "Texture");
    RegisterGenericFunction<&ScriptLoadTexture>(engine, "void load_texture(const string &in)");
    RegisterGenericFunction<&release_texture>(engine, "void release_texture(const string &in)");
    RegisterGenericFunction<&ScriptGetTexture>(engine, "Texture@ get_texture(const string &in)");

    RegisterUncountedType(engine, "Atlas");
    RegisterUncountedType(engine, "TexturePart");
    RegisterGenericFunction<&ScriptLoadAtlas>(engine, "void load_atlas(const string &in)");
    RegisterGenericFunction<&get_atlas>(engine, "Atlas@ get_atlas(const string &in)");
    RegisterPlainMethod<Atlas, &Atlas::load>(engine, "Atlas", "void load()");
    RegisterPlainMethod<Atlas, &Atlas::get_part>(engine, "Atlas", "TexturePart@ get_part(const string &in)");

    RegisterCountedType(engine, "Font", asMETHOD(Font, AddScriptRef), asMETHOD(Font, ReleaseScriptRef));
    RegisterGenericFunction<&ScriptLoadFonts>(engine, "void load_fonts(const string &in)");
    RegisterGenericFunction<&ScriptGetFont>(engine, "Font@ get_font(const string &in)");
    RegisterGenericFunction<&ScriptLoadTextures>(engine, "void load_textures(const string &in)");
    RegisterGenericFunction<&free_texture>(engine, "void free_texture(const string &in)");
}

}  // namespace Core
