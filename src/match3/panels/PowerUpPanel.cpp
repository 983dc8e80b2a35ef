/*
 * Draws and drives a column of power-up buttons whose fill level is a number kept in the profile,
 * not in the button. A button in Charging compares that number with the last one it showed,
 * redraws its liquid on a change and turns Ready at exactly 1000, so a writer elsewhere moves the
 * picture too. A click goes through the board and may arm the button; Discharge drains the number
 * and returns the button to Charging. The panel makes the buttons from the database records and
 * flies items into them. A button needs Init first, then Refresh to bring it in line with the
 * profile.
 */
#include "match3/panels/PowerUpPanel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayerPicture.h"
#include "core/Log.h"
#include "core/ObjectTemplates.h"
#include "core/Spline.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/powerups/PowerUpButtonClick.h"
#include "match3/board/powerups/PowerUpsBase.h"
#include "match3/panels/PanelArt.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/ToolTip.h"

namespace {

constexpr const char* kPowerUpPanelSlotFrame = Parts::Match3Ui::kPowerUpSlot;
constexpr const char* kFillerFrame = Parts::Match3Ui::kPowerUpSlotFiller;
constexpr const char* kLockedFrame = Parts::Match3Ui::kPowerUpSlotLocked;
constexpr const char* kFillerMesh = "data/anim/powerUpFiller.bin";
constexpr const char* kToolTipName = "toolTip";
constexpr const char* kFlyPath = "RuneCollect";
// Update tests for this value exactly, so code that adds charge has to stop at 1000: a higher
// number would not make the button Ready.
constexpr int kFull = 1000;
constexpr int16_t kPowerUpPanelLockedCharge = -1;
constexpr int16_t kUnlockingCharge = -2;
// These three types have click rules of their own in MouseDown: while 7 is active, types 1, 3 and
// 6 are refused, and 4 and 5 are refused while they are already running.
constexpr int kPowerUpPanelMorningStar = 7;
constexpr int kWind = 4;
constexpr int kZoom = 5;
constexpr float kPopScale = 0.6f;
constexpr float kPowerUpPanelVanishTime = 0.3f;

// Missing content is reported once per name, not every refresh.
void ReportMissing(const std::string& what) {
    static std::set<std::string> reported;
    if (reported.insert(what).second) Core::LogFault("Power-up panel: missing %s\n", what.c_str());
}

bool TutorialShown(const std::string& id) { return g_Setting().IsTutorialShowed(id); }

// Without a tutorials layer the message is dropped, so callers need no check of their own.
void PowerUpPanelPostToTutorials(const std::string& command, const std::string& text) {
    if (auto layer = Core::GetLayer(kTutorialsLayerName)) layer->PostMessage(Message(command, text));
}

// The charge of a power-up as an interpolated value: read and written through the profile,
// so a profile that changes its lists under the action is never written through a stale
// pointer.
class CChargeInterpolateAction : public CSetValueInterpolateAction<int16_t> {
public:
    CChargeInterpolateAction(int type, int16_t start, int16_t end, float duration)
        : CSetValueInterpolateAction<int16_t>(start, end, duration), m_Type(type) {}

    // Ends it at once; nothing more is written, not even the end value at Finish.
    void Stop() override {
        // Finishing alone is not enough: Finish stores the end value, and only this flag, tested
        // in Store, keeps it out of the profile.
        m_Stopped = true;
        SetFinished();
    }

protected:
    void Store(int16_t value) override {
        if (!m_Stopped) g_Setting().User().SetListEntry(IdList::PowerUpCharges, m_Type, value);
    }

private:
    int m_Type;
    bool m_Stopped = false;
};

// One-shot effect at a point of the parent.
void StartEffect(Core::CNode& parent, const std::string& effect, const std::string& name, const glm::vec2& at) {
    // The emitter does not loop, so it finishes by itself, and the button's Update then removes
    // it; that works only because it is a direct child of the button.
    auto emitter = CEmitter::Create(effect);
    emitter->SetName(name);
    emitter->SetLooped(false);
    emitter->SetPosition(at);
    parent.attach_node(emitter);
}

}  // namespace

// The start value and *end are both read now, so a later change of *end has no effect. The target
// is kept as a pointer and written at each step, so it must outlive the action.
ActionPtr MakeSetValueInterpolateAction(int16_t* target, const int16_t* end, float duration) {
    return std::make_shared<CSetValueInterpolateAction<int16_t>>(target, *end, duration);
}

