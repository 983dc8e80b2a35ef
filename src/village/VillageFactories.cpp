#include "village/VillageFactories.h"

#include "ui/ControlFactory.h"
#include "village/characters/WalkGridView.h"
#include "village/panels/VillageInventoryPanel.h"
#include "village/scene/VillageScene.h"

void RegisterVillageControlFactories() {
  Core::RegisterControlFactory("WalkGridView", &Core::CreateWithChildren<CWalkGridView>);
  Core::RegisterControlFactory("UpgradeLayerObject", &Core::CreateWithChildren<UpgradeLayerObject>);
  Core::RegisterControlFactory("VillageInventoryPanel", &Core::CreateWithInitFromXml<CVillageInventoryPanel>);
}
