/*
 * Eases the board to a smaller scale, holds it there for the count-down and eases it back. One
 * easing step in Update serves both directions, from m_StartScale to m_TargetScale, and a negative
 * m_Elapsed means that none runs. A target of 1 also marks the way back as begun, so only then
 * does the end of an easing finish the power-up.
 */
#include "match3/board/powerups/Zoom.h"

#include <algorithm>
#include <cmath>

#include "app/Globals.h"
#include "core/Node.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/MatchBoard.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"

namespace Match {
namespace {

constexpr float kZoomPi = 3.1415927f;

std::shared_ptr<CEmitter> CentredEffect(const std::string& name) {
    auto effect = CEmitter::Create(name);
    effect->SetLooped(false);
    effect->SetPosition(glm::vec2(GetLayoutSize()) * 0.5f);
    return effect;
}

}  // namespace

void CZoom::Start() {
    CPowerUpsBase::Start();
    Active = true;
    g_GameSound().PlaySound(Sounds::kZoom, false);
    m_ZoomEffect = CentredEffect("Zoom");
    m_Board->GetEffectsNode()->attach_node(m_ZoomEffect);
    m_EyeEffect = CentredEffect("EgyptEye");
    m_Board->GetEffectsNode()->attach_node(m_EyeEffect);
    StartTimer(kShownTime);
    m_StartScale = m_Board->GetScale().x;
}

void CZoom::Update(const float& dt) {
    CPowerUpsBase::Update(dt);
    // The flag raised by the base is withdrawn once. RemainingTime is 0 by then, so the base does
    // not raise it again, and the test on the target keeps the easing from restarting.
    if (IsFinished() && m_TargetScale != 1.0f) {
        // The count-down is over: ease back first, finish after.
        m_finished = false;
        m_Elapsed = 0.0f;
        m_StartScale = m_Board->GetScale().x;
        m_TargetScale = 1.0f;
    }
    if (m_Elapsed < 0.0f) return;
    m_Elapsed = std::min(m_Elapsed + dt, kEasingTime);
    const float p = std::min(m_Elapsed / kEasingTime, 1.0f);
    // Cosine ease: p = 0.5 gives e = 0.5, so halfway from 1.0 to 0.8 the scale is 0.9.
    const float e = std::min((1.0f - std::cos(p * kZoomPi)) * 0.5f, 1.0f);
    const float s = (1.0f - e) * m_StartScale + e * m_TargetScale;
    m_Board->SetScale(s, s);
    m_Board->SetBoardValue(BVT_RefreshBoardPos, 0, 0.0f, {0, 0});
    // e is 1 exactly when p is.
    if (p < 1.0f) return;
    m_Elapsed = -1.0f;
    if (m_TargetScale == 1.0f) SetFinished();
}

void CZoom::Finish() {
    auto& effects = m_Board->GetEffectsNode();
    if (!effects->GetChildren().empty()) {
        if (m_ZoomEffect) effects->RemoveChild(m_ZoomEffect);
        if (m_EyeEffect) effects->RemoveChild(m_EyeEffect);
    }
    CPowerUpsBase::Finish();
    Active = false;
}

}  // namespace Match
