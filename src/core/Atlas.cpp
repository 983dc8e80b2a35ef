/*
 * Turns atlas XML into Atlas objects and keeps them in one map keyed by the path of the XML file.
 * load_atlas reads the file, passes the bytes to ParseAtlas and stores the result; get_atlas then
 * hands out raw pointers that the map still owns. Parsing does not touch the image: Atlas::load
 * binds it in a separate step, from the image path and size that ParseAtlas filled in.
 */
#include "core/Atlas.h"

#include <unordered_map>
#include <vector>

#include <rapidxml.hpp>

#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/Resources.h"
#include "core/TextureOpen.h"
#include "core/TextureRegistry.h"

namespace {

// Atlases stay registered (and alive) for the whole run: parts are referenced by pointer.
std::unordered_map<std::string, std::unique_ptr<Atlas>>& Atlases() {
    // Built on the first call, so it is ready even when another static initialiser asks for it.
    static std::unordered_map<std::string, std::unique_ptr<Atlas>> map;
    return map;
}

}  // namespace

// The size check runs only when both sides are positive and the image path is not registered yet,
// since the || chain stops at the first true test.
void Atlas::load() {
    // A page larger than the atlas says is refused before it is decoded: its slot stays empty.
    const bool fits = width <= 0 || height <= 0 || Core::IsTexturePathRegistered(imagePath) ||
                      Core::CheckDeclaredImageSize(imagePath, width, height, "its atlas");
    texture = Core::GetTextureByPath(imagePath, fits);
}

TexturePart* Atlas::get_part(const std::string& name) {
    for (auto& part : parts)
        if (part->name == name) return part.get();
    return nullptr;
}

// Storing comes last, so a failed read or parse leaves the map unchanged and a later call with the
// same path tries again.
void load_atlas(const std::string& path) {
    auto& atlases = Atlases();
    if (atlases.count(path)) {
        Core::LogPrint("WARNING: Atlas already loaded: %s \n", path.c_str());
        return;
    }
    Core::LogPrint("Parsing atlas : %s \n", path.c_str());

    // A missing or unreadable atlas is reported and skipped; the game goes on without it.
    std::string bytes;
    const Core::ContentRead read = Core::ReadContentFile(path, Core::kMaxTextFileBytes, bytes);
    if (read != Core::ContentRead::Ok) {
        if (read == Core::ContentRead::Missing) Core::LogFault("cannot open file %s\n", path.c_str());
        return;
    }
    std::vector<char> buffer(bytes.begin(), bytes.end());
    buffer.push_back('\0');
    if (auto atlas = Core::ParseAtlas(path, buffer)) atlases.emplace(path, std::move(atlas));
}

namespace Core {

// The lookup uses only the atlas pointer; the path serves the messages.
TexturePart* NeedPart(Atlas* atlas, const std::string& path, const std::string& name) {
    TexturePart* part = atlas ? atlas->get_part(name) : nullptr;
    if (!atlas)
        LogFault("Atlas part <%s> is asked of %s, which is not loaded\n", name.c_str(), path.c_str());
    else if (!part)
        LogFault("Atlas part <%s> is not in %s\n", name.c_str(), path.c_str());
    return part;
}

}  // namespace Core

Atlas* get_atlas(const std::string& path) {
    auto& atlases = Atlases();
    auto it = atlases.find(path);
    if (it != atlases.end()) return it->second.get();
    Core::LogFault("Can't find atlas : %s \n", path.c_str());
    return nullptr;
}

namespace Core {

// Asks without the fault line that get_atlas prints on a miss.
bool IsAtlasLoaded(const std::string& path) { return Atlases().count(path) != 0; }

std::unique_ptr<Atlas> ParseAtlas(const std::string& path, std::vector<char>& buffer) {
    // rapidxml reads up to the zero and its nodes point into this buffer, so the buffer must stay
    // unchanged while doc is in use.
    if (buffer.empty() || buffer.back() != '\0') buffer.push_back('\0');
    // The folder keeps its slash: "a/b/c.xml" gives "a/b/", and a path without a slash gives an
    // empty folder.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    rapidxml::xml_document<> doc;
    try {
        Core::ParseXml(doc, buffer.data());
    } catch (const rapidxml::parse_error& e) {
        LogFault("Error parsing xml : %s \n", e.what());
        return nullptr;
    }
    const rapidxml::xml_node<>* root = doc.first_node();
    while (root && root->type() != rapidxml::node_element) root = root->next_sibling();
    if (!root) {
        LogFault("Error parsing xml : %s \n", "no root element");
        return nullptr;
    }

    auto atlas = std::make_unique<Atlas>();
    atlas->width = ParseLeadingInt(XmlAttr(root, "width"));
    atlas->height = ParseLeadingInt(XmlAttr(root, "height"));
    // A page outside the game folder is not loaded: the atlas keeps no image path.
    const std::string image = XmlAttr(root, "imagePath");
    if (CheckContentPath(folder, image, path)) atlas->imagePath = folder + image;
    for (auto* e = root->first_node(); e; e = e->next_sibling()) {
        if (e->type() != rapidxml::node_element) continue;
        auto part = std::make_unique<TexturePart>();
        // The back pointer stays valid after the return, because moving the unique_ptr does not
        // move the Atlas.
        part->atlas = atlas.get();
        part->name = XmlAttr(e, "n");
        part->x = ParseLeadingInt(XmlAttr(e, "x"));
        part->y = ParseLeadingInt(XmlAttr(e, "y"));
        part->w = ParseLeadingInt(XmlAttr(e, "w"));
        part->h = ParseLeadingInt(XmlAttr(e, "h"));
        part->rotated = XmlHasAttr(e, "r");
        part->oX = ParseLeadingInt(XmlAttr(e, "oX"));
        part->oY = ParseLeadingInt(XmlAttr(e, "oY"));
        // Needs rotated, w and h set first. With w 30, h 50, r present and neither oW nor oH, the
        // full size becomes 50 by 30.
        part->oW = XmlHasAttr(e, "oW") ? ParseLeadingInt(XmlAttr(e, "oW")) : (part->rotated ? part->h : part->w);
        part->oH = XmlHasAttr(e, "oH") ? ParseLeadingInt(XmlAttr(e, "oH")) : (part->rotated ? part->w : part->h);
        atlas->parts.push_back(std::move(part));
    }
    return atlas;
}

}  // namespace Core
