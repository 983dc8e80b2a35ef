#pragma once
// The board's mouse states: the match layer object (MatchLayerObject) hands every press, move
// and release on the board, in board pixels, to its current state. The matching state selects
// gems and swaps them, by clicking two neighbours or by dragging a gem onto a neighbour; the
// power-up state (aiming an armed power-up) comes with the power-ups.

#include <glm/vec2.hpp>

namespace Match {

class CMatchBoard;
class MatchLayerObject;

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
    // A drag beyond 30 pixels from the press tries one swap of the selected gem with its
    // neighbour along the drag's larger axis (ties: the vertical one), once per press.
    void OnMouseMove(int x, int y) override;
    // Hover pulses come back; the press ends.
    void OnMouseUp(int x, int y, int button) override;

    glm::vec2 GetPressPoint() const { return m_Press; }

private:
    glm::vec2 m_Press{0.0f, 0.0f};  // (0, 0): no press
};

}  // namespace Match
