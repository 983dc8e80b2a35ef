/*
 * Refills the jump meter: Start sends a pair of boots from the power-up button to the meter's icon
 * and schedules the top-up, Update drives both through m_Worker, and Finish detaches the boots.
 * The flight is optional; the top-up needs only the meter.
 */
#include "match3/board/powerups/Jump.h"

#include "app/Constants.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Node.h"
#include "core/Spline.h"
#include "core/Tween.h"
#include "match3/board/Match3Lookups.h"
#include "match3/panels/MatchPanels.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"

namespace Match {
namespace {

constexpr int kJumpType = 2;
constexpr int kDoubledMeterUpgrade = 5;
constexpr float kMeterStep = 100.0f;

}  // namespace

bool CJump::CanUse() {
    Setting& setting = g_Setting();
    // The cap is 100, or 200 with the upgrade, so a meter at 100 can be refilled only with it.
    const float cap = setting.IsUpgradeBought(kDoubledMeterUpgrade) ? 2.0f * kMeterStep : kMeterStep;
    return setting.User().GetJumpMeter() < cap;
}

void CJump::Start() {
    CPowerUpsBase::Start();
    auto meter = GetJumpMeterPanel();
    // Both ends of the flight are nodes of "match3_ui": the button sits in the panel, the
    // boots icon in the meter.
    auto powerUps = GetPowerUpPanel();
    auto panel = std::dynamic_pointer_cast<Core::CNode>(powerUps);
    auto button = panel ? std::dynamic_pointer_cast<Core::CNode>(powerUps->GetButton(kJumpType)) : nullptr;
    auto meterNode = std::dynamic_pointer_cast<Core::CNode>(meter);
    auto icon = meterNode ? meterNode->GetChild("JumpBootsMarkerIcon") : nullptr;
    auto top = GetTopEffectsNode();
    if (button && icon && top) {
        m_Boots = Core::CreateNode();
        // Each position is relative to its panel, so the panel's own is added: (10, 20) inside a
        // panel at (300, 400) starts at (310, 420).
        const glm::vec2 start = button->GetPosition() + panel->GetPosition();
        const glm::vec2 end = icon->GetPosition() + meterNode->GetPosition();
        m_Boots->SetPosition(start);
        m_Worker.AddAction(DoMove(m_Boots, kFlightTime, MakeFlyPathStrategy(start, end, "JumpFillCollect"), false));
        auto trail = CEmitter::Create("BootsTrail");
        trail->SetPositionMode(true);
        trail->SetLooped(false);
        m_Boots->attach_node(trail);
        top->attach_node(m_Boots);
    }
    g_GameSound().PlaySound(Sounds::kJumpRefill, false);
    // The lambda holds its own copy of the meter pointer, which keeps the panel alive through the
    // wait.
    if (meter) m_Worker.AddParallelAction(DoWait(kTopUpTime))->AddNext(DoExecute([meter] { meter->TopUp(); }));
}

void CJump::Update(const float& dt) {
    m_Worker.UpdateActions(dt);
    m_Elapsed += dt;
    if (m_Elapsed > kDuration) SetFinished();
}

void CJump::Finish() {
    CPowerUpsBase::Finish();
    // Empty when Start had to skip the flight.
    if (!m_Boots) return;
    if (auto parent = m_Boots->GetParent()) parent->RemoveChild(m_Boots);
}

}  // namespace Match
