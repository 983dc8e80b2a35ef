// The quest panels: rows and texts, the second tab for odd ids, one giver portrait, the hover
// nudge, presses that open and close, the completion timeline, "MoveUp", the wood-only count
// rule, unknown quests and the debug cheat.

#include <gtest/gtest.h>

#include "app/Globals.h"
#include "app/Items.h"
#include "core/StringUtils.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"
#include "village/UpgradesUiTestSupport.h"
#include "village/panels/QuestPanel.h"

namespace {

using upgradestest::UpgradesUiFixture;

// A panel: back 64 x 64 at (0, 0), tab 64 x 64 at (400, 0); "GoldIcon" at (10, 200).
constexpr const char* kPanel = R"(<Objects><QuestPanel name="QuestPanel"><position x="-400" y="100"/><Objects>
  <Sprite name="back"><texture path="art/sc/images/look.png" htt="Geometry"/></Sprite>
  <Sprite name="tab"><position x="400" y="0"/><texture path="art/sc/images/look.png" htt="Geometry"/></Sprite>
  <EmptyNode name="GoldIcon"><position x="10" y="200"/></EmptyNode>
  <Label name="LabelRequiredCaption"><position x="30" y="100"/></Label>
  <Label name="LabelRewardValue"/><Label name="LabelTitle"/><Label name="LabelDescription"/>
</Objects></QuestPanel></Objects>)";

class QuestPanels : public UpgradesUiFixture {
protected:
    void SetUp() override {
        UpgradesUiFixture::SetUp();
        Write("panel.xml", kPanel);
        auto& quests = g_GameDatabase().QuestRecords;
        quests.clear();
        quests.push_back(QuestRecord{
            "Quests.Description0", 0, 0, "Mason", "Quests.Title0", {{"Quest.Herbs", 3}, {"Items.Wool", 1}}, 50});
        quests.push_back(
            QuestRecord{"Quests.Description1", 0, 1, "Weaver", "Quests.Title1", {{"Items.RP_wood", 20}}, 40});
        g_Setting().User().Quests = {{0, 0, 2, 4}, {0, 1, 2, 20}};
    }
    std::shared_ptr<CQuestPanel> MakePanel(const std::string& id) {
        Core::LoadObjectTemplates("panel.xml");
        auto panel = std::dynamic_pointer_cast<CQuestPanel>(CreateXmlAnim("QuestPanel"));
        Core::LoadObjectTemplates("templates.xml");
        AttachQuestPanel(panel);
        panel->ReceiveMessage(Message("ChangeTabColor", ""));  // as the script does after placing it
        panel->ReceiveMessage(Message("SetQuest", id));
        return panel;
    }
    void Hold(const char* item, int n) {
        const int16_t number = static_cast<int16_t>(g_GameDatabase().GetItemNumber(item));
        for (int i = 0; i < n; ++i) g_Setting().User().Lists[IdList::HeldItems].push_back(number);
    }
    std::wstring RowText(const std::shared_ptr<CQuestPanel>& p, size_t k) {
        return p->GetRows()[k]->GetChildAs<Core::CText>("Label")->GetText();
    }
    // The panel's own slides and the two steps after one.
    static void Settle(CQuestPanel& p) {
        for (float dt : {0.6f, 0.01f, 0.01f}) p.Update(dt);
    }
    std::shared_ptr<Core::CNode> Container() { return Ui()->GetChild("QuestsContainer"); }
};

