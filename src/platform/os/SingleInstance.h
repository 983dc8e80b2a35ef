#pragma once
// Only one copy of the game runs at a time: the first copy holds an exclusive lock on a
// file named "Stonerow" in $XDG_RUNTIME_DIR (else the temp folder) for its whole run.

namespace Os {

// True when another copy holds the lock. Otherwise this process takes the lock, keeps it
// until it ends, and the answer is false. A lock file that cannot be opened at all does not
// stop the game (false).
bool IsAnotherInstanceRunning();

}  // namespace Os
