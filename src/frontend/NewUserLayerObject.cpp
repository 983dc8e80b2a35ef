/*
 * Runs the dialog in which a player types a new name and picks a cursor and a mode, from building
 * it out of layer XML to handing over the answer. Input reaches it as mouse calls, passed on to
 * the cached controls, and as text commands, sorted out in ReceiveMessage. ResetDialog opens a
 * session: it saves the user's cursor settings and puts a preview in their place. Every way out
 * puts the saved ones back, then calls CloseDialog, which takes an empty m_PlayerName as a cancel
 * and anything else as the confirmed name.
 */
#include "frontend/NewUserLayerObject.h"

#include <cstdlib>
#include <stdexcept>

#include <rapidxml.hpp>

#include "app/Constants.h"
#include "app/Setting.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/Resources.h"
#include "core/TextureRegistry.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ControlFactory.h"
#include "ui/Image.h"
#include "ui/RadioGroup.h"
#include "ui/TextBox.h"

namespace {

constexpr float kRubberTime = 0.3f;
constexpr const char* kDefaultCursor = "OptionsCursor1";

// The six parts of the dialog, by the name their element carries, each of a fixed type.
std::shared_ptr<Core::CControl> BuildPart(const std::string& name, Core::XmlNode* xml) {
    if (name == "InputBack") return Core::CreateWithChildren<Core::CImageFromXml>(xml);
    if (name == "CursorCheck" || name == "RelaxedCheck") return Core::CreateWithLoadFromXml<Core::CCheckBox>(xml);
    if (name == "CursorsRadio") return Core::CreateWithLoadFromXml<Core::CRadioGroup>(xml);
    if (name == "PlayerName") return Core::CreateWithLoadFromXml<Core::CTextBox>(xml);
    if (name == "OkBtn") return Core::CreateWithChildren<Core::CButton>(xml);
    // A named element outside the six is still built, by its element name, so extra decoration in
    // the layer works without a change here.
    return Core::CreateControl(xml->name(), xml);
}

}  // namespace

NewUserLayerObject::NewUserLayerObject(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) {}

NewUserLayerObject::~NewUserLayerObject() = default;

void NewUserLayerObject::InitFromXml(const std::shared_ptr<NewUserLayerObject>& self, Core::XmlNode* xml) {
    // The dialog's picture is its own geometry, and where a press counts as inside.
    const std::string back = Core::XmlAttr(xml, "back");
    // With no back attribute, no geometry or a failed path check, the control keeps the geometry
    // it already had.
    if (!back.empty() && GetGeometry() && Core::CheckContentPath("", back, "dialog " + GetName())) {
        Core::BuildQuadFromTexture(GetGeometry(), Core::GetTextureByPath(back, true));
        GetGeometry()->set_htt(Core::HTT::Geometry);
    }
    for (Core::XmlNode* child = xml->first_node(); child; child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element || !Core::XmlHasAttr(child, "name")) continue;
        if (auto control = BuildPart(Core::XmlAttr(child, "name"), child)) self->attach_node(control);
    }
    // Any of these may stay null when the layer lacks the part; that is only logged, so every
    // later use has to test its pointer.
    m_NameBox = GetChildAs<Core::CTextBox>("PlayerName");
    m_CursorCheck = GetChildAs<Core::CCheckBox>("CursorCheck");
    m_RelaxedCheck = GetChildAs<Core::CCheckBox>("RelaxedCheck");
    m_CursorsRadio = GetChildAs<Core::CRadioGroup>("CursorsRadio");
    m_OkButton = GetChildAs<Core::CButton>("OkBtn");
    if (!GetChildAs<Core::CImageFromXml>("InputBack")) Core::LogPrint("NewUserLayerObject: no InputBack\n");
    if (!m_CursorCheck) Core::LogPrint("NewUserLayerObject: no CursorCheck\n");
    if (!m_RelaxedCheck) Core::LogPrint("NewUserLayerObject: no RelaxedCheck\n");
    if (!m_CursorsRadio) Core::LogPrint("NewUserLayerObject: no CursorsRadio\n");
    if (!m_NameBox) Core::LogPrint("NewUserLayerObject: no PlayerName\n");
    if (!m_OkButton) Core::LogPrint("NewUserLayerObject: no OkBtn\n");
    // Taken before any OkToCenter message can move the button, since OkToStart returns it to this
    // place.
    if (m_OkButton) m_OkHome = m_OkButton->GetPosition();
    m_Prompt = Core::GetText(L"EnterYourName", L"UI");
    // With no player yet the dialog is made ready at once; otherwise it waits for a ResetName
    // message.
    if (g_Setting().User().Name.empty()) ResetDialog();
}

