#pragma once
// CGlyphsCore: the glyphs puzzle, a picture-logic grid. The level file holds a hidden
// picture; every column and row shows the lengths of its runs of picture cells as numbers
// beside the grid. The player fills and empties cells with the pointer (a press toggles the
// cell, a drag sets every further cell it crosses the same way); each line's numbers are
// tinted white (open), red (more cells filled than the picture has) or green (the line's
// runs are exactly its numbers). All numbers green wins, tested at the release after a
// press on a cell. The minigame host creates, steps and draws it (Init, the vec2 pointer
// operations, Draw); in editor mode it starts from the stored picture, never wins, and a
// save button (top left of the screen) writes the fills back as the level's picture.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "minigames/MinigameCore.h"
#include "minigames/glyphs/GlyphsData.h"
#include "minigames/glyphs/GlyphsSlot.h"

namespace Core {
class CNode;
}

class CGlyphsCore : public CMiniGameCore {
public:
    explicit CGlyphsCore(int level);
    ~CGlyphsCore() override;

    // Reads the level, builds the backdrop, the grid picture, the cells (in editor mode
    // filled with the stored picture), the clue numbers and their labels.
    void Init() override;
    // All three return false; nothing happens while the core is finished.
    bool MouseDown(const glm::vec2& point) override;
    bool MouseUp(const glm::vec2& point) override;
    bool MouseMove(const glm::vec2& point) override;
    // Backdrop, grid picture, cells, column labels, row labels, then the save button.
    void Draw() override;

    // The first cell, in cell order, whose hit test accepts the point; null when none.
    GlyphsSlotPtr FindCellAt(const glm::vec2& point) const;
    // A fill picture and a clue update for an empty cell; nothing for a filled one.
    void FillCell(const GlyphsSlotPtr& cell);
    // The reverse of FillCell; nothing for an empty cell.
    void EmptyCell(const GlyphsSlotPtr& cell);
    // Writes the grid size and the fills (1 filled, 0 empty, cell order) through the level
    // record and SaveEditorLevel. False when the file was refused at opening or could not be
    // written.
    bool SaveLevel();

    // ---- inspection ----
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // The clue number at a column's clue position k (0 = farthest from the grid) / at a
    // row's clue position k; 0 where there is none.
    int GetColumnClue(int column, int k) const { return m_columnClues[column][k]; }
    int GetRowClue(int k, int row) const { return m_rowClues[k][row]; }
    const std::vector<GlyphsSlotPtr>& GetCells() const { return m_cells; }
    GlyphsSlotPtr GetCell(int column, int row) const { return m_cells[row * m_width + column]; }
    const std::vector<GlyphsSlotPtr>& GetColumnLabels() const { return m_columnLabels; }
    const std::vector<GlyphsSlotPtr>& GetRowLabels() const { return m_rowLabels; }
    const std::shared_ptr<Core::CNode>& GetSaveButton() const { return m_saveButton; }
    const GlyphsDataPtr& GetLevelData() const { return m_data; }
    // The on-screen centre of a cell (its slot's position plus the core's world offset is
    // where the pointer must be).
    static glm::vec2 CellCentre(int column, int row);

protected:
    // Plays a sound once; tests listen here.
    virtual void PlayEffect(const std::string& name);

private:
    void ComputeClues();
    void BuildLabels();
    // A label's number: a component with a centred text in "BmRoman40", laid out, tinted.
    std::shared_ptr<CMinigameComponent> MakeNumber(int number, const char* name, uint8_t r, uint8_t g, uint8_t b) const;
    void UpdateClues(int column, int row);
    // Too many, open or the line check's result for one line's labels.
    void UpdateLine(const std::vector<GlyphsSlotPtr>& labels, const std::vector<int>& numbers,
                    const std::vector<int>& fills, const std::vector<int>& picture, bool& agreesRaised,
                    bool& tooManyRaised);
    // One row of a [column][row] grid.
    std::vector<int> RowOf(const std::vector<std::vector<int>>& grid, int row) const;
    // Open (0) or agrees (2) for a line with as many filled cells as picture cells.
    int CheckLine(const std::vector<int>& numbers, const std::vector<int>& fills) const;
    // Gives the labels of a line the state's look; raises the flags on a change to too many /
    // agrees.
    void SetLabels(const std::vector<GlyphsSlotPtr>& labels, int state, bool& agreesRaised, bool& tooManyRaised);
    std::vector<GlyphsSlotPtr> ColumnLabelsOf(int column) const;
    std::vector<GlyphsSlotPtr> RowLabelsOf(int row) const;
    bool AllLabelsAgree() const;
    int ClueCount(int cells) const { return cells / 2 + cells % 2; }

    GlyphsDataPtr m_data;
    int m_width = 10;
    int m_height = 10;
    std::vector<std::vector<int>> m_solution;     // [column][row]
    std::vector<std::vector<int>> m_fills;        // [column][row]
    std::vector<std::vector<int>> m_columnClues;  // [column][clue position]
    std::vector<std::vector<int>> m_rowClues;     // [clue position][row]
    std::vector<GlyphsSlotPtr> m_cells;
    std::vector<GlyphsSlotPtr> m_columnLabels;
    std::vector<GlyphsSlotPtr> m_rowLabels;
    std::shared_ptr<CMinigameComponent> m_grid;
    GlyphsSlotPtr m_pressedCell;
    bool m_dragFill = true;
    bool m_buttonHeld = false;
    std::shared_ptr<Core::CNode> m_saveButton;
    // Why the level's file is kept as it is (refused or read only in part at opening; empty when
    // not): no save writes over it.
    std::string m_keepFile;
};
