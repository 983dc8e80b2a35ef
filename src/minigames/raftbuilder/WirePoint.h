#pragma once
// CWirePoint: one point of the raft-builder field, a target to cover or a knot that ropes
// join. It has no picture of its own; two child sprites from the raft-builder atlas show
// it, the normal look and the lit look (a target lit while a rope covers it, a movable knot
// while the pointer rests on it). A fixed knot has no lit look and takes no pointer, so it
// is never picked.

#include <memory>
#include <vector>

#include "app/AtlasParts.h"
#include "core/MinigameComponent.h"
#include "minigames/raftbuilder/RaftRule.h"
#include "minigames/raftbuilder/WireData.h"

namespace Core {
class CNode;
}

// The atlas of the raft builder's pieces.
inline constexpr const char* kRaftBuilderAtlasPath = Parts::RaftBuilder::kAtlas;

class CWirePoint : public CMinigameComponent {
public:
    enum Kind : int { Target = 0, Movable = 1 };

    // Takes the item's id and kind, builds the sprites of the kind (normal look first, lit
    // look hidden) and stands at the item's position; the caller copies the links.
    void SetData(const WireItemDataPtr& item);
    // Whether the rope from (x1, y1) to (x2, y2) covers the point: the point shifted by
    // (10, 5) lies at most 34 units from the rope's line and between its ends (no obtuse
    // angle at either end; CRaftRule::Covers). Sets `covered` and the look, and returns it.
    bool TestCover(float x1, float y1, float x2, float y2);
    // Lit look on / off; nothing on a point without a lit look (a fixed knot).
    void ShowHighlight();
    void HideHighlight();

    bool IsTarget() const { return type == Target; }

    int id = 0;
    int type = 0;
    bool movable = false;
    bool covered = false;
    std::shared_ptr<Core::CNode> baseSprite;
    std::shared_ptr<Core::CNode> highlightSprite;
    std::vector<int> links;
};

using WirePointPtr = std::shared_ptr<CWirePoint>;
