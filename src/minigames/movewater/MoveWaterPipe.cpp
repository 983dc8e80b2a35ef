/*
 * Builds a pipe from a body picture, six water pictures, six link bars and a centre node, and
 * keeps the slot that holds it in step. The value, link flag, water and bar of a side share one
 * index across four lists, so InitFromItem has to fill them before any other side method is used.
 * Whoever compares neighbouring cells sets the link flags, and UpdateNode turns them into the
 * state of the node. Drawing is split in two, so bars and nodes can go on top of all bodies.
 */
#include "minigames/movewater/MoveWaterPipe.h"

#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "app/AtlasParts.h"
#include "app/Globals.h"
#include "core/StringUtils.h"

namespace {

constexpr const char* kNormalBody = Parts::MoveWater::kPipeNormal;
constexpr const char* kFixedBody = Parts::MoveWater::kPipeFixed;
constexpr const char* kStick = Parts::MoveWater::kLongStick;
constexpr const char* kNode = Parts::MoveWater::kNodeFull;
// An outlet has no frame of its own: it borrows colour 0 and is told apart by this lower opacity.
constexpr float kOutletWaterOpacity = 0.5f;
constexpr float kFixedOutletStick = 0.6f;
constexpr float kMovableOutletStick = 0.65f;
constexpr float kPickRadius = 40.0f;
// The bar starts 12 units out from the centre. Written as it is: rounding a negative
// coordinate through ScalePointI would move it by one unit.
constexpr glm::vec2 kStickPivot{-12.0f, 7.0f};

// The hex centre in the pipe's picture, where its children stand.
glm::vec2 MoveWaterPipeCentre() { return ScalePointI(52, 59); }

// Expects a value of 0 or more; MakeWater does not ask for a frame when the side is closed.
std::string WaterFrame(int side, int value) {
    const int colour = value == kMoveWaterOutlet ? 0 : value;
    return Parts::kMoveWaterStream(colour, side);
}

}  // namespace

CMoveWaterPipe::CMoveWaterPipe() = default;

CMoveWaterPipe::~CMoveWaterPipe() = default;

// A closed side still gets a component, only without a picture, so m_waters has an entry for each
// of the six sides and can be indexed by side.
std::shared_ptr<CMinigameComponent> CMoveWaterPipe::MakeWater(int side, int value) {
    auto water = std::make_shared<CMinigameComponent>();
    if (value >= 0)
        water->SetAtlasImageWithPivot(kMoveWaterAtlasPath, WaterFrame(side, value), ScalePointI(52, 59),
                                      Core::HTT::None);
    water->SetPosition(MoveWaterPipeCentre());
    attach_node(water);
    return water;
}

void CMoveWaterPipe::InitFromItem(const CMoveWaterItemData& item, bool fixed) {
    m_fixed = fixed;
    SetAtlasImageWithPivot(kMoveWaterAtlasPath, fixed ? kFixedBody : kNormalBody, ScalePointI(52, 59),
                           Core::HTT::Texture);
    for (int side = 0; side < 6; ++side) {
        const int value = item.m[side];
        m_values.push_back(value);
        // A closed side has nothing to match and counts as linked from the start; otherwise a pipe
        // with any closed side could never light its node.
        m_linked.push_back(value < 0);
        auto water = MakeWater(side, value);
        auto stick = std::make_shared<CMinigameComponent>();
        if (value >= 0) stick->SetAtlasImageWithPivot(kMoveWaterAtlasPath, kStick, kStickPivot, Core::HTT::None);
        stick->SetPosition(MoveWaterPipeCentre());
        attach_node(stick);
        // Bars start transparent and appear through ShowStick once their side matches.
        stick->SetOpacity(0.0f);
        if (value < 0) {
            water->SetVisible(false);
            stick->SetVisible(false);
        } else if (value == kMoveWaterOutlet) {
            water->SetOpacity(kOutletWaterOpacity);
            stick->SetOpacity(0.0f);
            const float length = fixed ? kFixedOutletStick : kMovableOutletStick;
            stick->SetScale(glm::vec2(length, 1.0f));
        }
        // Along side e: e x 60 - 60 degrees.
        stick->SetRotationRadians(float(side) * 1.0471976f + 0.5235988f - 1.5707963f);
        m_waters.push_back(water);
        m_sticks.push_back(stick);
    }
    m_node = std::make_shared<CMinigameComponent>();
    m_node->SetAtlasImageWithPivot(kMoveWaterAtlasPath, kNode, ScalePointI(20, 21), Core::HTT::None);
    m_node->SetPosition(MoveWaterPipeCentre());
    m_node->SetOpacity(0.0f);
    attach_node(m_node);
}

