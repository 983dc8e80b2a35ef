#pragma once
// The font registry and the font-list reader. A font list XML ("fileset" with basedir,
// holding "BitmapFonts" and "TTFFonts" entries) names every font; the registry keeps one
// Core::Font per name. The font objects themselves (bitmap and TrueType) are built by the
// font code, which plugs in through Core::SetFontBackend.

#include <functional>
#include <memory>
#include <string>

namespace Core {

class Font;

enum class FontKind { Bitmap, TrueType };

// What the font list says about one font.
struct FontListEntry {
    FontKind kind = FontKind::Bitmap;
    std::string name;      // attribute name
    std::string file;      // basedir + "/" + attribute file
    bool preload = false;  // attribute preload equals "1"
    // TrueType entries only:
    int size = 0;         // attribute size
    int lineSpacing = 0;  // attribute lineSpacing
    int charSpacing = 0;  // attribute charSpacing, 0 when absent
    int style = 0;        // attribute bold, passed as the TrueType style bits
};

// The font code's side of the registry. Load functions may throw (for example when the
// file cannot be opened); the registry reports the error and drops the font.
struct FontBackend {
    // A new, unloaded font of that name and file.
    std::function<std::shared_ptr<Font>(const std::string& name, const std::string& file)> create;
    std::function<void(Font&)> loadBitmap;
    std::function<void(Font&, int size, int lineSpacing, int style, int charSpacing)> loadTrueType;
    std::function<bool(const Font&)> isLoaded;
};

// Installs the font code (start-up wiring). Without a backend load_fonts still records
// the list entries, but no font object can be made and get_font returns null.
void SetFontBackend(FontBackend backend);

// Empties the font registry.
void ClearFontRegistry();

// The list entry behind a registered font name; null when the name is not registered.
const FontListEntry* GetFontListEntry(const std::string& name);

// Calls `visit` with every registered font that is loaded (the preloaded ones, and those
// get_font loaded since).
void ForEachLoadedFont(const std::function<void(Font&)>& visit);

}  // namespace Core

// Empties the font registry, then reads the font list at `path`. Bitmap fonts with
// preload "1" load at once; TrueType fonts with preload "1" load as TrueType at once. A
// bitmap font whose file cannot be read prints "cannot open file <file>\n" and is not
// registered.
void load_fonts(const std::string& path);

// The named font, loaded first when it is not yet (a TrueType entry as TrueType, a
// bitmap entry with the bitmap-font reader); null when unknown (no message) or when the
// font cannot be loaded.
std::shared_ptr<Core::Font> get_font(const std::string& name);
