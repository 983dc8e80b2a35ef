// Entry point of the game: a save folder, one copy at a time over it, the game's hooks in the
// engine, one application object.
#include "app/Application.h"
#include "app/Setting.h"
#include "core/Log.h"
#include "frontend/GameHooks.h"
#include "platform/os/SaveFolder.h"
#include "platform/os/SingleInstance.h"
#include "platform/os/StartMessage.h"

#include <cstdio>
#include <string>

namespace {

// On the terminal and in the log alike.
void Tell(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    Core::LogPrint("%s\n", line.c_str());
}

// A line that ends the start: told as above, and in a window where a display exists.
void TellAndEnd(const std::string& line) {
    Tell(line);
    Os::ShowStartMessage(line);
}

}  // namespace

int main(int argc, char** argv) {
    std::string refused;
    const std::string saveFolder = Os::MakeSaveFolder(&refused);
    if (saveFolder.empty()) {
        // Without a save folder every save would be lost, or land somewhere nobody looks.
        TellAndEnd("No save folder can be made: " + refused + ". The game does not start without one.");
        return 1;
    }
    if (!refused.empty())
        Tell("The save folder " + refused + " cannot be used: the profiles are kept in " + saveFolder);
    std::string lockError;
    long holder = 0;
    switch (Os::TakeInstanceLock(saveFolder, &lockError, &holder)) {
        case Os::InstanceLock::HeldByAnother:
            TellAndEnd("Stonerow is already running over " + saveFolder + " (process " +
                       (holder > 0 ? std::to_string(holder) : std::string("unknown")) + " holds " +
                       Os::InstanceLockPath(saveFolder) + ")");
            return 0;
        case Os::InstanceLock::Failed:
            // Without the lock another copy could write the same profiles: never run blind.
            TellAndEnd(lockError);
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