ActionPtr MakeSetValueInterpolateAction(float* target, const float* end, float duration) {
    return std::make_shared<CSetValueInterpolateAction<float>>(target, *end, duration);
}

std::string StripPrefix(const std::string& text, const std::string& prefix) {
    // Only the start of the text counts: with the prefix "PowerUp", "PowerUpAbc" gives "Abc",
    // while "MyPowerUp" comes back whole.
    if (prefix.empty() || text.compare(0, prefix.size(), prefix) != 0) return text;
    return text.substr(prefix.size());
}

// ================================================================ button

CPowerUpBtn::CPowerUpBtn() = default;

CPowerUpBtn::~CPowerUpBtn() = default;

// Keeps a pointer to the record, so the record has to outlive the button and stay where it is. A
// missing frame or mesh is reported and the building goes on.
void CPowerUpBtn::Init(const PowerUpInfo& info) {
    m_Info = &info;
    SetName(info.TextKey);
    if (!SetAtlasFrame(*this, kMatch3UiAtlasPath, kPowerUpPanelSlotFrame, Core::HTT::Texture))
        ReportMissing(kPowerUpPanelSlotFrame);
    const glm::vec2 pivot = GetPivot();

    m_Filler = std::make_shared<Core::CNode>("filler");
    if (!SetAtlasFrame(*m_Filler, kMatch3UiAtlasPath, kFillerFrame)) ReportMissing(kFillerFrame);
    m_Filler->SetPivot(glm::vec2(0.0f, m_Filler->GetPivot().y));
    m_Filler->SetPosition(glm::vec2(0.0f, pivot.y));
    attach_node(m_Filler);

    m_Glow = CEmitter::Create("PowerupProgressGlow");
    m_Glow->SetPivot(glm::vec2(-0.7f * pivot.x, 5.0f));
    m_Glow->SetRandomMode(true);
    // Attached to the filler, not to the button: Update looks for finished emitters among the
    // button's direct children, so this lasting one stays out of that sweep.
    m_Filler->attach_node(m_Glow);

    if (!m_FillMesh.Load(kFillerMesh)) ReportMissing(kFillerMesh);
    // The full size is kept because ShowFillLevel builds the filler's geometry anew for each level
    // and needs the same measures each time.
    const Core::BoundsRect bounds = m_Filler->GetBounds();
    m_FillerWidth = bounds.Width();
    m_FillerHeight = bounds.Height();

    m_Icon = std::make_shared<Core::CNode>("icon");
    // The record shifts the icon from a point near the slot's pivot: with a pivot of (60, 40) and
    // offsets 5 and -2 it lands at x = 45 + 5 = 50 and y = 42 - 2 = 40.
    m_Icon->SetPosition(glm::vec2(0.75f * pivot.x + static_cast<float>(info.Value1),
                                  1.05f * pivot.y + static_cast<float>(info.Value2)));
    m_Icon->SetScale(glm::vec2(kIconScale));
    attach_node(m_Icon);
    SetFillerOpacity(0.0f);
}

// 0 stands for a button without a record; the panel makes no button for a record of type 0, so the
// two cannot be confused.
int CPowerUpBtn::GetType() const { return m_Info ? m_Info->Type : 0; }

int16_t CPowerUpBtn::GetCharge() const {
    return g_Setting().User().ListEntry(IdList::PowerUpCharges, GetType(), kPowerUpPanelLockedCharge);
}

void CPowerUpBtn::SetCharge(int16_t charge) {
    g_Setting().User().SetListEntry(IdList::PowerUpCharges, GetType(), charge);
}

float CPowerUpBtn::VerticalPosition() const { return GetPosition().y; }

void CPowerUpBtn::SetIcon(const std::string& frame) {
    // Stored before the lookup, so GetIconFrame tells the requested name even when the atlas has
    // no such frame.
    m_IconFrame = frame;
    if (m_Icon && !SetAtlasFrame(*m_Icon, kMatch3UiAtlasPath, Parts::Named(frame))) ReportMissing(Parts::Named(frame));
}

void CPowerUpBtn::SetGlowVisible(bool visible) {
    if (m_Glow) m_Glow->SetVisible(visible);
}

