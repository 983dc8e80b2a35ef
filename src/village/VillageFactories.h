#pragma once
// The village's layer-object types, entered into the layer-object factory through the game's
// registrar (RegisterGameControlFactories).

// "WalkGridView" (the debug view of the walk grid), "UpgradeLayerObject" (the village scene),
// "VillageInventoryPanel".
void RegisterVillageControlFactories();
