#pragma once
// The story's layer-object types, entered into the layer-object factory through the game's
// registrar (RegisterGameControlFactories).

// "DialogsOnScreen" (the debug dialog stage) and "DialogsLayerObject" (the dialogs and their
// queue).
void RegisterStoryControlFactories();
