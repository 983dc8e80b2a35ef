#include "minigames/bridgebuilder/BridgeBuilderData.h"

#include "core/Log.h"
#include "minigames/MinigameLevelFile.h"

CBridgeBuilderData::CBridgeBuilderData(int level) : levelNumber(level) {
    CMinigameLevelFile file;
    const std::string path = GetPath();
    if (!file.Read(path, kMaxFileBytes)) {
        columns.push_back(kDefaultColumn);
        return;
    }
    if (file.GetChildren().size() > size_t(kMaxEntries)) {
        Core::LogFault(
            "BridgeBuilder level %s lists %zu columns, more than the deck's %d; the built-in level is used\n",
            path.c_str(), file.GetChildren().size(), kMaxEntries);
        columns.push_back(kDefaultColumn);
        return;
    }
    // An entry that is no whole number is reported and skipped, as one off the deck is.
    for (int column : file.GetEntries()) {
        // The deck has no tile to take out there.
        if (column < 0 || column >= kColumns) {
            Core::LogFault("BridgeBuilder level %s: column %d is outside 0 to %d and is skipped\n", path.c_str(),
                           column, kColumns - 1);
            continue;
        }
        columns.push_back(column);
    }
    // A deck without a gap is built already: the puzzle would open solved.
    if (columns.empty()) {
        Core::LogFault(
            "BridgeBuilder level %s names no gap in the deck, so it would open solved; the built-in level is "
            "used\n",
            path.c_str());
        columns.push_back(kDefaultColumn);
    }
}

std::string CBridgeBuilderData::GetPath() const { return GetMinigameLevelPath(kBridgeBuilderLevelPrefix, levelNumber); }
