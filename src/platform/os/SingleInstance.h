#pragma once
// Only one copy of the game runs at a time over one save folder: the first copy holds an
// exclusive lock on the file "Stonerow" in the save folder for its whole run, so every start
// that would write the same profiles meets it, whatever else its environment says. The file
// holds the process id of the copy that holds the lock.

#include <string>

namespace Os {

enum class InstanceLock {
    Taken,          // this process holds the lock until it ends
    HeldByAnother,  // another copy runs over this save folder
    Failed,         // the lock file could not be opened or locked; the reason is in `error`
};

// The lock file's path for a save folder (ending in '/').
std::string InstanceLockPath(const std::string& saveFolder);

// Takes the lock of the save folder (again Taken once this process holds it). A lock that
// cannot be taken for any reason but another copy's is Failed, never taken as "no other
// copy". When another copy holds it, `holder` receives that copy's process id (0 when it has
// not written it yet).
InstanceLock TakeInstanceLock(const std::string& saveFolder, std::string* error = nullptr, long* holder = nullptr);

}  // namespace Os
