#pragma once
// The layer-object types of the puzzles, entered into the layer-object factory. The entry
// point installs RegisterGameControlFactories as the factory's game registrar.

// "MiniGameLayerObject".
void RegisterMinigameControlFactories();
