/*
 * Links the names and numbers of the game data with what the match screens show or count: sprites,
 * records, power-up states and rewards. The sprite makers build a node first and fill it through
 * SetAtlasFrame, so a missing frame still yields a valid node without a picture. Resource and
 * power-up lookups walk their database list from the start and return a pointer into it, which
 * holds only as long as that list is not changed. Layers and panels are looked up anew on each
 * call, and their absence gives an empty result.
 */
#include "match3/board/Match3Lookups.h"

#include <algorithm>
#include <iostream>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Atlas.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/panels/MatchPanels.h"

namespace {

constexpr float kItemIconScale = 0.4f;
constexpr float kResourceIconScale = 0.7f;
// Serves both as the stored mark of a locked power-up and as the default for an entry that is not
// there, so AreAllPowerUpsUnlocked needs one comparison for the two cases.
constexpr int kMatch3LookupsLockedCharge = -1;
constexpr int kRewardPerLevel = 3;
constexpr int kRewardBase = 50;
constexpr int kRewardCap = 300;
constexpr int kRewardSpread = 10;
constexpr int kResourcePackItems[] = {7, 8, 9};

std::shared_ptr<Core::CNode> NamedNode(const std::string& name) {
    auto node = Core::CreateNode();
    node->SetName(name);
    return node;
}

}  // namespace

bool SetAtlasFrame(const std::string& atlasPath, const std::string& frameName, Core::CNode& node) {
    // An atlas in no resource list is read on its first use.
    if (!Core::IsAtlasLoaded(atlasPath)) load_atlas(atlasPath);
    Atlas* atlas = Core::IsAtlasLoaded(atlasPath) ? get_atlas(atlasPath) : nullptr;
    if (!atlas) return false;
    TexturePart* part = Core::NeedPart(atlas, atlasPath, frameName);
    if (!part) return false;
    // Reached only once the frame is known to exist, so a wrong frame name does not cause a
    // texture load here.
    if (!atlas->texture) atlas->load();
    auto* geometry = new Core::Geometry();
    Core::BuildQuadFromTexturePart(geometry, *part);
    node.SetGeometry(geometry);
    const float w = static_cast<float>(part->w), h = static_cast<float>(part->h);
    // A part stored turned lies with its sides swapped in the atlas image. (Setting the pivot
    // also has the node transform its new quad before it is drawn or measured.)
    node.SetPivot(part->rotated ? glm::vec2(h / 2.0f, w / 2.0f) : glm::vec2(w / 2.0f, h / 2.0f));
    return true;
}

std::shared_ptr<Core::CNode> CreateMatch3UiSprite(const std::string& part) {
    // Cuts at the last dot, so "a.b.png" gives "a.b"; without a dot rfind yields npos and the
    // whole name is kept.
    auto node = NamedNode(part.substr(0, part.rfind('.')));
    SetAtlasFrame(kMatch3UiAtlasPath, part, *node);
    return node;
}

std::shared_ptr<Core::CNode> createOBItemIcon(const std::string& itemName) {
    auto node = NamedNode(itemName);
    node->SetScale({kItemIconScale, kItemIconScale});
    SetAtlasFrame(kItemsAtlasPath, Parts::Named(itemName), *node);
    return node;
}

std::shared_ptr<Core::CNode> CreateResourceIcon(int resourceType) {
    auto node = Core::CreateNode();
    node->SetScale({kResourceIconScale, kResourceIconScale});
    const ResourceInfo* info = FindResourceInfo(resourceType);
    // An unknown type is folded into the case of a name without "_", so one test covers both. For
    // a name such as "Res_gold" the cut is 3 and "gold" goes into the frame name.
    const std::size_t cut = info ? info->Name.find('_') : std::string::npos;
    if (cut == std::string::npos) {
        Core::LogFault("No resource icon for resource type %d\n", resourceType);
        return node;
    }
    SetAtlasFrame(kGameResourcesAtlasPath, Parts::ResourceIconOf(info->Name.substr(cut + 1)), *node);
    return node;
}

int GetItemNumber(const std::string& itemName) {
    for (const ItemInfo& item : g_GameDatabase().Items)
        if (item.Name == itemName) return item.Number;
    return -1;
}

std::string GetItemName(int itemNumber) {
    for (const ItemInfo& item : g_GameDatabase().Items)
        if (item.Number == itemNumber) return item.Name;
    return {};
}

