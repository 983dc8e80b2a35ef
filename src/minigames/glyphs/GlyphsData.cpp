#include "minigames/glyphs/GlyphsData.h"

#include <string>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/StringUtils.h"
#include "minigames/MinigameLevelFile.h"

CGlyphsData::CGlyphsData(int level) : level(level) {
    CMinigameLevelFile file;
    const std::string path = GetPath();
    int w = 0, h = 0;
    if (!file.Read(path) || !file.GetInt(file.GetRoot(), "width", w) || !file.GetInt(file.GetRoot(), "height", h)) {
        UseDefault();
        return;
    }
    // The grid is laid out in a fixed play area; a size it cannot show (or no size at all)
    // would build no grid or one that runs off the screen.
    if (w <= 0 || h <= 0 || w > kMaxWidth || h > kMaxHeight) {
        Core::LogFault("Glyphs level %s: size %d x %d is outside 1 x 1 .. %d x %d, the empty level is used\n",
                       path.c_str(), w, h, kMaxWidth, kMaxHeight);
        UseDefault();
        return;
    }
    // A short list leaves the remaining cells empty; a long one is cut to the grid, and the
    // editor keeps the file (its save would drop the cells cut off).
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (file.GetChildren().size() > count) {
        partlyRead = ToString<int>(int(file.GetChildren().size()), -1) + " cells for a grid of " +
                     ToString<int>(int(count), -1) + "; the cells past the grid are not shown";
        Core::LogFault("Glyphs level %s: %s\n", path.c_str(), partlyRead.c_str());
        file.GetChildren().resize(count);
    }
    // A cell that is no whole number would shift every cell after it: the level is refused.
    int refused = 0;
    std::vector<int> read = file.GetEntries(&refused);
    if (refused > 0) {
        Core::LogFault("Glyphs level %s: %d cells are no whole number, the empty level is used\n", path.c_str(),
                       refused);
        Core::LogFault("Could not read %s\n", path.c_str());
        partlyRead.clear();
        UseDefault();
        return;
    }
    width = w;
    height = h;
    cells = std::move(read);
    cells.resize(count, 0);
}

void CGlyphsData::UseDefault() {
    builtIn = true;
    width = kDefaultSize;
    height = kDefaultSize;
    cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

std::string CGlyphsData::GetPath() const { return GetMinigameLevelPath(kGlyphsLevelPrefix, level); }

bool CGlyphsData::Save() const {
    CMinigameLevelFile file;
    file.GetRoot().SetAttribute("width", width);
    file.GetRoot().SetAttribute("height", height);
    for (int value : cells) file.AddEntry(value);
    return file.Write(GetPath());
}
