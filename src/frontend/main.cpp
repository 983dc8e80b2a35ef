// Entry point of the game: one copy at a time, the game's hooks in the engine, one application
// object.
#include "app/Application.h"
#include "app/Setting.h"
#include "frontend/GameHooks.h"
#include "platform/os/SingleInstance.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string lockError;
    switch (Os::TakeInstanceLock(&lockError)) {
        case Os::InstanceLock::HeldByAnother:
            return 0;
        case Os::InstanceLock::Failed:
            // Without the lock another copy could write the same profiles: never run blind.
            std::fprintf(stderr, "%s\n", lockError.c_str());
            return 1;
        case Os::InstanceLock::Taken:
            break;
    }
    InstallGameHooks();
    int result = 0;
    {
        Application application;
        if (argc > 1) g_Setting().GetTestLevelName() = argv[1];
        result = application.Run();
    }
    return result;
}
