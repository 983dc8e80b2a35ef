#include "village/VillageScriptInterface.h"

#include "app/GameDatabase.h"
#include "app/Items.h"
#include "app/QuestsData.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Action.h"
#include "script/ScriptBinding.h"
#include "village/panels/QuestPanel.h"
#include "village/scene/UpgradesBoard.h"
#include "village/scene/VillageScene.h"

namespace {

// The debug keys' upgrade: the first in database order that is not bought; empty when all are.
std::string NextUpgradeToBuy() {
    for (const UpgradeRecord& record : g_GameDatabase().Upgrades)
        if (UpgradeState(record) < 1) return record.Name;
    return {};
}

// Whether the current scene has a child of that name (scripts hold nodes by value and cannot
// test an empty one), without the log line of get_scene_node.
bool SceneNodeExists(const std::string& name) {
    std::shared_ptr<Core::CNode> scene = get_scene();
    return scene && scene->GetChild(name);
}

// Debug: hands the player what the current tribute still lacks (resources, runes, items,
// every upgrade bought for "BuyAllUpgrades").
void CheatFulfilTribute() {
    const TributeRecord* tribute = g_GameDatabase().FindTribute(g_Setting().User().TributesCount);
    if (tribute == nullptr) return;
    const std::vector<TributeRequiredItem> required = tribute->RequiredItems;
    for (const TributeRequiredItem& r : required) GivePlayerItems(r.ItemId, r.Count - GetPlayerItemCount(r.ItemId));
}

// The debug key Page Up: the profile's current tribute becomes the last of the list, and the
// player is given what it asks for (so sending it plays the outro).
void ReadyLastTribute() {
    const std::vector<TributeRecord>& tributes = g_GameDatabase().Tributes;
    if (tributes.empty()) return;
    g_Setting().User().TributesCount = static_cast<int32_t>(tributes.size()) - 1;
    CheatFulfilTribute();
}

bool QuestIsComplete(CQuestPanel& panel) { return panel.IsComplete(); }
int QuestId(CQuestPanel& panel) { return panel.GetQuestId(); }
void QuestOpen(CQuestPanel& panel) { panel.Open(); }

}  // namespace

void RegisterVillageScriptInterface(asIScriptEngine* engine) {
    Core::RegisterGenericFunction<&get_scene>(engine, "Node get_scene()");
    Core::RegisterGenericFunction<&get_scene_node>(engine, "Node get_scene_node(const string &in)");
    Core::RegisterGenericFunction<&getVillageWorker>(engine, "ActionWorker getVillageWorker()");
    Core::RegisterGenericFunction<&UpdateInventoryItems>(engine, "void UpdateInventoryItems()");
    Core::RegisterGenericFunction<&NextUpgradeToBuy>(engine, "string village_next_upgrade()");
    Core::RegisterGenericFunction<&SceneNodeExists>(engine, "bool scene_node_exists(const string &in)");
    Core::RegisterGenericFunction<&IsAllTributesCollected>(engine, "bool IsAllTributesCollected()");
    Core::RegisterGenericFunction<&CheatFulfilTribute>(engine, "void village_cheat_tribute()");
    constexpr const char* Q = "QuestPanel";
    Core::RegisterSharedPtrType<CQuestPanel>(engine, Q);
    Core::RegisterGuardedMethod<CQuestPanel, &QuestIsComplete>(engine, Q, "bool IsComplete()");
    Core::RegisterGuardedMethod<CQuestPanel, &QuestId>(engine, Q, "int GetQuestId()");
    Core::RegisterGuardedMethod<CQuestPanel, &QuestOpen>(engine, Q, "void open()");
    Core::RegisterGenericFunction<&AttachQuestPanel>(engine, "void AttachQuestPanel(Control obj)");
    Core::RegisterGenericFunction<&DetachPanel>(engine, "void DetachPanel(Control obj)");
    Core::RegisterHandleCast<Core::CControl, CQuestPanel>(engine, "Control", Q);
    Core::RegisterGenericFunction<&ReadyLastTribute>(engine, "void village_ready_last_tribute()");
}
