#pragma once
// CMoveWaterData: one move-water level as its file holds it: the board size (border ring
// included) and, for every inner cell in column order, the cell's type and the six side
// values of its pipe. The puzzle reads it when it builds its board; the level editor
// refills it and saves.
//
// File "Data//MinigameLevels//MoveWater_<level>":
//   <Level w="7" h="7">
//       <Item t="0" m0="-1" m1="2" m2="-1" m3="-1" m4="2" m5="-1"/>   one per inner cell
//   </Level>
// Item k is inner cell (1 + k div 5, 1 + k mod 5). Every child of "Level" is read as an item
// whatever its name; the writer names them "Item".
//
// Cell types: -1 no cell, 0 movable pipe, 1 fixed pipe. Side values: -1 closed, 0 to 3 a
// water colour, 4 an outlet. A level with other values is refused.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CMinigameLevelFile;
struct MinigameLevelElement;

// What a level holds, for the reader, the puzzle and the editor alike. The board is 7 by 7
// cells (border ring included), the one the puzzle lays out under its six falls and the
// editor edits: a level gives w = h = 7 and one item per inner cell (25). A level file lists
// at most one item per cell of the board and is a few kilobytes.
inline constexpr int kMoveWaterBoardSize = 7;
inline constexpr int kMoveWaterInnerCells = (kMoveWaterBoardSize - 2) * (kMoveWaterBoardSize - 2);
inline constexpr int kMoveWaterMaxItems = kMoveWaterBoardSize * kMoveWaterBoardSize;
inline constexpr std::size_t kMoveWaterMaxFileBytes = 64 * 1024;

class CMoveWaterItemData {
public:
    CMoveWaterItemData() = default;
    CMoveWaterItemData(int t, int m0, int m1, int m2, int m3, int m4, int m5) : t(t), m{m0, m1, m2, m3, m4, m5} {}

    // Reads "t" and "m0" to "m5"; false (reported through the file) when one is missing.
    bool ReadXml(const CMinigameLevelFile& file, const MinigameLevelElement& element);
    // Appends an "Item" with "t", "m0" to "m5" in this order.
    void Save(CMinigameLevelFile& file) const;

    int t = 0;
    int m[6] = {-1, -1, -1, -1, -1, -1};
};

using MoveWaterItemDataPtr = std::shared_ptr<CMoveWaterItemData>;

class CMoveWaterData {
public:
    // Reads the level's file. A file that cannot be read, is larger than
    // kMoveWaterMaxFileBytes, is not well-formed, lacks "Level" or an attribute, gives a w or
    // h other than kMoveWaterBoardSize, holds fewer than kMoveWaterInnerCells items or more
    // than kMoveWaterMaxItems, or a value CheckValues refuses, is reported with its path and the
    // built-in level is used: 7 x 7 with 36 movable pipes whose sides are all closed.
    explicit CMoveWaterData(int level);
    // The same from a file of any name (a level a tool or test looks at); the level number is
    // -1 and Save writes back to that file.
    explicit CMoveWaterData(const std::string& path);

    // Writes w, h and the items as the file above (the editor writes one item per inner cell
    // of its 7 x 7 board). False (reported) when it could not be written; the old file then
    // stays as it was.
    bool Save() const;
    std::string GetPath() const;
    // Whether every item's type (-1 no cell to 1 fixed pipe) and side values (-1 closed to 4
    // outlet) are among the board's: empty when they are; otherwise the first fault, naming
    // the item and the field.
    std::string CheckValues() const;

    int level;
    int w = kMoveWaterBoardSize;
    int h = kMoveWaterBoardSize;
    std::vector<MoveWaterItemDataPtr> items;
    // Whether the file was refused and the built-in level stands in its place.
    bool builtIn = false;

private:
    void Load();
    bool Read();
    void UseDefault();

    std::string m_path;
};

using MoveWaterDataPtr = std::shared_ptr<CMoveWaterData>;