TEST_F(QuestPanels, RowsCountsTicksAndTheGiverPortrait) {
    Hold("Sage", 4);
    Hold("Mint", 1);
    auto panel = MakePanel("0");
    EXPECT_EQ(panel->GetName(), "0");
    EXPECT_EQ(panel->GetQuestId(), 0);
    ASSERT_EQ(panel->GetRows().size(), 2u);
    EXPECT_EQ(panel->GetRows()[0]->GetPosition(), glm::vec2(35.0f, 126.0f));
    EXPECT_EQ(panel->GetRows()[1]->GetPosition(), glm::vec2(35.0f, 150.0f));
    EXPECT_EQ(RowText(panel, 0), FormatWString(L"{0} ({1}/{2})", Core::GetTextById(L"Quest.Herbs"), 3, 3));
    EXPECT_EQ(RowText(panel, 1), Core::GetTextById(L"Items.Wool"));  // a count of 1: the name alone
    EXPECT_EQ(panel->GetRows()[0]->GetChild("CheckMark")->GetOpacity(), 1.0f);
    EXPECT_EQ(panel->GetRows()[1]->GetChild("CheckMark")->GetOpacity(), 0.0f);
    EXPECT_EQ(panel->GetChildAs<Core::CText>("LabelRewardValue")->GetText(), L"50");
    EXPECT_FALSE(panel->IsComplete());

    // The rows stay those of the first quest; a refresh keeps one portrait under the tab.
    const auto first = panel->GetRows()[0];
    panel->ReceiveMessage(Message("SetQuest", "1"));
    panel->ReceiveMessage(Message("UpdateInfo", ""));
    ASSERT_EQ(panel->GetRows().size(), 2u);
    EXPECT_EQ(panel->GetRows()[0], first);
    EXPECT_EQ(RowText(panel, 0), FormatWString(L"{0} ({1}/{2})", Core::GetTextById(L"Items.RP_wood"), 0, 20));
    EXPECT_EQ(panel->GetChild("tab")->GetChildren().size(), 1u);
}

TEST_F(QuestPanels, OnlyWoodCountsAmongResourcesAndUnknownQuestsNeverComplete) {
    g_Setting().User().Resources = {500, 19, 500};
    EXPECT_EQ(CQuestPanel::GetHeldCount("Items.RP_wood"), 19);
    EXPECT_EQ(CQuestPanel::GetHeldCount("RP_gold"), 0);
    EXPECT_EQ(CQuestPanel::GetHeldCount("ChronicleRune"), 0);
    auto panel = MakePanel("1");
    EXPECT_FALSE(panel->IsComplete());
    g_Setting().User().Resources[1] = 25;
    panel->ReceiveMessage(Message("CheatCompleteQuest", ""));  // wood: the whole count again
    EXPECT_EQ(g_Setting().User().Resources[1], 45);
    EXPECT_TRUE(panel->IsComplete());

    auto unknown = MakePanel("9");
    EXPECT_TRUE(unknown->GetRows().empty());
    EXPECT_FALSE(unknown->IsComplete());
}

TEST_F(QuestPanels, TheCheatHandsOverWhatTheFirstShortNameLacks) {
    Hold("Sage", 1);
    auto panel = MakePanel("0");
    panel->ReceiveMessage(Message("CheatCompleteQuest", ""));
    EXPECT_EQ(CountCollectedItems("Sage"), 3);
    EXPECT_EQ(CountCollectedItems("Mint"), 0);
    EXPECT_EQ(CountCollectedItems("Wool"), 1);
    panel->ReceiveMessage(Message("UpdateInfo", ""));
    EXPECT_EQ(panel->GetRows()[1]->GetChild("CheckMark")->GetOpacity(), 1.0f);
    EXPECT_TRUE(panel->IsComplete());
}

TEST_F(QuestPanels, HoverNudgesAndPressesOpenAndCloseWithoutTakingThem) {
    auto a = MakePanel("0");
    auto b = MakePanel("1");
    b->SetPosition({-400.0f, 300.0f});
    b->ReceiveMessage(Message("ChangeTabColor", ""));
    const glm::vec2 closed = a->GetPosition();
    a->MouseMove({20, 120});  // over the tab
    a->Update(0.1f);
    EXPECT_TRUE(a->IsHovered());
    EXPECT_EQ(a->GetPosition(), closed + glm::vec2(5.0f, 0.0f));
    a->MouseMove({900, 900});
    a->Update(0.1f);
    EXPECT_EQ(a->GetPosition(), closed);

    EXPECT_FALSE(a->MouseDown({20, 120}, 1));  // opens, not consumed
    EXPECT_TRUE(a->IsOpen());
    Settle(*a);
    EXPECT_EQ(a->GetPosition(), closed + glm::vec2(390.0f, 0.0f));
    EXPECT_EQ(a->GetZOrder(), 1.0f);
    EXPECT_EQ(b->GetZOrder(), 0.0f);
    // A press on the other tab reaches both: the open one closes, the pressed one opens.
    EXPECT_FALSE(a->MouseDown({20, 320}, 1));
    EXPECT_FALSE(b->MouseDown({20, 320}, 1));
    EXPECT_FALSE(a->IsOpen());
    EXPECT_TRUE(b->IsOpen());
}

