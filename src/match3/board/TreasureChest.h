#pragma once
// Match::TreasureChest: one treasure chest of the level (GameField::treasureChests, in map
// order), a picture of 5 by 3 cells around its centre cell.

#include <vector>

namespace Match {

struct Cell;

struct TreasureChest {
    int puzzle = 0;            // 0 opens with a key item (tile property "ChestType" "Item"), 1 by lockpicking
    std::vector<Cell*> cells;  // the block's existing cells, column by column
    int x = 0;                 // the centre cell
    int y = 0;
    bool opened = false;
};

}  // namespace Match
