#pragma once
// The column of power-up buttons on the match screen (control "PowerUpPanel" of "match3_ui",
// layer type "PowerUpPanel") and the value action that moves a number over time (power-up
// charges, the jump meter, the level timer).
//
// The panel holds one CPowerUpBtn for every power-up record of the game database whose type
// is not 0, in stored order, 95 units apart downwards. A button reads and writes its charge
// in the current profile (list 6, index = type: -1 locked, -2 unlock pending, 0..999
// charging, 1000 full); the resources strategy, the village and the level's unlock write it
// too. The panel ignores every string message; its "Shadow" image takes hovering while the
// panel is enabled.
//
// Pictures are frames of the match-3 interface atlas: "PowerUpSlot.png" (the button),
// "PowerUpSlotFiller.png" (the liquid, drawn through the mesh "data/anim/powerUpFiller.bin",
// whose top edge falls and ripples as the charge drains), "PowerUpSlotLocked.png", and per
// power-up its charging icon (record's Third) and ready icon (record's IconName), placed at
// the record's icon offset (Value1, Value2).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Action.h"
#include "core/MeshAnimation.h"
#include "match3/panels/MatchPanels.h"
#include "ui/Control.h"

struct PowerUpInfo;
class CEmitter;

// Moves *target linearly from the value it holds when the action is made to `end` over
// `duration` seconds; the 16-bit form truncates each step towards zero, and the finish
// writes the exact end value.
template <typename T>
class CSetValueInterpolateAction : public CActionBase {
public:
    CSetValueInterpolateAction(T* target, T end, float duration)
        : m_Start(*target), m_Target(target), m_End(end), m_Duration(duration) {}

    void Finish() override { Store(m_End); }
    void Update(const float& dt) override {
        m_Elapsed += dt;
        if (m_Elapsed >= m_Duration) {
            SetFinished();
            m_Elapsed = m_Duration;
        }
        const float share = m_Duration > 0.0f ? m_Elapsed / m_Duration : 1.0f;
        const float value = (1.0f - share) * static_cast<float>(m_Start) + share * static_cast<float>(m_End);
        Store(static_cast<T>(value));
    }

protected:
    // For targets that are not a plain variable (a profile entry): the start value is given.
    CSetValueInterpolateAction(T start, T end, float duration) : m_Start(start), m_End(end), m_Duration(duration) {}
    virtual void Store(T value) {
        if (m_Target) *m_Target = value;
    }

private:
    T m_Start;
    T* m_Target = nullptr;
    T m_End;
    float m_Duration;
    float m_Elapsed = 0.0f;
};

ActionPtr MakeSetValueInterpolateAction(int16_t* target, const int16_t* end, float duration);
ActionPtr MakeSetValueInterpolateAction(float* target, const float* end, float duration);

// The text after a non-empty prefix it begins with; otherwise the text unchanged.
std::string StripPrefix(const std::string& text, const std::string& prefix);

enum class PowerUpBtnState { Locked = 0, Unlocking = 1, Charging = 2, Ready = 3, Armed = 4 };

class CPowerUpBtn : public Core::CControl, public CActionWorker, public IPowerUpButton {
public:
    static constexpr float kUnlockDelay = 0.5f;
    static constexpr float kLockFade = 0.2f;
    static constexpr float kFillTime = 0.5f;
    static constexpr float kDischargeTime = 0.5f;
    static constexpr float kIconFade = 0.3f;
    static constexpr float kIconScale = 0.8f;

    CPowerUpBtn();
    ~CPowerUpBtn() override;

    // Names the button after the record's text key and builds its slot, filler (with the
    // glow), icon node and mesh. The button is Locked until its first Refresh.
    void Init(const PowerUpInfo& info);

    // Every unlocked charge empties; -2 plays the unlock (0.5 s, then the lock fades 0.2 s),
    // -1 stays locked with "PowerUpLockedTip"; otherwise charging with "PowerUpFasterTip"
    // ("PowerUpFasterTipBottom" for type 7) naming the village upgrade.
    void Refresh() override;
    // Unless ready already: ready icon, glow hidden, Ready.
    void SetReady();
    // Charge 0..999 and no item flying in.
    bool CanCharge() override;
    // Unlocked (the Unlocking state) since the last Refresh and not Ready since.
    bool AwaitsFirstFill() override { return m_AwaitsFirstFill; }
    // Drains the charge to 0 in 0.5 s, back to Charging; hides "Tutorial_26".
    void Discharge() override;
    // A running drain stops where it stands and writes nothing more.
    void StopDraining() override;
    // Fills the charge to 1000 in 0.5 s, then clears `busy`.
    void FillCharge();

