/*
 * Turns pointer events into image changes and a click message. The constructor looks up the images
 * and builds the first quad; after that the Set methods change m_State and ApplyState rebuilds the
 * quad from it. m_State decides what is shown and whether a release clicks, while m_Pressed
 * remembers a press that has not been released, so the two can differ. A click needs MouseDown to
 * reach Down and MouseUp to find Down still there; whatever takes Down away in between, such as
 * CancelPress, loses the click.
 */
#include "ui/Button.h"

#include <rapidxml.hpp>

#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/LayersController.h"
#include "core/ResourceXml.h"
#include "core/TextureRegistry.h"
#include "media/GameSound.h"

namespace Core {

CButton::CButton(const std::string& name, XmlNode* xml) : CControl(name, xml) {
    if (xml) {
        if (XmlNode* atlas = xml->first_node("atlas")) m_AtlasName = XmlAttr(atlas, "name");

        if (XmlNode* states = xml->first_node("states")) {
            // Fills the texture or the part of one state, never both, so m_AtlasName must be read
            // before. An absent attribute or an atlas that is not found leaves both pointers null,
            // and HasImage then reports the state as missing.
            auto read = [&](const char* attribute, TextureSlot*& texture, TexturePart*& part) {
                if (!XmlHasAttr(states, attribute)) return;
                const std::string value = XmlAttr(states, attribute);
                if (m_AtlasName.empty()) {
                    texture = GetSurface(value).texture;
                } else if (Atlas* atlas = get_atlas(m_AtlasName)) {
                    part = atlas->get_part(value);
                }
            };
            read("normal", m_NormalTexture, m_NormalPart);
            read("down", m_DownTexture, m_DownPart);
            read("over", m_OverTexture, m_OverPart);
            read("disabled", m_DisabledTexture, m_DisabledPart);
            if (XmlHasAttr(states, "normal")) m_State = Normal;
        }

        if (XmlNode* message = xml->first_node("message"); message && XmlHasAttr(message, "command"))
            m_CustomMessage = XmlAttr(message, "command");
        if (XmlNode* sound = xml->first_node("sound"); sound && XmlHasAttr(sound, "id"))
            m_SoundId = XmlAttr(sound, "id");
    }

    Geometry* geometry = GetGeometry();
    if (m_NormalTexture)
        BuildQuadFromTexture(geometry, m_NormalTexture);
    else if (m_NormalPart)
        BuildQuadFromTexturePart(geometry, *m_NormalPart);
    // A press must land on a visible pixel of the current image.
    if (geometry) geometry->set_htt(HTT::Texture);
}

CButton::~CButton() = default;

bool CButton::HasImage(State state) const {
    switch (state) {
        case Normal:
            return m_NormalTexture || m_NormalPart;
        case Over:
            return m_OverTexture || m_OverPart;
        case Down:
            return m_DownTexture || m_DownPart;
        case Disabled:
            return m_DisabledTexture || m_DisabledPart;
    }
    return false;
}

// A state without an image keeps the quad built last; the transform runs either way.
void CButton::ApplyState() {
    TextureSlot* texture = nullptr;
    TexturePart* part = nullptr;
    switch (m_State) {
        case Normal:
            texture = m_NormalTexture, part = m_NormalPart;
            break;
        case Over:
            texture = m_OverTexture, part = m_OverPart;
            break;
        case Down:
            texture = m_DownTexture, part = m_DownPart;
            break;
        case Disabled:
            texture = m_DisabledTexture, part = m_DisabledPart;
            break;
    }
    Geometry* geometry = GetGeometry();
    if (!geometry) return;
    if (texture)
        BuildQuadFromTexture(geometry, texture);
    else if (part)
        BuildQuadFromTexturePart(geometry, *part);
    geometry->Transform(GetWorldMatrix(), GetOpacity());
}

// Like SetOver and SetDown, refuses when already there, when Disabled and when the target has no
// image. Disabled therefore holds until an "Enable" message sets m_State directly.
void CButton::SetNormal() {
    if (m_State == Normal || m_State == Disabled || !HasImage(Normal)) return;
    m_State = Normal;
    ApplyState();
}

void CButton::SetOver() {
    if (m_State == Over || m_State == Disabled || !HasImage(Over)) return;
    m_State = Over;
    ApplyState();
}

// Without a down image the state never becomes Down: no sound is played and MouseUp finds nothing
// to click.
void CButton::SetDown() {
    if (m_State == Down || m_State == Disabled || !HasImage(Down)) return;
    m_State = Down;
    if (!m_SoundId.empty()) g_GameSound().PlaySound(m_SoundId, false);
    ApplyState();
}

void CButton::SendClick() { post_message(Message(GetName(), m_CustomMessage)); }

// m_Pressed is cleared whatever the state, because a pointer that left the button has already
// taken it out of Down. Disabled survives a cancel.
void CButton::CancelPress() {
    m_Pressed = false;
    if (m_State != Down) return;
    m_State = Normal;
    ApplyState();
}

bool CButton::AreAncestorsEnabled() const { return AreAncestorControlsEnabled(*this); }

void CButton::Render() {
    if (m_Pressed && !AreAncestorsEnabled()) CancelPress();
    CControl::Render();
}

void CButton::Update(float dt) {
    CControl::Update(dt);
    // A disabled control above the button keeps the release from reaching it: the press
    // ends here, without a click, instead of clicking at some later release.
    if (m_Pressed && !AreAncestorsEnabled()) CancelPress();
}

bool CButton::MouseDown(const glm::ivec2& position, int) {
    if (!m_Enabled || m_State == Disabled || !IsVisible()) return false;
    const bool hit = HitTest(position.x, position.y);
    // A second press before the release, as with another mouse button, changes nothing but still
    // returns true on a hit.
    if (hit && !m_Pressed) {
        SetDown();
        m_Hover = true;
        m_Pressed = true;
    }
    return hit;
}

bool CButton::MouseMove(const glm::ivec2& position) {
    if (!m_Enabled) return false;
    CControl::MouseMove(position);
    // Only crossing the edge acts. With all images present, pressing, leaving and coming back goes
    // Down, Normal, Over, so the release that follows does not click.
    const bool wasHover = m_Hover;
    m_Hover = HitTest(position.x, position.y);
    if (!wasHover && m_Hover)
        SetOver();
    else if (wasHover && !m_Hover)
        SetNormal();
    return false;
}

void CButton::EndHover() {
    // During a press the hover flag and the Down state are kept, so the release can still click.
    if (!m_Pressed) {
        m_Hover = false;
        if (m_State == Over) SetNormal();
    }
    CControl::EndHover();
}

void CButton::MouseUp(const glm::ivec2&, int) {
    if (!m_Enabled) {
        // Released while disabled: back to Normal without a click, so re-enabling the button
        // does not leave a press that clicks at the next release.
        CancelPress();
        return;
    }
    m_Pressed = false;
    if (m_State != Down) return;
    if (HasImage(Normal)) {
        m_State = Normal;
        ApplyState();
    }
    SendClick();
}

void CButton::ReceiveMessage(const Message& message) {
    CControl::ReceiveMessage(message);
    const std::string& command = message.command;
    if (command == "Disable") {
        // A press under way loses its click here, since the release then finds Disabled instead of
        // Down.
        if (m_State != Disabled && HasImage(Disabled)) m_State = Disabled;
        ApplyState();
    } else if (command == "Enable") {
        // Works from whichever state the button is in, including Disabled, which SetNormal refuses
        // to leave.
        if (HasImage(Normal)) m_State = Normal;
        ApplyState();
    } else if (command == "Hide") {
        SetVisible(false);
    } else if (command == "Show") {
        SetVisible(true);
    } else if (command == "layer_disabled") {
        // Sent by the layer to its own controls when it is disabled: the release of a press
        // under way can no longer reach the button.
        if (m_Pressed) CancelPress();
    }
    if (command == "SetCustomMessage") m_CustomMessage = message.message;
}

}  // namespace Core
