/*
 * Keeps the visible list of players in step with the profiles held by the settings, one layer
 * command at a time. "SetList" stores pointers to the list and both buttons, and the later
 * commands work through them. Filling, deleting and creating all pass through UpdateButtons, which
 * works out the buttons' state from the list's current rows. When a dialog is needed, the object
 * asks its layer for it by message.
 */
#include "frontend/ChangeUserLayerObject.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/Constants.h"
#include "app/ProfileListOrder.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "frontend/NewUserLayerObject.h"
#include "media/TextDatabase.h"
#include "ui/Button.h"
#include "ui/ChangeUserButton.h"
#include "ui/CheckBox.h"
#include "ui/ListBox.h"
#include "ui/RadioGroup.h"

namespace {}

ChangeUserLayerObject::ChangeUserLayerObject(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) {}

ChangeUserLayerObject::~ChangeUserLayerObject() = default;

// "SetList" is handled ahead of the null check because it is the command that sets m_List. If the
// layer is not found, the pointers from an earlier lookup stay as they were.
void ChangeUserLayerObject::ReceiveMessage(const Message& message) {
    const std::string& command = message.command;
    if (command == "SetList") {
        const std::shared_ptr<Core::CLayer> layer = Core::GetLayer(kChangeUserLayerName);
        if (!layer) return;
        m_List = layer->GetChildAs<Core::CListBox>("UsersList");
        m_DeleteButton = layer->GetChildAs<Core::CButton>("DeleteBtn");
        m_AddButton = layer->GetChildAs<Core::CAddUserButton>("AddBtn");
        // Read again at each "SetList", even after UpdateButtons has moved the button. That does
        // no harm, because only x is used later and the move keeps x.
        if (m_AddButton) m_AddHome = m_AddButton->GetPosition();
        return;
    }
    // Everything else needs the list.
    if (!m_List) return;
    if (command == "FillListBoxFirst") {
        FillList();
    } else if (command == "FillListBox") {
        FillList();
        // The unnamed profile is always there: the dialog is wanted when no named player is.
        if (m_List->GetItemCount() == 0) TellLayer("ShowNewDialog");
    } else if (command == "ApplyUser") {
        g_Setting().ChangeUser(m_List->GetSelectedItem(), true);
    } else if (command == "DeleteItem") {
        DeleteItem();
    } else if (command == "CloseNewDialog") {
        CloseNewDialog();
    }
}

void ChangeUserLayerObject::TellLayer(const std::string& command) {
    if (const std::shared_ptr<Core::CLayer> layer = Core::GetLayer(kChangeUserLayerName))
        layer->PostMessage(Message(command, ""));
}

// The first equal entry wins, and without a match the selection is left untouched.
void ChangeUserLayerObject::SelectExactly(const std::wstring& name) {
    for (int i = 0; i < m_List->GetItemCount(); ++i) {
        if (m_List->GetItem(i) == name) {
            m_List->SetSelectedIndex(i);
            return;
        }
    }
}

// Needs m_List to be set; ReceiveMessage checks that before calling.
void ChangeUserLayerObject::FillList() {
    m_List->ClearItems();
    std::vector<std::wstring> names;
    g_Setting().GetUserNames(names, true);
    std::vector<std::pair<uint64_t, std::wstring>> ordered;
    // The number goes first in the pair and is all the sort compares: Ann 3, Bob 7, Cid 7 come out
    // as Bob, Cid, Ann.
    for (const std::wstring& name : names) ordered.emplace_back(ProfileListOrder(g_Setting().Profiles[name]), name);
    // Highest number first; equal numbers keep the names' sorted order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    m_List->SuspendLayout();
    for (const auto& entry : ordered) m_List->AddItem(entry.second);
    m_List->ResumeLayout(true);
    SelectExactly(g_Setting().CurrentUserName);
    m_List->SyncScrollFromSlider();
    // Comes after the rows are laid out, since the add entry's place depends on the number of row
    // controls.
    UpdateButtons();
}

void ChangeUserLayerObject::UpdateButtons() {
    if (!m_List) return;
    const int count = m_List->GetItemCount();
    if (m_DeleteButton) m_DeleteButton->SetEnable(count > 0);
    if (m_AddButton) {
        // A long list shows fewer rows than it has names, so the smaller count decides. With the
        // list at y 100 and 5 row controls, 3 names put the button at 100 + 120 + 10 = 230, and 8
        // names at 310.
        const int shown = std::min(static_cast<int>(m_List->GetRowControls().size()), count);
        m_AddButton->SetPosition(
            {m_AddHome.x, m_List->GetPosition().y + static_cast<float>(shown) * kRowHeight + 10.0f});
    }
}

void ChangeUserLayerObject::DeleteItem() {
    // The settings go first: the name to delete is read from the selection, which the next line
    // removes.
    g_Setting().DeleteUser(m_List->GetSelectedItem());
    m_List->RemoveSelectedItem();
    UpdateButtons();
    if (m_List->GetItemCount() == 0) TellLayer("ShowNewDialog");
    m_List->RefreshLayout();
}

void ChangeUserLayerObject::CloseNewDialog() {
    const std::shared_ptr<Core::CLayer> dialogLayer = Core::GetLayer(kNewUserLayerName);
    const auto dialog = dialogLayer ? dialogLayer->GetChildAs<NewUserLayerObject>("newuser_object") : nullptr;
    if (!dialog) return;
    const std::wstring name = Core::TrimWide(dialog->GetPlayerName(), L" ", Core::TrimBoth);
    // A name already listed (same letters, same case), one that trims to nothing, or one the
    // settings refuse makes no profile.
    if (name.empty() || m_List->ContainsItem(name) || !g_Setting().AddUser(name, false)) {
        TellLayer("ShowExistsDialog");
        return;
    }
    // Taken only after AddUser has accepted the name. The options must be written before
    // ApplyUserSettings below, so that the new player starts with them.
    UserSetting& user = g_Setting().Profiles[name];
    user.CustomCursor = dialog->GetCursorCheck() && dialog->GetCursorCheck()->IsChecked();
    user.RelaxedMode = dialog->GetRelaxedCheck() && dialog->GetRelaxedCheck()->IsChecked();
    if (user.CustomCursor && dialog->GetCursorsRadio())
        user.CustomCursorName = dialog->GetCursorsRadio()->GetCheckedName();
    m_List->InsertItem(0, name);
    m_List->SetSelectedIndex(0);
    UpdateButtons();
    g_Setting().ChangeUser(name, false);
    g_Setting().ApplyUserSettings();
}
