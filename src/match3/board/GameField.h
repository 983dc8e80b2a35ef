#pragma once
// GameField: the cell table of the loaded level (200 by 200 cells, index x + 200 y) and the
// level-wide tables and counters that the board and its strategies share. One object for the
// program, made on first use; the table is empty until the first level builds it, and every
// lookup outside it (or into an empty table) yields null, which every caller tests.

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "match3/board/Cell.h"

struct ObstacleUnlockingData;

namespace Match {

struct TreasureChest;

inline constexpr int kGridSize = 200;
inline constexpr int kGridCellCount = kGridSize * kGridSize;
// Buckets of a fresh obstacle table.
inline constexpr std::size_t kObstacleBuckets = 8;

struct GameField {
    std::list<std::shared_ptr<TreasureChest>> treasureChests;
    std::unordered_map<int, std::shared_ptr<ObstacleUnlockingData>> obstacles{kObstacleBuckets};
    std::vector<glm::ivec2> resourceVeins;  // anchors, in map order
    std::vector<std::unique_ptr<Cell>> cells;
    int treasureChestsInLevel = 0;
    int treasureChestsOpened = 0;
    int runeStonesInLevel = 0;
    int treasureChestKeysAvailable = 0;
    int groundTilesInLevel = 0;
    int hiddenItemsInLevel = 0;
    int hiddenItemsFound = 0;
    float levelTime = 0.0f;  // seconds
    std::wstring bonusGoalText;
    bool bonusGoalCompleted = false;
    int levelRewardResource = 0;
    int levelRewardAmount = 0;
};

// The program's cell table (made on first use).
GameField& GetGameField();

// The cell at (x, y); null outside 0..199 or beyond the table's current length.
Cell* GetGridCell(int x, int y);
inline Cell* FindGridCell(int x, int y) { return GetGridCell(x, y); }

// A new level's table: clears the old one, makes all 40000 cells row by row (y outer, x
// inner) and resets the per-level counters; the veins, the bonus goal's text and the level
// reward are left to the strategies that set them.
void CreateGridCells();

// Destroys every cell, obstacle record and treasure chest; the table becomes empty.
void ClearGameField();

}  // namespace Match
