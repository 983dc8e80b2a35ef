/*
 * Advances timed changes to nodes and minigame components. Each Update steps the action's
 * CTweenClock, marks the action finished when the clock says so, and then still writes the value
 * for that progress, so the end value is applied in the finishing step. CFlyAction passes the
 * progress to one strategy per channel, while the other tweens blend their two stored values with
 * Mix. Finish lets go of the target, after which Update only moves the clock. The Do and Make
 * functions just build an action; nothing moves until it is updated.
 */
#include "core/Tween.h"

#include <algorithm>
#include <cmath>

#include "core/Geometry.h"
#include "core/MinigameComponent.h"
#include "core/Node.h"

namespace {

// Single-precision pi, as the ease uses it.
constexpr float kTweenPi = 3.1415927f;

// Sets the node's texture window and flags its geometry for recomputing; a node without a
// geometry has no window to change.
void SetWindow(Core::CNode& node, const glm::vec2& min, const glm::vec2& max) {
    Core::Geometry* geometry = node.GetGeometry();
    if (!geometry) return;
    geometry->SetUvRect(min, max, false);
    geometry->SetDirty(true);
}

}  // namespace

// The cap at 1 matters when a step overshoots: the cosine would turn back, and t = 1.2 would give
// about 0.90 instead of 1. At t = 0.25 the result is about 0.146, at 0.75 about 0.854. Negative t
// is not capped.
float EaseProgress(float t) {
    // The product in single precision, the cosine in double, narrowed before the subtraction.
    const float angle = std::min(t, 1.0f) * kTweenPi;
    // Narrowing rounds the cosine at the end to exactly -1, so the result is exactly 1 and the end
    // test in Step is met.
    const float cosine = static_cast<float>(std::cos(static_cast<double>(angle)));
    return (1.0f - cosine) * 0.5f;
}

// With duration 2 and steps of 0.5, an uneased clock returns 0.25, 0.5, 0.75 and 1, and reports
// the end on the fourth call. The flag is only ever set, never cleared, so the caller must start
// it at false. Elapsed time is not reset, so a clock serves one run and keeps returning 1
// afterwards.
float CTweenClock::Step(float dt, bool smooth, bool& finished) {
    m_elapsed += dt;
    // A duration of 0 or less has no time to spread over: the tween jumps to its end (rather
    // than dividing by zero into an endless run of invalid values).
    const float t = m_duration > 0.0f ? m_elapsed / m_duration : 1.0f;
    float e = smooth ? EaseProgress(t) : t;
    // Uneased progress can overshoot, for example 1.1 after a long frame; clamping makes the last
    // value land on the target and not beyond it.
    if (e >= 1.0f) {
        e = 1.0f;
        finished = true;
    }
    return e;
}

// ---- fly action ----

CFlyAction::CFlyAction(const std::shared_ptr<Core::CNode>& target, float duration, const Vec2StrategyPtr& position,
                       const Vec2StrategyPtr& scale, const FloatStrategyPtr& rotation, const FloatStrategyPtr& opacity,
                       bool smooth)
    : m_smooth(smooth),
      m_clock(duration),
      m_position(position),
      m_scale(scale),
      m_rotation(rotation),
      m_opacity(opacity),
      m_target(target) {}

// Gives up this action's share of the node, which destroys the node if no one else holds it.
void CFlyAction::Finish() { m_target.reset(); }

void CFlyAction::Update(const float& dt) {
    bool finished = false;
    const float e = m_clock.Step(dt, m_smooth, finished);
    // Marking the action finished does not end this call: the code below still has to write the
    // values for progress 1.
    if (finished) SetFinished();
    // Checked after the clock has stepped, so an action without a target still runs out its time
    // and finishes, and whatever waits on it is not held up.
    if (!m_target) return;
    Core::CNode& node = *m_target;

    // Each channel reads, evaluates and writes back, so a do-nothing strategy rewrites the
    // value it read and a line strategy overrides other changes made in the same frame.
    glm::vec2 position = node.GetPosition();
    // A null strategy acts like a do-nothing one: the value just read is written back. This lets
    // two fly actions drive different channels of one node at the same time, such as scale and
    // opacity.
    if (m_position) m_position->Evaluate(position, e);
    node.SetPosition(position);

    glm::vec2 scale = node.GetScale();
    if (m_scale) m_scale->Evaluate(scale, e);
    node.SetScale(scale);

    // Degrees, through the virtual setter like the other channels.
    float rotation = node.GetRotation();
    if (m_rotation) m_rotation->Evaluate(rotation, e);
    node.SetRotation(rotation);

    float opacity = node.GetOpacity();
    if (m_opacity) m_opacity->Evaluate(opacity, e);
    node.SetOpacity(opacity);
}

