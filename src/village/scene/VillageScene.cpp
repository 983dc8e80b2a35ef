/*
 * Builds the village scene from its XML file, draws it with the characters placed between its
 * layers, and passes messages on to the scene, its script, the upgrade board and the walk grid. A
 * message first makes its receiver the current layer, and the free functions that hand out the
 * scene, its nodes and the action runner all go through that pointer. Loading follows a fixed
 * order: the scene nodes and walk grid, the scene's place under the layer, the script module, and
 * last the upgrade board, which searches the finished scene.
 */
#include "village/scene/VillageScene.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include <rapidxml.hpp>

#include "core/Action.h"
#include "core/Geometry.h"
#include "core/Log.h"
#include "core/ObjectTemplates.h"
#include "core/ResourceXml.h"
#include "core/Resources.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "ui/FramedAnim.h"
#include "village/characters/Pers.h"
#include "village/characters/PersGridField.h"
#include "village/scene/UpgradesBoard.h"

namespace {

// Not owned: it is set by a message or by SetCurrentVillageLayer and is null until then, so its
// users check it first.
UpgradeLayerObject* g_CurrentVillageLayer = nullptr;

constexpr float kZStep = 0.005f;
constexpr const char* kWalkGridPath = "data/persGrid/persgrid.tmx";

// Returns at least one piece, so front() may be taken without a check; "place_layer_3" gives
// "place", "layer" and "3".
std::vector<std::string> SplitName(const std::string& name) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t cut = name.find('_', start);
        pieces.push_back(name.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos) break;
        start = cut + 1;
    }
    return pieces;
}

// The whole text has to be a number: "12.5" passes, while "12px", an empty text and null are
// refused. On a refusal the value in out must not be used.
bool VillageSceneReadNumber(const char* text, double& out) {
    if (text == nullptr || *text == 0) return false;
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == 0;
}

}  // namespace

// ---------------------------------------------------------------- CSceneNode

std::vector<std::shared_ptr<CPers>> CSceneNode::CollectLayerCharacters(
    const std::vector<std::shared_ptr<CPers>>& characters, int child) const {
    std::vector<std::shared_ptr<CPers>> out;
    const int count = static_cast<int>(LayerIndexes.size());
    for (const auto& pers : characters) {
        const int n = pers->GetLayer();
        // Character layers count from the last marker backwards. With markers at children 4, 9 and
        // 15, layer 1 is drawn after child 15 and layer 3 after child 4. A layer below 1 or above
        // the marker count matches no child, so that character is not drawn here.
        if (n >= 1 && n <= count && LayerIndexes[static_cast<size_t>(count - n)] == child) out.push_back(pers);
    }
    return out;
}

void CSceneNode::RenderWithCharacters(const std::vector<std::shared_ptr<CPers>>& characters) {
    if (Core::Geometry* g = GetGeometry()) {
        GetWorldMatrix();
        // Changed geometry is rebuilt before it is drawn, or the old shape would be shown.
        if (g->IsDirty()) RefreshGeometry();
        g->render();
    }
    // By index, holding each child: drawing must not reorder the list.
    for (size_t i = 0; i < GetChildren().size(); ++i) {
        const std::shared_ptr<Core::CNode> child = GetChildren()[i];
        child->Render();
        // The characters come right after their marker child, so they cover what was drawn before
        // it and are covered by the children that follow.
        std::vector<std::shared_ptr<CPers>> layer = CollectLayerCharacters(characters, static_cast<int>(i));
        while (!layer.empty()) {
            // The smallest x + y; on equal sums the later one in the collection.
            size_t best = 0;
            // Cells (2,3), (1,4) and (4,4) have the sums 5, 5 and 8, so they are drawn as (1,4),
            // (2,3), (4,4). Drawing the larger sums later puts them on top.
            for (size_t k = 1; k < layer.size(); ++k) {
                const glm::ivec2 a = layer[k]->GetCell(), b = layer[best]->GetCell();
                if (a.x + a.y <= b.x + b.y) best = k;
            }
            layer[best]->Render();
            layer.erase(layer.begin() + static_cast<std::ptrdiff_t>(best));
        }
    }
}

// ---------------------------------------------------------------- VillageScene

