#include "village/VillageFactories.h"

#include "ui/ControlFactory.h"
#include "village/characters/WalkGridView.h"

void RegisterVillageControlFactories() {
  Core::RegisterControlFactory("WalkGridView", &Core::CreateWithChildren<CWalkGridView>);
}
