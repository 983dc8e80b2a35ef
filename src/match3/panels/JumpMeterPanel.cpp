/*
 * Keeps the player's jump charge in the profile and draws it as two bars with a boots marker.
 * AddJumpPoints, TopUp and UseJump work out a target and hand it to Interpolate, which queues an
 * action; Update steps that action, Store writes its value into the profile, and UpdateDisplay
 * reads it back for the bars. ResetForLevel has to run before points are added, because it sets
 * the doubled flag that decides the cap and builds the marker's icon and glow.
 */
#include "match3/panels/JumpMeterPanel.h"

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Interpolation.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "match3/board/Match3Lookups.h"
#include "match3/panels/PowerUpPanel.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "ui/ProgressBar.h"

namespace {

constexpr const char* kFilledSound = Sounds::kJumpMeterFilled;

// A reference into the current profile, so assigning to Meter() changes the stored charge itself;
// the panel holds no copy.
float& Meter() { return g_Setting().User().GetJumpMeter(); }

// The meter's change, writing into whichever profile is current when it steps.
class MeterAction : public CSetValueInterpolateAction<float> {
public:
    MeterAction(float start, float end, float duration) : CSetValueInterpolateAction<float>(start, end, duration) {}

protected:
    void Store(float value) override { Meter() = value; }
};

}  // namespace

