#pragma once
// Tween actions: change a visual property of one node over a fixed time.
//
// - CFlyAction (DoFly, DoMove, DoOpacity, DoRotate, DoScale) drives position, scale,
//   rotation (degrees) and opacity of a Core::CNode at once, each channel through an
//   interpolation strategy evaluated at the action's progress.
// - Seven fixed tweens interpolate one property between two stored values: move, scale,
//   opacity and rotate drive a CMinigameComponent through its setters; move-rect, chip-fall
//   and hide drive a node's geometry texture window.
//
// Progress: t = elapsed / duration, eased to (1 - cos(pi t)) / 2 where the tween eases; the
// action applies the value 1 at its last step and finishes there. Each action keeps its
// target alive until it leaves its worker.

#include <memory>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "core/Interpolation.h"

namespace Core {
class CNode;
}
class CMinigameComponent;

// The cosine ease of every eased tween: (1 - cos(min(t, 1) x pi)) / 2; 0 at 0, 0.5 at 0.5,
// exactly 1 from 1 on.
float EaseProgress(float t);

// Elapsed time and progress shared by every tween of this file.
class CTweenClock {
public:
    explicit CTweenClock(float duration) : m_duration(duration) {}
    // Adds dt and returns the progress to apply (eased when asked), 1 at the end; sets
    // `finished` once it reaches 1. A duration of 0 or less ends at the first step.
    float Step(float dt, bool smooth, bool& finished);
    float GetDuration() const { return m_duration; }
    float GetElapsed() const { return m_elapsed; }

private:
    float m_duration;
    float m_elapsed = 0.0f;
};

class CFlyAction : public CActionBase {
public:
    CFlyAction(const std::shared_ptr<Core::CNode>& target, float duration, const Vec2StrategyPtr& position,
               const Vec2StrategyPtr& scale, const FloatStrategyPtr& rotation, const FloatStrategyPtr& opacity,
               bool smooth);
    void Finish() override;
    void Update(const float& dt) override;

private:
    bool m_smooth;
    CTweenClock m_clock;
    Vec2StrategyPtr m_position;
    Vec2StrategyPtr m_scale;
    FloatStrategyPtr m_rotation;
    FloatStrategyPtr m_opacity;
    std::shared_ptr<Core::CNode> m_target;
};

ActionPtr DoFly(const std::shared_ptr<Core::CNode>& target, float duration, const Vec2StrategyPtr& position,
                const Vec2StrategyPtr& scale, const FloatStrategyPtr& rotation, const FloatStrategyPtr& opacity,
                bool smooth);
// DoFly with the one given strategy and do-nothing strategies on the other channels.
ActionPtr DoMove(const std::shared_ptr<Core::CNode>& target, float duration, const Vec2StrategyPtr& position,
                 bool smooth);
ActionPtr DoScale(const std::shared_ptr<Core::CNode>& target, float duration, const Vec2StrategyPtr& scale,
                  bool smooth);
ActionPtr DoRotate(const std::shared_ptr<Core::CNode>& target, float duration, const FloatStrategyPtr& rotation,
                   bool smooth);
ActionPtr DoOpacity(const std::shared_ptr<Core::CNode>& target, float duration, const FloatStrategyPtr& opacity,
                    bool smooth);

// ---- tweens on a minigame component (always eased) ----

class CMoveAction : public CActionBase {
public:
    CMoveAction(const std::shared_ptr<CMinigameComponent>& target, float duration, const glm::vec2& from,
                const glm::vec2& to);
    void Finish() override;
    void Update(const float& dt) override;

private:
    CTweenClock m_clock;
    glm::vec2 m_from;
    glm::vec2 m_to;
    std::shared_ptr<CMinigameComponent> m_target;
};

class CScaleAction : public CActionBase {
public:
    CScaleAction(const std::shared_ptr<CMinigameComponent>& target, float duration, const glm::vec2& from,
                 const glm::vec2& to);
    void Finish() override;
    void Update(const float& dt) override;

private:
    CTweenClock m_clock;
    glm::vec2 m_from;
    glm::vec2 m_to;
    std::shared_ptr<CMinigameComponent> m_target;
};

