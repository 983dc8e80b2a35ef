#include "frontend/GameHooks.h"

#include "frontend/GameControlFactories.h"
#include "match3/board/MatchScriptInterface.h"
#include "script/ScriptInterface.h"
#include "ui/ControlFactory.h"

void InstallGameHooks() {
    Core::SetGameControlFactoryRegistrar(&RegisterGameControlFactories);
    Core::SetGameScriptRegistrar(&Match::RegisterMatchScriptInterface);
}