void VillageScene::LoadSceneFile(const std::string& sceneName) {
    // The name is set before anything can fail. The early returns below leave scene, field and
    // loaded as they were.
    name = sceneName;
    // For "village" this gives "art/village/village.xml" and the picture folder
    // "art/village/images/".
    const std::string folder = "art/" + sceneName + "/";
    const std::string file = folder + sceneName + ".xml";
    const std::string images = folder + "images/";
    std::vector<char> buffer;
    if (!Core::ReadFileToBuffer(buffer, file)) {
        Core::LogFault("Village scene %s cannot be read\n", file.c_str());
        return;
    }
    // The parsed nodes point into the buffer's text, so the buffer must outlive the document and
    // stay unchanged while it is read.
    rapidxml::xml_document<> doc;
    try {
        Core::ParseXml(doc, buffer.data());
    } catch (const rapidxml::parse_error& e) {
        Core::LogFault("Error parsing xml : %s \n", e.what());
        Core::LogFault("Village scene %s cannot be read\n", file.c_str());
        return;
    }
    rapidxml::xml_node<>* root = doc.first_node("scene");
    if (root == nullptr) {
        Core::LogFault("Village scene %s has no scene element\n", file.c_str());
        return;
    }

    auto node = std::make_shared<CSceneNode>();
    // The previous scene is replaced only here, once the file has been parsed and its root found.
    scene = node;
    // Counts accepted elements only. A skipped element does not raise it, so it matches the node's
    // place among the children, which the layer markers are compared with when drawing.
    int index = 0;
    for (rapidxml::xml_node<>* child = root->first_node(); child; child = child->next_sibling()) {
        const char* keys[] = {"name", "path", "x", "y", "opacity"};
        bool complete = true;
        for (const char* key : keys) complete = complete && child->first_attribute(key) != nullptr;
        double x = 0, y = 0, opacity = 0;
        // The values are read only when all five attributes exist, since a missing one is a null
        // pointer.
        if (complete) {
            complete = VillageSceneReadNumber(child->first_attribute("x")->value(), x) &&
                       VillageSceneReadNumber(child->first_attribute("y")->value(), y) &&
                       VillageSceneReadNumber(child->first_attribute("opacity")->value(), opacity);
        }
        if (!complete) {
            Core::LogPrint("Village scene %s: element %d lacks name, path, x, y or opacity; skipped\n", file.c_str(),
                           index);
            continue;
        }
        const std::string nodeName = child->first_attribute("name")->value();
        const std::string path = child->first_attribute("path")->value();
        const std::vector<std::string> pieces = SplitName(nodeName);
        const std::string& kind = pieces.front();

        std::shared_ptr<Core::CNode> sceneChild;
        bool upgradeLook = false;
        if (kind == "place") {
            if (nodeName.starts_with("place_layer")) {
                // A marker has no picture; its index is what tells the drawing where a character
                // layer belongs. File order is kept, and CollectLayerCharacters depends on it.
                node->LayerIndexes.push_back(index);
                sceneChild = Core::CreateNode();
            } else if (nodeName.starts_with("place_cart")) {
                std::shared_ptr<Core::CControl> cart = CreateXmlAnim("TributeCart");
                if (cart) {
                    // The wheels are gathered so that the layer's Update can turn them; a wheel
                    // the template lacks is left out.
                    for (const char* wheel : {"wheel_1", "wheel_2"})
                        if (auto anim = cart->GetChildAs<Core::CFramedAnim>(wheel)) node->Wheels.push_back(anim);
                    sceneChild = cart;
                } else {
                    // If the cart cannot be made, an empty node takes its place, so the name can
                    // still be found and the indexes stay in step.
                    sceneChild = Core::CreateNode();
                }
            } else {
                sceneChild = Core::CreateNode();
            }
        } else {
            upgradeLook = kind == "Upgrade";
            sceneChild = Core::CreateNode();
            Core::TextureSlot* slot = Core::GetTextureByPath(images + path, true);
            // A picture that did not load gets no quad (the loader has reported it).
            if (slot && slot->texture && slot->texture->levelWidth > 0)
                Core::BuildQuadFromTexture(sceneChild->GetGeometry(), slot);
        }
        sceneChild->SetName(nodeName);
        sceneChild->SetPosition({static_cast<float>(x), static_cast<float>(y)});
        // Upgrade looks start hidden whatever the file says; the upgrade board reveals them later
        // if the profile has them as bought.
        sceneChild->SetOpacity(upgradeLook ? 0.0f : static_cast<float>(opacity));
        // File order becomes depth: the element with index 10 gets 0.05.
        sceneChild->SetZOrder(static_cast<float>(index) * kZStep);
        node->attach_node(sceneChild);
        // Kept so that a freed picture can be loaded again by node name. When two nodes share a
        // name, the later path replaces the earlier one.
        node->ImagePaths[nodeName] = images + path;
        ++index;
    }
    LoadWalkGrid();
    // Set last, because get_scene and GetSceneImagePath give nothing until the scene is complete.
    loaded = true;
}

