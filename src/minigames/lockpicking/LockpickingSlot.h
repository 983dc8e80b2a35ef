#pragma once
// CLockpickingSlot: one pipe piece of the lockpicking board. It has no picture of its own;
// three children show it: the cell tile "LO_Cross.png" (the only part that takes the
// pointer, while it is opaque), the pipe "LO_Pipe_<kind>.png" and the selection glow
// "LO_TwoMatchSelection.png" (opacity 0 or 1). The lockpicking core owns the pieces, moves
// them as rows fall and empties them when a pair is matched.

#include <memory>

#include "app/AtlasParts.h"
#include "core/MinigameComponent.h"

// The atlas of the lockpicking pieces.
inline constexpr const char* kLockpickingAtlasPath = Parts::Lockpicking::kAtlas;

class CLockpickingSlot : public CMinigameComponent {
public:
    ~CLockpickingSlot() override;

    // Makes the cross, the pipe of that kind and the hidden selection (children in that
    // order), stores the cell and the kind, clears the flags and stands at (x, y).
    void Setup(float x, float y, int column, int row, int kind);
    // The selection shows (opacity 1) / hides and the flag follows.
    void Select();
    void Deselect();
    // Hides the selection and leaves the flag as it is.
    void HideSelection();
    // Removed by a match: the selection hides, the pipe goes, the cross turns transparent
    // and leaves the piece; the kind becomes -1.
    void Empty();

    // The kind, -1 once emptied.
    int GetKind() const { return emptied ? -1 : kind; }

    std::shared_ptr<CMinigameComponent> pipe;
    std::shared_ptr<CMinigameComponent> cross;
    std::shared_ptr<CMinigameComponent> selection;
    int column = 0;
    int row = 0;
    bool selected = false;
    bool emptied = false;
    int kind = 0;
};

using LockpickingSlotPtr = std::shared_ptr<CLockpickingSlot>;
