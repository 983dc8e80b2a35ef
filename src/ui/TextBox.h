#pragma once
// Core::CTextBox: the one-line text entry (layer XML type "TextBox"), for the player's name on
// the new-player screen. It shows an optional back image, the text in a label and a fading
// cursor. A click gives it the focus, which lasts while the pointer stays over the box (or
// always, with "alwaysfocus"); while focused its owner hands it keys (OnKey, SDL key codes)
// and typed characters (OnChar, one code point). Characters pass a mask, a set of excluded
// characters and a maximum length. Every change of the text posts {box name, change message}
// to every layer (also once at the end of building); Enter posts {"EnterClicked", box name}.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "ui/Control.h"

namespace Core {

struct TextureSlot;
class CText;
class Font;

class CTextBox : public CControl {
public:
    enum Alignment : int { Left = 0, Right = 1, Centre = 2 };

    CTextBox(const std::string& name, XmlNode* xml);
    ~CTextBox() override;

    // Child "params": back (texture-list id), cursor (part of "art/ui/mainmenu_atlas.xml"),
    // text, font, align ("TA_Left", "TA_Right", else centred), mask, emask, maxlength,
    // cursorvisible, alwaysfocus, clearonchar. The label takes the box's alignment.
    void LoadFromXml(const std::shared_ptr<CTextBox>& self, XmlNode* xml);

    // Enabled and visible only: the label, the loss of focus once the pointer is off the box
    // (unless always focus), the cursor's blink (0.4 s out, 0.4 s in).
    void Update(float dt) override;
    void Render() override;
    // A hit starts a press and is consumed.
    bool MouseDown(const glm::ivec2& position, int button) override;
    // Tracks whether the pointer is over the box; never consumed.
    bool MouseMove(const glm::ivec2& position) override;
    // A press that began on the box gives it the focus (cursor at the start), wherever the
    // release is.
    void MouseUp(const glm::ivec2& position, int button) override;
    // "Disable" (half opacity, all input ignored), "Enable", "SetCustomMessage".
    void ReceiveMessage(const Message& message) override;

    // Focused only: Enter posts {"EnterClicked", name}; Backspace and Delete remove a
    // character; Home, End, Right and Left move the cursor. Other keys are ignored.
    void OnKey(int key);
    // Focused only: a character the mask allows, not excluded, within the maximum length
    // (clear on char replaces the whole text instead) is inserted at the cursor.
    void OnChar(wchar_t c);

    // Refills the text with the characters the mask allows, up to the maximum length.
    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return m_Text; }
    void SetAlwaysFocus(bool always) { m_AlwaysFocus = always; }
    void SetExcludedChars(const std::wstring& chars) { m_Excluded = chars; }
    void SetMaxLength(int length) { m_MaxLength = length; }
    // The next typed character first empties the text (and is not held to the maximum length);
    // Backspace, Delete and the cursor keys end it.
    void SetClearOnChar(bool clear) { m_ClearOnChar = clear; }
    bool IsClearOnChar() const { return m_ClearOnChar; }

    // The mask rules, in order: empty or "*" allow all; "#" allows digits (others go on to
    // the next rules); "$" decides alone: letters only; otherwise the character must occur in
    // the mask. Digits and letters are any code point's (not only ASCII).
    bool MaskAllows(wchar_t c) const;

    // ---- inspection ----
    bool IsFocused() const { return m_Focused; }
    bool IsBoxEnabled() const { return m_BoxEnabled; }
    int GetCursorIndex() const { return m_CursorIndex; }
    int GetAlignment() const { return m_Alignment; }
    const glm::vec2& GetCursorPosition() const {
        PlaceCursor();
        return m_CursorPosition;
    }
    const std::shared_ptr<CNode>& GetCursor() const {
        PlaceCursor();
        return m_Cursor;
    }
    const std::shared_ptr<CNode>& GetBackImage() const { return m_BackImage; }
    const std::shared_ptr<CText>& GetLabel() const { return m_Label; }

private:
    void RefreshLabel();
    void DeleteChar(int key);
    void MoveCursor(int key);
    // The cursor's place follows the text and the cursor index; it is worked out (the text
    // measured, with its kerning) when the box is next drawn or the place is read.
    void UpdateCursorPosition() { m_CursorMoved = true; }
    void PlaceCursor() const;
    void TakeFocus();

    TextureSlot* m_BackTexture = nullptr;
    std::shared_ptr<CNode> m_BackImage;
    std::shared_ptr<CNode> m_Cursor;
    bool m_Hover = false;
    bool m_Pressed = false;
    std::string m_ChangeMessage = "changed";
    bool m_BoxEnabled = true;
    std::shared_ptr<CText> m_Label;
    mutable glm::vec2 m_CursorPosition{0.0f, 0.0f};
    mutable bool m_CursorMoved = false;
    std::shared_ptr<Font> m_Font;
    std::wstring m_Text;
    std::wstring m_Mask;
    std::wstring m_Excluded;
    int m_Alignment = Centre;
    int m_CursorIndex = 0;
    int m_MaxLength = -1;
    bool m_Focused = false;
    bool m_CursorVisible = true;
    bool m_AlwaysFocus = false;
    bool m_ClearOnChar = false;
    float m_BlinkTime = 0.0f;
    float m_BlinkHalfPeriod = 0.4f;
    int m_BlinkDirection = -1;
};

}  // namespace Core
