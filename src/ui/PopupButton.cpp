/*
 * Fades the button in and out as the pointer crosses a rectangle. LoadFromXml builds the rectangle
 * as a child node, MouseMove tests the pointer against that node's bounds and reports crossings to
 * m_HoverFade, and Update applies whatever opacity the fade hands back. MouseMove and EndHover
 * share m_Hovered, so a departure that one has reported is not reported again by the other.
 */
#include "ui/PopupButton.h"

#include <cstdlib>

#include <rapidxml.hpp>

#include "core/Geometry.h"
#include "core/ResourceXml.h"
#include "core/TextureRegistry.h"

namespace Core {

CPopupButton::CPopupButton(const std::string& name, XmlNode* xml) : CButton(name, xml) { SetOpacity(0.0f); }

CPopupButton::~CPopupButton() = default;

void CPopupButton::LoadFromXml(const std::shared_ptr<CPopupButton>& self, XmlNode* xml) {
    LoadControlObjects(self, xml);
    XmlNode* area = xml ? xml->first_node("hitArea") : nullptr;
    if (!area) return;
    auto read = [&](const char* attribute) { return static_cast<float>(std::atoi(XmlAttr(area, attribute).c_str())); };
    m_RectLeft = read("rectLeft");
    m_RectTop = read("rectTop");
    m_RectRight = read("rectRight");
    m_RectBottom = read("rectBottom");
    m_HitArea = CreateNode();
    m_HitArea->SetName("hitArea");
    BuildQuadFromTexture(m_HitArea->GetGeometry(), GetSurface("white_hole").texture);
    m_HitArea->SetPosition({m_RectLeft, m_RectTop});
    // The division by 64 treats the quad as 64 units wide and high: rectLeft 10 and rectRight 138
    // give a horizontal scale of 128 / 64 = 2.
    m_HitArea->SetScale({(m_RectRight - m_RectLeft) / 64.0f, (m_RectBottom - m_RectTop) / 64.0f});
    m_HitArea->SetOpacity(0.3f);
    attach_node(m_HitArea);
    m_HitArea->SetVisible(false);
}

bool CPopupButton::MouseMove(const glm::ivec2& position) {
    if (!m_Enabled) return false;
    CButton::MouseMove(position);
    m_PointerPosition = glm::vec2(position);
    const bool wasHovered = m_Hovered;
    m_Hovered = false;
    if (m_HitArea) {
        const BoundsRect bounds = m_HitArea->GetBounds();
        m_Hovered = m_PointerPosition.x >= bounds.minX && m_PointerPosition.x <= bounds.maxX &&
                    m_PointerPosition.y >= bounds.minY && m_PointerPosition.y <= bounds.maxY;
    }
    // Only a change of state reaches the fade, so moving about inside the area does not restart
    // the delay.
    if (!wasHovered && m_Hovered)
        m_HoverFade.Enter(kShowDelay);
    else if (wasHovered && !m_Hovered)
        m_HoverFade.Leave(GetOpacity());
    return false;
}

void CPopupButton::EndHover() {
    CButton::EndHover();
    if (m_Hovered) {
        m_Hovered = false;
        m_HoverFade.Leave(GetOpacity());
    }
}

void CPopupButton::Update(float dt) {
    CButton::Update(dt);
    if (!m_Enabled) return;
    bool delayEnded = false;
    // An empty result leaves the opacity as it is.
    if (const std::optional<float> opacity = m_HoverFade.Advance(dt, m_Hovered, delayEnded)) SetOpacity(*opacity);
}

}  // namespace Core
