/*
 * Populates a given AngelScript engine in one fixed sequence: message callback and engine
 * property, add-ons, then one registration function per area. The smaller areas are defined here
 * too and bind short wrapper functions to script declarations. A refused declaration does not stop
 * the sequence; refusals are counted, and the count is reset at the start and returned at the end.
 * The game's own area is reached through a file-level function pointer, so that pointer has to be
 * set before the sequence runs.
 */
#include "script/ScriptInterface.h"

#include <scriptarray.h>
#include <scriptdictionary.h>
#include <scriptmath.h>
#include <scriptstdstring.h>

#include <cstdlib>
#include <string>

#include "app/DebugMode.h"
#include "app/WindowMode.h"
#include "core/Log.h"
#include "core/Random.h"
#include "script/ScriptBinding.h"
#include "script/ScriptHost.h"

namespace Core {
namespace {

void ScriptPrint(const std::string& text) {
    // The text is logged as it is, never used as a format.
    LogSdl("%s", text.c_str());
}

int ScriptRand() { return Rand(); }

// The game's area lives above the engine; the entry point installs it.
void (*g_GameScriptRegistrar)(asIScriptEngine*) = nullptr;

// atoi stops at the first character that does not fit, so "12abc" gives 12. Text with no leading
// number, the empty string included, gives 0.
int ConvertStringToInt(const std::string& text) { return std::atoi(text.c_str()); }

float ConvertStringToFloat(const std::string& text) { return static_cast<float>(std::atof(text.c_str())); }

std::string ConvertIntToString(int num) { return std::to_string(num); }

bool StrStartWith(const std::string& text, const std::string& prefix) { return ScriptStringStartsWith(text, prefix); }

bool StrEndsWith(const std::string& text, const std::string& suffix) { return ScriptStringEndsWith(text, suffix); }

}  // namespace

int RegisterScriptInterfaceOn(asIScriptEngine* engine) {
    // Starts the count afresh, so the value returned below covers this engine's registration
    // alone.
    ResetRefusedScriptDeclarationCount();
    // The callback goes in first so that anything the engine refuses, add-ons included,
    // is reported.
    engine->SetMessageCallback(asFUNCTION(ScriptMessageCallback), nullptr, asCALL_CDECL);
    // Without line cues the compiled scripts run with less overhead, but a line callback or a
    // suspend request is noticed at fewer points.
    engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 1);

    RegisterStdString(engine);
    // The true makes this the default array type, which lets scripts write int[] as well as
    // array<int>. The dictionary add-on below uses both string and array, so it has to follow
    // them.
    RegisterScriptArray(engine, true);
    RegisterScriptMath(engine);
    RegisterScriptDictionary(engine);

    RegisterScriptHostFunctions(engine);
    RegisterScriptConversions(engine);
    RegisterScriptVectors(engine);
    RegisterScriptMessage(engine);
    RegisterScriptResources(engine);
    RegisterScriptGeometry(engine);
    RegisterScriptNodes(engine);
    RegisterScriptLayers(engine);
    RegisterScriptActions(engine);
    RegisterScriptSettings(engine);
    RegisterGameScriptArea(engine);
    RegisterScriptLayoutAndText(engine);
    RegisterScriptButton(engine);
    RegisterScriptValueControls(engine);
    RegisterScriptTipsAndList(engine);
    RegisterScriptLabel(engine);
    RegisterScriptSound(engine);
    RegisterScriptStringTests(engine);
    RegisterScriptWindowQueries(engine);
    return GetRefusedScriptDeclarationCount();
}

// Only stores the pointer: a later call replaces an earlier one, null switches the area off, and
// an engine that is already registered does not change.
void SetGameScriptRegistrar(void (*registrar)(asIScriptEngine* engine)) { g_GameScriptRegistrar = registrar; }

void RegisterGameScriptArea(asIScriptEngine* engine) {
    if (g_GameScriptRegistrar) g_GameScriptRegistrar(engine);
}

void RegisterScriptHostFunctions(asIScriptEngine* engine) {
    RegisterGenericFunction<&ScriptPrint>(engine, "void print(const string &in)");
    RegisterGenericFunction<&ScriptRand>(engine, "int rand()");
}

void RegisterScriptConversions(asIScriptEngine* engine) {
    RegisterGenericFunction<&ConvertStringToInt>(engine, "int convert_string_to_int(const string &in)");
    RegisterGenericFunction<&ConvertStringToFloat>(engine, "float convert_string_to_float(const string &in)");
    RegisterGenericFunction<&ConvertIntToString>(engine, "string convert_int_to_string(int num)");
}

// An empty prefix matches every text, and a prefix longer than the text never matches.
bool ScriptStringStartsWith(const std::string& text, const std::string& prefix) { return text.starts_with(prefix); }

bool ScriptStringEndsWith(const std::string& text, const std::string& suffix) { return text.ends_with(suffix); }

void RegisterScriptStringTests(asIScriptEngine* engine) {
    RegisterGenericFunction<&StrStartWith>(engine, "bool str_startWith(const string &in, const string &in)");
    RegisterGenericFunction<&StrEndsWith>(engine, "bool str_endsWith(const string &in, const string &in)");
}

void RegisterScriptWindowQueries(asIScriptEngine* engine) {
    RegisterGenericFunction<&get_fullscreen>(engine, "bool get_fullscreen()");
    RegisterGenericFunction<&is_cheat_enabled>(engine, "bool is_cheat_enabled()");
}

}  // namespace Core
