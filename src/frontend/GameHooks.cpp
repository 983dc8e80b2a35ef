/*
 * Hands the engine two callbacks, one registering the game's control types and one its match and
 * village script functions, so that the engine needs no game headers.
 */
#include "frontend/GameHooks.h"

#include "frontend/GameControlFactories.h"
#include "match3/board/MatchScriptInterface.h"
#include "script/ScriptInterface.h"
#include "ui/ControlFactory.h"
#include "village/VillageScriptInterface.h"

namespace {

void RegisterGameScriptInterface(asIScriptEngine* engine) {
    Match::RegisterMatchScriptInterface(engine);
    RegisterVillageScriptInterface(engine);
}

}  // namespace

void InstallGameHooks() {
    Core::SetGameControlFactoryRegistrar(&RegisterGameControlFactories);
    Core::SetGameScriptRegistrar(&RegisterGameScriptInterface);
}