void CPowerUpBtn::SetFillerOpacity(float opacity) {
    if (m_Filler) m_Filler->SetOpacity(opacity);
}

void CPowerUpBtn::DropToolTip() {
    if (!m_ToolTip) return;
    RemoveChild(m_ToolTip);
    m_ToolTip.reset();
}

// A null tip just leaves the button without one. A real one gets an update of zero time right
// after it is attached, without waiting for the next frame.
void CPowerUpBtn::AttachToolTip(const std::shared_ptr<Core::CControl>& tip) {
    m_ToolTip = tip;
    if (!tip) return;
    tip->SetName(kToolTipName);
    attach_node(tip);
    tip->Update(0.0f);
}

void CPowerUpBtn::Refresh() {
    if (!m_Info) return;
    // Has to come before SetState below, whose Unlocking case sets the flag again.
    m_AwaitsFirstFill = false;
    // Only unlocked entries are emptied; negative ones must pass unchanged, since the branches
    // below tell locked from pending by them.
    if (GetCharge() >= 0) SetCharge(0);
    DropToolTip();
    const int16_t charge = GetCharge();
    if (charge < 0) {
        // Made once and kept, so repeated refreshes of a locked button do not pile up lock
        // pictures.
        if (!m_LockSprite) {
            m_LockSprite = std::make_shared<Core::CNode>("lock");
            if (!SetAtlasFrame(*m_LockSprite, kMatch3UiAtlasPath, kLockedFrame)) ReportMissing(kLockedFrame);
            m_LockSprite->SetPosition(GetPivot());
            attach_node(m_LockSprite);
        }
        if (charge != kUnlockingCharge) {
            SetFillerOpacity(0.0f);
            m_State = PowerUpBtnState::Locked;
            auto tip = CreateXmlAnim("PowerUpLockedTip");
            if (!tip) ReportMissing("template PowerUpLockedTip");
            AttachToolTip(tip);
            return;
        }
        // This uses up the -2: SetState writes 0 to the profile, so the next Refresh finds an
        // ordinary unlocked power-up and the unlock is not played again.
        SetState(PowerUpBtnState::Unlocking);
    } else {
        // A lock left from a level in which the power-up was still locked goes with it.
        if (m_LockSprite) {
            RemoveChild(m_LockSprite);
            m_LockSprite.reset();
        }
        SetState(PowerUpBtnState::Charging);
    }
    const std::string name = m_Info->Type == kPowerUpPanelMorningStar ? "PowerUpFasterTipBottom" : "PowerUpFasterTip";
    auto tip = std::dynamic_pointer_cast<Core::CToolTip>(CreateXmlAnim(name));
    if (!tip) {
        ReportMissing("template " + name);
        return;
    }
    // The rest of the key picks both texts: "PowerUpAbc" leads to "UpgradesBonuses.Abc" and
    // "UpgradeBonusDescr.Abc".
    const std::string key = StripPrefix(m_Info->TextKey, "PowerUp");
    if (auto panel = tip->GetPanel()) {
        if (auto label = panel->GetChildAs<Core::CText>("Label")) label->SetTextById("UpgradesBonuses." + key);
        if (auto desc = panel->GetChildAs<Core::CText>("Desc")) desc->SetTextById("UpgradeBonusDescr." + key);
    }
    AttachToolTip(tip);
}

void CPowerUpBtn::SetState(PowerUpBtnState state) {
    // Needed after the switch has begun because Charging does more when it follows Unlocking:
    // charge gathered meanwhile is dropped and the lock picture is removed.
    const PowerUpBtnState previous = m_State;
    switch (state) {
        case PowerUpBtnState::Locked:
            SetFillerOpacity(0.0f);
            break;
        case PowerUpBtnState::Unlocking:
            m_AwaitsFirstFill = true;
            SetCharge(0);
            SetFillerOpacity(0.0f);
            SetGlowVisible(false);
            // The state normally stays Unlocking through this 0.5 s and the 0.2 s lock fade in
            // PlayUnlock, 0.7 s in all, and Update draws no charge until then.
            AddAction(MakeWaitAction(kUnlockDelay))->AddNext(MakeExecuteAction([this] { PlayUnlock(); }));
            break;
        case PowerUpBtnState::Charging:
            if (previous == PowerUpBtnState::Unlocking) SetCharge(0);
            SetFillerOpacity(1.0f);
            SetGlowVisible(true);
            if (previous == PowerUpBtnState::Unlocking && m_LockSprite) {
                RemoveChild(m_LockSprite);
                m_LockSprite.reset();
            }
            if (m_Info) SetIcon(m_Info->Third);
            break;
        case PowerUpBtnState::Ready:
            m_AwaitsFirstFill = false;
            if (m_Info) SetIcon(m_Info->IconName);
            SetGlowVisible(false);
            break;
        // No picture changes here. What arming does is make Update stop following the charge,
        // until Discharge or SetReady moves the button on.
        case PowerUpBtnState::Armed:
            break;
    }
    m_State = state;
}

