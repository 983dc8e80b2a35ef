#pragma once
// NewUserLayerObject (layer XML type "NewUserLayerObject"; "newuser_object" of the layer
// "newuser_layer", group "newuser_group"): the dialog in which a new player types a name and
// chooses a custom cursor (with its picture) and the relaxed mode. It validates the name while
// it is typed and previews the chosen cursor in the current profile at once; the change-player
// screen (ChangeUserLayerObject) creates the profile from it.
//
// Its element: attribute "back" (the dialog's picture, which is also where a click counts as
// inside) and the six children "InputBack", "CursorCheck", "RelaxedCheck", "CursorsRadio",
// "PlayerName" and "OkBtn", each found by its "name" attribute and built as its fixed type
// (image, check box, check box, radio group, text box, button); a missing one is reported by
// name and the commands that need it do nothing. Other children are built by the factory from
// their element name (captions). With no player yet, the dialog resets itself when built.
//
// Commands (exact case): "CursorCheck", "CursorsRadio" (message: the cursor picture's name),
// "CloseBtn", "OkBtn", "EnterClicked" (only while the name is valid), "OnKey" (message: a key
// code in decimal), "OnText" (message: UTF-8 text; its first code point is typed), "ResetName",
// "OkToCenter", "OkToStart". Keys reach the dialog only through "OnKey" and "OnText", which the
// layer's script sends from its key and text entry points.
//
// Leaving (CloseDialog): at the first start (no player) an empty name is refused, and so is the
// prompt itself. Otherwise a rubber transition goes back to "changeuser_group" (or, at the
// first start without the change-player screen on the stack, "main_menu_group"), then
// {"OnCloseNewDialog", "true"/"false"} goes to the layer "changeuser_layer", and at the first
// start "UpdatePlayerName" goes straight to the main menu's "ChangeUserBtn" after it.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "ui/Control.h"

namespace Core {
class CButton;
class CCheckBox;
class CRadioGroup;
class CTextBox;
}  // namespace Core

class NewUserLayerObject : public Core::CControl {
public:
    static constexpr int kMaxNameLength = 12;
    static constexpr float kOkCentreX = 270.0f;

    NewUserLayerObject(const std::string& name, Core::XmlNode* xml);
    ~NewUserLayerObject() override;

    void InitFromXml(const std::shared_ptr<NewUserLayerObject>& self, Core::XmlNode* xml);

    // Enabled only: the name box, the two checks, the radio group and the OK button, in order.
    void Update(float dt) override;
    // Enabled only: the five controls in order, whatever each answers; a press neither on the
    // dialog's picture nor on the OK button cancels. Never consumed.
    bool MouseDown(const glm::ivec2& position, int button) override;
    bool MouseMove(const glm::ivec2& position) override;
    void MouseUp(const glm::ivec2& position, int button) override;
    void ReceiveMessage(const Message& message) override;

    // Ends the dialog with the player name as it stands (see the file comment).
    virtual void CloseDialog();
    // Keeps the profile's cursor choice, previews the default cursor, puts the prompt into the
    // name box (shown whole, typing limited to 12 characters, "$" excluded, the first typed
    // character replacing it) and checks both options.
    void ResetDialog();
    // The OK button is enabled, at full opacity, only for a valid name: not empty once the
    // spaces at both ends are trimmed, and not the prompt itself; else disabled at 0.5.
    void UpdateOkButton();
    bool IsNameValid() const;

    std::wstring GetPlayerName() const { return m_PlayerName; }
    const std::shared_ptr<Core::CCheckBox>& GetCursorCheck() const { return m_CursorCheck; }
    const std::shared_ptr<Core::CCheckBox>& GetRelaxedCheck() const { return m_RelaxedCheck; }
    const std::shared_ptr<Core::CRadioGroup>& GetCursorsRadio() const { return m_CursorsRadio; }
    const std::shared_ptr<Core::CTextBox>& GetNameBox() const { return m_NameBox; }
    const std::shared_ptr<Core::CButton>& GetOkButton() const { return m_OkButton; }
    const std::wstring& GetPrompt() const { return m_Prompt; }

private:
    // Puts the cursor flag and name saved at the reset back into the current profile.
    void RestoreCursor();
    template <class F>
    void ForEachControl(F&& f);

    std::shared_ptr<Core::CTextBox> m_NameBox;
    std::shared_ptr<Core::CCheckBox> m_CursorCheck;
    std::shared_ptr<Core::CCheckBox> m_RelaxedCheck;
    std::shared_ptr<Core::CRadioGroup> m_CursorsRadio;
    std::shared_ptr<Core::CButton> m_OkButton;
    std::wstring m_Prompt;
    std::wstring m_PlayerName;
    glm::vec2 m_OkHome{0.0f, 0.0f};
    bool m_SavedCursor = false;
    std::string m_SavedCursorName;
};
