#pragma once
// Clocks the engine measures its own work with.

namespace Os {

// The calling thread's processor time so far, in milliseconds.
double ThreadCpuMs();
// The page faults the calling thread has taken so far (minor and major): each first touch of
// a fresh page of memory is one.
long ThreadPageFaults();

}  // namespace Os
