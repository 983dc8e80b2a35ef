#pragma once
// Match::CJump (power-up 2): tops up the jump meter of the match screen. A pair of boots,
// drawn by its "BootsTrail", flies 1.5 s along the fly path "JumpFillCollect" from the jump's
// button on the power-up panel to the boots icon "JumpBootsMarkerIcon" of the jump meter
// panel, in "match3_ui"'s "TopEffectsNode" (above the panels); 1.2 s after the start the
// meter is topped up to its next full step (IJumpMeterPanel::TopUp), and after 3.001 s the
// jump finishes and the boots go, even when cut short in mid-flight.
//
// Refused while the meter is full: 100, or 200 with village upgrade 5 (the doubled meter).
// Without the panel's button or the meter's boots icon there is nowhere to fly: no boots are
// made (the sound still plays); without the jump meter nothing is topped up.

#include <memory>

#include "core/Action.h"
#include "match3/board/powerups/PowerUpsBase.h"

namespace Match {

class CJump : public CPowerUpsBase {
public:
    static constexpr float kDuration = 3.001f;
    static constexpr float kFlightTime = 1.5f;
    static constexpr float kTopUpTime = 1.2f;

    void Start() override;
    // The boots leave "TopEffectsNode" wherever they are.
    void Finish() override;
    void Update(const float& dt) override;
    // The current profile's jump meter is below its cap (100, or 200 with upgrade 5).
    bool CanUse() override;
    bool IsListed() const override { return true; }

    // The flying node that carries the trail; empty before Start and when there was no way.
    const std::shared_ptr<Core::CNode>& GetBoots() const { return m_Boots; }

private:
    CActionWorker m_Worker;
    float m_Elapsed = 0.0f;
    std::shared_ptr<Core::CNode> m_Boots;
};

}  // namespace Match
