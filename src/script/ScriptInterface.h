#pragma once
// The script interface, registered area by area in a fixed order (a type is always
// registered before a declaration that names it). Each area lives in its own source file
// and registers only what its engine side provides; areas of other subsystems are added
// here, in their place in the order, as those subsystems arrive.
//
// A layer's script (the module a layer file names, see core/Layer.h) is called by the engine
// at these entry points, each optional: "init_layer" (), "update" (float dt), "mouse_down"
// and "mouse_move" (-> bool: taken), "onKey" (int keycode), "onText" (string), "onShow" (),
// "onHide" () and "receive_message" (const Message &in). Besides the messages of controls
// and of other scripts, "receive_message" hears {"layer_enabled", layer name} and
// {"layer_disabled", layer name} whenever its own layer is enabled or disabled: by a script's
// Layer.SetEnable or SetInputEnable, or by a transition between layer groups that enables
// the arriving layers or disables the leaving ones; setting the current value again posts
// nothing.

#include <string>

#include "script/AngelScript.h"

namespace Core {

// Installs the message callback, registers the add-ons (string, array as the default
// array type, math, dictionary), the host's own functions and every area below, in this
// order. Returns the number of refused declarations (each one is logged).
int RegisterScriptInterfaceOn(asIScriptEngine* engine);

// "void print(const string &in)" and "int rand()".
void RegisterScriptHostFunctions(asIScriptEngine* engine);
// convert_string_to_int, convert_string_to_float, convert_int_to_string.
void RegisterScriptConversions(asIScriptEngine* engine);
// The value types "vec2" (float) and "ivec2" (int).
void RegisterScriptVectors(asIScriptEngine* engine);
// The value type "Message".
void RegisterScriptMessage(asIScriptEngine* engine);
// Textures, atlases and fonts.
void RegisterScriptResources(asIScriptEngine* engine);
// Geometry, its vertex and index lists, the hit-test types, Drawable and Sprite.
void RegisterScriptGeometry(asIScriptEngine* engine);
// The handle types "Control" and "Node", their methods and casts.
void RegisterScriptNodes(asIScriptEngine* engine);
// The handle type "Layer", the layer registry and the layer stack.
void RegisterScriptLayers(asIScriptEngine* engine);
// Interpolation strategies, actions and action workers.
void RegisterScriptActions(asIScriptEngine* engine);
// The settings object, the current profile, the resource kinds and the active-quest queries.
void RegisterScriptSettings(asIScriptEngine* engine);
// The game's own area (the match-3 board's types), registered between the settings and the
// UI controls by the function the game installs before start-up; nothing without one.
void SetGameScriptRegistrar(void (*registrar)(asIScriptEngine* engine));
void RegisterGameScriptArea(asIScriptEngine* engine);
// UI controls, first: "Layout1D" and "Text" with their cast pairs, "set_text" and the label
// functions "setLabelTextWithData" and "setLabelTextWithOtherId".
void RegisterScriptLayoutAndText(asIScriptEngine* engine);
// UI controls: the handle type "Button" and its cast pair with "Control".
void RegisterScriptButton(asIScriptEngine* engine);
// UI controls: "Slider", "ProgressBar", "CheckBox" and "RadioGroup" with their cast pairs.
void RegisterScriptValueControls(asIScriptEngine* engine);
// UI controls: "ToolTip", "TutorialTip" and "ListBox" with their cast pairs.
void RegisterScriptTipsAndList(asIScriptEngine* engine);
// UI controls: the handle type "Label", its text, and "GetTextById".
void RegisterScriptLabel(asIScriptEngine* engine);
// The sound: "GameSound" and "g_GameSound()".
void RegisterScriptSound(asIScriptEngine* engine);
// "str_startWith" and "str_endsWith".
void RegisterScriptStringTests(asIScriptEngine* engine);
// Registered last: "get_fullscreen" and "is_cheat_enabled".
void RegisterScriptWindowQueries(asIScriptEngine* engine);

// The text tests behind "str_startWith" and "str_endsWith" (exact comparison).
bool ScriptStringStartsWith(const std::string& text, const std::string& prefix);
bool ScriptStringEndsWith(const std::string& text, const std::string& suffix);

}  // namespace Core
