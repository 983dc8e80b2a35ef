#pragma once
// Clocks the engine measures its own work with.

namespace Os {

// The calling thread's processor time so far, in milliseconds.
double ThreadCpuMs();

}  // namespace Os
