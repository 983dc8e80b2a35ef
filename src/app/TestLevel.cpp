#include "app/TestLevel.h"

#include <climits>

#include "core/StringUtils.h"

namespace {

// The number of a test level: digits only, at least one, greater than 0 and within int.
// Anything else (a sign, blanks, letters, 0, an overflowing value) gives 0.
int ParseLevelNumber(const std::string& text) {
    if (text.empty()) return 0;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return 0;
    }
    return static_cast<int>(value);
}

}  // namespace

TestLevel ParseTestLevel(const std::string& text) {
    TestLevel result;
    if (text.empty()) return result;
    const std::vector<std::string> pieces = Core::SplitString(text, "=", -1);
    if (pieces.size() > 1 && pieces[0] == "level") {
        const int level = ParseLevelNumber(pieces[1]);
        if (level <= 0) return result;
        result.valid = true;
        result.level = level;
        // Built from the number, never from the raw text.
        result.mapPath = "data/levels/level_" + std::to_string(level) + ".tmx";
    }
    return result;
}
