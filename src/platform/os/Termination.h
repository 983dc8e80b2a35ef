#pragma once
// Termination signals (SIGTERM, SIGINT, SIGHUP: a logout, `kill`, Ctrl+C) end the game the way
// its own exit does, with the profiles saved, and never as a quit request that a profile
// could answer with "Leave Stonerow?".

namespace Os {

// Installs the handlers (and keeps SDL from installing its own, which would turn the signals
// into ordinary quit requests). Call before SDL starts.
void CatchTerminationSignals();

// True once after a termination signal arrived (the request is cleared by the call).
bool TakeTerminationRequest();

// Whether a termination signal arrived that the loop has not taken yet (the request stays).
// Code that waits on other threads looks here, so that it never holds the shutdown.
bool TerminationPending();

}  // namespace Os
