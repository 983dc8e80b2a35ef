#pragma once
// The story's layer-object types, entered into the layer-object factory through the game's
// registrar (RegisterGameControlFactories).

// "DialogsOnScreen" (the debug dialog stage), "DialogsLayerObject" (the dialogs and their
// queue) and "CutPlayer" (the cut scenes).
void RegisterStoryControlFactories();