CJumpMeterPanel::CJumpMeterPanel(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {}

CJumpMeterPanel::~CJumpMeterPanel() = default;

void CJumpMeterPanel::InitFromXml(const std::shared_ptr<CJumpMeterPanel>& self, Core::XmlNode* xml) {
    Core::LoadControlObjects(self, xml);
    if (auto on = GetChild("Jump2xOn")) m_IndicatorHalfWidth = on->GetBounds().Width() / 2.0f;
    UpdateDisplay();
}

void CJumpMeterPanel::ShowDoubledIndicator(bool on) {
    if (auto indicator = GetChild("Jump2xOn")) indicator->SetVisible(on);
    if (auto indicator = GetChild("Jump2xOff")) indicator->SetVisible(!on);
}

// At 150 the first bar stands at 100, the second at 50, and "Jump2xOff" is shown. Exactly 100
// takes the lower branch, which hides the second bar and both indicators.
void CJumpMeterPanel::UpdateDisplay() {
    const float v = Meter();
    auto meter = GetChildAs<Core::CProgressBar>("JumpMeter");
    auto second = meter ? meter->GetChildAs<Core::CProgressBar>("Jump2xMeter") : nullptr;
    auto on = GetChild("Jump2xOn");
    auto off = GetChild("Jump2xOff");
    if (v > kJumpCost) {
        if (meter) meter->SetValue(kJumpCost);
        if (second) {
            second->SetVisible(true);
            second->SetValue(v - kJumpCost);
        }
        ShowDoubledIndicator(false);
        auto filler = second ? second->GetChild("filler") : nullptr;
        // The second bar has its new value by now, so the filler is measured after the change.
        // Only x is moved; the indicator keeps its own height.
        if (off && filler) {
            // The filler's right edge is a layout point; the indicator stands in the panel.
            const float edge = filler->GetBounds().maxX - m_IndicatorHalfWidth;
            const glm::vec2 local = WorldToLocal(static_cast<int>(edge), 0);
            off->SetPosition({static_cast<float>(local.x), off->GetPosition().y});
        }
    } else {
        if (meter) meter->SetValue(v);
        if (second) {
            second->SetVisible(false);
            second->SetValue(0.0f);
        }
        if (on) on->SetVisible(false);
        if (off) off->SetVisible(false);
    }
    const bool onShown = on && on->IsVisible();
    // The branch above has just hidden "Jump2xOn", so at 200 it is switched back on here on every
    // refresh.
    if (v >= kDoubledFull && !onShown) ShowDoubledIndicator(true);
    if (v < kDoubledFull && onShown) ShowDoubledIndicator(false);
}

void CJumpMeterPanel::Update(float dt) {
    Core::CControl::Update(dt);
    m_MarkerActions.UpdateActions(dt);
    m_MeterActions.UpdateActions(dt);
    // Code that writes the meter without an action must call UpdateDisplay itself, as
    // ResetForLevel does.
    if (m_MeterActions.HasActions()) UpdateDisplay();
}

void CJumpMeterPanel::ResetForLevel() {
    Meter() = kJumpCost;
    UpdateDisplay();
    // Read once per reset, so an upgrade bought later counts from the next one.
    m_Doubled = g_Setting().IsUpgradeBought(kDoubledMeterUpgrade);
    // Opacity is used here because UpdateDisplay keeps switching the visibility of these two
    // nodes.
    for (const char* name : {"Jump2xOn", "Jump2xOff"})
        if (auto indicator = GetChild(name)) indicator->SetOpacity(m_Doubled ? 1.0f : 0.0f);
    auto marker = GetChild("JumpBootsMarkerIcon");
    if (!marker) return;
    auto icon = std::make_shared<Core::CNode>("icon");
    // The list counts from zero: gem 5 reads entry 4.
    const int level = g_Setting().User().ListEntry(IdList::UpgradeValues, kBootsGem - 1, 1);
    SetAtlasFrame(kChipsSheetPath, Parts::kChip(kBootsGem, level), *icon);
    icon->SetScale({kIconScale, kIconScale});
    if (!marker->GetChild("sunburst")) {
        m_Sunburst = CEmitter::Create("JumpSunburst");
        m_Sunburst->SetName("sunburst");
        m_Sunburst->SetLooped(true);
        m_Sunburst->SetRandomMode(false);
        m_Sunburst->SetOpacity(0.0f);
        marker->attach_node(m_Sunburst);
    }
    // The old icon goes first, so that a lookup of "icon" can't find two nodes with that name.
    if (auto old = marker->GetChild("icon")) marker->RemoveChild(old);
    marker->attach_node(icon);
    AnimateBootsMarker(Meter() >= kJumpCost);
}

void CJumpMeterPanel::AnimateBootsMarker(bool full) {
    auto marker = GetChild("JumpBootsMarkerIcon");
    if (!marker) return;
    // Starts from the node's present opacity, so a fade that turns round midway doesn't jump.
    auto fade = [this](const std::shared_ptr<Core::CNode>& node, float to) {
        if (node)
            m_MarkerActions.AddParallelAction(DoOpacity(node, kMarkerFade, DoLine(node->GetOpacity(), to), false));
    };
    fade(marker->GetChild("sunburst"), full ? 1.0f : 0.0f);
    fade(marker->GetChild("icon"), full ? 1.0f : kDimmedIcon);
}

// The start value is read now, not when the action first steps, so callers settle running changes
// beforehand.
void CJumpMeterPanel::Interpolate(float to, bool parallel) {
    auto action = std::make_shared<MeterAction>(Meter(), to, kMeterTime);
    if (parallel)
        m_MeterActions.AddParallelAction(action);
    else
        m_MeterActions.AddAction(action);
}

void CJumpMeterPanel::AddJumpPoints(float points) {
    m_MeterActions.ClearActions();
    const float meter = Meter();
    float t = meter + points;
    // Without the upgrade 80 + 30 gives 110 and is cut to 100; with it 110 stands, and 190 + 30 is
    // cut to 200. Sound and marker follow this target at once, ahead of the bars.
    if (t > kJumpCost) t = m_Doubled ? std::min(t, kDoubledFull) : kJumpCost;
    if (t == kDoubledFull && meter < kDoubledFull) g_GameSound().PlaySound(kFilledSound, false);
    if (meter < kJumpCost && t >= kJumpCost) {
        g_GameSound().PlaySound(kFilledSound, false);
        AnimateBootsMarker(true);
    }
    Interpolate(t, false);
    UpdateDisplay();
}

// 40 asks for 60 more and 130 for 70 more.
void CJumpMeterPanel::TopUp() { AddJumpPoints((Meter() < kJumpCost ? kJumpCost : kDoubledFull) - Meter()); }

void CJumpMeterPanel::UseJump() {
    // A change still running would write its end over this one: it ends first.
    m_MeterActions.ClearActions();
    const float meter = Meter();
    float t = 0.0f;
    // 200 leaves 100, still a whole jump, so the marker stays lit; 150 leaves 50 and dims it. A
    // meter of 100 or less goes to 0.
    if (meter > kJumpCost) {
        t = meter - kJumpCost;
        if (t < kJumpCost) AnimateBootsMarker(false);
    } else {
        AnimateBootsMarker(false);
    }
    Interpolate(t, true);
}