ActionPtr DoFly(const std::shared_ptr<Core::CNode>& target, float duration, const Vec2StrategyPtr& position,
                const Vec2StrategyPtr& scale, const FloatStrategyPtr& rotation, const FloatStrategyPtr& opacity,
                bool smooth) {
    // The node is not touched here; its first change comes with the first Update. Null strategies
    // are accepted, as Update tests each one.
    return std::make_shared<CFlyAction>(target, duration, position, scale, rotation, opacity, smooth);
}

ActionPtr DoMove(const std::shared_ptr<Core::CNode>& target, float duration, const Vec2StrategyPtr& position,
                 bool smooth) {
    // Position and scale share one strategy type, and rotation and opacity another, so swapped
    // arguments in these wrappers would still compile and drive the wrong channel.
    return DoFly(target, duration, position, MakeDoNothingVec2Strategy(), MakeDoNothingFloatStrategy(),
                 MakeDoNothingFloatStrategy(), smooth);
}

ActionPtr DoScale(const std::shared_ptr<Core::CNode>& target, float duration, const Vec2StrategyPtr& scale,
                  bool smooth) {
    return DoFly(target, duration, MakeDoNothingVec2Strategy(), scale, MakeDoNothingFloatStrategy(),
                 MakeDoNothingFloatStrategy(), smooth);
}

ActionPtr DoRotate(const std::shared_ptr<Core::CNode>& target, float duration, const FloatStrategyPtr& rotation,
                   bool smooth) {
    return DoFly(target, duration, MakeDoNothingVec2Strategy(), MakeDoNothingVec2Strategy(), rotation,
                 MakeDoNothingFloatStrategy(), smooth);
}

ActionPtr DoOpacity(const std::shared_ptr<Core::CNode>& target, float duration, const FloatStrategyPtr& opacity,
                    bool smooth) {
    return DoFly(target, duration, MakeDoNothingVec2Strategy(), MakeDoNothingVec2Strategy(),
                 MakeDoNothingFloatStrategy(), opacity, smooth);
}

// ---- component tweens ----

namespace {
template <typename T>
T Mix(const T& from, const T& to, float e) {
    // As a sum of two products this gives exactly the end value at e = 1 for finite inputs. From
    // 10 to 20 at e = 0.25 it is 7.5 + 5 = 12.5.
    return from * (1.0f - e) + to * e;
}
}  // namespace

// The start value is stored, not applied, so the component stays where it is until the first
// Update.
CMoveAction::CMoveAction(const std::shared_ptr<CMinigameComponent>& target, float duration, const glm::vec2& from,
                         const glm::vec2& to)
    : m_clock(duration), m_from(from), m_to(to), m_target(target) {}

void CMoveAction::Finish() { m_target.reset(); }

// The position is computed from the stored ends and not from the current one, so changes made
// elsewhere are overwritten at each step. From x = 0 to 100 over 1 second, x is about 14.6 after
// 0.25 seconds.
void CMoveAction::Update(const float& dt) {
    bool finished = false;
    const float e = m_clock.Step(dt, true, finished);
    if (finished) SetFinished();
    if (m_target) m_target->SetPosition(Mix(m_from, m_to, e));
}

CScaleAction::CScaleAction(const std::shared_ptr<CMinigameComponent>& target, float duration, const glm::vec2& from,
                           const glm::vec2& to)
    : m_clock(duration), m_from(from), m_to(to), m_target(target) {}

void CScaleAction::Finish() { m_target.reset(); }

// The scale the component had before plays no part: the first step replaces it with a value
// between the stored ends.
void CScaleAction::Update(const float& dt) {
    bool finished = false;
    const float e = m_clock.Step(dt, true, finished);
    if (finished) SetFinished();
    if (m_target) m_target->SetScale(Mix(m_from, m_to, e));
}

COpacityAction::COpacityAction(const std::shared_ptr<CMinigameComponent>& target, float duration, float from, float to)
    : m_clock(duration), m_from(from), m_to(to), m_target(target) {}

void COpacityAction::Finish() { m_target.reset(); }

// The stored ends are used as given, without limiting them to 0..1.
void COpacityAction::Update(const float& dt) {
    bool finished = false;
    const float e = m_clock.Step(dt, true, finished);
    if (finished) SetFinished();
    if (m_target) m_target->SetOpacity(Mix(m_from, m_to, e));
}

CRotateAction::CRotateAction(const std::shared_ptr<CMinigameComponent>& target, float duration, float from, float to)
    : m_clock(duration), m_from(from), m_to(to), m_target(target) {}

void CRotateAction::Finish() { m_target.reset(); }

// Angles are blended as plain numbers with no wrapping: from 3.0 to -3.0 the component turns 6
// radians back through 0, not the short way of about 0.28. A full turn therefore needs ends 2 pi
// apart.
void CRotateAction::Update(const float& dt) {
    bool finished = false;
    const float e = m_clock.Step(dt, true, finished);
    if (finished) SetFinished();
    if (m_target) m_target->SetRotationRadians(Mix(m_from, m_to, e));
}

