#include "village/VillageScriptInterface.h"

#include "app/GameDatabase.h"
#include "app/Items.h"
#include "app/QuestsData.h"
#include "app/Setting.h"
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

// Debug: hands the player what the current tribute still lacks (resources, runes, items of
// the first item name that has a number; every upgrade bought for "BuyAllUpgrades").
void CheatFulfilTribute() {
  UserSetting& user = g_Setting().User();
  const TributeRecord* tribute = g_GameDatabase().FindTribute(user.TributesCount);
  if (tribute == nullptr) return;
  const std::vector<TributeRequiredItem> required = tribute->RequiredItems;
  for (const TributeRequiredItem& r : required) {
    const int missing = r.Count - GetPlayerItemCount(r.ItemId);
    if (missing <= 0) continue;
    const std::string& id = r.ItemId;
    if (id.find("ChronicleRune") != std::string::npos) {
      user.ChronicleRunes += missing;
    } else if (id.find("RP_wood") != std::string::npos) {
      user.AddToResource(KX::RT_Wood, missing);
    } else if (id.find("RP_gold") != std::string::npos) {
      user.AddToResource(KX::RT_Gold, missing);
    } else if (id.find("RP_stone") != std::string::npos) {
      user.AddToResource(KX::RT_Rock, missing);
    } else if (id.find("BuyAllUpgrades") != std::string::npos) {
      for (const UpgradeRecord& record : g_GameDatabase().Upgrades) {
        g_Setting().SetUpgradeBought(record.Number, true);
        user.SetListEntry(IdList::Upgrades, record.Index, 1);
      }
    } else {
      for (const std::string& name : g_Setting().GetQuestsData()->ExpandItemName(id)) {
        const int number = g_GameDatabase().GetItemNumber(name);
        if (number < 0) continue;
        for (int k = 0; k < missing; ++k) user.Lists[IdList::HeldItems].push_back(static_cast<int16_t>(number));
        break;
      }
    }
  }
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
}
