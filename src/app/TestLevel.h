#pragma once
// The command-line argument "level=N": N becomes the current profile's level and the
// test level is the map "data/levels/level_N.tmx".

#include <string>

struct TestLevel {
    bool valid = false;   // false: the test-level text is cleared, the profile untouched
    int level = 0;        // the number, 1 or more
    std::string mapPath;  // "data/levels/level_" + number + ".tmx"
};

// Splits the text at every "="; a first piece "level" (exactly) and a second piece that is
// a whole positive number (decimal digits only, within int) make a test level. Pieces
// after the second are ignored; anything else is no test level.
TestLevel ParseTestLevel(const std::string& text);
