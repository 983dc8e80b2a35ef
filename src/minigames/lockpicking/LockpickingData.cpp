#include "minigames/lockpicking/LockpickingData.h"

#include "core/Log.h"
#include "minigames/MinigameLevelFile.h"

CLockpickingData::CLockpickingData(int level) : levelNumber(level) {
    CMinigameLevelFile file;
    const std::string path = GetPath();
    const bool read = file.Read(path, kLockpickingMaxFileBytes);
    if (read && file.GetChildren().size() > size_t(kLockpickingRows)) {
        Core::LogFault("Lockpicking level %s names %zu tumblers for %d rows; the built-in level is used\n",
                       path.c_str(), file.GetChildren().size(), kLockpickingRows);
    } else if (read) {
        // An entry that is no whole number is reported and skipped, as one off the board is.
        for (const int row : file.GetEntries()) {
            // The core keeps one entry per board row; a row beyond the board has nowhere to go.
            if (row < 0 || row >= kLockpickingRows) {
                Core::LogFault("Lockpicking level %s : tumbler row %d lies outside 0 to 6 and is skipped\n",
                               path.c_str(), row);
                continue;
            }
            rows.push_back(row);
        }
    }
    if (rows.empty()) rows.push_back(kLockpickingRows - 1);
}

std::string CLockpickingData::GetPath() const { return GetMinigameLevelPath(kLockpickingLevelPrefix, levelNumber); }
