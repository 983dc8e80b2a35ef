#pragma once
// CGlyphsData: one glyphs level as its file holds it, the grid size and the cell values row
// by row (index = row x width + column; 1 is part of the picture, anything else empty). The
// glyphs core reads it when it builds a level; the editor fills it from the grid and saves.
//
// File "Data//MinigameLevels//Glyphs_<level>": "Level" with the attributes "width" and
// "height" (in that order) and one empty element per cell, named by its value.

#include <memory>
#include <string>
#include <vector>

class CGlyphsData {
public:
    // The play area takes at most this many columns and rows.
    static constexpr int kMaxWidth = 20;
    static constexpr int kMaxHeight = 10;
    // The default level: an empty 10 x 10 picture.
    static constexpr int kDefaultSize = 10;

    // Reads the level's file. A file that cannot be read, lacks "width" or "height", or gives
    // a size of 0 or less or beyond the play area, or a cell (within the grid) whose entry is
    // no whole number, is reported and the default level used; missing cells are empty (0),
    // extra cells are dropped (reported, and named in partlyRead).
    explicit CGlyphsData(int level);

    // Writes "width", "height" and one element per entry of `cells` through the shared
    // level-file writer. False (reported) when the file could not be written; the old file
    // then stays as it was.
    bool Save() const;
    // The file this level reads and writes.
    std::string GetPath() const;

    int level;
    std::vector<int> cells;
    int width = kDefaultSize;
    int height = kDefaultSize;
    // Whether the default level stands in place of the file (none, or one refused).
    bool builtIn = false;
    // Why the file was read only in part (cells beyond the grid); empty when it was read
    // whole. The editor does not write over such a file.
    std::string partlyRead;

private:
    void UseDefault();
};

using GlyphsDataPtr = std::shared_ptr<CGlyphsData>;
