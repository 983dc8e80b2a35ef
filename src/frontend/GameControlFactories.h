#pragma once
// The game's layer-object types, registered through the factory's game registrar: the entry
// point (and the end-to-end session) installs RegisterGameControlFactories before start-up.

// Every game folder's types, in a fixed order.
void RegisterGameControlFactories();
