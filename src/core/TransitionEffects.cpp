/*
 * Implements the looks a transition can have, mostly as action chains and in one case as a drawn
 * quad. OnLeave and OnEnter queue tweens on the effect's own worker, Update runs them, and the
 * last link of a chain calls OnLeaveDone or OnEnterDone. A side that is not animated reports done
 * at once, inside the call. CFadeEffect queues nothing: its Update adds up elapsed time, from
 * which Render derives the quad's alpha.
 */
#include "core/TransitionEffects.h"

#include <cmath>
#include <cstdint>

#include "app/Globals.h"
#include "core/Interpolation.h"
#include "core/RenderDevice.h"
#include "core/Tween.h"

namespace {

// Always eased, so a fade from 1 to 0 has only reached about 0.85 after a quarter of its time.
ActionPtr FadeOpacity(const std::shared_ptr<Core::CNode>& node, float duration, float from, float to) {
    return DoOpacity(node, duration, DoLine(from, to), true);
}

ActionPtr ScaleBetween(const std::shared_ptr<Core::CNode>& node, float duration, float from, float to) {
    return DoScale(node, duration, DoLineVec(glm::vec2(from, from), glm::vec2(to, to)), true);
}

}  // namespace

// ---- base ----

void CTransitionEffect::Update(float dt) { UpdateActions(dt); }

// A layer may have left earlier through an effect that ended at opacity 0 or scale 0.5; without
// this reset it would come back that way.
void CTransitionEffect::OnEnter(const std::shared_ptr<Core::CNode>& node) {
    node->SetOpacity(1.0f);
    node->SetScale(glm::vec2(1.0f, 1.0f));
}

// ---- nothing ----

void CNothingEffect::OnLeave(const std::shared_ptr<Core::CNode>&) {}

// ---- alpha ----

CAlphaEffect::CAlphaEffect(float duration, bool popFrom)
    : CTransitionEffect(duration), m_PopFrom(popFrom), m_AnimateEnter(!popFrom) {}

// The done callback is chained after the fade, so it runs only once the layer has reached opacity
// 0.
void CAlphaEffect::OnLeave(const std::shared_ptr<Core::CNode>& node) {
    if (!m_PopFrom) {
        OnLeaveDone();
        return;
    }
    AddAction(FadeOpacity(node, m_Duration, 1.0f, 0.0f))->AddNext(DoExecute([this] { OnLeaveDone(); }));
}

void CAlphaEffect::OnEnter(const std::shared_ptr<Core::CNode>& node) {
    CTransitionEffect::OnEnter(node);
    if (!m_AnimateEnter) {
        OnEnterDone();
        return;
    }
    // The base call has just set opacity 1; hiding the layer here keeps it from showing in full
    // before the first tween step.
    node->SetOpacity(0.0f);
    AddAction(FadeOpacity(node, m_Duration, 0.0f, 1.0f))->AddNext(DoExecute([this] { OnEnterDone(); }));
}

// ---- fade ----

CFadeEffect::CFadeEffect(float duration) : CTransitionEffect(duration) {
    m_BlackTexture = Core::CreateTexture(4, 4);
    if (m_BlackTexture) {
        // Only the pixel at (0, 0) is filled, as Render gives all four vertices the texture
        // coordinate (0, 0).
        const std::uint8_t black[4] = {0, 0, 0, 255};
        Core::UploadTexturePixels(m_BlackTexture, 0, 0, 1, 1, black);
    }
}

// The black texture goes with the effect, so a session of transitions does not pile them up.
// A transition may still be pending when the render device has shut down (shutdown leaves
// pending transitions as they are); the device has released the texture then, and
// DestroyTexture leaves a record that is no longer listed alone.
CFadeEffect::~CFadeEffect() { Core::DestroyTexture(m_BlackTexture); }

void CFadeEffect::Update(float dt) {
    CTransitionEffect::Update(dt);
    m_Elapsed += dt;
}

// With a duration of 2, elapsed 0.5 gives sin(pi / 4) * 255 = 180 and elapsed 1 gives 255. Just
// past the duration the sine turns negative and the result is 0.
int CFadeEffect::GetAlpha() const {
    // Written as a negation so that a NaN duration is caught along with zero and negative ones,
    // before the division.
    if (!(m_Duration > 0.0f)) return 0;
    const double alpha = std::sin(3.14159265358979323846 * m_Elapsed / m_Duration) * 255.0;
    if (!(alpha > 0.0)) return 0;  // also NaN
    return alpha >= 255.0 ? 255 : static_cast<int>(alpha);
}

