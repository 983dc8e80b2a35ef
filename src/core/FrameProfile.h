#pragma once
// Where one pass of the main loop spends its main-thread time, for measuring runs: named
// spans (the update, the drawing, each layer, each board strategy, a level's build) and
// counts of what happened (matches, cells cleared, board values), recorded while the profile
// is switched on. Off by default: then a span costs one test of a flag and records nothing.
//
// The auto-player switches it on for its every-frame measurement, empties it before each
// pass (BeginFrame) and, for a pass that ran long, writes its entries next to the frame's
// time. Spans nest: each entry holds the time inside its own span, children included. A span
// measures both the wall time and the calling thread's processor time: a span whose wall
// time is mostly waiting (for the driver's threads, for the machine) shows it.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace Core::FrameProfile {

struct Entry {
    const char* what = "";  // a static text: "update", "layer update", "strategy", ...
    std::string detail;     // which one: the layer's name, the strategy's type; may be empty
    double ms = 0.0;        // time inside the spans of this entry during the pass
    double cpuMs = 0.0;     // of it, the calling thread's processor time (spans only)
    int count = 0;          // spans closed, or the sum of the counts reported
};

void SetEnabled(bool on);
bool Enabled();

// Empties the record for the next pass.
void BeginFrame();
const std::vector<Entry>& Entries();
// The pass's entry, null when it recorded none.
const Entry* Find(const char* what, std::string_view detail = {});

// Adds `n` to the count of an event of the pass ("matched cells", ...).
void Count(const char* what, int n = 1, std::string_view detail = {});

// Adds time measured elsewhere (`ms`, `n` more to the count) to the entry; nothing for
// no time and no count.
void Add(const char* what, double ms, int n = 1, std::string_view detail = {});

// The calling thread's processor time so far, in ms.
double ThreadCpuMs();

// Adds the time from its construction to its destruction to the entry (`what`, `detail`).
class Span {
public:
    // `detail` is copied only while the profile is on.
    explicit Span(const char* what, std::string_view detail = {}) : on_(Enabled()) {
        if (!on_) return;
        what_ = what;
        detail_ = detail;
        start_ = std::chrono::steady_clock::now();
        cpuStart_ = ThreadCpuMs();
    }
    ~Span();
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;

private:
    bool on_;
    const char* what_ = nullptr;
    std::string detail_;
    std::chrono::steady_clock::time_point start_;
    double cpuStart_ = 0.0;
};

}  // namespace Core::FrameProfile
