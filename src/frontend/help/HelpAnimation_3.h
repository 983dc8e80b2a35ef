#pragma once
// CHelpAnimation_3 (layer XML type "HelpAnimation_3"): the jump meter demonstration. The
// meter "progress1" fills its bar "hfiller" from empty to full (1 to 2 s); then the meter's
// chip "hchip" (grey until then) lights up under a "JumpSunburst" burst hung on "forParticle",
// and the hand cursor "cursor" cross-fades into the jump cursor "cursor2". Cycle: 5 s, then
// the cover's restart (HelpAnimation.h).
//
// Children: "cursor", "cursor2", "progress1" (direct); "hfiller" and "progress2" under
// "progress1"; "hchip" and "forParticle" under "progress2".
//
// The burst is never rewound: each Play only hides it and shrinks it to nothing, and the
// light-up shows and grows it again.

#include <memory>
#include <string>

#include "core/Action.h"
#include "ui/Control.h"

class CEmitter;

class CHelpAnimation_3 : public Core::CControl {
public:
    static constexpr float kCycle = 5.0f;
    static constexpr const char* kBurstEffect = "JumpSunburst";

    CHelpAnimation_3(const std::string& name, Core::XmlNode* xml);
    ~CHelpAnimation_3() override;

    void InitFromXml(const std::shared_ptr<CHelpAnimation_3>& self, Core::XmlNode* xml);
    void Update(float dt) override;

    virtual void SetUp();
    virtual void Play();
    void CreateCover();
    void Restart();
    // At 1 s: the bar grows to full in 1 s.
    void FillMeter();
    // At 2 s: the chip turns white, the burst shows and grows in 0.25 s.
    void LightUp();

    bool IsReady() const { return m_Ready; }
    const std::shared_ptr<Core::CNode>& GetCover() const { return m_Cover; }
    const std::shared_ptr<CEmitter>& GetBurst() const { return m_Burst; }

private:
    std::shared_ptr<Core::CNode> m_Cursor;
    std::shared_ptr<Core::CNode> m_Cursor2;
    std::shared_ptr<Core::CNode> m_Meter;
    std::shared_ptr<Core::CNode> m_ChipHolder;
    std::shared_ptr<Core::CNode> m_Filler;
    std::shared_ptr<Core::CNode> m_Chip;
    std::shared_ptr<Core::CNode> m_ParticleAnchor;
    std::shared_ptr<CEmitter> m_Burst;
    std::shared_ptr<Core::CNode> m_Cover;
    bool m_Ready = false;
    CActionWorker m_Worker;
};
