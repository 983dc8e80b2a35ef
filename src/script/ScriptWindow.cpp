// The window in the engine area of the script interface: "bool get_fullscreen()".

#include <SDL.h>

#include "core/RenderDevice.h"
#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"

namespace Core {
namespace {

// The window counts as fullscreen when its flags hold the fullscreen bit (desktop fullscreen
// holds it too); false without a window.
bool GetFullscreen() {
  SDL_Window* window = GetRenderWindow();
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

}  // namespace

void RegisterScriptWindow(asIScriptEngine* engine) {
  // The window-mode code may register its own query under the same declaration; only one
  // may stand.
  if (engine->GetGlobalFunctionByDecl("bool get_fullscreen()")) return;
  RegisterGenericFunction<&GetFullscreen>(engine, "bool get_fullscreen()");
}

}  // namespace Core
