/*
 * Binds the inventory panel, the resources panel and the obstacle card to the script engine, along
 * with two global functions. Thin adapters stand between a script call and the panel where the
 * script's arguments differ from the C++ ones. Each type is registered first, then its methods,
 * then its cast from Control.
 */
#include "match3/panels/PanelsScriptInterface.h"

#include <string>

#include "app/Setting.h"
#include "app/UserSetting.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/panels/MatchInventoryPanel.h"
#include "match3/panels/MatchPanelsDebug.h"
#include "match3/panels/ObstaclePopup.h"
#include "match3/panels/ResourcesPanel.h"
#include "script/ScriptBinding.h"

namespace {

void ScrollToItem(CMatchInventoryPanel&, const std::string&) {}

// The item goes to the first obstacle of the level's table that asks for it (-1: none does).
void UseItemFromScript(CMatchInventoryPanel& panel, const std::string& itemId) {
    // The script passes only the item; the target obstacle is looked up afresh at each call, and
    // -1 is handed on to UseItem as it is.
    panel.UseItem(itemId, Match::FindObstacleWithItem(itemId));
}

void UseKeyFromScript(CMatchInventoryPanel& panel, const std::string& itemId) { panel.UseKey(itemId); }

void PanelsDebug(const std::string& step) { RunMatchPanelsDebug(step); }

// The current profile's charge of a power-up: -1 locked (also for a type it has no entry
// for), -2 unlock pending, 0..1000.
int GetPowerUpCharge(int type) { return g_Setting().User().ListEntry(IdList::PowerUpCharges, type, -1); }

}  // namespace

void RegisterMatchPanelsScriptInterface(asIScriptEngine* engine) {
    constexpr const char* T = "MatchInventoryPanel";
    Core::RegisterSharedPtrType<CMatchInventoryPanel>(engine, T);
    Core::RegisterGuardedMethod<CMatchInventoryPanel, &CMatchInventoryPanel::Open>(engine, T, "void open()");
    Core::RegisterGuardedMethod<CMatchInventoryPanel, &CMatchInventoryPanel::Close>(engine, T, "void close()");
    Core::RegisterGuardedMethod<CMatchInventoryPanel, &ScrollToItem>(engine, T, "void scrollToItem(const string &in)");
    Core::RegisterGuardedMethod<CMatchInventoryPanel, &UseItemFromScript>(engine, T, "void useItem(const string &in)");
    Core::RegisterGuardedMethod<CMatchInventoryPanel, &UseKeyFromScript>(engine, T, "void useKey(const string &in)");
    // Lets a script that holds a plain Control turn it into this panel type, so "Control" must be
    // registered with the engine before this function runs.
    Core::RegisterHandleCast<Core::CControl, CMatchInventoryPanel>(engine, "Control", T);
    constexpr const char* R = "ResourcesPanel";
    Core::RegisterSharedPtrType<CResourcesPanel>(engine, R);
    // The script name differs from the C++ one: initCounters runs UpdateCounters, so renaming
    // either side means changing this line.
    Core::RegisterGuardedMethod<CResourcesPanel, &CResourcesPanel::UpdateCounters>(engine, R, "void initCounters()");
    Core::RegisterHandleCast<Core::CControl, CResourcesPanel>(engine, "Control", R);
    Core::RegisterGenericFunction<&PanelsDebug>(engine, "void match3_panels_debug(const string &in)");
    Core::RegisterGenericFunction<&GetPowerUpCharge>(engine, "int GetPowerUpCharge(int type)");
    RegisterObstaclePopupScriptType(engine);
}
