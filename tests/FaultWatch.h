#pragma once
// Every fault line (Core::LogFault: a missing file, a file that did not load, a script error)
// that the code under test writes while a test runs fails that test, named in the failure.
// A test that provokes a fault on purpose declares the line it expects, for as long as it
// expects it:
//
//     const ExpectFault missing("Can't find surface NoSuchSurface");
//     ... code that writes "[fault] Can't find surface NoSuchSurface" ...
//
// A line holding the text, written while the expectation lives (or before it, in the same
// test), is accepted; when the expectation ends and no such line came, the test fails. A
// script exception writes five lines ("Desc: ..." then "Func:", "Modl:", "Sect:", "Line:"): the
// four after an accepted "Desc:" line are accepted with it. The watch is installed in every
// test program by the tests' own main.

#include <initializer_list>
#include <string>
#include <vector>

class ExpectFault {
public:
    explicit ExpectFault(std::string text);
    // Several lines at once: each text must be met by a line.
    explicit ExpectFault(std::initializer_list<std::string> texts);
    ~ExpectFault();
    ExpectFault(const ExpectFault&) = delete;
    ExpectFault& operator=(const ExpectFault&) = delete;

    // How many fault lines this expectation has accepted so far.
    int Heard() const;

private:
    std::vector<std::string> texts_;
};

// The fault lines heard in the running test so far, with their mark, in the order they came.
std::vector<std::string> HeardFaults();

// Puts the watch in place; the tests' main (TestMain.cpp) calls it once.
void InstallFaultWatch();