void VillageScene::LoadWalkGrid() {
    // Each load gets a new field, read from the same grid file whatever the scene is called.
    field = std::make_shared<CPersGridField>();
    field->Load(kWalkGridPath);
}

void VillageScene::Release() {
    if (!scene) return;
    // Only this reference is dropped. The node still hangs under the layer until the next load
    // removes it, but Render no longer draws it.
    scene.reset();
    loaded = false;
}

// ---------------------------------------------------------------- UpgradeLayerObject

UpgradeLayerObject::UpgradeLayerObject(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {
    // This invisible node is handed to the walk grid as its scene node, and it is the one child
    // that stays when a new scene is attached.
    holder_ = Core::CreateNode();
    holder_->SetVisible(false);
    attach_node(holder_);
}

UpgradeLayerObject::~UpgradeLayerObject() {
    if (g_CurrentVillageLayer) g_CurrentVillageLayer->scene_.Release();
    // Otherwise the free functions would go on using a destroyed layer.
    if (g_CurrentVillageLayer == this) g_CurrentVillageLayer = nullptr;
}

asIScriptFunction* UpgradeLayerObject::FindScriptFunction(const std::string& name) {
    // The empty name means that no scene has been asked for yet, so there is no module to search.
    if (scene_.name.empty()) return nullptr;
    return functions_.Find(name);
}

void UpgradeLayerObject::Render() {
    // The base class is not called: the scene is also a child of this layer, and drawing it here
    // is what lets the characters go between its children.
    if (!scene_.loaded || !scene_.scene) return;
    std::vector<std::shared_ptr<CPers>> characters;
    if (scene_.field) characters = scene_.field->GetCharacters();
    scene_.scene->RenderWithCharacters(characters);
}

void UpgradeLayerObject::Update(float dt) {
    if (asIScriptFunction* fn = FindScriptFunction("update_scene"))
        Core::CallScriptFunction(fn, {Core::ScriptArg::Float(dt)});
    // Read after the script call, so a change of the current layer made by the script already
    // counts in this frame. The grid and the wheels belong to the current layer, the board and the
    // runner to this one.
    UpgradeLayerObject* current = g_CurrentVillageLayer;
    if (current && current->scene_.field) current->scene_.field->Update(dt);
    if (board_) board_->Update(dt);
    if (worker_) worker_->UpdateActions(dt);
    // The qualified call runs FrameAnimation's own Update directly and passes by any override in
    // the wheel's class.
    if (current && current->scene_.scene)
        for (const auto& wheel : current->scene_.scene->Wheels) wheel->FrameAnimation::Update(dt);
}

void UpgradeLayerObject::ReceiveMessage(const Message& message) {
    // This has to come first, because LoadVillageScene and the board's search for nodes work on
    // the current layer rather than on a parameter.
    g_CurrentVillageLayer = this;
    const std::string& c = message.command;
    auto board = [&](int code, int value, const std::string& text) {
        // Upgrade messages that arrive before the first scene load have no board to go to and are
        // dropped.
        if (!board_) return;
        const UpgradeCommandExtra extra;
        board_->Command(code, value, 0.0f, text, &extra);
    };
    if (c == "init_scene") {
        LoadVillageScene(message.message);
        // The script's function can be called only now, since the load above builds its module.
        if (asIScriptFunction* fn = FindScriptFunction("init_scene")) Core::CallScriptFunction(fn);
    } else if (c == "release_scene") {
        // The exit function runs before the release, while the script can still reach the scene
        // nodes.
        if (asIScriptFunction* fn = FindScriptFunction("exit")) Core::CallScriptFunction(fn);
        scene_.Release();
        functions_.Clear();
    } else if (c == "UpgradeShow") {
        // The upgrade strategy does not read the number sent with commands 1 to 3; the message
        // text names the upgrade.
        board(1, 1, message.message);
    } else if (c == "UpgradeHide") {
        board(2, 0, message.message);
    } else if (c == "UpgradeBuy") {
        board(3, 1, message.message);
    } else if (c == "ResetUpgrades") {
        board(5, 0, "");
    } else if (c == "FreeUnusedTextures") {
        board(6, 900, "");
    } else if (c == "RefreshTextures") {
        board(7, 0, "");
    } else if (c == "ResetPersOnVillage" || c == "RemovePersFromVillage" || c == "AddPersToVillage") {
        // The whole message is passed on unchanged, and the grid sorts out the three commands
        // itself.
        if (scene_.field) scene_.field->ReceiveMessage(message);
    }
}

// ---------------------------------------------------------------- free functions

UpgradeLayerObject* CurrentVillageLayer() { return g_CurrentVillageLayer; }
void SetCurrentVillageLayer(UpgradeLayerObject* layer) { g_CurrentVillageLayer = layer; }

bool IsPlainSceneName(const std::string& sceneName) {
    if (sceneName.empty()) return false;
    // The name becomes part of file paths and the module name, so separators and dots are refused:
    // "village_2" passes, "a/b" and "a.b" do not. The cast is needed because isalnum must not be
    // given a negative char.
    return std::all_of(sceneName.begin(), sceneName.end(),
                       [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-'; });
}

void LoadVillageScene(const std::string& sceneName) {
    UpgradeLayerObject* layer = g_CurrentVillageLayer;
    if (layer == nullptr) return;
    if (!IsPlainSceneName(sceneName)) {
        Core::LogPrint("Village scene name \"%s\" is not a plain word: not loaded\n", sceneName.c_str());
        return;
    }
    Core::LogPrint("Loading %s \n", sceneName.c_str());
    layer->scene_.LoadSceneFile(sceneName);
    // When the load failed, the old scene may still be here and already attached, so it is not
    // attached again. The child list is copied because removing children changes it.
    if (layer->scene_.scene && layer->scene_.scene->GetParent().get() != layer) {
        // The scene hangs under the layer object for its transform; the layer draws it itself.
        for (const auto& child : std::vector<std::shared_ptr<Core::CNode>>(layer->GetChildren()))
            if (child != layer->holder_) layer->RemoveChild(child);
        layer->attach_node(layer->scene_.scene);
    }
    // The grid was made anew by the load, so it has to be given its node again each time.
    if (layer->scene_.field) layer->scene_.field->SetSceneNode(layer->holder_);

    const std::string script = "data/scripts/" + sceneName + ".script";
    // The module is rebuilt: functions cached from the old one would dangle.
    layer->functions_.SetModuleName(sceneName);
    // A script that fails to build is only logged; the scene still gets its board and runner.
    if (Core::BuildScriptModule(sceneName, script) != Core::ScriptBuildResult::Built)
        Core::LogSdlFault("Failed to load script %s", script.c_str());

    // The board comes after the scene is loaded and attached, since its Init searches the scene
    // and measures nodes through their parents' matrices. Replacing it also lets go of the looks
    // of the previous scene.
    layer->board_ = std::make_shared<CUpgradesBoard>();
    layer->board_->AddStrategy(MakeUpgradesControlStrategy());
    layer->board_->Init();
    // A new runner drops the layer's hold on the old one, so delayed actions of the previous scene
    // do not carry over.
    layer->worker_ = std::make_shared<CActionWorker>();
}

std::string GetSceneImagePath(const std::string& nodeName) {
    UpgradeLayerObject* layer = g_CurrentVillageLayer;
    if (layer == nullptr || !layer->GetScene().loaded || !layer->GetScene().scene) return {};
    // An unknown name adds an empty entry and returns an empty path, which RefreshSceneTextures
    // takes as nothing to load.
    return layer->GetScene().scene->ImagePaths[nodeName];
}

std::shared_ptr<Core::CNode> get_scene() {
    UpgradeLayerObject* layer = g_CurrentVillageLayer;
    if (layer == nullptr || !layer->GetScene().loaded) return {};
    return layer->GetScene().scene;
}

std::shared_ptr<Core::CNode> get_scene_node(const std::string& name) {
    std::shared_ptr<Core::CNode> scene = get_scene();
    std::shared_ptr<Core::CNode> child = scene ? scene->GetChild(name) : nullptr;
    // The log line appears both when the scene lacks the node and when no scene is loaded; the
    // caller gets null either way.
    if (!child) Core::LogSdl("Can't find node in village : %s", name.c_str());
    return child;
}

std::shared_ptr<CActionWorker> getVillageWorker() {
    UpgradeLayerObject* layer = g_CurrentVillageLayer;
    // Null without a layer, and also before the first load has made a runner;
    // CUpgradeObjectControll::Buy then falls back on its own.
    if (layer == nullptr) return {};
    return layer->GetWorker();
}
