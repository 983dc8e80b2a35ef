#pragma once
// The small actions that give the board its feel under the mouse, started by the board
// itself: the selected chip pulses (SelectCell), the chip under the pointer rises 7 pixels
// and sinks back when the pointer leaves (the hover tracking of Update), and two chips trade
// places, or try to and swing back, with an overshooting ease (TrySwap).
//
// Like every cell action they write only the chip's offset and scale (then
// updateChipTransform) and lock the cells while chips travel; the chip data changes hands
// only at the end of a real swap.

#include <memory>

#include "core/Action.h"

namespace Match {

class CMatchBoard;
struct Cell;

// Pulses the chip's scale between 0.9 and 1.1 (one cycle every pi seconds) until the board
// ends it; the chip is back at scale 1 afterwards.
class CDefaultSelectCellAction : public CActionBase {
public:
    explicit CDefaultSelectCellAction(Cell* cell) : m_Cell(cell) {}
    void Start() override;
    void Finish() override;
    void Update(const float& dt) override;

private:
    Cell* m_Cell;
    float m_Angle = 0.0f;
};

// The hover rise and fall: 0.08 s, linear, from the chip's offset when the action is made
// (so a fall that cuts a rise short starts where the chip is). The action binds itself as the
// cell's hover action at Start; its Finish unbinds it only while the cell still points at
// it, since the board may already have started the next one.
class CCellHoverAction : public CActionBase, public std::enable_shared_from_this<CCellHoverAction> {
public:
    // rise: the chip's final height above its place (7 for the enter, 0 for the leave).
    CCellHoverAction(Cell* cell, float rise);
    void Start() override;
    void Finish() override;
    void Update(const float& dt) override;

private:
    Cell* m_Cell;
    float m_Elapsed = 0.0f;
    float m_Duration = 0.08f;
    float m_StartOffsetY;
    float m_Rise;
};

class CDefaultMouseEnterCellAction : public CCellHoverAction {
public:
    explicit CDefaultMouseEnterCellAction(Cell* cell);
};

class CDefaultMouseLeaveCellAction : public CCellHoverAction {
public:
    explicit CDefaultMouseLeaveCellAction(Cell* cell);
};

// The swap of the chips of a (the cell clicked or dragged onto) and b (the selected cell):
// 0.3 s with the swing sin(theta t) / sin(theta), theta 2.2, overshooting by about a quarter;
// a swap back (no match) uses theta 1.9 and swings home the same way (0.6 s in all). "swipe"
// plays at the start and at the turn. Both cells are locked meanwhile. At the end a real swap
// trades the chips and starts a new move (the board's match counter back to 0); either way
// the board is asked to settle as after the player's swap.
class CCellSwapAction : public CActionBase {
public:
    CCellSwapAction(CMatchBoard& board, Cell* a, Cell* b, bool swapBack);
    void Start() override;
    void Finish() override;
    void Update(const float& dt) override;

    float GetElapsed() const { return m_Elapsed; }
    bool IsReturning() const { return m_Returning; }

private:
    bool m_SwapBack;
    float m_Elapsed = 0.0f;
    float m_Duration = 0.3f;
    Cell* m_A;
    Cell* m_B;
    CMatchBoard* m_Board;
    bool m_Returning = false;
};

}  // namespace Match
