/*
 * Collects timings and counts into one process-wide list, merging reports that share the same text
 * and detail into a single entry. Spans report when they close, so a nested span's entry is
 * normally created before its parent's.
 */
#include "core/FrameProfile.h"

#include <cstring>

#include "platform/os/Clock.h"

namespace Core::FrameProfile {
namespace {

struct State {
    bool enabled = false;
    std::vector<Entry> entries;
};

State& TheState() {
    static State state;
    return state;
}

// Linear search that tries the cheap pointer match before comparing text. The returned reference
// holds only until the next entry is appended, since growth can move the vector; `what` is stored
// uncopied and must outlive the record.
Entry& EntryFor(const char* what, std::string_view detail) {
    std::vector<Entry>& entries = TheState().entries;
    for (Entry& e : entries)
        if ((e.what == what || std::strcmp(e.what, what) == 0) && e.detail == detail) return e;
    entries.push_back(Entry{what, std::string(detail), 0.0, 0.0, 0});
    return entries.back();
}

}  // namespace

void SetEnabled(bool on) {
    TheState().enabled = on;
    TheState().entries.clear();
}

bool Enabled() { return TheState().enabled; }

void BeginFrame() { TheState().entries.clear(); }

const std::vector<Entry>& Entries() { return TheState().entries; }

const Entry* Find(const char* what, std::string_view detail) {
    for (const Entry& e : TheState().entries)
        if (std::strcmp(e.what, what) == 0 && e.detail == detail) return &e;
    return nullptr;
}

void Count(const char* what, int n, std::string_view detail) {
    if (!Enabled()) return;
    EntryFor(what, detail).count += n;
}

void Add(const char* what, double ms, int n, std::string_view detail) {
    // With ms 0 and n 2 the count still grows by 2; only a report lacking both is dropped.
    if (!Enabled() || (ms <= 0.0 && n == 0)) return;
    Entry& e = EntryFor(what, detail);
    e.ms += ms;
    e.count += n;
}

double ThreadCpuMs() { return Os::ThreadCpuMs(); }

Span::~Span() {
    // A span begun while the profile was off has no start time, so switching on midway must not
    // record it.
    if (!on_ || !Enabled()) return;
    Entry& e = EntryFor(what_, detail_);
    e.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    e.cpuMs += ThreadCpuMs() - cpuStart_;
    ++e.count;
}

}  // namespace Core::FrameProfile
