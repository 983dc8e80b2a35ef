#pragma once
// The front-end's hover buttons, one mouse and message logic for three looks:
// - Core::CChangeUserButton ("ChangeUserButton"): the main menu's player button, the sentence
//   "UI.ProfileBoard" with the current player's name and a highlighted copy on hover;
// - Core::CHelpButton ("HelpButton"): a "?" disc whose "UI.MoreInfo" bubble fades in on hover;
// - Core::CAddUserButton ("AddUserButton"; a script handle type too): the player list's
//   "UI.AddNewPlayer" entry with a glow on hover.
// A press counts only from hover (state 1); the release clicks without a new hit test (leaving
// the button while pressed has already returned it to normal). A click posts {control name,
// custom message ("press")} to every layer. Commands are compared exactly: "Disable",
// "Enable", "Hide", "Show", "SetCustomMessage", "UpdatePlayerName" (the lower-case commands of
// the base control are not answered). Each hover fade starts from the element's current
// opacity and lasts `speed` seconds, on the button's own action worker.

#include <memory>
#include <string>

#include "core/Action.h"
#include "ui/Control.h"

class CMinigameComponent;

namespace Core {

class CText;

class CChangeUserButton : public CControl {
public:
    enum ButtonState : int { Normal = 0, Over = 1, Pressed = 2, Disabled = 3 };

    CChangeUserButton(const std::string& name, XmlNode* xml);
    ~CChangeUserButton() override;

    // The "Objects" children, "speed", "ht_w" and "ht_h" (hit area, default 600 by 60), the
    // labels "NotYouText" and "NotYouTextOver" among the children, then the invisible hit area.
    void InitFromXml(const std::shared_ptr<CChangeUserButton>& self, XmlNode* xml);

    // Enabled only: the labels, then the fades.
    void Update(float dt) override;
    bool MouseDown(const glm::ivec2& position, int button) override;
    // Never consumed.
    bool MouseMove(const glm::ivec2& position) override;
    // Over: back to Normal (see CControl::EndHover).
    void EndHover() override;
    void MouseUp(const glm::ivec2& position, int button) override;
    void MouseWheel(float dx, float dy) override {}
    void ReceiveMessage(const Message& message) override;

    virtual void SetNormal();
    virtual void SetOver();
    virtual void SetPressed();
    virtual void Disable();
    virtual void Enable();

    // post_message({name, custom message}).
    void Click();
    // The sentence with the current player's name, or empty texts when the player has none.
    // The help and add-player buttons carry no sentence and keep their captions.
    virtual void UpdatePlayerName();

    // ---- inspection ----
    int GetState() const { return m_State; }
    float GetSpeed() const { return m_Speed; }
    const std::string& GetCustomMessage() const { return m_CustomMessage; }
    const std::shared_ptr<CMinigameComponent>& GetBackImage() const { return m_BackImage; }
    const std::shared_ptr<CMinigameComponent>& GetOverImage() const { return m_OverImage; }
    const std::shared_ptr<CText>& GetCaption() const { return m_Caption; }
    const std::shared_ptr<CText>& GetOverLabel() const { return m_OverLabel; }
    const std::shared_ptr<CText>& GetSymbol() const { return m_Symbol; }
    const CActionWorker& GetWorker() const { return m_Worker; }

protected:
    // The element whose opacity the hover fades, and its targets for normal, over, pressed.
    virtual std::shared_ptr<CNode> FadedElement() const;
    virtual float TargetOpacity(int state) const;
    // Starts one fade of the faded element from its current opacity to `to`.
    virtual void StartFade(float to);
    void ChangeState(int state);

    CActionWorker m_Worker;
    std::shared_ptr<CMinigameComponent> m_BackImage;
    std::shared_ptr<CMinigameComponent> m_OverImage;
    std::shared_ptr<CText> m_Caption;
    std::shared_ptr<CText> m_Symbol;
    std::shared_ptr<CText> m_OverLabel;
    int m_State = Normal;
    float m_Speed = 0.3f;
    std::string m_CustomMessage = "press";
};

class CHelpButton : public CChangeUserButton {
public:
    CHelpButton(const std::string& name, XmlNode* xml);
    ~CHelpButton() override;

    // The disc "HelpBtnNormal.png", the bubble "HelpBtnOver.png" with the "UI.MoreInfo" caption
    // on it, and the "?" symbol; no "Objects" children.
    void InitFromXml(const std::shared_ptr<CHelpButton>& self, XmlNode* xml);

    void Disable() override;
    void Enable() override;
    void UpdatePlayerName() override {}

protected:
    std::shared_ptr<CNode> FadedElement() const override;
    float TargetOpacity(int state) const override;
    void StartFade(float to) override;
};

class CAddUserButton : public CChangeUserButton {
public:
    CAddUserButton(const std::string& name, XmlNode* xml);
    ~CAddUserButton() override;

    // The hit area (the "white_hole" picture, 288 by 32 around the origin), the glow
    // "ListBoxItemGlow.png" and the "UI.AddNewPlayer" caption; no "Objects" children.
    void InitFromXml(const std::shared_ptr<CAddUserButton>& self, XmlNode* xml);

    void Disable() override;
    void Enable() override;
    void UpdatePlayerName() override {}

protected:
    std::shared_ptr<CNode> FadedElement() const override;
    float TargetOpacity(int state) const override;
    void StartFade(float to) override;
};

}  // namespace Core