// Visits the cached controls in a fixed order, name box first and OK button last, skipping missing
// ones. The array holds its own shared pointers, so a control stays alive while f runs on it.
// InputBack and any extra children are not reached from here.
template <class F>
void NewUserLayerObject::ForEachControl(F&& f) {
    const std::shared_ptr<Core::CControl> controls[] = {m_NameBox, m_CursorCheck, m_RelaxedCheck, m_CursorsRadio,
                                                        m_OkButton};
    for (const auto& control : controls)
        if (control) f(*control);
}

void NewUserLayerObject::Update(float dt) {
    if (!m_Enabled) return;
    ForEachControl([dt](Core::CControl& c) { c.Update(dt); });
}

bool NewUserLayerObject::MouseDown(const glm::ivec2& position, int button) {
    if (!m_Enabled) return false;
    ForEachControl([&](Core::CControl& c) { c.MouseDown(position, button); });
    // The OK button is tested apart from the dialog's picture, so a press on a part of it that
    // sticks out beyond the picture does not cancel.
    const bool onOk = m_OkButton && m_OkButton->HitTest(position.x, position.y);
    if (!HitTest(position.x, position.y) && !onOk) {
        // A press beside the dialog cancels, as the close button does.
        RestoreCursor();
        g_Setting().SetCustomCursor(g_Setting().User().CustomCursor);
        // The name must be cleared before CloseDialog, which would otherwise read what is left in
        // it as a confirmed name.
        m_PlayerName.clear();
        CloseDialog();
    }
    return false;
}

bool NewUserLayerObject::MouseMove(const glm::ivec2& position) {
    if (m_Enabled) ForEachControl([&](Core::CControl& c) { c.MouseMove(position); });
    return false;
}

void NewUserLayerObject::MouseUp(const glm::ivec2& position, int button) {
    if (m_Enabled) ForEachControl([&](Core::CControl& c) { c.MouseUp(position, button); });
}

// Commands are matched by exact text and unknown ones are ignored. Unlike the mouse methods, this
// does not look at m_Enabled.
void NewUserLayerObject::ReceiveMessage(const Message& message) {
    const std::string& command = message.command;
    UserSetting& user = g_Setting().User();
    if (command == "CursorCheck") {
        if (!m_CursorCheck) return;
        const bool on = m_CursorCheck->IsChecked();
        g_Setting().SetCustomCursor(on);
        if (m_CursorsRadio) m_CursorsRadio->SetEnable(on);
    } else if (command == "CursorsRadio") {
        // The choice is stored before the custom cursor is switched on, the same order ResetDialog
        // keeps.
        user.CustomCursorName = message.message;
        g_Setting().SetCustomCursor(true);
    } else if (command == "CloseBtn") {
        RestoreCursor();
        g_Setting().SetCustomCursor(g_Setting().User().CustomCursor);
        m_PlayerName.clear();
        CloseDialog();
    } else if (command == "OkBtn" || command == "EnterClicked") {
        // Enter in the name box counts only while OK could be clicked.
        if (!m_NameBox || (command == "EnterClicked" && !IsNameValid())) return;
        RestoreCursor();
        // The text is taken as typed, outer spaces included; a name left empty here makes
        // CloseDialog treat OK as a cancel.
        m_PlayerName = m_NameBox->GetText();
        CloseDialog();
    } else if (command == "OnKey") {
        if (!m_NameBox) return;
        const int key = std::atoi(message.message.c_str());
        // Editing keys on the prompt empty the box, so no part of the prompt becomes a name.
        if (key != '\r' && m_NameBox->GetText() == m_Prompt) m_NameBox->SetText(L"");
        m_NameBox->OnKey(key);
        UpdateOkButton();
    } else if (command == "OnText") {
        if (!m_NameBox) return;
        std::wstring text;
        try {
            text = Core::Utf8ToWide(message.message);
        } catch (const std::range_error&) {
            // Bytes that are not valid UTF-8 are dropped and the box stays as it was.
            return;
        }
        if (text.empty()) return;
        // Only the first character of the message is used, so longer text has to arrive one
        // character per message.
        m_NameBox->OnChar(text.front());
        UpdateOkButton();
    } else if (command == "ResetName") {
        ResetDialog();
    } else if (command == "OkToCenter") {
        // Only x changes; y comes from the stored home, so repeating the message leaves the button
        // in the same place.
        if (m_OkButton) m_OkButton->SetPosition({kOkCentreX, m_OkHome.y});
    } else if (command == "OkToStart") {
        if (m_OkButton) m_OkButton->SetPosition(m_OkHome);
    }
}

