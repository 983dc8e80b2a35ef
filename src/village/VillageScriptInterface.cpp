#include "village/VillageScriptInterface.h"

#include "app/GameDatabase.h"
#include "app/Items.h"
#include "core/Action.h"
#include "script/ScriptBinding.h"
#include "village/scene/UpgradesBoard.h"
#include "village/scene/VillageScene.h"

namespace {

// The debug keys' upgrade: the first in database order that is not bought; empty when all are.
std::string NextUpgradeToBuy() {
  for (const UpgradeRecord& record : g_GameDatabase().Upgrades)
    if (UpgradeState(record) < 1) return record.Name;
  return {};
}

}  // namespace

void RegisterVillageScriptInterface(asIScriptEngine* engine) {
  Core::RegisterGenericFunction<&get_scene>(engine, "Node get_scene()");
  Core::RegisterGenericFunction<&get_scene_node>(engine, "Node get_scene_node(const string &in)");
  Core::RegisterGenericFunction<&getVillageWorker>(engine, "ActionWorker getVillageWorker()");
  Core::RegisterGenericFunction<&UpdateInventoryItems>(engine, "void UpdateInventoryItems()");
  Core::RegisterGenericFunction<&NextUpgradeToBuy>(engine, "string village_next_upgrade()");
}
