/*
 * Turns pointer events on a box of stacked child images into a checked flag and a message.
 * LoadFromXml has to come first, because it creates the image nodes that the look and pointer
 * methods use without a null test. MouseDown records a press, crossing the box's edge overwrites
 * that record, and MouseUp toggles only if it is still there. UpdateLook derives the opacities
 * from the checked and enabled flags.
 */
#include "ui/CheckBox.h"

#include <rapidxml.hpp>

#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/LayersController.h"
#include "core/ResourceXml.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "ui/ControlFactory.h"
#include "ui/ToolTip.h"

namespace Core {

void ReadStateImage(XmlNode* states, XmlNode* atlases, const char* state, TextureSlot*& texture, TexturePart*& part) {
    if (!states || !XmlHasAttr(states, state)) return;
    const std::string value = XmlAttr(states, state);
    const std::string atlasPath = atlases ? XmlAttr(atlases, state) : std::string();
    if (atlasPath.empty()) {
        texture = GetSurface(value).texture;
    } else if (Atlas* atlas = get_atlas(atlasPath)) {
        part = atlas->get_part(value);
    }
}

bool BuildCentredImage(CNode& node, TextureSlot* texture, const TexturePart* part) {
    Geometry* geometry = node.GetGeometry();
    if (!geometry) return false;
    if (texture && texture->texture) {
        BuildQuadFromTexture(geometry, texture);
        node.SetPivot(glm::vec2(static_cast<float>(texture->texture->width) * 0.5f,
                                static_cast<float>(texture->texture->height) * 0.5f));
        return true;
    }
    if (part) {
        BuildQuadFromTexturePart(geometry, *part);
        // A rotated part has its sides swapped before halving: with w 40 and h 25 it becomes 25 by
        // 40, and integer division puts the pivot at (12, 20).
        const int w = part->rotated ? part->h : part->w;
        const int h = part->rotated ? part->w : part->h;
        node.SetPivot(glm::vec2(static_cast<float>(w / 2), static_cast<float>(h / 2)));
        return true;
    }
    return false;
}

CCheckBox::CCheckBox(const std::string& name, XmlNode* xml) : CControl(name, xml) {}

CCheckBox::~CCheckBox() = default;

void CCheckBox::LoadFromXml(const std::shared_ptr<CCheckBox>& self, XmlNode* xml) {
    SetGeometry(nullptr);
    if (XmlNode* states = xml ? xml->first_node("states") : nullptr) {
        XmlNode* atlases = xml->first_node("atlas");
        ReadStateImage(states, atlases, "back", m_BackTexture, m_BackPart);
        ReadStateImage(states, atlases, "check", m_CheckTexture, m_CheckPart);
        ReadStateImage(states, atlases, "over", m_OverTexture, m_OverPart);
    }

    // All three nodes exist even when an image is absent; such a node stays unattached, so later
    // opacity changes on it need no test.
    m_BackImage = CreateNode();
    m_CheckImage = CreateNode();
    m_OverImage = CreateNode();
    if (BuildCentredImage(*m_BackImage, m_BackTexture, m_BackPart)) {
        m_BackImage->GetGeometry()->set_htt(HTT::Texture);
        attach_node(m_BackImage);
    }
    if (BuildCentredImage(*m_OverImage, m_OverTexture, m_OverPart)) {
        m_OverImage->SetOpacity(0.0f);
        attach_node(m_OverImage);
    }
    if (BuildCentredImage(*m_CheckImage, m_CheckTexture, m_CheckPart)) {
        m_CheckImage->GetGeometry()->set_htt(HTT::None);
        attach_node(m_CheckImage);
    }
    LoadControlObjects(self, xml);
    UpdateLook();
    // The tooltip answers to the pointer over the box and updates once per frame, as a child.
    if (XmlNode* tip = xml ? xml->first_node("ToolTip") : nullptr) {
        std::string tipName;
        if (ReadControlName(tip, tipName)) {
            m_ToolTip = std::make_shared<CToolTip>(tipName, tip);
            m_ToolTip->LoadFromXml(m_ToolTip, tip);
            m_ToolTip->SetTargetByParentHitTest();
            attach_node(m_ToolTip);
        }
    }
}

void CCheckBox::UpdateLook() {
    m_CheckImage->SetOpacity(m_Checked ? 1.0f : 0.0f);
    if (m_Enabled) {
        SetOpacity(1.0f);
    } else {
        m_OverImage->SetOpacity(0.0f);
        SetOpacity(0.5f);
    }
}

void CCheckBox::SetChecked(bool checked) {
    if (m_Checked == checked) return;
    m_Checked = checked;
    UpdateLook();
}

void CCheckBox::SetEnable(bool enable) {
    if (m_Enabled == enable) return;
    m_Enabled = enable;
    // A press under way cannot end on a disabled box; re-enabling must not finish it.
    if (!enable) ForgetPress();
    UpdateLook();
}

// Clearing the pointer state matters as much as the press flag, since MouseUp toggles on the
// state. With hover cleared too, the next move over the box counts as a fresh entry.
void CCheckBox::ForgetPress() {
    m_Pressed = false;
    m_Hover = false;
    m_PointerState = PointerOutside;
    m_OverImage->SetOpacity(0.0f);
}

void CCheckBox::Update(float dt) {
    CControl::Update(dt);
    // A disabled ancestor passes no release down, so the press flag would stay set and MouseDown
    // would refuse to start another press.
    if (m_Pressed && (!IsVisibleInTree(*this) || !AreAncestorControlsEnabled(*this))) ForgetPress();
}

bool CCheckBox::MouseDown(const glm::ivec2& position, int) {
    if (!m_Enabled) return false;
    const bool hit = HitTest(position.x, position.y);
    // A second button going down during a press is consumed but does not restart it. If the
    // pointer left and came back in between, the press stays cancelled.
    if (hit && !m_Pressed) {
        m_PointerState = PointerPressed;
        m_Hover = true;
        m_Pressed = true;
    }
    return hit;
}

bool CCheckBox::MouseMove(const glm::ivec2& position) {
    if (!m_Enabled) return false;
    if (m_ToolTip) m_ToolTip->MouseMove(position);
    const bool wasHover = m_Hover;
    // MouseDown has already set the hover flag, so moves inside the box during a press cause no
    // transition and leave the pressed state intact.
    m_Hover = HitTest(position.x, position.y);
    if (!wasHover && m_Hover)
        OnMouseEnter();
    else if (wasHover && !m_Hover)
        OnMouseLeave();
    return false;
}

void CCheckBox::EndHover() {
    if (m_PointerState == PointerOver) {
        m_Hover = false;
        OnMouseLeave();
    }
    if (m_ToolTip) m_ToolTip->EndHover();
    CControl::EndHover();
}

void CCheckBox::OnMouseEnter() {
    if (m_PointerState == PointerOver) return;
    m_PointerState = PointerOver;
    m_OverImage->SetOpacity(1.0f);
}

void CCheckBox::OnMouseLeave() {
    if (m_PointerState == PointerOutside) return;
    m_PointerState = PointerOutside;
    m_OverImage->SetOpacity(0.0f);
}

void CCheckBox::MouseUp(const glm::ivec2&, int) {
    if (!m_Enabled) return;
    // The flag is cleared before the state is examined, so a release after the pointer has left
    // still makes room for the next press.
    m_Pressed = false;
    if (m_PointerState != PointerPressed) return;
    if (!IsVisibleInTree(*this)) {
        ForgetPress();
        return;
    }
    // Leaves the pressed state before toggling, so that a further release without a new press does
    // nothing.
    OnMouseLeave();
    if (m_Checked && m_KeepChecked) return;
    Toggle();
}

void CCheckBox::Toggle() {
    m_Checked = !m_Checked;
    UpdateLook();
    // The flag has already flipped, so the text names the new state: with the prefix "sound_", a
    // box that was unchecked posts "sound_checked".
    post_message(Message(GetName(), m_MessagePrefix + (m_Checked ? "checked" : "unchecked")));
}

void CCheckBox::ReceiveMessage(const Message& message) {
    const std::string& command = message.command;
    if (command == "Disable")
        Disable();
    else if (command == "Enable")
        Enable();
    else if (command == "Check")
        Check();
    else if (command == "Uncheck")
        Uncheck();
    else if (command == "SetCustomMessage")
        m_MessagePrefix = message.message;
}

}  // namespace Core
