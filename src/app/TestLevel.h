#pragma once
// The command-line argument "level=N": N becomes the current profile's level and the
// test level is the map "data/levels/level_N.tmx".

#include <string>

struct TestLevel {
    bool valid = false;   // false: the test-level text is cleared, the profile untouched
    int level = 0;        // atoi of the number
    std::string mapPath;  // "data/levels/level_" + number + ".tmx"
};

// Splits the text at every "="; a first piece "level" (exactly) and a second piece make a
// test level. Pieces after the second are ignored.
TestLevel ParseTestLevel(const std::string& text);
