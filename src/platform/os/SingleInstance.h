#pragma once
// Only one copy of the game runs at a time for each user: the first copy holds an exclusive
// lock on a file for its whole run. The file is "Stonerow" in the user's $XDG_RUNTIME_DIR,
// else "Stonerow-<uid>" in the temp folder ($TMPDIR, else /tmp), so users never share it.

#include <string>

namespace Os {

enum class InstanceLock {
    Taken,          // this process holds the lock until it ends
    HeldByAnother,  // another copy of this user's runs
    Failed,         // the lock file could not be opened or locked; the reason is in `error`
};

// The lock file's path for this user.
std::string InstanceLockPath();

// Takes the lock (again Taken once this process holds it). A lock that cannot be taken for
// any reason but another copy's is Failed, never taken as "no other copy".
InstanceLock TakeInstanceLock(std::string* error = nullptr);

}  // namespace Os
