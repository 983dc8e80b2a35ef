#pragma once
// Core::CRadioGroup: check boxes of which one is the chosen one (layer XML type "RadioGroup").
// A click on an unchecked box checks it, unchecks the others and posts, after the box's own
// message, {group name, prefix + box name}; a click on the checked box changes nothing.
// The group keeps its own enabled flag, which its boxes follow.

#include <memory>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace Core {

class CCheckBox;

class CRadioGroup : public CControl {
public:
    CRadioGroup(const std::string& name, XmlNode* xml);
    ~CRadioGroup() override;

    // No own geometry; one box per "CheckBox" element of the first "CheckBoxes" child, in
    // document order (each keeps its check when clicked); the first box starts checked.
    void LoadFromXml(const std::shared_ptr<CRadioGroup>& self, XmlNode* xml);
    void AddBox(const std::shared_ptr<CCheckBox>& box);

    // While enabled: the boxes only.
    void Update(float dt) override;
    // Offers the press to the boxes, first to last, until one takes it; always false.
    bool MouseDown(const glm::ivec2& position, int button) override;
    bool MouseMove(const glm::ivec2& position) override;
    // Passes the release to every box; the box that became checked is the new choice.
    void MouseUp(const glm::ivec2& position, int button) override;
    void SetEnable(bool enable) override;
    // "Disable", "Enable", "SetCustomMessage"; the base commands are not handled.
    void ReceiveMessage(const Message& message) override;

    // Unchecks every box, then checks those of that exact name; the checked name changes only
    // when a box has it. Silent.
    void Check(const std::string& name);
    // Box n (a negative n is out of range) becomes the only checked one. Silent.
    void CheckNumber(int n);
    std::string GetCheckedName() const { return m_CheckedName; }
    void Disable();
    void Enable();
    // Unchecks every box but n, then posts the group's message.
    void SelectIndex(int n);

    bool IsGroupEnabled() const { return m_GroupEnabled; }
    const std::vector<std::shared_ptr<CCheckBox>>& GetBoxes() const { return m_Boxes; }

private:
    std::string m_MessagePrefix;
    bool m_GroupEnabled = true;
    std::vector<std::shared_ptr<CCheckBox>> m_Boxes;
    std::string m_CheckedName;
};

}  // namespace Core
