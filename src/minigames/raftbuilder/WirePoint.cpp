/*
 * Turns one wire item into a point shown by two overlaid sprites, and switches between them by
 * opacity alone. SetData has to run first, since it builds and attaches the sprites that the other
 * methods work on. TestCover sets the look from the rope's geometry, while ShowHighlight and
 * HideHighlight set it directly and leave `covered` as it was.
 */
#include "minigames/raftbuilder/WirePoint.h"

#include <cmath>
#include <string>

#include "app/AtlasParts.h"
#include "app/Globals.h"
#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/Node.h"

namespace {

// A node showing one frame of the raft-builder atlas around the pivot; without the frame it
// has an empty geometry and draws nothing.
std::shared_ptr<Core::CNode> WirePointMakeSprite(const std::string& frame, const glm::vec2& pivot, Core::HTT hitTest) {
    std::shared_ptr<Core::CNode> sprite = Core::CreateNode();
    if (Atlas* atlas = get_atlas(kRaftBuilderAtlasPath))
        if (const TexturePart* part = Core::NeedPart(atlas, kRaftBuilderAtlasPath, frame))
            Core::BuildQuadFromTexturePart(sprite->GetGeometry(), *part);
    sprite->SetPivot(pivot);
    // Set even when the frame was not found, so the node keeps its kind's hit test.
    if (Core::Geometry* geometry = sprite->GetGeometry()) geometry->set_htt(hitTest);
    return sprite;
}

}  // namespace

void CWirePoint::SetData(const WireItemDataPtr& item) {
    id = item->id;
    type = item->type;
    covered = false;
    // Only type 1 is movable; a type that is neither 0 nor 1, say 2, takes the last branch below
    // and becomes a fixed knot.
    movable = type == Movable;
    if (type == Target) {
        baseSprite = WirePointMakeSprite(Parts::RaftBuilder::kPointInactive, ScalePointI(44, 21), Core::HTT::Geometry);
        highlightSprite =
            WirePointMakeSprite(Parts::RaftBuilder::kPointActive, ScalePointI(26, 28), Core::HTT::Geometry);
    } else if (type == Movable) {
        baseSprite = WirePointMakeSprite(Parts::RaftBuilder::kPoint, ScalePointI(36, 36), Core::HTT::Texture);
        highlightSprite = WirePointMakeSprite(Parts::RaftBuilder::kKnotGlow, ScalePointI(41, 41), Core::HTT::Texture);
    } else {
        baseSprite = WirePointMakeSprite(Parts::RaftBuilder::kPoint, ScalePointI(36, 36), Core::HTT::None);
        // A null lit sprite is what makes ShowHighlight and HideHighlight return early.
        highlightSprite.reset();
    }
    attach_node(baseSprite);
    if (highlightSprite) {
        highlightSprite->SetOpacity(0.0f);
        attach_node(highlightSprite);
    }
    SetPosition(ScalePointI(item->posX, item->posY));
}

void CWirePoint::ShowHighlight() {
    if (!highlightSprite) return;
    highlightSprite->SetOpacity(1.0f);
    baseSprite->SetOpacity(0.0f);
}

void CWirePoint::HideHighlight() {
    if (!highlightSprite) return;
    highlightSprite->SetOpacity(0.0f);
    baseSprite->SetOpacity(1.0f);
}

bool CWirePoint::TestCover(float x1, float y1, float x2, float y2) {
    // GetPosition gives the scaled position stored by SetData, so the rope's ends must be in those
    // same scaled units.
    const bool result = CRaftRule::Covers(GetPosition(), glm::vec2(x1, y1), glm::vec2(x2, y2));
    covered = result;
    if (highlightSprite) highlightSprite->SetOpacity(covered ? 1.0f : 0.0f);
    if (baseSprite) baseSprite->SetOpacity(covered ? 0.0f : 1.0f);
    return covered;
}