void CMoveWaterPipe::ShowStick(int side) { m_sticks[size_t(side)]->SetOpacity(1.0f); }
void CMoveWaterPipe::HideStick(int side) { m_sticks[size_t(side)]->SetOpacity(0.0f); }
void CMoveWaterPipe::SetLinked(int side) { m_linked[size_t(side)] = true; }
void CMoveWaterPipe::ClearLinked(int side) { m_linked[size_t(side)] = false; }

// The node lights only on a win, and only for a pipe with at least one open side and all sides
// linked. With values -1, 2, -1, -1, 2, -1, sides 1 and 4 must both be linked. When all are linked
// but won is false, the opacity stays as it was.
void CMoveWaterPipe::UpdateNode(bool won) {
    if (!m_node) return;
    bool open = false;
    for (int value : m_values) open = open || value >= 0;
    bool allLinked = true;
    for (bool linked : m_linked) allLinked = allLinked && linked;
    if (!open || !allLinked)
        m_node->SetOpacity(0.0f);
    else if (won)
        m_node->SetOpacity(1.0f);
}

void CMoveWaterPipe::DrawIfVisible() {
    if (!IsVisible()) return;
    // Skips the work for a pipe whose own opacity times the inherited one is below one percent.
    if (double(GetInheritedOpacity() * GetOpacity()) < 0.01) return;
    if (geometry_ && geometry_->IsDirty()) RefreshGeometry();
    GetWorldMatrix();
    if (geometry_) geometry_->render();
    // Bars and the node are left out here; DrawDecorations draws them in a later pass.
    for (const auto& water : m_waters) water->Render();
}

void CMoveWaterPipe::DrawDecorations() {
    if (!IsVisible()) return;
    for (const auto& stick : m_sticks) stick->Render();
    if (m_node) m_node->Render();
}

// Takes the point into the pipe's own space, so the pipe's place and rotation do not matter, and
// finds the nearest of six reference points on a circle of radius 40, set 60 degrees apart.
int CMoveWaterPipe::PickSide(const glm::vec2& point) {
    const glm::vec4 local = GetInverseWorldMatrix() * glm::vec4(point, 0.0f, 1.0f);
    const glm::vec2 p = glm::vec2(local.x, local.y) - ScalePointI(54, 59);
    float best = 9999.0f;
    int nearest = 0;
    for (int i = 0; i < 6; ++i) {
        const float angle = float(i) * 1.0471976f;
        const glm::vec2 reference(kPickRadius * std::cos(angle), kPickRadius * std::sin(angle));
        const float d = glm::length(p - reference);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // Reference i lies at i x 60 degrees, while side e points along e x 60 - 60, hence the shift
    // by one. A press at 0 degrees finds i = 0 and gives side 1; one at 300 degrees finds i = 5
    // and wraps to side 0.
    return (nearest + 1) % 6;
}

void CMoveWaterPipe::SetSideValue(int side, int value) {
    m_values[size_t(side)] = value;
    auto water = MakeWater(side, value);
    const auto& stick = m_sticks[size_t(side)];
    if (value < 0) {
        water->SetVisible(false);
        stick->SetVisible(false);
    } else if (value == kMoveWaterOutlet) {
        stick->SetOpacity(0.0f);
        water->SetOpacity(kOutletWaterOpacity);
    }
    // The old water leaves the children before its entry is overwritten, as the list is what still
    // points to it; otherwise it would stay attached beneath the new one.
    RemoveChild(m_waters[size_t(side)]);
    m_waters[size_t(side)] = water;
}

CMoveWaterSlot::~CMoveWaterSlot() = default;

void CMoveWaterSlot::SetPipe(const MoveWaterPipePtr& pipe) {
    m_pipe = pipe;
    // Copies the position as it is now, so the slot must already be in place and the pipe does not
    // follow a later move. An empty pointer just clears the slot.
    if (m_pipe) m_pipe->SetPosition(GetPosition());
}

void CMoveWaterSlot::SetType(int type) {
    m_type = type;
    // Works one way only: a type other than "no cell" does not show the slot again, and the pipe's
    // visibility is left to the caller.
    if (type == kMoveWaterNoCell) SetVisible(false);
}