const PowerUpInfo* FindPowerUpInfoByName(const std::string& name) {
    for (const PowerUpInfo& info : g_GameDatabase().PowerUps)
        if (info.Name == name) return &info;
    return nullptr;
}

const PowerUpInfo* FindPowerUpInfo(int type) {
    for (const PowerUpInfo& info : g_GameDatabase().PowerUps)
        if (info.Type == type) return &info;
    return nullptr;
}

const ResourceInfo* FindResourceInfo(int resourceType) {
    for (const ResourceInfo& info : g_GameDatabase().ResourceInfos)
        if (info.Type == resourceType) return &info;
    return nullptr;
}

const ResourceInfo* FindResourceInfoByName(const std::string& name) {
    for (const ResourceInfo& info : g_GameDatabase().ResourceInfos)
        if (info.Name == name) return &info;
    return nullptr;
}

const ResourceInfo* FindResourceInfoByPack(const std::string& packName) {
    for (const ResourceInfo& info : g_GameDatabase().ResourceInfos)
        if (info.Second == packName) return &info;
    return nullptr;
}

namespace {

// The names of the power-ups (type other than 0) whose panel button can still be charged and,
// with `firstFillOnly`, awaits its first fill, in database order.
std::vector<std::string> ListPowerUpsToCharge(bool firstFillOnly) {
    std::vector<std::string> names;
    auto panel = GetPowerUpPanel();
    if (!panel) return names;
    for (const PowerUpInfo& info : g_GameDatabase().PowerUps) {
        if (info.Type == 0) continue;
        auto button = panel->GetButton(info.Type);
        // A type without a button is skipped. The first-fill test only narrows the list, so the
        // names awaiting a first fill are a subset of the chargeable ones.
        if (button && button->CanCharge() && (!firstFillOnly || button->AwaitsFirstFill())) names.push_back(info.Name);
    }
    return names;
}

}  // namespace

std::vector<std::string> ListChargeablePowerUps() { return ListPowerUpsToCharge(false); }

std::vector<std::string> ListPowerUpsAwaitingFirstFill() { return ListPowerUpsToCharge(true); }

bool AreAllPowerUpsUnlocked() {
    const UserSetting& user = g_Setting().User();
    for (const PowerUpInfo& info : g_GameDatabase().PowerUps) {
        if (info.Type == 0) continue;
        // Charges are indexed by the power-up's type, not by its place in the database; a stored 0
        // counts as unlocked.
        if (user.ListEntry(IdList::PowerUpCharges, info.Type, kMatch3LookupsLockedCharge) == kMatch3LookupsLockedCharge)
            return false;
    }
    return true;
}

std::shared_ptr<Match::CMatchBoard> GetMatchBoard() {
    auto layer = Core::GetLayer(kMatch3LayerName);
    if (!layer) return nullptr;
    auto object = layer->GetChildAs<Match::MatchLayerObject>(kMatch3ObjectName);
    return object ? object->GetBoard() : nullptr;
}

std::shared_ptr<Core::CNode> GetTopEffectsNode() {
    auto layer = Core::GetLayer(kMatch3UiLayerName);
    return layer ? layer->GetChild("TopEffectsNode") : nullptr;
}

int PickRandomResourcePackItem() { return kResourcePackItems[Core::Rand() % 3]; }

int RollResourceReward() {
    const int level = g_Setting().User().GetCurrentLevel();
    // The cap applies before the random part, so the result can exceed 300: level 10 gives 80 to
    // 89, level 83 gives 299 to 308, and from level 84 on it is 300 to 309.
    return std::min(kRewardPerLevel * level + kRewardBase, kRewardCap) + Core::Rand() % kRewardSpread;
}

std::string GetChronicleRuneImage(int runeNumber) { return Parts::kChronicleRune(runeNumber); }

float GetFitScale(float w, float h, float maxW, float maxH) {
    if (w <= 0.0f || h <= 0.0f) return 1.0f;
    // Both sides take the same factor, which keeps the proportions: 200 by 100 into 100 by 80
    // gives min(0.5, 0.8) = 0.5. A smaller picture is enlarged, as 50 by 50 into 100 by 100 gives
    // 2.
    return std::min(maxW / w, maxH / h);
}