ActionPtr MakeMoveAction(const std::shared_ptr<CMinigameComponent>& target, float duration, const glm::vec2& from,
                         const glm::vec2& to) {
    return std::make_shared<CMoveAction>(target, duration, from, to);
}

ActionPtr MakeScaleAction(const std::shared_ptr<CMinigameComponent>& target, float duration, const glm::vec2& from,
                          const glm::vec2& to) {
    return std::make_shared<CScaleAction>(target, duration, from, to);
}

ActionPtr MakeOpacityAction(const std::shared_ptr<CMinigameComponent>& target, float duration, float from, float to) {
    return std::make_shared<COpacityAction>(target, duration, from, to);
}

ActionPtr MakeRotateAction(const std::shared_ptr<CMinigameComponent>& target, float duration, float from, float to) {
    // The angles are radians here, while DoRotate works in degrees.
    return std::make_shared<CRotateAction>(target, duration, from, to);
}

// ---- texture-window tweens ----

CMoveRectAction::CMoveRectAction(const std::shared_ptr<Core::CNode>& target, float duration,
                                 const glm::vec2& fromCorner, const glm::vec2& toCorner, const glm::vec2& size,
                                 bool smooth)
    : m_clock(duration),
      m_fromCorner(fromCorner),
      m_toCorner(toCorner),
      m_size(size),
      m_smooth(smooth),
      m_target(target) {}

void CMoveRectAction::Finish() { m_target.reset(); }

// Both corners of the window move together, so its size stays constant. From (0, 0) to (0.5, 0)
// with size (0.25, 0.25), progress 0.5 shows (0.25, 0) to (0.5, 0.25).
void CMoveRectAction::Update(const float& dt) {
    bool finished = false;
    const float e = m_clock.Step(dt, m_smooth, finished);
    if (finished) SetFinished();
    if (!m_target) return;
    const glm::vec2 corner = Mix(m_fromCorner, m_toCorner, e);
    SetWindow(*m_target, corner, corner + m_size);
}

CChipFallAction::CChipFallAction(const std::shared_ptr<Core::CNode>& target, float duration, const glm::vec2& scaleA,
                                 const glm::vec2& scaleB)
    : m_clock(duration), m_scaleA(scaleA), m_scaleB(scaleB), m_target(target) {}

void CChipFallAction::Finish() { m_target.reset(); }

// The node's scale and the window's extent are the same fraction, so the picture is cropped and
// not squeezed. With scale B (0.5, 0.5) and scale A (1, 1) it starts with the bottom-right quarter
// and ends with the whole picture.
void CChipFallAction::Update(const float& dt) {
    bool finished = false;
    const float e = m_clock.Step(dt, true, finished);
    if (finished) SetFinished();
    if (!m_target) return;
    // Runs from the second pair to the first.
    const glm::vec2 scale = Mix(m_scaleB, m_scaleA, e);
    m_target->SetScale(scale);
    SetWindow(*m_target, glm::vec2(1.0f - scale.x, 1.0f - scale.y), glm::vec2(1.0f, 1.0f));
}

CYsoldeHideAction::CYsoldeHideAction(const std::shared_ptr<Core::CNode>& target, float duration,
                                     const glm::vec2& scaleFrom, const glm::vec2& scaleTo)
    : m_clock(duration), m_scaleFrom(scaleFrom), m_scaleTo(scaleTo), m_target(target) {}

void CYsoldeHideAction::Finish() { m_target.reset(); }

// The window's far corner equals the scale, so the picture is cut from the right and bottom
// without distortion. From (1, 1) to (1, 0), progress 0.5 leaves the top half at half height.
void CYsoldeHideAction::Update(const float& dt) {
    bool finished = false;
    const float e = m_clock.Step(dt, true, finished);
    if (finished) SetFinished();
    if (!m_target) return;
    const glm::vec2 scale = Mix(m_scaleFrom, m_scaleTo, e);
    m_target->SetScale(scale);
    SetWindow(*m_target, glm::vec2(0.0f, 0.0f), scale);
}

ActionPtr MakeMoveRectAction(const std::shared_ptr<Core::CNode>& target, float duration, const glm::vec2& fromCorner,
                             const glm::vec2& toCorner, const glm::vec2& size, bool smooth) {
    return std::make_shared<CMoveRectAction>(target, duration, fromCorner, toCorner, size, smooth);
}

ActionPtr MakeChipFallAction(const std::shared_ptr<Core::CNode>& target, float duration, const glm::vec2& scaleA,
                             const glm::vec2& scaleB) {
    // The end scale comes before the start scale, the reverse of MakeYsoldeHideAction.
    return std::make_shared<CChipFallAction>(target, duration, scaleA, scaleB);
}

ActionPtr MakeYsoldeHideAction(const std::shared_ptr<Core::CNode>& target, float duration, const glm::vec2& scaleFrom,
                               const glm::vec2& scaleTo) {
    return std::make_shared<CYsoldeHideAction>(target, duration, scaleFrom, scaleTo);
}
