#include "core/TextureRegistry.h"

#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include <rapidxml.hpp>

#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/Resources.h"
#include "core/Texture.h"
#include "core/TextureOpen.h"

namespace {

// Every slot ever handed out lives here until the program ends: holders may keep a slot
// after its registry entry is gone, so slots are never freed (a deque keeps addresses).
Core::TextureSlot* NewSlot() {
    static auto* slots = new std::deque<Core::TextureSlot>;  // never destroyed
    return &slots->emplace_back();
}

// Destroys the texture of a slot and empties the slot. The destroyed record stays
// allocated (anything that still points at it sees an empty texture), so it is kept here.
void EmptySlot(Core::TextureSlot* slot) {
    static auto* released = new std::vector<Texture*>;  // never destroyed
    if (!slot->texture) return;
    Core::DestroyTexture(slot->texture);
    released->push_back(slot->texture);
    slot->texture = nullptr;
}

using SlotMap = std::unordered_map<std::string, Core::TextureSlot*>;

SlotMap& NamedTextures() {
    static SlotMap map;
    return map;
}

SlotMap& PathTextures() {
    static SlotMap map;
    return map;
}

std::unordered_map<std::string, Core::Surface>& Surfaces() {
    static std::unordered_map<std::string, Core::Surface> map;
    return map;
}

// The path-keyed slot, registered and filled when there is none. The texture's pixels are
// made when it is first used (Core::OpenTextureFile).
Core::TextureSlot* RegisterPath(const std::string& path) {
    auto& byPath = PathTextures();
    auto it = byPath.find(path);
    if (it != byPath.end()) return it->second;
    Core::TextureSlot* slot = NewSlot();
    byPath.emplace(path, slot);
    slot->texture = Core::OpenTextureFile(path);
    return slot;
}

void RegisterSurface(const rapidxml::xml_node<>* element, const std::string& group, const std::string& listPath) {
    if (!Core::XmlHasAttr(element, "path") || !Core::XmlHasAttr(element, "id")) {
        Core::LogFault("Can't load texture %s\n", Core::XmlToString(element).c_str());
        return;
    }
    const std::string id = Core::XmlAttr(element, "id");
    auto& surfaces = Surfaces();
    if (surfaces.count(id)) {
        Core::LogPrint("Duplicate texture id %s\n", id.c_str());
        return;
    }
    const std::string path = Core::XmlAttr(element, "path");
    if (!Core::CheckContentPath("", path, listPath)) return;
    // An entry may declare its picture's size ("width", "height"): a larger picture is refused
    // before it is decoded, and the entry's slot stays empty.
    if (Core::XmlHasAttr(element, "width") && Core::XmlHasAttr(element, "height") && !PathTextures().count(path) &&
        !Core::CheckDeclaredImageSize(path, Core::ParseLeadingInt(Core::XmlAttr(element, "width")),
                                      Core::ParseLeadingInt(Core::XmlAttr(element, "height")), "its texture list")) {
        surfaces[id] = Core::Surface{group, Core::GetTextureByPath(path, false)};
        return;
    }
    surfaces[id] = Core::Surface{group, RegisterPath(path)};
}

// Calls `visit(element, group)` for every entry of the list, in document order.
template <typename Visit>
void ForEachEntry(const rapidxml::xml_node<>* root, Visit&& visit) {
    for (auto* t = root->first_node("texture", 0, false); t; t = t->next_sibling("texture", 0, false)) {
        const rapidxml::xml_attribute<>* group = t->first_attribute("group", 0, false);
        bool hasElements = false;
        for (auto* c = t->first_node(); c && !hasElements; c = c->next_sibling())
            hasElements = c->type() == rapidxml::node_element;
        if (hasElements && group) {
            const std::string groupName(group->value(), group->value_size());
            for (auto* e = t->first_node("texture", 0, false); e; e = e->next_sibling("texture", 0, false))
                visit(e, groupName);
        } else {
            visit(t, std::string("Default"));
        }
    }
}

}  // namespace

void load_texture(const std::string& path) {
    Core::TextureSlot*& slot = NamedTextures()[path];
    if (!slot) slot = NewSlot();
    if (!slot->texture) slot->texture = Core::OpenTextureFile(path);
}

Core::TextureSlot* get_texture(const std::string& name) {
    auto& named = NamedTextures();
    auto it = named.find(name);
    if (it != named.end()) return it->second;
    Core::LogFault("Can't find texture : %s \n Loading ... Please fix it \n", name.c_str());
    load_texture(name);
    return named[name];
}

void release_texture(const std::string& name) {
    auto& named = NamedTextures();
    auto it = named.find(name);
    if (it == named.end()) return;
    EmptySlot(it->second);
}

void free_texture(const std::string& path) {
    auto& byPath = PathTextures();
    auto it = byPath.find(path);
    if (it == byPath.end()) return;
    EmptySlot(it->second);
    byPath.erase(it);
}

bool load_textures(const std::string& path) {
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
    if (!Core::ReadXmlListFile(buffer, doc, path)) return false;
    const rapidxml::xml_node<>* root = doc.first_node("Textures");
    if (!root) return true;
    ForEachEntry(root,
                 [&](const rapidxml::xml_node<>* e, const std::string& group) { RegisterSurface(e, group, path); });
    return true;
}

namespace Core {

TextureSlot* GetTextureByPath(const std::string& path, bool load) {
    if (load) return RegisterPath(path);
    auto& byPath = PathTextures();
    auto it = byPath.find(path);
    if (it != byPath.end()) return it->second;
    TextureSlot* slot = NewSlot();
    byPath.emplace(path, slot);
    return slot;
}

bool IsTexturePathRegistered(const std::string& path) { return PathTextures().count(path) != 0; }

void UnmakeTexture(TextureSlot* slot) {
    Texture* made = slot ? slot->texture : nullptr;
    if (!made || made->renderTarget || made->name == "Manual texture") return;
    if (!IsTextureMade(made) && !IsTextureBeingMade(made)) return;
    Texture* reopened = OpenTextureFile(made->name);
    if (!reopened) return;
    DestroyTexture(made);
    slot->texture = reopened;
}

int GetTextureCount() { return static_cast<int>(PathTextures().size()); }

Surface GetSurface(const std::string& id) {
    auto& surfaces = Surfaces();
    auto it = surfaces.find(id);
    if (it != surfaces.end()) return it->second;
    LogFault("Can't find surface %s\n", id.c_str());
    return {};
}

}  // namespace Core
