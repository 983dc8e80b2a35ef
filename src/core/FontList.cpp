#include "core/FontList.h"

#include <exception>
#include <functional>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <rapidxml.hpp>

#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/Resources.h"
#include "platform/os/Path.h"

namespace {

struct RegisteredFont {
    Core::FontListEntry entry;
    std::shared_ptr<Core::Font> font;  // null only when no font backend is installed
};

std::unordered_map<std::string, RegisteredFont>& Fonts() {
    static std::unordered_map<std::string, RegisteredFont> map;
    return map;
}

Core::FontBackend& Backend() {
    static Core::FontBackend backend;
    return backend;
}

// Loads a font the way its list entry says: a TrueType entry always as TrueType, a bitmap
// entry with the bitmap-font reader. False (after a message) when the loader failed with
// an error; the caller then drops the font.
bool LoadFont(Core::Font& font, const Core::FontListEntry& entry) {
    const Core::FontBackend& backend = Backend();
    try {
        if (entry.kind == Core::FontKind::TrueType) {
            if (backend.loadTrueType)
                backend.loadTrueType(font, entry.size, entry.lineSpacing, entry.style, entry.charSpacing);
        } else if (backend.loadBitmap) {
            backend.loadBitmap(font);
        }
    } catch (const std::exception& e) {
        Core::LogFault("Can't load font %s : %s\n", entry.name.c_str(), e.what());
        return false;
    }
    return true;
}

// A regular file that can be opened for reading (through the path resolver).
bool IsReadableFile(const std::string& path) {
    const std::string resolved = Os::ResolvePath(path);
    struct stat st;
    return ::stat(resolved.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(resolved.c_str(), R_OK) == 0;
}

void Register(const Core::FontListEntry& entry) {
    const Core::FontBackend& backend = Backend();
    RegisteredFont reg{entry, backend.create ? backend.create(entry.name, entry.file) : nullptr};
    if (reg.font && entry.preload && !LoadFont(*reg.font, entry)) return;
    Fonts()[entry.name] = std::move(reg);  // a later entry of the same name replaces it
}

}  // namespace

namespace Core {

void SetFontBackend(FontBackend backend) { Backend() = std::move(backend); }

void ClearFontRegistry() { Fonts().clear(); }

const FontListEntry* GetFontListEntry(const std::string& name) {
    auto& fonts = Fonts();
    auto it = fonts.find(name);
    return it == fonts.end() ? nullptr : &it->second.entry;
}

void ForEachLoadedFont(const std::function<void(Font&)>& visit) {
    const FontBackend& backend = Backend();
    for (auto& [name, registered] : Fonts())
        if (registered.font && (!backend.isLoaded || backend.isLoaded(*registered.font))) visit(*registered.font);
}

}  // namespace Core

void load_fonts(const std::string& path) {
    Core::ClearFontRegistry();
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
    if (!Core::ReadXmlListFile(buffer, doc, path)) return;
    const rapidxml::xml_node<>* fileset = doc.first_node("fileset");
    if (!fileset) {
        Core::LogFault("Font list %s has no fileset element\n", path.c_str());
        return;
    }
    const std::string basedir = Core::XmlAttr(fileset, "basedir");

    if (const rapidxml::xml_node<>* bitmaps = fileset->first_node("BitmapFonts")) {
        for (auto* e = bitmaps->first_node(); e; e = e->next_sibling()) {
            if (e->type() != rapidxml::node_element) continue;
            Core::FontListEntry entry;
            entry.kind = Core::FontKind::Bitmap;
            entry.name = Core::XmlAttr(e, "name");
            entry.file = basedir + "/" + Core::XmlAttr(e, "file");
            entry.preload = Core::XmlAttr(e, "preload") == "1";
            if (!Core::CheckContentPath("", entry.file, path)) continue;
            // A bitmap font whose description cannot be read is reported and left out, so
            // the texts that ask for it get no font instead of a broken one.
            if (!IsReadableFile(entry.file)) {
                Core::LogFault("cannot open file %s\n", entry.file.c_str());
                continue;
            }
            Register(entry);
        }
    }
    if (const rapidxml::xml_node<>* ttfs = fileset->first_node("TTFFonts")) {
        for (auto* e = ttfs->first_node(); e; e = e->next_sibling()) {
            if (e->type() != rapidxml::node_element) continue;
            Core::FontListEntry entry;
            entry.kind = Core::FontKind::TrueType;
            entry.name = Core::XmlAttr(e, "name");
            entry.file = basedir + "/" + Core::XmlAttr(e, "file");
            entry.preload = Core::XmlAttr(e, "preload") == "1";
            entry.size = Core::ParseLeadingInt(Core::XmlAttr(e, "size"));
            entry.lineSpacing = Core::ParseLeadingInt(Core::XmlAttr(e, "lineSpacing"));
            entry.charSpacing = Core::ParseLeadingInt(Core::XmlAttr(e, "charSpacing"));
            entry.style = Core::ParseLeadingInt(Core::XmlAttr(e, "bold"));
            if (!Core::CheckContentPath("", entry.file, path)) continue;
            Register(entry);
        }
    }
}

std::shared_ptr<Core::Font> get_font(const std::string& name) {
    auto& fonts = Fonts();
    auto it = fonts.find(name);
    if (it == fonts.end() || !it->second.font) return nullptr;
    std::shared_ptr<Core::Font> font = it->second.font;
    const Core::FontBackend& backend = Backend();
    if (backend.isLoaded && !backend.isLoaded(*font)) {
        if (!LoadFont(*font, it->second.entry)) {
            fonts.erase(it);
            return nullptr;
        }
    }
    return font;
}
