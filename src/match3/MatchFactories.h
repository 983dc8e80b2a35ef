#pragma once
// The match-3 board's layer-object types, entered into the layer-object factory by the
// game's registrar (RegisterGameControlFactories).

// "MatchLayerObject", "PowerUpNotifier", "MatchInventoryPanel", "RunesPanel".
void RegisterMatchControlFactories();
