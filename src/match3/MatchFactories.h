#pragma once
// The match-3 board's layer-object types, entered into the layer-object factory by the
// game's registrar (RegisterGameControlFactories).

// "MatchLayerObject", "MatchInventoryPanel", "RunesPanel".
void RegisterMatchControlFactories();
