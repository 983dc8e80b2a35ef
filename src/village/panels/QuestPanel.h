#pragma once
// CQuestPanel ("QuestPanel"): one active quest in the column "QuestsContainer" of
// "village_ui". Closed, only its tab with the quest giver's portrait shows; a press on "tab" or
// "back" slides it 390 units right to show the title, description, gold reward and one row
// ("QuestRequiredItem": "Label", "CheckMark") per required item, 24 units apart under
// "LabelRequiredCaption". Any press that reaches an open panel closes it and goes on to the
// others. Hovering the closed tab nudges the panel 5 units right.
//
// Opening a complete panel hands the quest in at once: the items are taken, the quest is
// completed, the gold reward is the player's and the profile is saved. When the opening slide
// has ended (t = 0) the completion plays on the village action runner: the label
// "QuestCompletedLabel" fades in and out, a "ResourceFlyTrail" carries the gold from "GoldIcon"
// to the gold counter (which shows the reward at 1.3 s), the panel slides out (2.925 s to 3.575 s),
// posts "RemoveQuestPanel" (quest id) and "ResourcesUpdated" to "village_ui" and leaves the
// container at 4.875 s. From the completion on the panel stays "moving": it opens and closes
// nothing more.
//
// Commands: "SetQuest" (id; rows built by the first only, odd ids get the tab
// "questPanelTab2.png"), "UpdateInfo", "SlideQuest", "ChangeTabColor", "MoveUp" (deaf for
// 4.2 s, then 200 units higher), "CheatCompleteQuest" (debug: hands over what is missing).
// A quest id the database does not hold counts as incomplete.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "ui/ShiftPanel.h"

class CQuestPanel : public Core::CShiftPanel {
public:
    CQuestPanel(const std::string& name, Core::XmlNode* xml);
    ~CQuestPanel() override;

    bool MouseMove(const glm::ivec2& position) override;
    void ReceiveMessage(const Message& message) override;
    bool IsInside(const glm::ivec2& point) override;
    bool ToggleByPoint(const glm::ivec2& point) override;
    void Open() override;
    void OnOpened() override;

    int GetQuestId() const { return questId_; }
    bool IsComplete() const;
    // "RP_wood": the wood count; else the inventory count of the id's item names. Nothing else.
    static int GetHeldCount(const std::string& itemId);

    void SetQuest(const std::string& text);
    void UpdateInfo();
    void SetQuestGiver(const std::string& giverId);
    void UseSecondTabImage();
    void StartCompletion();
    void GrantReward();
    void NotifyCompleted();
    void CheatCompleteQuest();
    bool IsHandedIn() const { return handedIn_; }

    const std::vector<std::shared_ptr<Core::CControl>>& GetRows() const { return rows_; }
    bool IsHovered() const { return hovered_; }

    static constexpr float kShift = 390.0f;
    static constexpr float kRowStep = 24.0f;

private:
    int questId_ = 0;
    std::vector<std::shared_ptr<Core::CControl>> rows_;
    glm::vec2 hoverOffset_{5.0f, 0.0f};
    bool hovered_ = false;
    bool handedIn_ = false;  // the quest was completed in the profile when this panel opened

    void HandIn();
};

// Script "void AttachQuestPanel(Control)" and "void DetachPanel(Control)": the control joins or
// leaves "QuestsContainer" of "village_ui".
void AttachQuestPanel(const std::shared_ptr<Core::CControl>& panel);
void DetachPanel(const std::shared_ptr<Core::CControl>& panel);
