#pragma once
// The board's mouse states: the match layer object (MatchLayerObject) hands every press, move
// and release on the board, in board pixels, to its current state. The matching state selects
// gems and swaps them, by clicking two neighbours or by dragging a gem onto a neighbour; the
// power-up state, current while a power-up is armed, tests the cell under the pointer as a
// target, highlights the cells the power-up would hit, fires it on a left click and disarms
// it on a right click.

#include <memory>

#include <glm/vec2.hpp>

#include "match3/board/BoardStrategy.h"

namespace Match {

class CMatchBoard;
class MatchLayerObject;
struct Cell;

class CBoardMouseStateBase {
public:
    enum Kind : int { MatchingKind = 1, PowerUpKind = 2 };

    CBoardMouseStateBase(MatchLayerObject& layer, int kind) : m_Layer(layer), m_Kind(kind) {}
    virtual ~CBoardMouseStateBase() = default;

    // Points in board pixels; buttons in SDL's numbering (1 left, 3 right).
    virtual void OnMouseDown(int x, int y, int button) = 0;
    virtual void OnMouseMove(int x, int y) = 0;
    virtual void OnMouseUp(int x, int y, int button) = 0;
    int GetKind() const { return m_Kind; }
    // The clean-up when the layer switches to a state of another kind (a state replaced by
    // one of its own kind leaves without it).
    virtual void Leave() {}

protected:
    // The layer's board; the layer passes events only while it has one.
    CMatchBoard& Board() const;

    MatchLayerObject& m_Layer;

private:
    int m_Kind;
};

class CBoardMouseMatchingState : public CBoardMouseStateBase {
public:
    explicit CBoardMouseMatchingState(MatchLayerObject& layer) : CBoardMouseStateBase(layer, MatchingKind) {}

    // Outside every cell: the selection is cleared and BVT_ClickOutside reported. On a cell:
    // the press point is kept; a selected neighbour swaps with it, else the cell is selected
    // (or, when it may not be, the selection cleared); then BVT_CellClick.
    void OnMouseDown(int x, int y, int button) override;
    // A drag beyond 30 pixels from the press (measured on the screen, not against cells that
    // the view slid meanwhile) tries one swap of the selected gem with its
    // neighbour along the drag's larger axis (ties: the vertical one), once per press.
    void OnMouseMove(int x, int y) override;
    // Hover pulses come back; the press ends.
    void OnMouseUp(int x, int y, int button) override;

    glm::vec2 GetPressPoint() const { return m_Press; }

private:
    glm::vec2 m_Press{0.0f, 0.0f};        // (0, 0): no press
    glm::vec2 m_PressOffset{0.0f, 0.0f};  // the view's zoomed offset at the press
};

// Current while a power-up is armed (the board's active power-up). Highlights are the cells'
// highlight flags: the target's and the previewed cells'.
class CBoardMousePowerUpState : public CBoardMouseStateBase {
public:
    explicit CBoardMousePowerUpState(MatchLayerObject& layer);

    // A left click on the highlighted target is offered first to the running power-ups
    // (OnCellHit); when none takes it the armed power-up is made for the target: when made,
    // the highlights go, its button is discharged, it starts on the panel worker, the cursor
    // picture goes, nothing is armed and a matching state takes over. A refusal keeps it
    // armed. A right click disarms anything but the morning star (7): its button is ready
    // again and a matching state takes over.
    void OnMouseDown(int x, int y, int button) override;
    // The cell under the pointer becomes the target when it passes the armed power-up's
    // test (the bomb's for 1 and 6, the morning star's for 7, the common one otherwise), with
    // the cells it would hit highlighted (bomb: its block, lightning: the chips of the
    // target's colour on screen, tornado: its round area, morning star: the cell itself);
    // moving to another cell replaces them at once.
    void OnMouseMove(int x, int y) override;
    void OnMouseUp(int, int, int) override {}
    // The highlights go, the custom pointer shows again when the profile uses it, and the
    // power-up's cursor picture goes. The cells are left alone once the board they belong to
    // has been torn down.
    void Leave() override;

    Cell* GetTarget() const { return m_Target; }
    const CellList& GetHighlighted() const { return m_Highlighted; }

private:
    void ClearHighlights();
    bool BoardAlive() const;

    std::weak_ptr<CMatchBoard> m_Board;  // the board whose cells the highlights are on
    Cell* m_Target = nullptr;
    CellList m_Highlighted;
};

}  // namespace Match
