#pragma once
// Core::CPopupButton: a push button that stays invisible until the pointer rests over its hit
// area (layer XML type "PopupButton"): 0.05 seconds of hovering, then a fade-in of 0.2
// seconds; leaving starts a fade-out of 0.2 seconds from the opacity it has. Its timers run
// only while it is enabled. Below opacity 0.3 its image takes no hits, so the hidden button
// cannot be pressed.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "ui/Button.h"
#include "ui/HoverFade.h"

namespace Core {

class CPopupButton : public CButton {
public:
    // The button, starting at opacity 0.
    CPopupButton(const std::string& name, XmlNode* xml);
    ~CPopupButton() override;

    // The "Objects" children, then child "hitArea" (rectLeft, rectTop, rectRight, rectBottom in
    // the button's own coordinates): an invisible "white_hole" image over that rectangle.
    // Without "hitArea" the button never shows.
    void LoadFromXml(const std::shared_ptr<CPopupButton>& self, XmlNode* xml);

    // The child controls, then (enabled only) the show delay and the fade.
    void Update(float dt) override;
    // The button's own tracking, then whether the point lies in the hit area (borders
    // included); entering starts the delay, leaving the fade-out. Never consumed.
    bool MouseMove(const glm::ivec2& position) override;
    // The button's own hover ends, and a hovered area fades out (see CControl::EndHover).
    void EndHover() override;

    bool IsHovered() const { return m_Hovered; }
    const std::shared_ptr<CNode>& GetHitArea() const { return m_HitArea; }

    static constexpr float kShowDelay = 0.05f;
    static constexpr float kFadeTime = 0.2f;

private:
    std::shared_ptr<CNode> m_HitArea;
    glm::vec2 m_PointerPosition{0.0f, 0.0f};
    bool m_Hovered = false;
    CHoverFade m_HoverFade{kFadeTime};
    float m_RectLeft = -3333.0f;
    float m_RectTop = -3333.0f;
    float m_RectRight = -3333.0f;
    float m_RectBottom = -3333.0f;
};

}  // namespace Core
