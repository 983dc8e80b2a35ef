#pragma once
// CGlyphsSlot: one place of the glyphs puzzle, a grid cell or a clue label. A cell carries
// an invisible hit box and, while filled, its fill picture; a label carries its number. The
// glyphs core creates, fills and draws the slots; the slot only keeps its content.

#include <memory>

#include <glm/vec2.hpp>

#include "core/MinigameComponent.h"

class CGlyphsSlot : public CMinigameComponent {
public:
    // Cell states (0 empty, 2 filled) and label states (0 open, 1 too many, 2 agrees).
    enum State : int { Empty = 0, Open = 0, TooMany = 1, Filled = 2, Agrees = 2 };

    // Stores column and row, state 0; with a box, adds the cell's hit box (the minigame
    // atlas's "MT_TempBox.png", pivot (32, 32), scale 0.65, opacity 0: never seen but hit,
    // because its hit-test type ignores opacity); then moves the slot to the position.
    void Setup(const glm::vec2& position, float column, float row, bool withBox);
    // Stores the state, detaches the current content, attaches the node as the content.
    void SetContent(const std::shared_ptr<CMinigameComponent>& content, int state);
    // Detaches the content; state 0.
    void ClearContent();

    std::shared_ptr<Core::CNode> GetComponentContent() const override { return m_content; }
    const std::shared_ptr<CMinigameComponent>& GetContent() const { return m_content; }
    const std::shared_ptr<CMinigameComponent>& GetBox() const { return m_box; }
    float GetColumn() const { return m_column; }
    float GetRow() const { return m_row; }
    int GetState() const { return m_state; }

private:
    std::shared_ptr<CMinigameComponent> m_box;
    std::shared_ptr<CMinigameComponent> m_content;
    float m_column = 0.0f;
    float m_row = 0.0f;
    int m_state = 0;
};

using GlyphsSlotPtr = std::shared_ptr<CGlyphsSlot>;
