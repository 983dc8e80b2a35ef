#pragma once
// The match panels' part of the script interface:
//   "MatchInventoryPanel" (a handle; cast from "Control"): "void open()", "void close()",
//   "void scrollToItem(const string &in)" (does nothing), "void useItem(const string &in)"
//   (the obstacle id is -1 until obstacle records name their items), "void useKey(const
//   string &in)". A call on an empty handle raises "Attempting to call member function of a
//   null pointer".
//   "void match3_panels_debug(const string &in)": the drawer and rune debug steps (debug
//   mode only; see MatchPanelsDebug).

#include "script/AngelScript.h"

void RegisterMatchPanelsScriptInterface(asIScriptEngine* engine);
