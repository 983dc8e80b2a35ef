#pragma once
// ChangeUserLayerObject (layer XML type "ChangeUserLayerObject"): the invisible controller of
// the change-player screen, the layer "changeuser_layer" of "changeuser_group". The screen's
// visible parts are ordinary controls of that layer: the list box "UsersList" (one entry per
// named player), the button "DeleteBtn" and the add entry "AddBtn" (Core::CAddUserButton),
// which sits just below the last name shown. The layer's script drives it:
//   "SetList"          looks the three controls up; every other command does nothing before it
//   "FillListBoxFirst" fills the list: newest player first (the profiles' list-order numbers,
//                      highest first; equal numbers in the sorted order of the names), the
//                      current player selected by exact name
//   "FillListBox"      the same, then "ShowNewDialog" to the layer when no named player exists
//   "ApplyUser"        makes the selected player current and applies their options
//   "DeleteItem"       deletes the selected player; "ShowNewDialog" when none is left
//   "CloseNewDialog"   creates the player that the new-player dialog confirmed, with the
//                      dialog's options, lists them first, and makes them current; a name that
//                      is listed already (exact case), trims to nothing or is refused by the
//                      settings answers "ShowExistsDialog" and changes nothing
// The messages to the layer carry an empty text.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "ui/Control.h"

namespace Core {
class CAddUserButton;
class CButton;
class CListBox;
}  // namespace Core

class ChangeUserLayerObject : public Core::CControl {
public:
    static constexpr float kRowHeight = 40.0f;

    ChangeUserLayerObject(const std::string& name, Core::XmlNode* xml);
    ~ChangeUserLayerObject() override;

    // Animates nothing.
    void Update(float dt) override {}
    void ReceiveMessage(const Message& message) override;

    void FillList();
    // The delete button is enabled while the list holds a name; the add entry moves to just
    // below the last name shown (one row is 40 units, 10 more below it).
    void UpdateButtons();

    const std::shared_ptr<Core::CListBox>& GetList() const { return m_List; }

private:
    void TellLayer(const std::string& command);
    void DeleteItem();
    void CloseNewDialog();
    void SelectExactly(const std::wstring& name);

    std::shared_ptr<Core::CListBox> m_List;
    std::shared_ptr<Core::CButton> m_DeleteButton;
    std::shared_ptr<Core::CAddUserButton> m_AddButton;
    glm::vec2 m_AddHome{0.0f, 0.0f};
};
