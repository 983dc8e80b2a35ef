/*
 * Enters the village's control types into the layer-object factory, pairing each layer type name
 * with a creation function instantiated for one class.
 */
#include "village/VillageFactories.h"

#include "ui/ControlFactory.h"
#include "village/characters/WalkGridView.h"
#include "village/panels/QuestPanel.h"
#include "village/panels/TributePopup.h"
#include "village/panels/UpgradeButton.h"
#include "village/panels/UpgradePopup.h"
#include "village/panels/UpgradesPanel.h"
#include "village/panels/VillageInventoryPanel.h"
#include "village/scene/VillageScene.h"

void RegisterVillageControlFactories() {
    // The string is the lookup key and need not match the class name. Three creation templates are
    // in use, so a new entry must take the one that fits its class; CUpgradePopup is the sole
    // entry going through CreateWithLoadFromXml.
    Core::RegisterControlFactory("WalkGridView", &Core::CreateWithChildren<CWalkGridView>);
    Core::RegisterControlFactory("UpgradeLayerObject", &Core::CreateWithChildren<UpgradeLayerObject>);
    Core::RegisterControlFactory("VillageInventoryPanel", &Core::CreateWithInitFromXml<CVillageInventoryPanel>);
    Core::RegisterControlFactory("UpgradesPanel", &Core::CreateWithInitFromXml<CUpgradesPanel>);
    Core::RegisterControlFactory("UpgradeButton", &Core::CreateWithInitFromXml<CUpgradeButton>);
    Core::RegisterControlFactory("UpgradePopup", &Core::CreateWithLoadFromXml<CUpgradePopup>);
    Core::RegisterControlFactory("TributePopup", &Core::CreateWithInitFromXml<CTributePopup>);
    Core::RegisterControlFactory("QuestPanel", &Core::CreateWithChildren<CQuestPanel>);
}
