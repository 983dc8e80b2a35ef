#pragma once
// Core::CButtonAlpha: the cross-fading button (layer XML type "ButtonAlpha"). Three child
// images lie on top of each other, "normal", "over" and "down"; the button fades the over
// image in while the pointer is over it and the down image while it is pressed, each fade
// linear over the button's speed, from wherever the image stands. It runs its fades on its
// own action worker, stepped by its update. Its particle-effect children "OverEmitter" and
// "NormalEmitter" run while the pointer is over the button and while it is away. A release
// after a press posts {button name, custom message} to every layer; "SetTimeOut" locks it for
// some seconds.

#include <cstdint>
#include <memory>
#include <string>

#include "core/Action.h"
#include "media/SoundNames.h"
#include "ui/Control.h"

class CEmitter;

namespace Core {

class CButtonAlpha : public CControl, public CActionWorker {
public:
    // The numbering of the push button's states.
    enum State : int32_t { Normal = 0, Over = 1, Down = 2, Disabled = 3 };

    // After the common attributes: the sound id from child "sound" (default "button_click").
    CButtonAlpha(const std::string& name, XmlNode* xml);
    ~CButtonAlpha() override;

    // The factory's second step: "Objects" children, no own geometry, "speed", the three parts
    // (a missing one is reported once with the button's name and every fade skips it), the
    // two particle effects (optional), over and down parts made transparent, child "message"
    // (command).
    void InitFromXml(const std::shared_ptr<CButtonAlpha>& self, XmlNode* xml);

    // The child controls, then the button's fades and timed lock. A press whose release can no
    // longer reach the button (a control above it was disabled) ends here without a click.
    void Update(float dt) override;
    void Render() override;
    // Taken only while enabled, visible, Over (a move must have brought the pointer onto the
    // button first) and hit; the children are not offered the press.
    bool MouseDown(const glm::ivec2& position, int button) override;
    // Coming onto the button while Normal turns it Over and consumes the move; leaving it while
    // Over or Down returns to Normal (a press under way is lost, no click).
    bool MouseMove(const glm::ivec2& position) override;
    // Over: back to Normal, the over effect stopped (see CControl::EndHover).
    void EndHover() override;
    // Down and enabled: back to Over and one click, wherever the pointer is. A release that
    // arrives while the button is disabled ends the press without a click.
    void MouseUp(const glm::ivec2& position, int button) override;
    // Disabling ends a press under way without a click.
    void SetEnable(bool enable) override;
    // The base commands, then "Disable", "Enable", "Hide", "Show" (at most one acts), then
    // "SetCustomMessage" and "SetTimeOut" (seconds: disabled now, enabled again in the frame
    // after the wait has run out; "Disable" or "Enable" meanwhile drops the pending enabling).
    void ReceiveMessage(const Message& message) override;

    // Normal: the over effect stops, the normal one runs; the over and down parts fade out.
    void ShowNormal();
    // Over: the over effect runs, the normal one stops; the over part fades in, down out.
    void ShowOver();
    void Press();
    void Disable();
    void SendClick();

    State GetState() const { return m_State; }
    float GetSpeed() const { return m_Speed; }
    const std::string& GetSoundId() const { return m_SoundId; }
    const std::string& GetCustomMessage() const { return m_CustomMessage; }
    const std::shared_ptr<CNode>& GetNormalPart() const { return m_Normal; }
    const std::shared_ptr<CNode>& GetOverPart() const { return m_Over; }
    const std::shared_ptr<CNode>& GetDownPart() const { return m_Down; }
    const std::shared_ptr<CEmitter>& GetOverEmitter() const { return m_OverEmitter; }
    const std::shared_ptr<CEmitter>& GetNormalEmitter() const { return m_NormalEmitter; }

private:
    // Starts a linear fade of the part from its opacity now to `target` (nothing without part).
    void FadePart(const std::shared_ptr<CNode>& part, float target);
    // A press under way ends without a click: back to Normal.
    void CancelPress();

    std::shared_ptr<CNode> m_Normal;
    std::shared_ptr<CNode> m_Down;
    std::shared_ptr<CNode> m_Over;
    State m_State = Normal;
    std::string m_SoundId = Sounds::kButtonClick;
    std::string m_CustomMessage = "press";
    std::shared_ptr<CEmitter> m_OverEmitter;
    std::shared_ptr<CEmitter> m_NormalEmitter;
    float m_Speed = 0.3f;
};

}  // namespace Core
