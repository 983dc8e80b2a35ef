/*
 * Passes input on to a set of check boxes and makes one of them the choice. On a click the boxes
 * change their own state first; MouseUp then finds the one that became checked and has SelectIndex
 * clear the others and post the result. Check and CheckNumber make the choice from code without
 * the group's message. All of these paths keep m_CheckedName beside the boxes' own state.
 */
#include "ui/RadioGroup.h"

#include <rapidxml.hpp>

#include "core/LayersController.h"
#include "core/ResourceXml.h"
#include "ui/CheckBox.h"

namespace Core {

CRadioGroup::CRadioGroup(const std::string& name, XmlNode* xml) : CControl(name, xml) {}

CRadioGroup::~CRadioGroup() = default;

void CRadioGroup::LoadFromXml(const std::shared_ptr<CRadioGroup>&, XmlNode* xml) {
    SetGeometry(nullptr);
    XmlNode* boxes = xml ? xml->first_node("CheckBoxes") : nullptr;
    for (XmlNode* element = boxes ? boxes->first_node("CheckBox") : nullptr; element;
         element = element->next_sibling("CheckBox")) {
        auto box = std::make_shared<CCheckBox>(XmlAttr(element, "name"), element);
        box->LoadFromXml(box, element);
        box->SetKeepChecked(true);
        AddBox(box);
    }
    if (!m_Boxes.empty()) {
        // Checked directly and not through SelectIndex, so loading does not post the group's
        // message.
        m_Boxes.front()->Check();
        m_CheckedName = m_Boxes.front()->GetName();
    }
}

void CRadioGroup::AddBox(const std::shared_ptr<CCheckBox>& box) {
    m_Boxes.push_back(box);
    attach_node(box);
}

void CRadioGroup::Update(float dt) {
    if (!m_GroupEnabled) return;
    for (const auto& box : m_Boxes) box->Update(dt);
}

bool CRadioGroup::MouseDown(const glm::ivec2& position, int button) {
    if (!m_GroupEnabled) return false;
    for (const auto& box : m_Boxes) {
        if (box->MouseDown(position, button)) break;
    }
    return false;
}

bool CRadioGroup::MouseMove(const glm::ivec2& position) {
    if (!m_GroupEnabled) return false;
    // Every box gets the move, so the one the pointer has just left hears of it as well as the one
    // it enters.
    for (const auto& box : m_Boxes) box->MouseMove(position);
    return false;
}

void CRadioGroup::MouseUp(const glm::ivec2& position, int button) {
    if (!m_GroupEnabled) return;
    int chosen = -1;
    for (size_t i = 0; i < m_Boxes.size(); ++i) {
        // The release returns nothing, so the new choice is found by comparing the box's state
        // before and after it.
        const bool wasChecked = m_Boxes[i]->IsChecked();
        m_Boxes[i]->MouseUp(position, button);
        if (!wasChecked && m_Boxes[i]->IsChecked()) {
            m_CheckedName = m_Boxes[i]->GetName();
            chosen = static_cast<int>(i);
        }
    }
    // Done after the loop, so each box has handled the release before the others are unchecked.
    if (chosen >= 0) SelectIndex(chosen);
}

// The caller sets m_CheckedName beforehand, as MouseUp does: the posted text is built from it, not
// from n.
void CRadioGroup::SelectIndex(int n) {
    if (n < 0) return;
    for (size_t i = 0; i < m_Boxes.size(); ++i) {
        if (static_cast<int>(i) != n) m_Boxes[i]->Uncheck();
    }
    // With the prefix "mode_" and the chosen box "easy" the text is "mode_easy".
    post_message(Message(GetName(), m_MessagePrefix + m_CheckedName));
}

void CRadioGroup::Check(const std::string& name) {
    for (const auto& box : m_Boxes) box->Uncheck();
    for (const auto& box : m_Boxes) {
        if (box->GetName() != name) continue;
        box->Check();
        m_CheckedName = name;
    }
}

void CRadioGroup::CheckNumber(int n) {
    if (n < 0 || static_cast<size_t>(n) >= m_Boxes.size()) return;
    // One chosen box, as after a click or Check.
    for (size_t i = 0; i < m_Boxes.size(); ++i) m_Boxes[i]->SetChecked(static_cast<int>(i) == n);
    m_CheckedName = m_Boxes[static_cast<size_t>(n)]->GetName();
}

void CRadioGroup::Disable() {
    m_GroupEnabled = false;
    for (const auto& box : m_Boxes) box->Disable();
}

void CRadioGroup::Enable() {
    m_GroupEnabled = true;
    for (const auto& box : m_Boxes) box->Enable();
}

void CRadioGroup::SetEnable(bool enable) {
    // Only a change goes through to the boxes, whereas Disable and Enable called directly reach
    // them each time.
    if (m_GroupEnabled && !enable)
        Disable();
    else if (!m_GroupEnabled && enable)
        Enable();
}

void CRadioGroup::ReceiveMessage(const Message& message) {
    if (message.command == "Disable")
        Disable();
    else if (message.command == "Enable")
        Enable();
    else if (message.command == "SetCustomMessage")
        m_MessagePrefix = message.message;
}

}  // namespace Core
