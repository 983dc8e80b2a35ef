#pragma once
// Core::CToolTip: the hover popup (layer XML type "ToolTip", and the "ToolTip" child of a
// check box). While the pointer stays over the target area for 0.05 seconds of active time,
// the panel (a control "tip" with no parent) is placed at the pointer or at a fixed point,
// {name, show text} is posted and the panel fades in over 0.2 seconds; leaving posts
// {name + "_hide", show text} at once and fades the panel out from the opacity it has.
// The panel is a single back image or a frame of five atlas parts whose height follows the
// label "Label", plus an optional arrow.
//
// Core::CToolTipRenderer (type "ToolTipRenderer") draws the panels of the tooltips that code
// registers with it after its own children, so that they lie above their neighbours.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "ui/Control.h"
#include "ui/HoverFade.h"

struct TexturePart;

namespace Core {

struct TextureSlot;
class CText;
class CToolTipRenderer;

// Where the panel goes (the "align" attribute; any other text is the follow-pointer mode).
enum ToolTipPlacement : int32_t {
    TTP_Auto = 0,
    TTP_AutoFoolowMouse = 1,
    TTP_RightUpCorner = 2,
    TTP_RightUpCornerFollowMouse = 3,
    TTP_RightBottomCorner = 4,
    TTP_RightBottomCornerFollowMouse = 5,
    TTP_AutoXAboveY = 6,
    TTP_Static = 7,
};

// Exact, case-sensitive; an unknown name gives TTP_AutoFoolowMouse.
ToolTipPlacement ParseToolTipPlacement(const std::string& name);

class CToolTip : public CControl {
public:
    static constexpr float kShowDelay = 0.05f;
    static constexpr float kFadeTime = 0.2f;

    CToolTip(const std::string& name, XmlNode* xml);
    ~CToolTip() override;

    // The target area, the panel with its back image or frame, the arrow and the panel's
    // "Objects" children (the label "Label" among them). Without "states" no panel is built:
    // the tooltip loads and shows nothing.
    void LoadFromXml(const std::shared_ptr<CToolTip>& self, XmlNode* xml);

    // Its own subtree, then the panel unless a renderer draws it.
    void Render() override;
    // Children and panel, then (active only) the show delay or the fade. The update in which
    // the delay ends only places the panel and posts the show message.
    void Update(float dt) override;
    // Enabled: children, panel's answer.
    bool MouseDown(const glm::ivec2& position, int button) override;
    // Enabled: tracks the target; entering starts the delay, leaving posts the hide message at
    // once and starts the fade-out. The follow modes move the panel silently. Never consumed.
    bool MouseMove(const glm::ivec2& position) override;
    // Hovered: left as by a move off the target (hide message, fade-out; see
    // CControl::EndHover).
    void EndHover() override;
    void MouseUp(const glm::ivec2& position, int button) override;
    // "Disable", "Enable", "SetCustomMessage"; the base commands are not handled.
    void ReceiveMessage(const Message& message) override;

    // The panel goes to the static position (static mode) or to `position`, moved as little as
    // needed to lie whole on the 1920 x 1080 screen; unless silent the show message is posted.
    virtual void SetToolTipPos(const glm::vec2& position, bool silent);

    // The label's text (laid out at once), and the frame laid out again; nothing without a label.
    void SetText(const std::wstring& text);
    // The same with the text database's text of the id.
    void SetTextFromXml(const std::string& id);

    // The target is whatever the parent's hit test accepts (a check box's tooltip).
    void SetTargetByParentHitTest() { m_TargetByRect = false; }
    bool IsOverTarget(const glm::vec2& position);

    const std::shared_ptr<CControl>& GetPanel() const { return m_Panel; }
    void SetRenderer(CToolTipRenderer* renderer) { m_Renderer = renderer; }
    CToolTipRenderer* GetRenderer() const { return m_Renderer; }

    // ---- inspection ----
    bool IsHovered() const { return m_Hovered; }
    bool IsActive() const { return m_Active; }
    bool IsFramed() const { return m_Framed; }
    float GetShowDelay() const { return m_HoverFade.showDelay; }
    float GetFade() const { return m_HoverFade.fade; }
    ToolTipPlacement GetPlacement() const { return m_Placement; }
    const std::string& GetShowText() const { return m_ShowText; }
    const std::shared_ptr<CText>& GetLabel() const { return m_Label; }
    const std::shared_ptr<CNode>& GetBackImage() const { return m_BackImage; }
    const std::shared_ptr<CNode>& GetArrowImage() const { return m_ArrowImage; }
    const std::shared_ptr<CNode>& GetTargetArea() const { return m_TargetArea; }
    // The frame's content height of the last layout (framed panels).
    float GetFrameHeight() const { return m_FrameHeight; }

protected:
    void LayoutFrame();
    // Moves the panel by the least whole units that bring its bounds onto the screen.
    void KeepPanelOnScreen();

private:
    void PostShow();
    void PostHide();

    TextureSlot* m_BackTexture = nullptr;
    TextureSlot* m_ArrowTexture = nullptr;
    TexturePart* m_BackPart = nullptr;
    TexturePart* m_ArrowPart = nullptr;
    CToolTipRenderer* m_Renderer = nullptr;
    std::shared_ptr<CNode> m_BackImage;
    std::shared_ptr<CNode> m_ArrowImage;
    std::shared_ptr<CControl> m_Panel;
    std::shared_ptr<CControl> m_LeftBorder;
    std::shared_ptr<CControl> m_RightBorder;
    std::shared_ptr<CControl> m_TopBorder;
    std::shared_ptr<CControl> m_BottomBorder;
    glm::vec2 m_LeftBorderSize{0.0f, 0.0f};
    glm::vec2 m_BackSize{0.0f, 0.0f};
    std::shared_ptr<CText> m_Label;
    std::shared_ptr<CNode> m_TargetArea;
    bool m_Hovered = false;
    std::string m_ShowText = "show";
    bool m_Active = true;
    float m_RectLeft = -3333.0f;
    float m_RectTop = -3333.0f;
    float m_RectRight = -3333.0f;
    float m_RectBottom = -3333.0f;
    glm::vec2 m_StaticPosition{0.0f, 0.0f};
    CHoverFade m_HoverFade{kFadeTime};
    ToolTipPlacement m_Placement = TTP_AutoFoolowMouse;
    glm::vec2 m_PointerPosition{0.0f, 0.0f};
    glm::vec2 m_Anchor{0.0f, 0.0f};
    bool m_TargetByRect = true;
    bool m_Framed = false;
    float m_ContentHeight = -1.0f;
    float m_FrameHeight = 0.0f;
};

class CToolTipRenderer : public CControl {
public:
    CToolTipRenderer(const std::string& name, XmlNode* xml);
    ~CToolTipRenderer() override;

    // Its own subtree, then the panel of every registered tooltip, in registration order.
    void Render() override;

    // Appends the tooltip and makes this its renderer.
    void AddToolTip(const std::shared_ptr<CToolTip>& tooltip);
    // Drops every entry equal to it; the caller clears the tooltip's renderer.
    void RemoveToolTip(const std::shared_ptr<CToolTip>& tooltip);
    const std::vector<std::shared_ptr<CToolTip>>& GetToolTips() const { return m_ToolTips; }

private:
    std::vector<std::shared_ptr<CToolTip>> m_ToolTips;
};

}  // namespace Core
