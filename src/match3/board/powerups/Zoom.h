#pragma once
// Match::CZoom (power-up 5): shows more of the map for 15 s. With the sound "zoom" and two
// screen-wide effects ("Zoom" and "EgyptEye", once each, on the board's effects node at the
// layout's centre) the board eases in 0.5 s from whatever scale it has to 0.8; when the
// notifier's count-down (15 s shown, 16 s run) is over it eases back to 1.0 from the scale it
// has then, and only when that easing is done does the zoom finish. After every easing step
// the camera is told to recompute its view (BVT_RefreshBoardPos). An easing follows the
// elapsed time, so a long frame ends it at once.
//
// Active is set from the start to the finish: the power-up button refuses a second zoom
// meanwhile, and the obstacles leave the player's matches alone. A board torn down mid-zoom
// finishes it at once and keeps the scale it has.

#include <memory>

#include "match3/board/powerups/PowerUpsBase.h"

class CEmitter;

namespace Match {

class CZoom : public CPowerUpsBase {
public:
    static constexpr float kShownTime = 15.0f;
    static constexpr float kZoomedScale = 0.8f;
    static constexpr float kEasingTime = 0.5f;

    // Whether a zoom runs now (program-wide).
    static inline bool Active = false;

    void Start() override;
    // The effects go, the icon is taken away, Active clears.
    void Finish() override;
    // The count-down; at its end the easing back begins instead of the finish; then the
    // easing step, if one runs.
    void Update(const float& dt) override;
    bool IsListed() const override { return true; }

    float GetTargetScale() const { return m_TargetScale; }
    // Seconds into the running easing; -1 while none runs.
    float GetEasingElapsed() const { return m_Elapsed; }

private:
    std::shared_ptr<CEmitter> m_ZoomEffect;
    std::shared_ptr<CEmitter> m_EyeEffect;
    float m_TargetScale = kZoomedScale;
    float m_StartScale = 1.0f;
    float m_Elapsed = 0.0f;
};

}  // namespace Match
