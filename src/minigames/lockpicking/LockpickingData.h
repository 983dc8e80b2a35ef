#pragma once
// CLockpickingData: one lockpicking level as its file holds it: the board rows that carry a
// tumbler. The lockpicking core reads it when it builds the lock.
//
// File "Data//MinigameLevels//Lockpicking_<level>": one empty child of "Level" per tumbler,
// named by its row (0 the top row, 6 the bottom row):
//   <Level>
//       <5/>
//       <6/>
//   </Level>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Rows of the lockpicking board.
inline constexpr int kLockpickingRows = 7;
// A level file names at most one tumbler per row, in a few hundred bytes.
inline constexpr std::size_t kLockpickingMaxFileBytes = 16 * 1024;

class CLockpickingData {
public:
    // Reads the level's file. A row outside 0 to 6, or an entry that is no whole number, is
    // reported with the file's path and skipped; a file that cannot be read, is larger than kLockpickingMaxFileBytes,
    // names more tumblers than the board has rows (reported), or is left without a row gives the single bottom row 6.
    explicit CLockpickingData(int level);

    std::string GetPath() const;

    int levelNumber;
    // Tumbler rows in file order (a row named twice stays twice).
    std::vector<int> rows;
};

using LockpickingDataPtr = std::shared_ptr<CLockpickingData>;
