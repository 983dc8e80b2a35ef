/*
 * Reads per-thread counters from the system, so both results cover the calling thread alone; a
 * failed fault query gives 0.
 */
#include "platform/os/Clock.h"

#include <ctime>

#include <sys/resource.h>

namespace Os {

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

long ThreadPageFaults() {
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0) return 0;
    return usage.ru_minflt + usage.ru_majflt;
}

}  // namespace Os
