/*
 * Collects the fault lines logged while a GoogleTest test runs and fails the test for those left
 * unaccepted at its end. The listener empties the shared watch and hooks Hear into the log at test
 * start, and Hear stores each line and marks it accepted when it holds a live expectation's text.
 * ExpectFault adds its texts to the same watch and withdraws them when destroyed, failing the test
 * for a text that was never met. One mutex guards the watch, and failures are raised only after it
 * is released.
 */
#include "FaultWatch.h"

#include <gtest/gtest.h>

#include <mutex>

#include "core/Log.h"

namespace {

struct Expectation {
    // Serves only as an identity: the destructor and Heard() pick out their own entries by this
    // address, one entry per text.
    const ExpectFault* owner;
    std::string text;
    int heard;
};

struct HeardLine {
    std::string text;
    bool accepted;
};

// What the running test has heard and expects; the log calls in on whichever thread wrote
// the line.
struct Watch {
    std::mutex mutex;
    bool testRunning = false;
    std::vector<HeardLine> lines;
    std::vector<Expectation> expectations;
};

Watch& TheWatch() {
    static Watch watch;
    return watch;
}

bool IsExceptionTail(const std::string& line) {
    for (const char* part : {"] Func: ", "] Modl: ", "] Sect: ", "] Line: "})
        if (line.find(part) != std::string::npos) return true;
    return false;
}

void Hear(void*, const char* line) {
    Watch& watch = TheWatch();
    std::lock_guard<std::mutex> lock(watch.mutex);
    if (!watch.testRunning) return;
    HeardLine heard{line, false};
    // There is no early exit, so a line counts for every expectation whose text it holds.
    for (Expectation& expected : watch.expectations) {
        if (heard.text.find(expected.text) == std::string::npos) continue;
        ++expected.heard;
        heard.accepted = true;
    }
    // The rest of a script exception's lines go with its accepted first line.
    if (!heard.accepted && !watch.lines.empty() && watch.lines.back().accepted && IsExceptionTail(heard.text)) {
        // Acceptance passes down one line at a time: an accepted "Desc:" line admits "Func:",
        // which then admits "Modl:". After an accepted line of any other kind, a tail line stays
        // unaccepted.
        const HeardLine& before = watch.lines.back();
        heard.accepted = before.text.find("] Desc: ") != std::string::npos || IsExceptionTail(before.text);
    }
    watch.lines.push_back(std::move(heard));
}

class FaultListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        Watch& watch = TheWatch();
        {
            std::lock_guard<std::mutex> lock(watch.mutex);
            watch.testRunning = true;
            watch.lines.clear();
            watch.expectations.clear();
        }
        Core::SetFaultListener(&Hear, nullptr);
    }

    // Runs before the result printer's own end of the test (the listeners end in the reverse
    // order of their start), so the failures below still count for the test.
    void OnTestEnd(const ::testing::TestInfo&) override {
        Core::SetFaultListener(nullptr, nullptr);
        Watch& watch = TheWatch();
        std::vector<std::string> unexpected;
        {
            std::lock_guard<std::mutex> lock(watch.mutex);
            // A Hear call still waiting for the mutex then drops its line.
            watch.testRunning = false;
            for (const HeardLine& line : watch.lines)
                if (!line.accepted) unexpected.push_back(line.text);
            watch.lines.clear();
        }
        for (const std::string& line : unexpected) ADD_FAILURE() << "the code reported a fault: " << line;
    }
};

}  // namespace

ExpectFault::ExpectFault(std::string text) : ExpectFault({std::move(text)}) {}

ExpectFault::ExpectFault(std::initializer_list<std::string> texts) : texts_(texts) {
    Watch& watch = TheWatch();
    std::lock_guard<std::mutex> lock(watch.mutex);
    for (const std::string& text : texts_) {
        Expectation expected{this, text, 0};
        for (HeardLine& line : watch.lines) {
            if (line.text.find(text) == std::string::npos) continue;
            line.accepted = true;
            // Lines heard earlier count too, so the destructor does not report this text as unmet.
            ++expected.heard;
        }
        watch.expectations.push_back(std::move(expected));
    }
    for (size_t i = 1; i < watch.lines.size(); ++i)
        if (!watch.lines[i].accepted && watch.lines[i - 1].accepted && IsExceptionTail(watch.lines[i].text))
            watch.lines[i].accepted = true;
}

ExpectFault::~ExpectFault() {
    std::vector<std::string> unmet;
    {
        Watch& watch = TheWatch();
        std::lock_guard<std::mutex> lock(watch.mutex);
        for (auto it = watch.expectations.begin(); it != watch.expectations.end();) {
            if (it->owner != this) {
                ++it;
                continue;
            }
            if (it->heard == 0) unmet.push_back(it->text);
            it = watch.expectations.erase(it);
        }
    }
    for (const std::string& text : unmet) ADD_FAILURE() << "no fault line holding \"" << text << "\" came";
}

// Sums over this object's texts, so a line holding two of them counts twice, while a line accepted
// only as an exception's tail adds nothing.
int ExpectFault::Heard() const {
    Watch& watch = TheWatch();
    std::lock_guard<std::mutex> lock(watch.mutex);
    int heard = 0;
    for (const Expectation& expected : watch.expectations)
        if (expected.owner == this) heard += expected.heard;
    return heard;
}

std::vector<std::string> HeardFaults() {
    Watch& watch = TheWatch();
    std::lock_guard<std::mutex> lock(watch.mutex);
    std::vector<std::string> lines;
    for (const HeardLine& line : watch.lines) lines.push_back(line.text);
    return lines;
}

// GoogleTest takes ownership of the listener. Appending places it after the default printer, which
// gives the end order OnTestEnd relies on.
void InstallFaultWatch() { ::testing::UnitTest::GetInstance()->listeners().Append(new FaultListener); }
