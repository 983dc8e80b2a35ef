#pragma once
// CHField: the small stand-alone board of the help demonstrations. A grid of cell tiles with
// a chip picture on each cell, of which a rectangular window is shown; no matching, no
// falling, no input. A demonstration builds it once with a fixed list of chip kinds, then
// moves and grows its chips with actions of its own (built by MoveChipToCell); the board
// keeps the grid, the window and the means to put everything back for the next cycle.
//
// Layout: cell (c, r) spans (78c, 78r) to (78c + 78, 78r + 78) under the root; a tile stands
// centred on the half cell (pivot at the frame's centre), a chip at the cell's top-left
// corner. Only the window's tiles and chips are visible, and the root is shifted so that the
// window's first cell sits at the board's origin. Drawing order: tiles, the extra node
// given to Build, chips, then whatever the demonstration attaches to the board later.
//
// Rules a careless version gets wrong:
// - the tile checkerboard is keyed on column + row ("tile_1_0" when even), whatever the
//   number of rows;
// - Reset clears only the board's own actions, hides again what lies outside the window
//   (a demonstration may have shown it) and restores chip positions and opacities, not
//   their scales (a demonstration prepares those itself);
// - the board's update runs only its own worker: its sprites are no controls;
// - MoveChipToCell starts from where the chip is now, read when the action is built.

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "ui/Control.h"

class CMinigameComponent;

class CHField : public Core::CControl {
public:
    static constexpr float kMoveTime = 0.5f;

    CHField();
    ~CHField() override;

    // Runs the board's own worker only.
    void Update(float dt) override;

    // Builds the grid (chip kinds column by column: entry c * rows + r; the list must hold
    // columns * rows entries), puts `extra` between tiles and chips, and shows the window.
    // The window must lie inside the grid.
    void Build(int columns, int rows, int viewColumn, int viewRow, int viewColumns, int viewRows,
               std::vector<int> kinds, const std::shared_ptr<Core::CNode>& extra);
    // Shows only the window starting at that cell and shifts the root by it.
    void SetView(int column, int row);
    // Clears the board's actions, restores the start window and every chip's place and opacity.
    void Reset();

    const std::shared_ptr<CMinigameComponent>& GetChip(int column, int row) const;
    const std::shared_ptr<CMinigameComponent>& GetTile(int column, int row) const;
    // An action (not started) that moves that chip smoothly from where it is now to the top-left
    // corner of the target cell (which may be fractional).
    ActionPtr MoveChipToCell(int column, int row, const glm::vec2& cell);
    ActionPtr MoveChipToCell(int column, int row, const glm::vec2& cell, float seconds);

    // The top-left corner of a grid cell in the root's space.
    glm::vec2 CellCorner(int column, int row) const;

    const std::shared_ptr<Core::CNode>& GetRoot() const { return m_Root; }
    CActionWorker& GetWorker() { return m_Worker; }
    int GetCellSize() const { return m_CellSize; }
    int GetViewColumn() const { return m_ViewColumn; }
    int GetViewRow() const { return m_ViewRow; }

private:
    int m_Columns = 0;
    int m_Rows = 0;
    int m_ViewColumn = 0;
    int m_ViewRow = 0;
    int m_ViewColumns = 0;
    int m_ViewRows = 0;
    int m_CellSize = 0;
    int m_StartViewColumn = 0;
    int m_StartViewRow = 0;
    std::shared_ptr<Core::CNode> m_Root;
    std::vector<std::vector<std::shared_ptr<CMinigameComponent>>> m_Tiles;
    std::vector<std::vector<std::shared_ptr<CMinigameComponent>>> m_Chips;
    CActionWorker m_Worker;
};

// The picture of a help chip of that kind ("art/helps/chip_" + kind + ".png").
std::string HelpChipPath(int kind);
// The cell tile of the checkerboard for a cell: "tile_1_0" when column + row is even.
std::string HelpTileFrame(int column, int row);
