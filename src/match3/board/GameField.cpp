/*
 * Owns the single cell table and rebuilds it for a level. Cells lie row by row, which both the
 * building loop and the lookup rely on, so neither order can change alone. Raw cell pointers
 * handed out earlier dangle once the table is cleared or rebuilt.
 */
#include "match3/board/GameField.h"

namespace Match {

GameField& GetGameField() {
    static GameField field;
    return field;
}

Cell* GetGridCell(int x, int y) {
    if (x < 0 || x >= kGridSize || y < 0 || y >= kGridSize) return nullptr;
    auto& cells = GetGameField().cells;
    // Cell (3, 2) lies at 3 + 200 * 2 = 403; the length test below covers a table that is empty or
    // still being filled.
    const std::size_t index = static_cast<std::size_t>(x) + static_cast<std::size_t>(kGridSize) * y;
    return index < cells.size() ? cells[index].get() : nullptr;
}

void ClearGameField() {
    GameField& field = GetGameField();
    field.cells.clear();
    field.cells.shrink_to_fit();
    field.obstacles = decltype(field.obstacles)(kObstacleBuckets);
    field.treasureChests.clear();
}

void CreateGridCells() {
    GameField& field = GetGameField();
    if (!field.cells.empty()) ClearGameField();
    field.cells.reserve(kGridCellCount);
    for (int y = 0; y < kGridSize; ++y)
        for (int x = 0; x < kGridSize; ++x) field.cells.push_back(std::make_unique<Cell>(x, y));

    field.treasureChests.clear();
    field.obstacles = decltype(field.obstacles)(kObstacleBuckets);
    field.treasureChestsInLevel = 0;
    field.treasureChestsOpened = 0;
    field.runeStonesInLevel = 0;
    field.treasureChestKeysAvailable = 0;
    field.groundTilesInLevel = 0;
    field.hiddenItemsInLevel = 0;
    field.hiddenItemsFound = 0;
    field.levelTime = 0.0f;
    field.bonusGoalCompleted = false;
}

}  // namespace Match