void CFadeEffect::Render() {
    // The alpha takes the top byte and the colour bytes stay 0: 180 becomes 0xB4000000.
    const std::uint32_t color = static_cast<std::uint32_t>(GetAlpha()) << 24;  // black, ARGB
    const float w = static_cast<float>(GetLayoutSize().x);
    const float h = static_cast<float>(GetLayoutSize().y);
    const Core::BatchVertex quad[4] = {
        {0.0f, 0.0f, 0.0f, color, 0.0f, 0.0f},
        {w, 0.0f, 0.0f, color, 0.0f, 0.0f},
        {w, h, 0.0f, color, 0.0f, 0.0f},
        {0.0f, h, 0.0f, color, 0.0f, 0.0f},
    };
    // The corners run around the rectangle, so the fan covers it with triangles 0-1-2 and 0-2-3.
    Core::SetTexture(m_BlackTexture);
    Core::DrawPrimitives(quad, 4, nullptr, 0, Core::PrimTriangleFan);
}

// The entering layer is fully visible at once; the quad, opaque at half the duration, is what
// covers the change of layers.
void CFadeEffect::OnEnter(const std::shared_ptr<Core::CNode>& node) {
    CTransitionEffect::OnEnter(node);
    OnEnterDone();
}

void CFadeEffect::OnLeave(const std::shared_ptr<Core::CNode>&) { OnLeaveDone(); }

// ---- rubber ----

CRubberEffect::CRubberEffect(float duration, bool popFrom)
    : CTransitionEffect(duration * 0.5f), m_PopFrom(popFrom), m_AnimateEnter(!popFrom) {}

void CRubberEffect::OnLeave(const std::shared_ptr<Core::CNode>& node) {
    if (!m_PopFrom) {
        OnLeaveDone();
        return;
    }
    // m_Duration is already half the time given to the constructor: for 1.0 it is 0.5, so the
    // swell takes 0.165, the shrink 0.335, and the wait and the fade 0.25 each. Both chains touch
    // the same node without clashing, because each tween writes back unchanged the channels it
    // does not drive.
    const float d = m_Duration;
    // Swell slightly, then shrink to half size ...
    AddAction(ScaleBetween(node, 0.33f * d, 1.0f, 1.05f))->AddNext(ScaleBetween(node, 0.67f * d, 1.05f, 0.5f));
    // ... and fade out over the second half.
    AddParallelAction(DoWait(0.5f * d))->AddNext(FadeOpacity(node, 0.5f * d, 1.0f, 0.0f))->AddNext(DoExecute([this] {
        OnLeaveDone();
    }));
}

void CRubberEffect::OnEnter(const std::shared_ptr<Core::CNode>& node) {
    if (!m_AnimateEnter) {
        OnEnterDone();
        return;
    }
    const float d = m_Duration;
    // Keeps the layer unseen until the first tween step has also replaced its old scale.
    node->SetOpacity(0.0f);
    // The fade ends at half of d, so the done callback hangs on the scale chain below, which lasts
    // the whole of d.
    AddAction(FadeOpacity(node, 0.5f * d, 0.0f, 1.0f));
    // Grow from half size past the full size, then settle.
    AddParallelAction(ScaleBetween(node, 0.67f * d, 0.5f, 1.05f))
        ->AddNext(ScaleBetween(node, 0.33f * d, 1.05f, 1.0f))
        ->AddNext(DoExecute([this] { OnEnterDone(); }));
}

// ---- creators ----

std::shared_ptr<CTransitionEffect> CreateNothingEffect(float duration) {
    return std::make_shared<CNothingEffect>(duration);
}

std::shared_ptr<CTransitionEffect> CreateAlphaEffect(float duration, bool popFrom) {
    return std::make_shared<CAlphaEffect>(duration, popFrom);
}

std::shared_ptr<CTransitionEffect> CreateFadeEffect(float duration) { return std::make_shared<CFadeEffect>(duration); }

std::shared_ptr<CTransitionEffect> CreateRubberEffect(float duration, bool popFrom) {
    // GetDuration of the result returns half of the duration passed here.
    return std::make_shared<CRubberEffect>(duration, popFrom);
}
