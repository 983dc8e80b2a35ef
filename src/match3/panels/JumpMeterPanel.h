#pragma once
// The jump meter (control "JumpMeterPanel" of "match3_ui", layer type "JumpMeterPanel"): how
// much jump charge the player holds. The value is the profile's jump meter, 0 to 100, or to
// 200 with village upgrade 5 (the doubled meter); one jump costs 100. Each level starts at
// 100.
//
// "JumpMeter" (a progress bar 0..100) shows the first hundred, its child bar "Jump2xMeter"
// the second; "Jump2xOff" rides on the end of the second bar's filler while it fills and
// "Jump2xOn" stands in its place at exactly 200 (both stay transparent without the upgrade).
// "JumpBootsMarkerIcon" holds the boots gem "icon" and the glow "sunburst" ("JumpSunburst"):
// lit while a jump is ready, dimmed (no glow, icon at half) once the last ready jump is spent.
// The bars follow the meter only while one of its changes runs (0.3 s each).
//
// Missing children are skipped.

#include <memory>

#include "core/Action.h"
#include "match3/panels/MatchPanels.h"
#include "ui/Control.h"

class CEmitter;

class CJumpMeterPanel : public Core::CControl, public IJumpMeterPanel {
public:
    static constexpr float kJumpCost = 100.0f;
    static constexpr float kDoubledFull = 200.0f;
    static constexpr float kMeterTime = 0.3f;
    static constexpr float kMarkerFade = 0.5f;
    static constexpr float kDimmedIcon = 0.5f;
    static constexpr float kIconScale = 0.8f;
    static constexpr int kDoubledMeterUpgrade = 5;
    static constexpr int kBootsGem = 5;

    CJumpMeterPanel(const std::string& name, Core::XmlNode* xml);
    ~CJumpMeterPanel() override;

    // The "Objects" children, the indicator's half width, one display.
    void InitFromXml(const std::shared_ptr<CJumpMeterPanel>& self, Core::XmlNode* xml);

    // The meter at 100, `doubled` from the upgrade, a fresh boots icon, the glow made once,
    // the marker lit.
    void ResetForLevel() override;
    // Running changes jump to their end first; the sum is capped at 100 (200 doubled);
    // "jump_meter_filled" at reaching 200 and at crossing 100 (twice for both).
    void AddJumpPoints(float points) override;
    // Up to the next full step: 100 below 100, else 200 (capped as AddJumpPoints).
    void TopUp() override;
    // Spends 100 (down to 0); the marker dims when no whole jump is left.
    void UseJump();

    void UpdateDisplay();
    void Update(float dt) override;
    void MouseWheel(float dx, float dy) override {}

    bool IsDoubled() const { return m_Doubled; }
    bool IsChanging() const { return m_MeterActions.HasActions(); }
    const std::shared_ptr<CEmitter>& GetSunburst() const { return m_Sunburst; }

private:
    void ShowDoubledIndicator(bool on);
    void AnimateBootsMarker(bool full);
    void Interpolate(float to, bool parallel);

    CActionWorker m_MeterActions;
    CActionWorker m_MarkerActions;
    std::shared_ptr<CEmitter> m_Sunburst;
    bool m_Doubled = false;
    float m_IndicatorHalfWidth = 0.0f;
};
