#pragma once
// The layer registry and the layer-list reader. A layer list XML ("Layers" holding
// "Layer" elements with name, group, renderOrder, script and an "Objects" child of
// controls) creates the layers; each layer is registered before its script is built,
// so the script's init can already find it.

#include <memory>
#include <string>
#include <vector>

namespace Core {

class CLayer;

// Reads a layer list. False when the file cannot be read or does not parse; true
// otherwise (also when there is no "Layers" element). Messages: "Layer has no name <xml>",
// "Layer <name> already exist". A control's "include" file that cannot be opened is
// reported ("cannot open file <path>") and skipped: the control that names it keeps its
// inline children and the rest of the file is built.
bool LoadLayers(const std::string& path);

// The registered layer of that name; null when unknown (no message).
std::shared_ptr<CLayer> GetLayer(const std::string& name);

// The registered layers whose group equals `group` exactly, ascending render order.
std::vector<std::shared_ptr<CLayer>> GetLayersByGroup(const std::string& group);

// Empties the layer registry (shutdown).
void ClearLayerRegistry();

}  // namespace Core

// Script-facing name of Core::LoadLayers.
bool load_layers(const std::string& path);
