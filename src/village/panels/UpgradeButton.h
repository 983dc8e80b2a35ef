#pragma once
// CUpgradeButton ("UpgradeButton", built from the template "UpgradeButton" by the upgrades
// strip): one village upgrade with its icon, its tooltip "ToolTipUpgrade" (CUpgradePopup) and
// its buy button "UpgradeBtn" (label "btnBuyLabel").
//
// A click on the buy button posts {"UpgradeBtn", name}; the village interface script answers
// with {"UpgradeBuy", name} to "village_ui". The button of that name buys when the player can
// pay, in this order: {"UpgradeBuy", name} to the control "village" (the scene records the
// purchase and shows the looks), the payment of each kind that fits, one "ResourceFlyTrail"
// from the buy button to the centre of every scene node "Upgrade_<name>*" (1.3 s along
// "ItemCollect", removed at 2.6 s), the tooltip's linear fade (0.325 s), SetPurchased, 0.91 s,
// then "AddUpgradeMsg" to the strip; meanwhile "ResourcesUpdated" to "village_ui" and the
// sound "purchase_upgrade". The timed steps run on the village action runner, so they outlive
// the button. An upgrade bought already ignores "UpgradeBuy" (it is never paid twice).

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "ui/Control.h"

class CUpgradePopup;
namespace Core {
class CButton;
}

class CUpgradeButton : public Core::CControl {
public:
    CUpgradeButton(const std::string& name, Core::XmlNode* xml);
    ~CUpgradeButton() override;

    void InitFromXml(const std::shared_ptr<CUpgradeButton>& self, Core::XmlNode* xml);
    void ReceiveMessage(const Message& message) override;

    void SetUpgrade(const std::string& name);
    // 1 bought, 0 available, -1 locked; any other value changes nothing.
    void SetBuyState(int state);
    // True without a record; else when every cost is covered by the profile.
    bool CanAfford() const;
    // {"AddUpgradeMsg", index} straight to the strip's own handler. Static: the purchase's
    // chain sends it after the button may be gone.
    static void SendAddUpgradeMsg(int index);
    // The centres of the scene's "Upgrade_<name>*" nodes, in scene order.
    std::vector<glm::vec2> GetUpgradeObjectCentres() const;
    void PlayPurchase();

    const std::string& GetUpgradeName() const { return upgradeName_; }
    const std::shared_ptr<CUpgradePopup>& GetToolTip() const { return tooltip_; }
    const std::shared_ptr<Core::CButton>& GetBuyButton() const { return buyButton_; }

    static constexpr float kTrailTime = 1.3f;
    static constexpr float kTrailLife = 2.6f;
    static constexpr float kTipFade = 0.325f;
    static constexpr float kMessageDelay = 0.91f;

private:
    void Purchase();

    std::shared_ptr<CUpgradePopup> tooltip_;
    std::string upgradeName_;
    std::shared_ptr<Core::CButton> buyButton_;
};
