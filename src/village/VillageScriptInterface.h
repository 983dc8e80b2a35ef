#pragma once
// The village's part of the script interface: "Node get_scene()", "Node get_scene_node(const
// string &in)", "ActionWorker getVillageWorker()", "void UpdateInventoryItems()" and, for the
// debug keys, "string village_next_upgrade()" (the first upgrade not bought yet), and "bool
// scene_node_exists(const string &in)" (a child of the current scene of that name).

#include "script/AngelScript.h"

void RegisterVillageScriptInterface(asIScriptEngine* engine);
