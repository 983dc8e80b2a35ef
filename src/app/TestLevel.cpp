#include "app/TestLevel.h"

#include <cstdlib>

#include "core/StringUtils.h"

TestLevel ParseTestLevel(const std::string& text) {
    TestLevel result;
    if (text.empty()) return result;
    const std::vector<std::string> pieces = Core::SplitString(text, "=", -1);
    if (pieces.size() > 1 && pieces[0] == "level") {
        result.valid = true;
        result.level = std::atoi(pieces[1].c_str());
        result.mapPath = "data/levels/level_" + pieces[1] + ".tmx";
    }
    return result;
}