class COpacityAction : public CActionBase {
public:
    COpacityAction(const std::shared_ptr<CMinigameComponent>& target, float duration, float from, float to);
    void Finish() override;
    void Update(const float& dt) override;

private:
    CTweenClock m_clock;
    float m_from;
    float m_to;
    std::shared_ptr<CMinigameComponent> m_target;
};

// Rotation in radians (through the component's SetRotationRadians).
class CRotateAction : public CActionBase {
public:
    CRotateAction(const std::shared_ptr<CMinigameComponent>& target, float duration, float from, float to);
    void Finish() override;
    void Update(const float& dt) override;

private:
    CTweenClock m_clock;
    float m_from;
    float m_to;
    std::shared_ptr<CMinigameComponent> m_target;
};

ActionPtr MakeMoveAction(const std::shared_ptr<CMinigameComponent>& target, float duration, const glm::vec2& from,
                         const glm::vec2& to);
ActionPtr MakeScaleAction(const std::shared_ptr<CMinigameComponent>& target, float duration, const glm::vec2& from,
                          const glm::vec2& to);
ActionPtr MakeOpacityAction(const std::shared_ptr<CMinigameComponent>& target, float duration, float from, float to);
ActionPtr MakeRotateAction(const std::shared_ptr<CMinigameComponent>& target, float duration, float from, float to);

// ---- tweens on a node's texture window (UV fractions 0..1) ----

// Slides a fixed-size window from one corner to another; eased only when smooth is set.
class CMoveRectAction : public CActionBase {
public:
    CMoveRectAction(const std::shared_ptr<Core::CNode>& target, float duration, const glm::vec2& fromCorner,
                    const glm::vec2& toCorner, const glm::vec2& size, bool smooth);
    void Finish() override;
    void Update(const float& dt) override;

private:
    CTweenClock m_clock;
    glm::vec2 m_fromCorner;
    glm::vec2 m_toCorner;
    glm::vec2 m_size;
    bool m_smooth;
    std::shared_ptr<Core::CNode> m_target;
};

// Scales the node from scale B to scale A and shows the part of the picture next to its
// bottom-right corner: window (1 - sx, 1 - sy) to (1, 1).
class CChipFallAction : public CActionBase {
public:
    CChipFallAction(const std::shared_ptr<Core::CNode>& target, float duration, const glm::vec2& scaleA,
                    const glm::vec2& scaleB);
    void Finish() override;
    void Update(const float& dt) override;

private:
    CTweenClock m_clock;
    glm::vec2 m_scaleA;
    glm::vec2 m_scaleB;
    std::shared_ptr<Core::CNode> m_target;
};

// Scales the node from one scale to another and shows the part of the picture next to its
// top-left corner: window (0, 0) to (sx, sy).
class CYsoldeHideAction : public CActionBase {
public:
    CYsoldeHideAction(const std::shared_ptr<Core::CNode>& target, float duration, const glm::vec2& scaleFrom,
                      const glm::vec2& scaleTo);
    void Finish() override;
    void Update(const float& dt) override;

private:
    CTweenClock m_clock;
    glm::vec2 m_scaleFrom;
    glm::vec2 m_scaleTo;
    std::shared_ptr<Core::CNode> m_target;
};

ActionPtr MakeMoveRectAction(const std::shared_ptr<Core::CNode>& target, float duration, const glm::vec2& fromCorner,
                             const glm::vec2& toCorner, const glm::vec2& size, bool smooth);
ActionPtr MakeChipFallAction(const std::shared_ptr<Core::CNode>& target, float duration, const glm::vec2& scaleA,
                             const glm::vec2& scaleB);
ActionPtr MakeYsoldeHideAction(const std::shared_ptr<Core::CNode>& target, float duration, const glm::vec2& scaleFrom,
                               const glm::vec2& scaleTo);
