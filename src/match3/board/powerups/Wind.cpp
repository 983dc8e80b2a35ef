/*
 * Doubles the board's pan speed for a while and shows a looping effect over it. Start sets the
 * factor and queues a fade in and a delayed fade out on the wind's own worker, which Update steps
 * after the count-down. Finish sets the factor back to 1 and removes the effect.
 */
#include "match3/board/powerups/Wind.h"

#include "app/Globals.h"
#include "core/Interpolation.h"
#include "core/Node.h"
#include "core/Tween.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/MatchBoard.h"
#include "media/Emitter.h"

namespace Match {
namespace {

constexpr int kWindType = 4;
constexpr glm::vec2 kEffectScale{2.0f, 1.5f};

}  // namespace

void CWind::Start() {
    CPowerUpsBase::Start();
    Active = true;
    StartTimer(kShownTime);
    m_Board->SetBoardValue(BVT_PanSpeedFactor, kWindType, kSpeedFactor, {0, 0});
    m_Effect = CEmitter::Create("Wind");
    m_Effect->SetName("Wind");
    m_Effect->SetLooped(true);
    m_Effect->SetPosition(glm::vec2(GetLayoutSize()) * 0.5f);
    m_Effect->SetScale(kEffectScale);
    m_Board->GetEffectsNode()->attach_node(m_Effect);
    m_Worker.AddParallelAction(DoOpacity(m_Effect, kFadeTime, DoLine(0.0f, kFadeInOpacity), false));
    // The camera sets the opacity meanwhile: the fade starts from where it left it, so the
    // streaks never flash up to full before they go.
    m_Worker.AddParallelAction(DoWait(kFadeOutAt))->AddNext(DoExecute([this] { FadeOut(); }));
}

void CWind::FadeOut() {
    m_Worker.AddParallelAction(DoOpacity(m_Effect, kFadeTime, DoLine(m_Effect->GetOpacity(), 0.0f), false));
}

void CWind::Update(const float& dt) {
    CPowerUpsBase::Update(dt);
    m_Worker.UpdateActions(dt);
}

// The fade out ends 20 s after the start and the timer at 21, so in a full run the effect has
// already faded when it is removed.
void CWind::Finish() {
    if (m_Effect) m_Board->GetEffectsNode()->RemoveChild(m_Effect);
    m_Board->SetBoardValue(BVT_PanSpeedFactor, kWindType, 1.0f, {0, 0});
    CPowerUpsBase::Finish();
    Active = false;
}

}  // namespace Match
