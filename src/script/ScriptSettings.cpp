// The settings object as scripts see it so far: the uncounted reference type "Setting",
// "Setting@ g_Setting()" and the two ways a script ends the program.

#include "app/Setting.h"
#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"

namespace Core {
namespace {

Setting* ScriptGetSetting() { return &g_Setting(); }
void SettingExitGame(Setting*) { Setting::ExitGame(); }
void SettingExitGameReal(Setting*) { Setting::ExitGameReal(); }

}  // namespace

void RegisterScriptSettings(asIScriptEngine* engine) {
  RegisterUncountedType(engine, "Setting");
  CheckScriptRegistration(
      engine->RegisterGlobalFunction("Setting@ g_Setting()", asFUNCTION(ScriptGetSetting), asCALL_CDECL),
      "Setting@ g_Setting()");
  CheckScriptRegistration(
      engine->RegisterObjectMethod("Setting", "void ExitGame()", asFUNCTION(SettingExitGame), asCALL_CDECL_OBJLAST),
      "void ExitGame()", "Setting");
  CheckScriptRegistration(engine->RegisterObjectMethod("Setting", "void ExitGameReal()",
                                                       asFUNCTION(SettingExitGameReal), asCALL_CDECL_OBJLAST),
                          "void ExitGameReal()", "Setting");
}

}  // namespace Core