    void SetState(PowerUpBtnState state);
    void PlayUnlock();

    // The base update and the own worker; in Charging, when the profile's charge changed:
    // the filler and glow follow it, and exactly 1000 makes the button Ready (sound, splash,
    // icon fade, "PowerUpFilled").
    void Update(float dt) override;
    // Own hit test, the click's refusals, the board's half of the click, then the button's:
    // the charging icon for a power-up armed on the cursor, Armed unless fired at once.
    bool MouseDown(const glm::ivec2& position, int button) override;
    void MouseWheel(float dx, float dy) override {}
    void ReceiveMessage(const Message& message) override {}

    // The profile's charge of this power-up (-1 when the entry is missing), and its writer.
    int16_t GetCharge() const;
    void SetCharge(int16_t charge);

    PowerUpBtnState GetState() const { return m_State; }
    int GetType() const;
    const PowerUpInfo* GetInfo() const { return m_Info; }
    const std::shared_ptr<Core::CNode>& GetIcon() const { return m_Icon; }
    const std::shared_ptr<Core::CNode>& GetFiller() const { return m_Filler; }
    const std::shared_ptr<Core::CNode>& GetLockSprite() const { return m_LockSprite; }
    const std::shared_ptr<Core::CControl>& GetToolTip() const { return m_ToolTip; }
    const std::shared_ptr<CEmitter>& GetGlow() const { return m_Glow; }
    // The frame name the icon shows, without ".png".
    const std::string& GetIconFrame() const { return m_IconFrame; }
    float GetFillerWidth() const { return m_FillerWidth; }
    float GetFillerHeight() const { return m_FillerHeight; }

    void SetBusy(bool value) override { busy = value; }

    // Set by whoever reserves the button for an item flying in; FillCharge clears it.
    bool busy = false;

private:
    void SetIcon(const std::string& frame);
    void SetGlowVisible(bool visible);
    void SetFillerOpacity(float opacity);
    void DropToolTip();
    void AttachToolTip(const std::shared_ptr<Core::CControl>& tip);
    void ShowFillLevel(int16_t charge);
    void BecomeFull();
    float VerticalPosition() const;

    const PowerUpInfo* m_Info = nullptr;
    float m_FillerWidth = 0.0f;
    float m_FillerHeight = 0.0f;
    Core::MeshAnimation m_FillMesh;
    PowerUpBtnState m_State = PowerUpBtnState::Locked;
    std::shared_ptr<Core::CNode> m_Icon;
    std::shared_ptr<Core::CNode> m_Filler;
    std::shared_ptr<Core::CNode> m_LockSprite;
    std::shared_ptr<Core::CControl> m_ToolTip;
    int16_t m_LastCharge = -1;
    std::weak_ptr<CActionBase> m_Drain;  // the running Discharge, for StopDraining
    std::shared_ptr<CEmitter> m_Glow;
    std::string m_IconFrame;
    bool m_AwaitsFirstFill = false;
};

class CPowerUpPanel : public Core::CControl, public CActionWorker, public IPowerUpPanel {
public:
    static constexpr float kButtonSpacing = 95.0f;
    static constexpr float kFlightTime = 1.0f;

    CPowerUpPanel(const std::string& name, Core::XmlNode* xml);
    ~CPowerUpPanel() override;

    // The "Objects" children, then a button per power-up record of type other than 0.
    void InitFromXml(const std::shared_ptr<CPowerUpPanel>& self, Core::XmlNode* xml);

    std::shared_ptr<IPowerUpButton> GetButton(int powerUpType) override;
    std::shared_ptr<CPowerUpBtn> GetPowerUpButton(int powerUpType) const;
    void SetButtonReady(int powerUpType) override;
    void RefreshButtons() override;
    // The item flies along "RuneCollect" into the button of the power-up whose record name
    // is the node's name, which then fills; no such button: nothing moves.
    void FlyItemToButton(const std::shared_ptr<Core::CNode>& item) override;

    void Update(float dt) override;
    // As its children draw it; while a button glows, outside the interface's picture
    // (Core::DrawOutsidePicture).
    void Render() override;
    // The children's hovering; taken only while enabled and over "Shadow".
    bool MouseMove(const glm::ivec2& position) override;
    void MouseWheel(float dx, float dy) override {}
    void ReceiveMessage(const Message& message) override {}

    const std::vector<std::shared_ptr<CPowerUpBtn>>& GetButtons() const { return m_Buttons; }

private:
    std::vector<std::shared_ptr<CPowerUpBtn>> m_Buttons;
};
