/*
 * Turns layer-list XML into layers and keeps them in one name-keyed map that the lookups read.
 * LoadLayers parses the file and hands its elements to LoadLayer, which builds the layer with its
 * controls, registers it and then starts its script. A bad element is logged and skipped, so the
 * rest of the list still loads.
 */
#include "core/LayerList.h"

#include <algorithm>
#include <unordered_map>

#include <rapidxml.hpp>

#include "core/Layer.h"
#include "core/LayerPicture.h"
#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/Resources.h"
#include "script/ScriptHost.h"
#include "ui/ControlFactory.h"
#include "ui/ControlSource.h"

namespace {

// Created on first use. The map shares ownership, so a registered layer lives at least until
// ClearLayerRegistry.
std::unordered_map<std::string, std::shared_ptr<Core::CLayer>>& Layers() {
    static std::unordered_map<std::string, std::shared_ptr<Core::CLayer>> map;
    return map;
}

void LoadLayer(rapidxml::xml_node<>* element, const std::string& path) {
    if (!Core::XmlHasAttr(element, "name")) {
        Core::LogPrint("Layer has no name %s\n", Core::XmlToString(element).c_str());
        return;
    }
    const std::string name = Core::XmlAttr(element, "name");
    auto& layers = Layers();
    // The first layer of a name wins, even across files; a later one is dropped before any of its
    // controls are created.
    if (layers.count(name)) {
        Core::LogPrint("Layer %s already exist\n", name.c_str());
        return;
    }
    const int renderOrder = Core::ParseLeadingInt(Core::XmlAttr(element, "renderOrder"));
    auto layer = std::make_shared<Core::CLayer>(name, Core::XmlAttr(element, "group"), renderOrder);
    // Set for both outcomes, so a name loaded again after the registry was cleared does not keep
    // its earlier setting.
    Core::SetDrawnThroughPicture(name, Core::XmlAttr(element, "picture") == "kept");
    if (rapidxml::xml_node<>* objects = element->first_node("Objects")) {
        for (rapidxml::xml_node<>* c = objects->first_node(); c; c = c->next_sibling()) {
            if (c->type() != rapidxml::node_element) continue;
            const std::string type(c->name(), c->name_size());
            // A type that yields no control is passed over and its siblings are still attached.
            if (auto control = Core::CreateControl(type, c)) layer->AttachNode(control);
        }
    }
    // Registered before the script runs, so "init_layer" can already find its own layer.
    layers.emplace(name, layer);
    const std::string script = Core::XmlAttr(element, "script");
    // A script outside the game folder never runs.
    if (!script.empty() && Core::CheckContentPath(Core::kScriptFolder, script, path)) {
        // InitScript builds its path from the stored file name, so this has to come first.
        layer->SetScript(script);
        layer->InitScript();
    }
}

}  // namespace

namespace Core {

bool LoadLayers(const std::string& path) {
    // rapidxml nodes point into the parsed text, so the buffer is declared before the document and
    // outlives it.
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
    if (!ReadXmlListFile(buffer, doc, path)) return false;
    rapidxml::xml_node<>* root = doc.first_node("Layers");
    if (!root) {
        LogFault("Could not read %s : no Layers element\n", path.c_str());
        return true;
    }
    const ScopedControlSource source(path);
    for (rapidxml::xml_node<>* e = root->first_node("Layer"); e; e = e->next_sibling()) {
        if (e->type() != rapidxml::node_element) continue;
        LoadLayer(e, path);
    }
    return true;
}

std::shared_ptr<CLayer> GetLayer(const std::string& name) {
    auto& layers = Layers();
    auto it = layers.find(name);
    return it == layers.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CLayer>> GetLayersByGroup(const std::string& group) {
    std::vector<std::shared_ptr<CLayer>> result;
    for (const auto& [name, layer] : Layers())
        if (layer->GetGroup() == group) result.push_back(layer);
    // The map has no useful order, so render orders 30, 10, 20 come back as 10, 20, 30. The sort
    // is not stable: layers with equal render order may come in either order.
    std::sort(result.begin(), result.end(),
              [](const auto& a, const auto& b) { return a->GetRenderOrder() < b->GetRenderOrder(); });
    return result;
}

void ClearLayerRegistry() {
    // The registry is empty before the layers go: a control that looks layers up while it is
    // destroyed (the board's clean-up does) finds none instead of a half-destroyed map.
    auto layers = std::move(Layers());
    // A moved-from map is valid but its contents are unspecified; clearing it makes it surely
    // empty.
    Layers().clear();
    layers.clear();
}

}  // namespace Core

bool load_layers(const std::string& path) { return Core::LoadLayers(path); }
