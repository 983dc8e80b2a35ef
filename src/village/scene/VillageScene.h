#pragma once
// The village scene layer: UpgradeLayerObject ("UpgradeLayerObject" in layer files, the
// control "village" of "village_layer") loads a named scene and drives it.
//
// A scene N is the XML file "art/N/N.xml" (images under "art/N/images/"), the script module
// N built from "data/scripts/N.script" (entry points "init_scene", "update_scene" with the
// elapsed seconds, "exit"), the walk grid "data/persGrid/persgrid.tmx" with its villagers,
// the upgrades board with its upgrade strategy (UpgradesBoard.h) and an action runner that
// outlives the panels that queue work on it (getVillageWorker).
//
// The scene file's first "scene" element lists the nodes; each child has the attributes
// name, path, x, y and opacity. The name's first "_" piece gives the kind: "Upgrade" (an
// upgrade look, loaded transparent), "place" (no image; "place_layer..." marks a drawing-layer
// boundary for the villagers, "place_cart..." is the tribute cart built from the template
// "TributeCart", whose "wheel_1" and "wheel_2" the layer turns), anything else an image. Node
// i sits at z-order i * 0.005. A child lacking an attribute is reported and skipped, and
// so is a scene file that is missing or holds no "scene" element (the old scene stays).
//
// Messages (the receiving layer object becomes the current one first): "init_scene" (name),
// "release_scene", "UpgradeShow", "UpgradeHide", "UpgradeBuy" (upgrade name),
// "ResetUpgrades", "FreeUnusedTextures", "RefreshTextures", "ResetPersOnVillage",
// "RemovePersFromVillage", "AddPersToVillage" (villager name). Nothing else, not even the
// control commands "show" and "hide".

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Node.h"
#include "script/ScriptHost.h"
#include "ui/Control.h"

class CActionWorker;
class CPers;
class CPersGridField;
class CUpgradesBoard;
namespace Core {
class CFramedAnim;
}

// The scene's root: the nodes of the scene file in file order.
class CSceneNode : public Core::CNode {
public:
    CSceneNode() = default;

    // Draws the own geometry, then every child in stored order; after child i, the villagers
    // whose drawing layer n (1 ... LayerIndexes.size()) names child LayerIndexes[size - n],
    // each time the one with the smallest cell x + y next (on a tie the later in the list).
    // Villagers of no layer are not drawn.
    void RenderWithCharacters(const std::vector<std::shared_ptr<CPers>>& characters);
    // The villagers that belong after child i, in list order.
    std::vector<std::shared_ptr<CPers>> CollectLayerCharacters(const std::vector<std::shared_ptr<CPers>>& characters,
                                                               int child) const;

    std::vector<int> LayerIndexes;
    std::vector<std::shared_ptr<Core::CFramedAnim>> Wheels;
    std::map<std::string, std::string> ImagePaths;
};

struct VillageScene {
    std::string name;
    std::shared_ptr<CSceneNode> scene;
    bool loaded = false;
    std::shared_ptr<CPersGridField> field;

    // Reads "art/N/N.xml" into a new scene node and loads the walk grid. A file that cannot
    // be read or parsed, or has no "scene" element, is reported and changes nothing else.
    void LoadSceneFile(const std::string& sceneName);
    void LoadWalkGrid();
    // Drops the scene node and clears the loaded flag; the walk grid stays.
    void Release();
};

class UpgradeLayerObject : public Core::CControl {
public:
    UpgradeLayerObject(const std::string& name, Core::XmlNode* xml);
    // Releases the current layer's scene and clears CurrentVillageLayer when it is this one.
    ~UpgradeLayerObject() override;

    void Render() override;
    void Update(float dt) override;
    void ReceiveMessage(const Message& message) override;
    bool ReturnsTrue(int32_t) { return true; }

    // The cached entry point of the scene module, looked up on a miss; null when none.
    asIScriptFunction* FindScriptFunction(const std::string& name);

    VillageScene& GetScene() { return scene_; }
    const std::shared_ptr<CUpgradesBoard>& GetBoard() const { return board_; }
    const std::shared_ptr<CActionWorker>& GetWorker() const { return worker_; }
    // Where villagers hang (hidden; the scene draws them itself).
    const std::shared_ptr<Core::CNode>& GetCharacterHolder() const { return holder_; }
    size_t CachedFunctionCount() const { return functions_.Size(); }

private:
    friend void LoadVillageScene(const std::string& sceneName);

    VillageScene scene_;
    std::shared_ptr<CUpgradesBoard> board_;
    Core::ScriptFunctionCache functions_;
    std::shared_ptr<CActionWorker> worker_;
    std::shared_ptr<Core::CNode> holder_;
};

// The village layer object that received the last message (null before any, and after it
// is destroyed).
UpgradeLayerObject* CurrentVillageLayer();
void SetCurrentVillageLayer(UpgradeLayerObject* layer);

// Loads scene N into the current village layer: the scene file, the script module N, a new
// upgrades board with its strategy, a new action runner. A name that is not a plain word
// (letters, digits, "_", "-") is refused with a message.
void LoadVillageScene(const std::string& sceneName);
bool IsPlainSceneName(const std::string& sceneName);
// The stored image path of a scene node of the current layer; empty when none.
std::string GetSceneImagePath(const std::string& nodeName);

// Script functions: the current scene node (empty before a scene is loaded), one of its
// children by name (logged when missing), the village action runner (empty before a scene).
std::shared_ptr<Core::CNode> get_scene();
std::shared_ptr<Core::CNode> get_scene_node(const std::string& name);
std::shared_ptr<CActionWorker> getVillageWorker();
