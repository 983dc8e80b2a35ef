/*
 * Runs a one-line text entry field whose child nodes are a background picture, a text label and a
 * blinking cursor. LoadFromXml must come first, because it creates the nodes and takes the font
 * that the other methods use. Typed characters and keys then edit m_Text and m_CursorIndex, and
 * RefreshLabel passes each new text to the label and posts the change message. The cursor's x
 * position is worked out later, in Render, from the measured text. The mouse methods set the hover
 * and press state, from which MouseUp gives focus and Update takes it away.
 */
#include "ui/TextBox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <stdexcept>

#include <SDL2/SDL_keycode.h>
#include <rapidxml.hpp>

#include "app/Constants.h"
#include "core/Atlas.h"
#include "core/Font.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "ui/ControlSource.h"
#include "ui/Text.h"

namespace Core {

namespace {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kDelete = 127;

// Malformed UTF-8 gives an empty string, so a bad attribute does not throw out of loading.
std::wstring TextBoxToWide(const std::string& text) {
    try {
        return Utf8ToWide(text);
    } catch (const std::range_error&) {
        return {};
    }
}

}  // namespace

CTextBox::CTextBox(const std::string& name, XmlNode* xml) : CControl(name, xml) {}

CTextBox::~CTextBox() = default;

void CTextBox::LoadFromXml(const std::shared_ptr<CTextBox>& self, XmlNode* xml) {
    SetGeometry(nullptr);
    m_BackImage = CreateNode();
    m_Cursor = CreateNode();
    XmlNode* params = xml ? xml->first_node("params") : nullptr;

    if (params && XmlHasAttr(params, "back")) m_BackTexture = GetSurface(XmlAttr(params, "back")).texture;
    if (params && XmlHasAttr(params, "cursor")) {
        Atlas* atlas = get_atlas(kMainMenuAtlasPath);
        if (TexturePart* part = atlas ? atlas->get_part(XmlAttr(params, "cursor")) : nullptr) {
            BuildQuadFromTexturePart(m_Cursor->GetGeometry(), *part);
            // A rotated part lies on its side in the atlas, so its width is the cursor's upright
            // height. A rotated part of w 30 and h 4 gets its pivot at y 15.
            const int h = part->rotated ? part->w : part->h;
            m_Cursor->SetPivot({0.0f, static_cast<float>(h / 2)});
            attach_node(m_Cursor);
        }
    }
    if (params) {
        const std::string align = XmlAttr(params, "align");
        // A missing or unknown "align" value gives Centre.
        m_Alignment = align == "TA_Left" ? Left : align == "TA_Right" ? Right : Centre;
        // The starting text is assigned directly, so the mask and the maximum length are not
        // applied to it.
        if (XmlHasAttr(params, "text")) m_Text = GetTextById(TextBoxToWide(XmlAttr(params, "text")));
    }

    // The label follows the box's alignment, so the cursor computed for it sits on the text.
    m_Label = std::make_shared<CText>();
    m_Label->SetName("label");
    m_Label->SetAlign(m_Alignment == Left ? AlignLeft : m_Alignment == Right ? AlignRight : AlignCenter, AlignCenter);
    m_Label->SetText(m_Text);
    const std::string fontName = params ? XmlAttr(params, "font") : std::string();
    m_Label->SetFont(get_font(fontName));
    // A name the font list does not hold is the file's mistake: say where it is.
    if (!GetFontListEntry(fontName))
        LogPrint("TextBox %s: no font \"%s\": %s\n", GetName().c_str(), fontName.c_str(),
                 DescribeControlElement(xml).c_str());
    // Cursor placement measures with the label's own font, so the widths match the glyphs drawn.
    m_Font = m_Label->GetFont();
    attach_node(m_Label);

    if (params) {
        m_Mask = TextBoxToWide(XmlAttr(params, "mask"));
        m_Excluded = TextBoxToWide(XmlAttr(params, "emask"));
        if (XmlHasAttr(params, "maxlength")) m_MaxLength = std::atoi(XmlAttr(params, "maxlength").c_str());
        if (XmlHasAttr(params, "cursorvisible")) m_CursorVisible = XmlAttr(params, "cursorvisible") != "false";
        if (XmlHasAttr(params, "alwaysfocus")) m_AlwaysFocus = XmlAttr(params, "alwaysfocus") != "false";
        if (XmlHasAttr(params, "clearonchar") && XmlAttr(params, "clearonchar") != "false") m_ClearOnChar = true;
    }

    if (m_BackTexture && m_BackTexture->texture) {
        BuildQuadFromTexture(m_BackImage->GetGeometry(), m_BackTexture);
        m_BackImage->SetPivot({static_cast<float>(m_BackTexture->texture->width) * 0.5f,
                               static_cast<float>(m_BackTexture->texture->height) * 0.5f});
        m_BackImage->GetGeometry()->set_htt(HTT::GeometryMask);
        attach_node(m_BackImage);
    }
    // The cursor has a parent only if its atlas part was found above, so a cursor without a quad
    // stays out.
    if (m_Cursor->GetParent()) attach_node(m_Cursor);  // last: drawn over the rest

    TakeFocus();
    m_Label->SetText(m_Text);
    post_message(Message(GetName(), m_ChangeMessage));
    (void)self;
}

// Puts the cursor before the first character, not where the click landed.
void CTextBox::TakeFocus() {
    m_Focused = true;
    m_CursorIndex = 0;
    if (!m_CursorVisible) return;
    UpdateCursorPosition();
    m_Cursor->SetVisible(true);
}

// An empty mask or a '*' admits everything, '#' admits digits and '$' letters; other mask
// characters admit themselves. With "#-", '7' and '-' pass and 'a' does not. The '#' test must
// precede '$', which returns for every character: in the other order "#$" would refuse digits.
bool CTextBox::MaskAllows(wchar_t c) const {
    if (m_Mask.empty()) return true;
    if (m_Mask.find(L'*') != std::wstring::npos) return true;
    if (m_Mask.find(L'#') != std::wstring::npos && std::iswdigit(static_cast<wint_t>(c))) return true;
    if (m_Mask.find(L'$') != std::wstring::npos) return std::iswalpha(static_cast<wint_t>(c)) != 0;
    return m_Mask.find(c) != std::wstring::npos;
}

// Refused characters are skipped, while reaching the maximum length ends the copy. With mask "#",
// length 3 and no pending clear, "12a345" becomes "123". Without a font the text ends up empty.
void CTextBox::SetText(const std::wstring& text) {
    m_Text.clear();
    for (wchar_t c : text) {
        if (!MaskAllows(c) || !m_Font) continue;
        if (!m_ClearOnChar && m_MaxLength != -1 && static_cast<int>(m_Text.size()) >= m_MaxLength) break;
        m_Text.push_back(c);
    }
    RefreshLabel();
    m_CursorIndex = static_cast<int>(m_Text.size());
    if (m_CursorVisible) UpdateCursorPosition();
}

void CTextBox::RefreshLabel() {
    m_Label->SetText(m_Text);
    post_message(Message(GetName(), m_ChangeMessage));
}

void CTextBox::OnKey(int key) {
    if (!m_BoxEnabled || !m_Focused) return;
    switch (key) {
        case kEnter:
            post_message(Message("EnterClicked", GetName()));
            break;
        case kBackspace:
        case kDelete:
            // Editing or moving the cursor shows the text is to be kept, so the next character is
            // inserted instead of replacing it.
            m_ClearOnChar = false;
            DeleteChar(key);
            break;
        case SDLK_HOME:
        case SDLK_END:
        case SDLK_RIGHT:
        case SDLK_LEFT:
            m_ClearOnChar = false;
            MoveCursor(key);
            break;
        default:
            break;
    }
}

void CTextBox::OnChar(wchar_t c) {
    if (!m_BoxEnabled || !m_Focused || !MaskAllows(c) || !m_Font) return;
    // The limit is not checked while a clear is pending, since the character will replace the
    // whole text. A length of -1 means no limit.
    if (!m_ClearOnChar && m_MaxLength != -1 && static_cast<int>(m_Text.size()) >= m_MaxLength) return;
    if (m_Excluded.find(c) != std::wstring::npos) return;
    if (m_ClearOnChar) {
        m_ClearOnChar = false;
        m_Text.assign(1, c);
        // The shared step below moves the index on to 1, behind the new character.
        m_CursorIndex = 0;
    } else {
        m_Text.insert(static_cast<size_t>(m_CursorIndex), 1, c);
    }
    RefreshLabel();
    if (m_CursorIndex < static_cast<int>(m_Text.size())) ++m_CursorIndex;
    if (m_CursorVisible) UpdateCursorPosition();
}

// Backspace removes the character before the cursor, Delete the one at it. In "abc" with index 1,
// Backspace leaves "bc" and index 0, Delete leaves "ac" and index 1. Backspace at the start and
// Delete at the end change nothing and post no message.
void CTextBox::DeleteChar(int key) {
    const int position = m_CursorIndex - (key == kBackspace ? 1 : 0);
    if (position < 0 || position >= static_cast<int>(m_Text.size())) return;
    m_Text.erase(static_cast<size_t>(position), 1);
    RefreshLabel();
    if (key == kBackspace) --m_CursorIndex;
    UpdateCursorPosition();
}

void CTextBox::MoveCursor(int key) {
    const int length = static_cast<int>(m_Text.size());
    if (key == SDLK_HOME)
        m_CursorIndex = 0;
    else if (key == SDLK_END)
        m_CursorIndex = length;
    else if (key == SDLK_RIGHT && m_CursorIndex < length)
        ++m_CursorIndex;
    else if (key == SDLK_LEFT && m_CursorIndex > 0)
        --m_CursorIndex;
    if (m_CursorVisible) UpdateCursorPosition();
}

// Measures only after m_CursorMoved was set, so other frames skip the work. For a text 100 wide
// with 30 before the cursor, x is 30 aligned left, -70 right and -20 centred, relative to the
// node's origin.
void CTextBox::PlaceCursor() const {
    if (!m_CursorMoved) return;
    m_CursorMoved = false;
    if (!m_Cursor || !m_Font) return;
    const float w = m_Font->GetTextWidth(m_Text);
    const float b = m_CursorIndex >= static_cast<int>(m_Text.size())
                        ? w
                        : m_Font->GetTextWidth(m_Text.substr(0, static_cast<size_t>(m_CursorIndex)));
    float x = 0.0f;
    if (m_Alignment == Left)
        x = b;
    else if (m_Alignment == Right)
        x = b - w;
    else if (m_Alignment == Centre)
        x = b - w * 0.5f;
    // The node gets a whole-number x, while m_CursorPosition keeps the fraction.
    m_Cursor->SetPosition({std::floor(x), m_Cursor->GetPosition().y});
    m_CursorPosition.x = x;
}

bool CTextBox::MouseDown(const glm::ivec2& position, int) {
    if (!m_BoxEnabled) return false;
    const bool hit = HitTest(position.x, position.y);
    if (hit && !m_Pressed) {
        // A press may arrive without a preceding move; without the hover flag, Update would drop
        // the focus this click is about to give.
        m_Hover = true;
        m_Pressed = true;
    }
    return hit;
}

bool CTextBox::MouseMove(const glm::ivec2& position) {
    if (!m_BoxEnabled) return false;
    m_Hover = HitTest(position.x, position.y);
    return false;
}

void CTextBox::MouseUp(const glm::ivec2&, int) {
    if (!m_BoxEnabled) return;
    const bool wasPressed = m_Pressed;
    m_Pressed = false;
    if (wasPressed && !m_Focused) TakeFocus();
}

// Focus lasts only while the pointer is over the box, unless m_AlwaysFocus is set.
// CControl::Update is not called, so the label is updated by hand.
void CTextBox::Update(float dt) {
    if (!m_BoxEnabled || !IsVisible()) return;
    m_Label->Update(dt);
    if (!m_AlwaysFocus && !m_Hover && m_Focused) {
        m_Focused = false;
        if (m_CursorVisible) m_Cursor->SetVisible(false);
    }
    m_BlinkTime += dt;
    const float f = std::clamp(m_BlinkTime / m_BlinkHalfPeriod, 0.0f, 1.0f);
    // Direction -1 fades the cursor out, the other fades it in. A quarter of the way through the
    // half period the opacity is 0.75 or 0.25.
    m_Cursor->SetOpacity(m_BlinkDirection == -1 ? 1.0f - f : f);
    if (m_BlinkTime >= m_BlinkHalfPeriod) {
        m_BlinkTime = 0.0f;
        m_BlinkDirection = -m_BlinkDirection;
    }
}

void CTextBox::Render() {
    // Must run before the children are drawn, or the cursor would show at its old place for a
    // frame.
    PlaceCursor();
    CControl::Render();
}

// A repeated "Disable" or "Enable" returns early and leaves an opacity set in the meantime alone.
// While disabled, the box ignores keys, characters and the mouse, and Update does nothing, but
// SetText still works.
void CTextBox::ReceiveMessage(const Message& message) {
    const std::string& command = message.command;
    if (command == "Disable") {
        if (!m_BoxEnabled) return;
        m_BoxEnabled = false;
        SetOpacity(0.5f);
    } else if (command == "Enable") {
        if (m_BoxEnabled) return;
        m_BoxEnabled = true;
        SetOpacity(1.0f);
    } else if (command == "SetCustomMessage") {
        m_ChangeMessage = message.message;
    }
}

}  // namespace Core
