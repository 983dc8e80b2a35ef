#pragma once
// CMoveWaterEditor: the move-water level editor. The minigame host creates it instead of the
// puzzle for "MGT_MoveWater" in editor mode. It shows the level's board as stored (no
// shuffle, every inner cell with a pipe, also a cell of no type, whose pipe is hidden but
// still takes presses) and lets the designer paint the side of a pipe nearest a press with
// the chosen value, cycle the pressed cell's type (-1 no cell, 0 movable, 1 fixed) and save
// the level. The link bars show live which sides already match. It never
// wins or loses.
//
// Buttons (layout positions): the paint values none (100, 50), colours 0 to 3 (230, 360,
// 490, 620, 50) and the outlet (720, 50, the colour-3 picture); next type (110, 100) and
// save (110, 150). The chosen value's button is shown smaller.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "minigames/MinigameCore.h"
#include "minigames/movewater/HexManager.h"
#include "minigames/movewater/MoveWaterCore.h"
#include "minigames/movewater/MoveWaterData.h"
#include "minigames/movewater/MoveWaterPipe.h"

namespace Core {
class CNode;
}

class CMoveWaterEditor : public CMiniGameCore {
public:
    explicit CMoveWaterEditor(int level);
    ~CMoveWaterEditor() override;

    // Buttons, level (the puzzle's 7 x 7 board), backdrop and board, the six falls; paint
    // value 0.
    void Init() override;
    // Paints the pressed pipe's nearest side, or presses a button. Always false.
    bool MouseDown(const glm::vec2& point) override;
    // Both only keep the pointer.
    bool MouseUp(const glm::vec2& point) override { return TrackMouse(point); }
    bool MouseMove(const glm::vec2& point) override { return TrackMouse(point); }
    bool TrackMouse(const glm::vec2& point);
    // Backdrop, inner slots, pipes, the bars and nodes of visible pipes, buttons, falls,
    // selection box.
    void Draw() override;
    int GetType() const;

    void CreateButtons();
    void ResetBoard();
    void BuildBoard();
    // Shows the bars of the sides that match, on every inner cell.
    void RefreshLinks();
    // The value the next press paints: -1 closes a side, 0 to 3 a colour, 4 an outlet.
    void SelectColour(int value);
    // The selected cell's type one further (-1, 0, 1, -1 ...); nothing before any pipe was
    // pressed.
    void NextSlotType();
    // One item per inner cell in column order, through SaveEditorLevel; false (save button
    // tinted red) when the file was refused at opening or could not be written.
    bool SaveLevel();

    // ---- inspection ----
    MoveWaterSlotPtr GetSlot(int x, int y) const;
    const std::vector<MoveWaterPipePtr>& GetPipes() const { return m_pipes; }
    int GetPaintValue() const { return m_paintValue; }
    int GetSelectedSide() const { return m_selectedSide; }
    const glm::ivec2& GetSelectedCell() const { return m_selectedCell; }
    const MoveWaterPipePtr& GetSelectedPipe() const { return m_selectedPipe; }
    const MoveWaterDataPtr& GetLevelData() const { return m_data; }
    const std::shared_ptr<CMinigameComponent>& GetSelectionBox() const { return m_selectionBox; }
    // -1 for none, 0 to 4 for the colours and the outlet.
    const std::shared_ptr<Core::CNode>& GetColourButton(int value) const { return m_colourButtons[size_t(value + 1)]; }
    const std::shared_ptr<Core::CNode>& GetNextTypeButton() const { return m_nextTypeButton; }
    const std::shared_ptr<Core::CNode>& GetSaveButton() const { return m_saveButton; }
    int GetWidth() const { return int(m_width); }
    int GetHeight() const { return int(m_height); }

private:
    std::vector<MoveWaterPipePtr> m_pipes;
    MoveWaterColumns m_columns;
    float m_width = float(kMoveWaterBoardSize);
    float m_height = float(kMoveWaterBoardSize);
    std::shared_ptr<CHexManager> m_hex;
    glm::vec2 m_boardOffset{0.0f, 0.0f};
    MoveWaterDataPtr m_data;
    glm::vec2 m_pointer{0.0f, 0.0f};
    // none, colours 0 to 3, outlet
    std::vector<std::shared_ptr<Core::CNode>> m_colourButtons;
    std::shared_ptr<Core::CNode> m_nextTypeButton;
    std::shared_ptr<Core::CNode> m_saveButton;
    MoveWaterPipePtr m_selectedPipe;
    MoveWaterSlotPtr m_selectedSlot;
    glm::ivec2 m_selectedCell{-1, -1};
    int m_selectedSide = 0;
    std::shared_ptr<CMinigameComponent> m_selectionBox;
    int m_paintValue = 0;
    std::vector<std::shared_ptr<CMinigameComponent>> m_streams;
    // Why the level's file is kept as it is (refused or read only in part at opening; empty when
    // not): no save writes over it.
    std::string m_keepFile;
};