void CPowerUpBtn::PlayUnlock() {
    g_GameSound().PlaySound(Sounds::kNewPowerUpUnlock, false);
    SetFillerOpacity(0.0f);
    StartEffect(*this, "bonus_unlock", "ChainUnlock", GetPivot());
    if (m_LockSprite) {
        AddAction(DoOpacity(m_LockSprite, kLockFade, DoLine(m_LockSprite->GetOpacity(), 0.0f), false))
            ->AddNext(MakeExecuteAction([this] { SetState(PowerUpBtnState::Charging); }));
    } else {
        // With no lock picture there is nothing to fade, for instance when a Refresh during the
        // wait has removed it, so charging starts at once.
        SetState(PowerUpBtnState::Charging);
    }
    if (!TutorialShown("Tutorial_9")) PowerUpPanelPostToTutorials("PowerUpReady", ToString(VerticalPosition(), -1));
}

void CPowerUpBtn::SetReady() {
    if (m_State != PowerUpBtnState::Ready) SetState(PowerUpBtnState::Ready);
}

bool CPowerUpBtn::CanCharge() {
    // The lower bound shuts out locked and pending entries, and busy shuts out a button already
    // reserved for an item on its way.
    const int16_t charge = GetCharge();
    return charge >= 0 && charge < kFull && !busy;
}

void CPowerUpBtn::Discharge() {
    // The drain starts from the charge held now: from 1000 it passes 500 after 0.25 s. The weak
    // pointer lets StopDraining reach it later without keeping it alive.
    m_Drain = AddAction(std::make_shared<CChargeInterpolateAction>(GetType(), GetCharge(), int16_t{0}, kDischargeTime));
    // Set at once, not after the drain, because Update draws the falling level only in Charging.
    SetState(PowerUpBtnState::Charging);
    if (Core::GetLayer(kTutorialsLayerName)) PowerUpPanelPostToTutorials(kHideTutorialMsg, "Tutorial_26");
}

void CPowerUpBtn::StopDraining() {
    // Once the drain is gone the pointer is empty and the call does nothing. Call this before
    // writing a charge during a drain, whose next step would otherwise overwrite it.
    if (auto drain = m_Drain.lock()) drain->Stop();
    m_Drain.reset();
}

void CPowerUpBtn::FillCharge() {
    // Only the number moves here; the button turns Ready when Update sees 1000 in the Charging
    // state. A reserved button stays busy until the last step, so it takes no other charge during
    // the fill.
    AddAction(std::make_shared<CChargeInterpolateAction>(GetType(), GetCharge(), int16_t{kFull}, kFillTime))
        ->AddNext(MakeSetValueAction(&busy, false));
    if (!TutorialShown("Tutorial_26")) PowerUpPanelPostToTutorials("PowerUpFilled", ToString(VerticalPosition(), -1));
}

void CPowerUpBtn::ShowFillLevel(int16_t charge) {
    // The empty share, not the full one: a charge of 250 gives 0.75 and a full button gives 0.
    const float f = 1.0f - static_cast<float>(charge) / static_cast<float>(kFull);
    if (m_Filler && m_Filler->GetGeometry()) {
        // The mesh's texture coordinates run 0..1 over the filler's frame: the geometry keeps
        // the frame's UV rectangle of the atlas page (and its rotation) and maps them into it.
        m_FillMesh.BuildGeometry(m_Filler->GetGeometry(), f, m_FillerWidth, m_FillerHeight, 0.0f, 0.0f, 1.0f, 1.0f,
                                 false);
        m_Filler->SetOpacity(m_Filler->GetOpacity());
    }
    if (m_Glow && m_Filler) {
        // The glow swings as the level falls: x is -30 at f = 0 and f = 1 and 0 at f = 0.5, while
        // y runs from 0 when full to twice the filler's pivot y when empty.
        const float x = -30.0f * (1.0f - std::sin(f * std::numbers::pi_v<float>));
        m_Glow->SetPosition(glm::vec2(x, 2.0f * m_Filler->GetPivot().y * f));
    }
}

