#pragma once
// CTributePopup ("TributePopup", on the layer "village_tribute" of the group
// "village_dialogs_tribute"): the tribute the village owes, one row ("TributeRequiredItem":
// "Label", "CheckMark") per required item 27 units apart under "LabelRequiredCaption", the
// send button "SendBtn" (shown and enabled only while everything is held) and the reward
// ("LabelReward", "LabelRewardValue", "rewardIcon", hidden for the last tribute of the game
// database's list, whose reward is the end of the game). While another tribute is due, the
// text "LabelLastTribute" (where the layer has it) tells what the last one will ask, so the
// player can save for it. A press outside "tributeBack" and "SendBtn" closes it and goes on.
//
// Commands: "SetTribute" fills it for the profile's TributesCount (rows rebuilt only for a new
// index; labels, ticks and the button every time); "SendBtn" sends the tribute: its items are
// taken, "ResourcesUpdated" goes to "village_ui", the count advances ("ShowFinalUpgradeMsg" on
// reaching the last) and the popup closes; sending the last tribute of the table posts "ShowOutro"
// to "village_layer" and sets GameComplete instead. Nothing is sent while something is missing or
// once the game is complete. "CheckNewUpgrade" (on each return from a level) unlocks the
// upgrade of every sent tribute still locked, once, when at least one level has been played
// since the last sending, with one celebration ("NewUpgradeAchived" over the interface, the
// strip pointing at the last new button) on the village action runner.

#include <memory>
#include <string>
#include <vector>

#include "ui/Control.h"

class CTributePopup : public Core::CControl {
public:
    CTributePopup(const std::string& name, Core::XmlNode* xml);
    ~CTributePopup() override;

    void InitFromXml(const std::shared_ptr<CTributePopup>& self, Core::XmlNode* xml);

    bool MouseDown(const glm::ivec2& position, int button) override;
    void ReceiveMessage(const Message& message) override;

    void SetTribute(int index);
    void UpdateSendButton();
    // "LabelLastTribute": the last tribute's gold, wood and rock in the text "UI.TributeLast",
    // shown while `index` is another tribute and the game is not complete.
    void ShowLastTribute(int index);
    void SendTribute();
    void TakeTributeItems();
    void AdvanceTribute();
    void CheckNewUpgrade();
    static void ShowUpgradeUnlocked(int tribute);
    static void PointToNewUpgrade(int tribute);
    static void UnlockPanel();
    void Close();

    const std::vector<std::shared_ptr<Core::CControl>>& GetRows() const { return rows_; }
    int GetShownIndex() const { return shownIndex_; }

    // The last tribute of the game database's list: the one that ends the game.
    static int FinalTribute();
    static constexpr float kRowStep = 27.0f;

private:
    std::vector<std::shared_ptr<Core::CControl>> rows_;
    int shownIndex_ = -1;
};
