// The tests' watch of fault lines (tests/FaultWatch.h): a fault line fails the test that wrote
// it unless the test expected it, and an expectation no line met fails too. The sample tests
// below run in a child run of this program, so their failures are looked at from outside.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <thread>

#include "FaultWatch.h"
#include "core/Log.h"

namespace fault_watch {

// The DISABLED_ prefix keeps the samples out of a normal run, where those meant to fail would fail
// the whole program.
TEST(FaultWatchSamples, DISABLED_AnUnexpectedLine) { Core::LogFault("Can't find surface sample_missing\n"); }

TEST(FaultWatchSamples, DISABLED_AnUnexpectedLineFromAnotherThread) {
    // Joined before the body ends, so the line is written while this sample is still the running
    // test.
    std::thread([] { Core::LogSdlFault("Could not read sample_thread.xml"); }).join();
}

TEST(FaultWatchSamples, DISABLED_AnExpectedLine) {
    const ExpectFault missing("surface sample_expected");
    Core::LogFault("Can't find surface sample_expected\n");
    Core::LogFault("Can't find surface sample_expected\n");
    // One expectation covers each line that holds its text: both lines count, and neither fails
    // the sample.
    EXPECT_EQ(missing.Heard(), 2);
}

TEST(FaultWatchSamples, DISABLED_ALineBeforeItsExpectation) {
    Core::LogFault("Can't find surface sample_before\n");
    // The sample passes, so an expectation also covers lines its test wrote before it was made.
    const ExpectFault missing("sample_before");
}

TEST(FaultWatchSamples, DISABLED_AnExpectationNoLineMet) { const ExpectFault missing("sample_never_written"); }

TEST(FaultWatchSamples, DISABLED_ALineAfterItsExpectationEnded) {
    {
        const ExpectFault missing("sample_late");
        Core::LogFault("Can't find surface sample_late\n");
    }
    // This line holds "sample_late" too; it fails only because the expectation ended with the
    // inner scope. The added "again" tells its report from the covered line's.
    Core::LogFault("Can't find surface sample_late again\n");
}

TEST(FaultWatchSamples, DISABLED_AnExpectedScriptException) {
    const ExpectFault exception("Desc: Divide by zero");
    // Only the first line holds the expected text; the Func, Modl, Sect and Line lines pass as the
    // rest of the same exception.
    for (const char* line : {"Desc: Divide by zero", "Func: bool test()", "Modl: m", "Sect: m.script", "Line: 2"})
        Core::LogSdlFault("%s", line);
}

TEST(FaultWatchSamples, DISABLED_AScriptExceptionNotExpected) {
    const ExpectFault other("Desc: Divide by zero");
    Core::LogSdlFault("Desc: Divide by zero");
    Core::LogSdlFault("Desc: Null pointer access");
    // The expected exception ended at the second Desc, so this line belongs to one nobody expected
    // and is reported.
    Core::LogSdlFault("Func: bool test()");
}

TEST(FaultWatchSamples, DISABLED_PlainLinesOnly) { Core::LogPrint("Loading sample_plain\n"); }

// Runs the samples in a child run of this program; its whole output.
std::string RunSamples() {
    char self[4096] = {};
    // readlink writes no terminating zero; the zeroed buffer and the byte held back supply it.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return "";
    // The filter leaves out the FaultWatch suite, or the child would start a child of its own
    // without end. 2>&1 is needed because popen reads only standard output.
    const std::string command = std::string(self) +
                                " --gtest_also_run_disabled_tests --gtest_filter='FaultWatchSamples.*'"
                                " --gtest_shuffle=0 --gtest_repeat=1 2>&1";
    std::string output;
    FILE* child = popen(command.c_str(), "r");
    if (!child) return "";
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), child)) output += buffer.data();
    // The exit status is not used: samples fail by design, so the verdicts are read from the
    // output.
    pclose(child);
    return output;
}

TEST(FaultWatch, AFaultLineFailsTheTestThatWroteItUnlessItWasExpected) {
    const std::string output = RunSamples();
    // An empty output, as when the child could not start, stops here instead of failing every case
    // below.
    ASSERT_NE(output.find("FaultWatchSamples"), std::string::npos) << output;
    const struct {
        const char* sample;
        bool fails;
        const char* message;  // in the output when it fails
    } cases[] = {
        {"AnUnexpectedLine", true, "the code reported a fault: [fault] Can't find surface sample_missing"},
        {"AnUnexpectedLineFromAnotherThread", true,
         "the code reported a fault: [fault] Could not read sample_thread.xml"},
        {"AnExpectedLine", false, ""},
        {"ALineBeforeItsExpectation", false, ""},
        {"AnExpectationNoLineMet", true, "no fault line holding \"sample_never_written\" came"},
        {"ALineAfterItsExpectationEnded", true,
         "the code reported a fault: [fault] Can't find surface sample_late again"},
        {"AnExpectedScriptException", false, ""},
        {"AScriptExceptionNotExpected", true, "the code reported a fault: [fault] Func: bool test()"},
        {"PlainLinesOnly", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        const std::string name = std::string("FaultWatchSamples.DISABLED_") + c.sample;
        const std::string verdict = c.fails ? "[  FAILED  ] " : "[       OK ] ";
        // The " (" before the time ends the name: without it "AnUnexpectedLine" would also match
        // "AnUnexpectedLineFromAnotherThread".
        EXPECT_NE(output.find(verdict + name + " ("), std::string::npos) << output;
        if (c.fails) {
            EXPECT_NE(output.find(c.message), std::string::npos) << output;
        }
    }
}

}  // namespace fault_watch
