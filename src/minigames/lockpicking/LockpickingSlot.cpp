/*
 * Builds one board piece from three child nodes and changes what shows by setting their opacity or
 * taking them off the piece. Setup makes the children; the later calls test each pointer first, so
 * they also run on a piece that has none.
 */
#include "minigames/lockpicking/LockpickingSlot.h"

#include "app/AtlasParts.h"
#include "core/StringUtils.h"

namespace {

std::shared_ptr<CMinigameComponent> MakePart(const std::string& frame, Core::HTT hitTest) {
    auto part = std::make_shared<CMinigameComponent>();
    part->SetAtlasImage(kLockpickingAtlasPath, frame, hitTest);
    return part;
}

}  // namespace

CLockpickingSlot::~CLockpickingSlot() = default;

void CLockpickingSlot::Setup(float x, float y, int column, int row, int kind) {
    cross = MakePart(Parts::Lockpicking::kCross, Core::HTT::Geometry);
    attach_node(cross);
    pipe = MakePart(Parts::kLockpickingPipe(kind), Core::HTT::None);
    attach_node(pipe);
    selection = MakePart(Parts::Lockpicking::kTwoMatchSelection, Core::HTT::None);
    selection->SetOpacity(0.0f);
    attach_node(selection);
    this->column = column;
    this->row = row;
    this->kind = kind;
    selected = false;
    emptied = false;
    SetPosition(glm::vec2(x, y));
}

void CLockpickingSlot::Select() {
    if (selection) selection->SetOpacity(1.0f);
    selected = true;
}

void CLockpickingSlot::Deselect() {
    if (selection) selection->SetOpacity(0.0f);
    selected = false;
}

void CLockpickingSlot::HideSelection() {
    if (selection) selection->SetOpacity(0.0f);
}

void CLockpickingSlot::Empty() {
    if (selection) selection->SetOpacity(0.0f);
    if (pipe) {
        RemoveChild(pipe);
        pipe.reset();
    }
    emptied = true;
    // GetKind already answers -1 through the emptied flag; kind is overwritten too because it is a
    // public field that can be read directly.
    kind = -1;
    // The member still holds the cross after its removal, whereas pipe is reset to null.
    if (cross) {
        cross->SetOpacity(0.0f);
        RemoveChild(cross);
    }
}
