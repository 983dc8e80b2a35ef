#pragma once
// CUpgradesPanel ("UpgradesPanel", the control "upgradesPanel" of "village_ui"): the village's
// upgrades strip. It slides up 120 units while the pointer is over its back
// ("upgradesPanelBack") or the caption, and down when the pointer leaves; a click never
// toggles it. Its list "upgradesPanelList" (a List1D) gets one CUpgradeButton per upgrade
// record ("UpgradeBtn_<name>"); a locked upgrade's button is there but hidden, disabled and not
// laid out until UnlockUpgrade. The template "upgradesPanelCaption" is added to the list as a
// plain child.
//
// It also shows the new-upgrade message on "village_new_upgrade_layer", one at a time, oldest
// first: "AddUpgradeMsg" (index) queues, "UpgradeMessageClosed" shows the next, "ClearMsgQueue"
// empties the queue (a message on screen still has to be closed). Other commands:
// "UnlockAllUpgrades" (every upgrade from the fifth record on), "RecreateUpgradeButtons", and
// the shift panel's "LockPanel", "UnlockPanel", "open".

#include <memory>
#include <string>
#include <vector>

#include "ui/ShiftPanel.h"

namespace Core {
class CLayout1D;
}

class CUpgradesPanel : public Core::CShiftPanel {
public:
    CUpgradesPanel(const std::string& name, Core::XmlNode* xml);
    ~CUpgradesPanel() override;

    void InitFromXml(const std::shared_ptr<CUpgradesPanel>& self, Core::XmlNode* xml);

    // Only the children: a click does not toggle the strip.
    bool MouseDown(const glm::ivec2& position, int button) override;
    // The children, then ToggleByPoint; never consumed.
    bool MouseMove(const glm::ivec2& position) override;
    void ReceiveMessage(const Message& message) override;
    bool IsInside(const glm::ivec2& point) override;

    void FillUpgradeList(const std::shared_ptr<Core::CLayout1D>& list);
    void ShowNewUpgradeMessage(int index);

    // Front: newest; back: oldest.
    const std::vector<int>& GetQueue() const { return queue_; }
    bool IsShowing() const { return showing_; }

    static constexpr float kRise = 120.0f;

private:
    void ShowOldest();

    std::vector<int> queue_;
    bool showing_ = false;
};

// Makes a locked upgrade available (state 0) and lays its button out at the end of the strip's
// list; an upgrade available or bought already changes nothing.
void UnlockUpgrade(int index);