void CPowerUpBtn::BecomeFull() {
    g_GameSound().PlaySound(Sounds::kPowerUpFilled, false);
    // Comes before the fade below because it swaps in the ready icon, which is then brought up
    // from opacity 0.
    SetState(PowerUpBtnState::Ready);
    StartEffect(*this, "BonusBarSplash", "BonusBarSplash", GetPivot());
    if (m_Icon) {
        m_Icon->SetOpacity(0.0f);
        AddParallelAction(DoOpacity(m_Icon, kIconFade, DoLine(0.0f, 1.0f), false));
    }
    if (!TutorialShown("Tutorial_26")) PowerUpPanelPostToTutorials("PowerUpFilled", ToString(VerticalPosition(), -1));
}

void CPowerUpBtn::Update(float dt) {
    Core::CControl::Update(dt);
    // Runs before the charge is read, so a drain or fill step taken in this frame is also drawn in
    // it.
    UpdateActions(dt);
    // One-shot effects leave once they have played.
    auto& children = GetChildren();
    // Goes backwards, since removing a child shifts the ones after it.
    for (std::size_t i = children.size(); i-- > 0;) {
        auto effect = std::dynamic_pointer_cast<CEmitter>(children[i]);
        if (effect && effect->IsFinished()) RemoveChild(effect);
    }
    if (m_State != PowerUpBtnState::Charging) return;
    const int16_t charge = GetCharge();
    // The mesh is rebuilt only on a change. m_LastCharge starts at -1, so the first charging frame
    // draws even a charge of 0.
    if (charge == m_LastCharge) return;
    m_LastCharge = charge;
    ShowFillLevel(charge);
    if (charge == kFull) BecomeFull();
}

// True means the press is taken, even if the click is then refused; only a miss or a button
// without a record gives false.
bool CPowerUpBtn::MouseDown(const glm::ivec2& position, int /*button*/) {
    if (!m_Info || !Core::CNode::HitTest(position.x, position.y)) return false;
    const PowerUpBtnState before = m_State;
    const int type = m_Info->Type;
    auto board = GetMatchBoard();
    if (board && board->GetActivePowerUp() == kPowerUpPanelMorningStar && (type == 1 || type == 3 || type == 6))
        return true;
    if ((type == kZoom && IsPowerUpRunning(kZoom)) || (type == kWind && IsPowerUpRunning(kWind))) return true;
    if (!board) {
        ReportMissing("match board");
        return true;
    }
    // Uses the state from before the click, because the board's half of it may discharge the
    // button and so move it to Charging.
    const bool ready = before == PowerUpBtnState::Ready;
    if (!PowerUpButtonClick(type, ready) || !ready) return true;
    if (m_Info->Flag1) SetIcon(m_Info->Third);
    // A power-up made at once has discharged the button already (through the panel).
    if (!m_Info->Flag2) SetState(PowerUpBtnState::Armed);
    return true;
}

// ================================================================ panel