void NewUserLayerObject::RestoreCursor() {
    UserSetting& user = g_Setting().User();
    user.CustomCursor = m_SavedCursor;
    user.CustomCursorName = m_SavedCursorName;
}

void NewUserLayerObject::ResetDialog() {
    UserSetting& user = g_Setting().User();
    // Both values must be saved before the lines below overwrite them with the preview, or a
    // cancel would bring back the preview.
    m_SavedCursor = user.CustomCursor;
    m_SavedCursorName = user.CustomCursorName;
    user.CustomCursorName = kDefaultCursor;
    g_Setting().SetCustomCursor(true);
    if (m_CursorsRadio) {
        m_CursorsRadio->Check(g_Setting().User().CustomCursorName);
        // The cursor check is checked below, so its choice is open again.
        m_CursorsRadio->SetEnable(true);
    }
    // IsNameValid, OnKey and CloseDialog recognise the prompt by comparing text, so this must be
    // the very string the box is given.
    m_Prompt = Core::GetText(L"EnterYourName", L"UI");
    if (m_NameBox) {
        // The prompt shows whole; what the player types is held to 12 characters.
        m_NameBox->SetMaxLength(99);
        m_NameBox->SetText(m_Prompt);
        m_NameBox->SetMaxLength(kMaxNameLength);
        m_NameBox->SetAlwaysFocus(true);
        m_NameBox->SetExcludedChars(L"$");
        m_NameBox->SetClearOnChar(true);
    }
    if (m_CursorCheck) m_CursorCheck->SetChecked(true);
    if (m_RelaxedCheck) m_RelaxedCheck->SetChecked(true);
    UpdateOkButton();
}

// Spaces are trimmed only for the test: three spaces trim to nothing and fail, while " Ann" passes
// and keeps its space. The prompt fails too, so an untouched box cannot be confirmed with Enter.
bool NewUserLayerObject::IsNameValid() const {
    if (!m_NameBox) return false;
    const std::wstring& text = m_NameBox->GetText();
    return !Core::TrimWide(text, L" ", Core::TrimBoth).empty() && text != m_Prompt &&
           static_cast<int>(text.size()) <= kMaxNameLength;
}

void NewUserLayerObject::UpdateOkButton() {
    if (!m_OkButton) return;
    const bool valid = IsNameValid();
    m_OkButton->SetEnable(valid);
    m_OkButton->SetOpacity(valid ? 1.0f : 0.5f);
}

// Leaves the dialog with m_PlayerName as its answer, or stays open. On a first start a cancel
// returns early, because there is no player to go back to.
void NewUserLayerObject::CloseDialog() {
    // Read once at the top, so the choice of target and the menu update below agree even if the
    // user's name changes in between.
    const bool firstStart = g_Setting().User().Name.empty();
    if (firstStart && m_PlayerName.empty()) return;
    if (m_PlayerName == m_Prompt) return;
    const std::shared_ptr<Core::CLayer> screen = Core::GetLayer(kChangeUserLayerName);
    const bool confirmed = !m_PlayerName.empty();
    // Only a first start without the change-user layer leads to the main menu; an existing player,
    // or that layer being present, leads to changeuser_group.
    const std::string target =
        !firstStart || LayersController::HasLayer(kChangeUserLayerName) ? "changeuser_group" : "main_menu_group";
    make_transition_rubber("newuser_group", target, true, kRubberTime, true);
    // The layer is told of a cancel as well, with "false"; the name itself is not in the message
    // and stays in m_PlayerName.
    if (screen) screen->PostMessage(Message("OnCloseNewDialog", confirmed ? "true" : "false"));
    if (confirmed && firstStart) {
        // The first player exists now: the main menu's sentence names them.
        if (const std::shared_ptr<Core::CLayer> menu = Core::GetLayer(kMainMenuLayerName))
            if (const std::shared_ptr<Core::CControl> button = menu->GetControl("ChangeUserBtn"))
                button->ReceiveMessage(Message("UpdatePlayerName", ""));
    }
}
