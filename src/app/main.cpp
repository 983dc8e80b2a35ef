// Entry point: one copy at a time, one application object.
#include <SDL.h>

#include "app/Application.h"
#include "app/Setting.h"
#include "frontend/GameControlFactories.h"
#include "match3/board/MatchScriptInterface.h"
#include "platform/os/SingleInstance.h"
#include "script/ScriptInterface.h"
#include "ui/ControlFactory.h"

int main(int argc, char** argv) {
    if (Os::IsAnotherInstanceRunning()) return 0;
    // The entry point ties the game to the engine: the factory learns the game's types and
    // the script interface the board's.
    Core::SetGameControlFactoryRegistrar(&RegisterGameControlFactories);
    Core::SetGameScriptRegistrar(&Match::RegisterMatchScriptInterface);
    int result = 0;
    {
        Application application;
        if (argc > 1) g_Setting().GetTestLevelName() = argv[1];
        result = application.Run();
    }
    return result;
}