CPowerUpPanel::CPowerUpPanel(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {}

CPowerUpPanel::~CPowerUpPanel() = default;

void CPowerUpPanel::InitFromXml(const std::shared_ptr<CPowerUpPanel>& self, Core::XmlNode* xml) {
    Core::LoadControlObjects(self, xml);
    if (!GetChildAs<Core::CImageFromXml>("Shadow")) ReportMissing("Shadow of PowerUpPanel");
    for (const PowerUpInfo& info : g_GameDatabase().PowerUps) {
        if (info.Type == 0) continue;
        auto button = std::make_shared<CPowerUpBtn>();
        button->Init(info);
        // The offset counts the buttons made so far, so they sit at 0, 95, 190 and so on, with no
        // gap for a skipped record.
        button->SetPosition(glm::vec2(0.0f, kButtonSpacing * static_cast<float>(m_Buttons.size())));
        attach_node(button);
        m_Buttons.push_back(button);
    }
}

std::shared_ptr<CPowerUpBtn> CPowerUpPanel::GetPowerUpButton(int powerUpType) const {
    for (const auto& button : m_Buttons)
        if (button->GetType() == powerUpType) return button;
    return nullptr;
}

std::shared_ptr<IPowerUpButton> CPowerUpPanel::GetButton(int powerUpType) { return GetPowerUpButton(powerUpType); }

void CPowerUpPanel::SetButtonReady(int powerUpType) {
    if (auto button = GetPowerUpButton(powerUpType)) button->SetReady();
}

void CPowerUpPanel::RefreshButtons() {
    for (const auto& button : m_Buttons) button->Refresh();
}

void CPowerUpPanel::FlyItemToButton(const std::shared_ptr<Core::CNode>& item) {
    if (!item) return;
    std::shared_ptr<CPowerUpBtn> target;
    // The search does not stop at a match, so among equal names the last button wins.
    for (const auto& button : m_Buttons)
        if (button->GetInfo() && button->GetInfo()->Name == item->GetName()) target = button;
    if (!target) return;
    // A button's position is relative to the panel: a panel at (20, 100) with a button at (0, 95)
    // gives (20, 195).
    const glm::vec2 to = GetPosition() + target->GetPosition();
    AddParallelAction(DoScale(item, kFlightTime, DoLineVec(item->GetScale(), glm::vec2(kPopScale)), false));
    // Held weakly so that the flight does not keep the button alive; if it is gone at the landing,
    // nothing is filled.
    std::weak_ptr<CPowerUpBtn> weakTarget = target;
    AddParallelAction(DoMove(item, kFlightTime, MakeFlyPathStrategy(item->GetPosition(), to, kFlyPath), true))
        ->AddNext(MakeExecuteAction([weakTarget] {
            if (auto button = weakTarget.lock()) button->FillCharge();
        }))
        ->AddNext(DoScale(item, kPowerUpPanelVanishTime, DoLineVec(glm::vec2(kPopScale), glm::vec2(0.0f)), true));
    // Waits out the same 1 s as the flight, so the fade runs beside the 0.3 s shrink after the
    // landing.
    AddParallelAction(MakeWaitAction(kFlightTime))
        ->AddNext(DoOpacity(item, kPowerUpPanelVanishTime, DoLine(1.0f, 0.0f), false));
}

void CPowerUpPanel::Update(float dt) {
    Core::CControl::Update(dt);
    UpdateActions(dt);
}

void CPowerUpPanel::Render() {
    // A charging button's glow adds light that spills under the next button's half-transparent
    // edge. On the window the light saturates at full brightness before the edge is blended
    // over it; the interface's picture, drawn on a transparent target, would hold the light
    // apart from the board below it until the picture goes on the window, and show the place
    // brighter. So while a button glows, the column is drawn straight on the window.
    const bool glowing = std::any_of(m_Buttons.begin(), m_Buttons.end(), [](const auto& button) {
        return button->IsVisible() && button->GetGlow() && button->GetGlow()->IsVisible();
    });
    if (glowing)
        Core::DrawOutsidePicture([this] { Core::CControl::Render(); });
    else
        Core::CControl::Render();
}

bool CPowerUpPanel::MouseMove(const glm::ivec2& position) {
    // The base handling runs even while the panel is disabled; only the answer and the tip below
    // depend on that.
    Core::CControl::MouseMove(position);
    if (!GetEnable()) return false;
    auto shadow = GetChildAs<Core::CImageFromXml>("Shadow");
    const bool over = shadow && shadow->HitTest(position.x, position.y);
    // The pointer on the column puts away the tutorial tip beside it (tips 9 and 26), where
    // the buttons' own tips show.
    if (over) {
        auto tutorials = Core::GetLayer(kTutorialsLayerName);
        auto tip = tutorials ? tutorials->GetControl("powerUpTip") : nullptr;
        if (tip && tip->IsVisible()) {
            // One control serves both tutorials and its name does not tell which is showing, so
            // both are told to hide.
            PowerUpPanelPostToTutorials(kHideTutorialMsg, "Tutorial_9");
            PowerUpPanelPostToTutorials(kHideTutorialMsg, "Tutorial_26");
        }
    }
    return over;
}
