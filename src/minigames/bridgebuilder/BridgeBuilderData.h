#pragma once
// CBridgeBuilderData: one bridge-builder level, the deck columns missing when the puzzle
// starts. The bridge-builder core reads it once when it builds the deck; there is no editor.
//
// File "Data//MinigameLevels//BridgeBuilder_<level>": "Level" with one empty element per
// missing column, named by the column ("<Level><3/><12/></Level>" leaves 3 and 12 out).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CBridgeBuilderData {
public:
    // The deck's columns are 0 to this, less one.
    static constexpr int kColumns = 17;
    // The column missing when the file cannot be read.
    static constexpr int kDefaultColumn = 7;
    // A level file lists at most one entry per deck column, in a few hundred bytes.
    static constexpr int kMaxEntries = kColumns;
    static constexpr std::size_t kMaxFileBytes = 16 * 1024;

    // Reads the level's file: its columns in file order (a column listed twice is there
    // twice). A file that cannot be read or parsed, is larger than kMaxFileBytes, lists more
    // than kMaxEntries entries or leaves no column to take out (a level won as it opens) is
    // reported with its path and gives the single column 7; a column outside 0 to 16, or an
    // entry that is no whole number, is left out with a line naming the file (and the entry).
    explicit CBridgeBuilderData(int level);

    std::string GetPath() const;

    int levelNumber;
    std::vector<int> columns;
};

using BridgeBuilderDataPtr = std::shared_ptr<CBridgeBuilderData>;