TEST_F(QuestPanels, OpeningACompleteQuestPlaysTheCompletion) {
    Hold("Sage", 3);
    Hold("Wool", 1);
    g_Setting().User().Resources = {10, 0, 0};
    auto panel = MakePanel("0");
    auto recorder = std::make_shared<upgradestest::Recorder>("ui_recorder");
    Ui()->AttachNode(recorder);
    ASSERT_TRUE(panel->IsComplete());
    panel->Open();
    // Handed in at the click: the items, the quest and the reward are the profile's at once.
    EXPECT_EQ(CountCollectedItems("Sage"), 0);
    EXPECT_EQ(g_Setting().User().Quests[0].State, 3);
    EXPECT_EQ(g_Setting().User().Resources[0], 60);
    EXPECT_TRUE(Effects()->GetChildren().empty());   // the show waits for the slide
    Settle(*panel);                                  // the slide has ended: t = 0 of the completion
    EXPECT_EQ(g_Setting().User().Resources[0], 60);  // not paid twice
    EXPECT_TRUE(panel->IsMoving());
    ASSERT_EQ(Effects()->GetChildren().size(), 2u);  // the label and the trail
    // The village runner steps in 0.05 s frames; each step after a finished one starts a frame
    // later, so the times below carry a frame or two beyond the nominal ones.
    Run(1.4f);  // 1.4 s: the gold has landed (1.3 s)
    EXPECT_EQ(g_Setting().User().Resources[0], 60);
    // Presses change nothing any more: the panel stays "moving".
    panel->MouseDown({20, 120}, 1);
    panel->Update(0.6f);
    EXPECT_TRUE(panel->IsOpen());
    Run(2.1f);  // 3.5 s
    EXPECT_TRUE(recorder->seen.empty());
    Run(0.2f);  // 3.7 s: told
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"RemoveQuestPanel:0", "ResourcesUpdated:Quest"}));
    EXPECT_NE(panel->GetParent(), nullptr);
    Run(1.1f);  // 4.8 s: still there
    EXPECT_NE(panel->GetParent(), nullptr);
    Run(0.4f);  // 5.2 s (4.875 s and the frames between the steps): gone, with the trail; the
                // label stays, transparent
    EXPECT_EQ(panel->GetParent(), nullptr);
    ASSERT_EQ(Effects()->GetChildren().size(), 1u);
    EXPECT_EQ(Effects()->GetChildren().front()->GetOpacity(), 0.0f);
}

TEST_F(QuestPanels, MoveUpIgnoresPressesUntilThePanelHasRisen) {
    auto panel = MakePanel("1");
    const glm::vec2 start = panel->GetPosition();
    panel->ReceiveMessage(Message("MoveUp", ""));
    panel->MouseDown({20, 120}, 1);
    EXPECT_FALSE(panel->IsOpen());
    Run(4.0f);
    panel->MouseDown({20, -80}, 1);
    EXPECT_FALSE(panel->IsOpen());
    Run(0.45f);  // 4.45 s (4.2 s and the frames between the steps): risen 200 units, closed
                 // there, and listening again
    EXPECT_EQ(panel->GetPosition(), start + ScalePointI(0, -200));
    EXPECT_EQ(panel->GetClosedPosition(), start + ScalePointI(0, -200));
    panel->MouseDown({20, -80}, 1);
    EXPECT_TRUE(panel->IsOpen());
}

}  // namespace
