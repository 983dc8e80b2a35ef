// Entry point of the game: one copy at a time, the game's hooks in the engine, one application
// object.
#include "app/Application.h"
#include "app/Setting.h"
#include "frontend/GameHooks.h"
#include "platform/os/SingleInstance.h"

int main(int argc, char** argv) {
    if (Os::IsAnotherInstanceRunning()) return 0;
    InstallGameHooks();
    int result = 0;
    {
        Application application;
        if (argc > 1) g_Setting().GetTestLevelName() = argv[1];
        result = application.Run();
    }
    return result;
}
