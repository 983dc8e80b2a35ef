#pragma once
// Match::CWind (power-up 4): for 20 s the board camera drifts twice as fast after matches
// (BVT_PanSpeedFactor 2.0 at the start, 1.0 at the finish) while streaks of wind blow across
// the whole screen: the looping effect "Wind", a child named "Wind" of the board's effects
// node (layout space, drawn last), centred on the layout and stretched 2 by 1.5. It fades in
// to 0.3 in 0.5 s; between the fades the camera sets its opacity from the drift's speed; 19.5
// s after the start it fades out in 0.5 s from whatever opacity it has then. The notifier
// counts 20 s down and the wind finishes about 21 s after its start.
//
// Active is set from the start to the finish: the power-up button refuses a second wind
// meanwhile. A board torn down mid-wind finishes it at once, which restores the factor 1.0.

#include <memory>

#include "core/Action.h"
#include "match3/board/powerups/PowerUpsBase.h"

class CEmitter;

namespace Match {

class CWind : public CPowerUpsBase {
public:
    static constexpr float kShownTime = 20.0f;
    static constexpr float kSpeedFactor = 2.0f;
    static constexpr float kFadeTime = 0.5f;
    static constexpr float kFadeInOpacity = 0.3f;
    static constexpr float kFadeOutAt = 19.5f;

    // Whether a wind runs now (program-wide).
    static inline bool Active = false;

    void Start() override;
    // The effect goes, the factor returns to 1.0, the icon is taken away, Active clears.
    void Finish() override;
    // The count-down, then the own worker.
    void Update(const float& dt) override;
    bool IsListed() const override { return true; }

    const std::shared_ptr<CEmitter>& GetEffect() const { return m_Effect; }

private:
    // The fade out, from the opacity the effect has when it begins.
    void FadeOut();

    std::shared_ptr<CEmitter> m_Effect;
    CActionWorker m_Worker;
};

}  // namespace Match
