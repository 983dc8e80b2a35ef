// The tribute popup: the readiness check and its tutorial counter, the rows, labels and ticks,
// sending (items taken, the count advanced, the final-upgrade message, the outro after the
// last), the guards on sending, the delayed unlock with its celebration, and closing by a press.

#include <gtest/gtest.h>

#include "app/Items.h"
#include "core/StringUtils.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"
#include "village/UpgradesUiTestSupport.h"
#include "village/panels/TributePopup.h"
#include "village/panels/UpgradeButton.h"

namespace {

using upgradestest::UpgradesUiFixture;

// The sheet has six direct children, which the count in the rows test relies on. The caption at
// (600, 300) is the origin of the rows: the first lands 8 right and 27 below it, each further one
// 27 lower.
constexpr const char* kPopupLayer = R"(<Layers>
  <Layer name="village_tribute" group="village_dialogs_tribute" renderOrder="41"><Objects>
    <TributePopup name="TributePopup"><Objects>
      <Sprite name="tributeBack"><position x="500" y="200"/><texture path="art/sc/images/look.png" htt="Geometry"/></Sprite>
      <Label name="LabelRequiredCaption"><position x="600" y="300"/></Label>
      <Button name="SendBtn"/>
      <Label name="LabelReward"/><EmptyNode name="rewardIcon"/><Label name="LabelRewardValue"/>
    </Objects></TributePopup>
  </Objects></Layer>
</Layers>)";

using upgradestest::Recorder;

// Gives each test a popup loaded from its own layer, a small tribute table and two recorders that
// note the messages reaching the interface and the village. Tests drive the popup by messages
// rather than by clicks: "SetTribute" refreshes it, "SendBtn" with "press" sends,
// "CheckNewUpgrade" looks for a reward that has come due.
class TributePopup : public UpgradesUiFixture {
protected:
    void SetUp() override {
        UpgradesUiFixture::SetUp();
        Write("tribute.xml", kPopupLayer);
        ASSERT_TRUE(Core::LoadLayers("tribute.xml"));
        popup = Core::GetLayer("village_tribute")->GetChildAs<CTributePopup>("TributePopup");
        ASSERT_NE(popup, nullptr);
        ui = std::make_shared<Recorder>("ui_recorder");
        Ui()->AttachNode(ui);
        village = std::make_shared<Recorder>("village_recorder");
        // The outro request is looked for on this layer and the other announcements on the
        // interface, so each side needs its own recorder.
        Core::GetLayer("village_layer")->AttachNode(village);
        // Tributes 0..4 unlock nothing new; 5 asks for 3 Sage and 20 wood and pays with upgrade 2;
        // 7 is the last.
        auto& tributes = g_GameDatabase().Tributes;
        // Eight entries give indexes 0 to 7. TributesCount is the index of the tribute now due, so
        // 5 below selects the Sage and wood entry.
        tributes.assign(8, TributeRecord{0, {{1, "Mint"}}});
        tributes[5] = TributeRecord{2, {{3, "Sage"}, {20, "RP_wood"}}};
        tributes[6] = TributeRecord{1, {{1, "ChronicleRune"}}};
        user().TributesCount = 5;
        // The value before any ready check has counted: the first successful one raises it to 0.
        user().Tutorial29Counter = -1;
    }
    UserSetting& user() { return g_Setting().User(); }
    // Replaces the whole held list, so anything else the player held is gone afterwards.
    void HoldSage(int n) {
        const int16_t sage = static_cast<int16_t>(g_GameDatabase().GetItemNumber("Sage"));
        user().Lists[IdList::HeldItems].assign(static_cast<size_t>(n), sage);
    }
    // Holds more than tribute 5 asks for (5 Sage against 3, 25 wood against 20), so that a test
    // can tell taking the price from emptying the stock: 2 and 5 must remain.
    void MakeReady() {
        HoldSage(5);
        user().Resources = {0, 25, 0};
    }
    // The index is not checked, so assert the number of rows before using it. Rows are replaced
    // when the tribute changes; fetch them again after "SetTribute".
    std::shared_ptr<Core::CControl> Row(size_t k) { return popup->GetRows()[k]; }
    std::wstring RowText(size_t k) { return Row(k)->GetChildAs<Core::CText>("Label")->GetText(); }
    // Recorded entries read "command:parameter". Matching the colon too keeps a command from being
    // found in a longer one that begins alike. Entries pile up until a test clears the list.
    bool Sent(const std::shared_ptr<Recorder>& r, const std::string& command) {
        return std::any_of(r->seen.begin(), r->seen.end(),
                           [&](const std::string& s) { return s.starts_with(command + ":"); });
    }

    std::shared_ptr<CTributePopup> popup;
    std::shared_ptr<Recorder> ui, village;
};

// The readiness check has a side effect: a successful call raises the tutorial counter, but only
// if the current level differs from the one last counted. A failed call leaves the counter alone.
TEST_F(TributePopup, ReadinessCountsTheTutorialOncePerLevelAndNeedsATribute) {
    HoldSage(2);
    EXPECT_FALSE(IsAllTributesCollected());
    EXPECT_EQ(user().Tutorial29Counter, -1);
    MakeReady();
    EXPECT_TRUE(IsAllTributesCollected());
    EXPECT_EQ(user().Tutorial29Counter, 0);
    EXPECT_TRUE(IsAllTributesCollected());
    EXPECT_EQ(user().Tutorial29Counter, 0);  // the same level counts once
    user().CurrentLevel = 4;
    EXPECT_TRUE(IsAllTributesCollected());
    EXPECT_EQ(user().Tutorial29Counter, 1);
    EXPECT_EQ(user().Tutorial29LastCheckedLevel, 4);
    user().TributesCount = 7;  // outside the table: never ready
    // Entry 7 asks for one Mint while the held list contains nothing but Sage, so the answer is
    // no.
    EXPECT_FALSE(IsAllTributesCollected());
}

TEST_F(TributePopup, RowsShowNamesCountsAndTicksAndAreBuiltOncePerTribute) {
    HoldSage(5);
    user().Resources = {0, 7, 0};
    popup->ReceiveMessage(Message("SetTribute", ""));
    ASSERT_EQ(popup->GetRows().size(), 2u);
    EXPECT_EQ(Row(0)->GetPosition(), glm::vec2(608.0f, 327.0f));
    EXPECT_EQ(Row(1)->GetPosition(), glm::vec2(608.0f, 354.0f));
    // The shown count stops at the required number: 5 Sage are held, yet the text reads 3/3. Below
    // the requirement the real count shows, as with wood at 7/20.
    EXPECT_EQ(RowText(0), FormatWString(L"{0} ({1}/{2})", Core::GetTextById(L"Items.Sage"), 3, 3));
    EXPECT_EQ(RowText(1), FormatWString(L"{0} ({1}/{2})", Core::GetTextById(L"Items.RP_wood"), 7, 20));
    EXPECT_EQ(Row(0)->GetChild("CheckMark")->GetOpacity(), 1.0f);
    EXPECT_EQ(Row(1)->GetChild("CheckMark")->GetOpacity(), 0.0f);
    EXPECT_FALSE(popup->GetControl("SendBtn")->GetEnable());
    EXPECT_EQ(popup->GetChild("SendBtn")->GetOpacity(), 0.0f);

    // Keeping this pointer also keeps the old row alive, so a rebuilt row cannot reuse its address
    // and pass for the same one.
    const auto first = Row(0);
    user().Resources = {0, 20, 0};
    popup->ReceiveMessage(Message("SetTribute", ""));  // same tribute: same rows, new texts
    EXPECT_EQ(Row(0), first);
    EXPECT_EQ(Row(1)->GetChild("CheckMark")->GetOpacity(), 1.0f);
    EXPECT_TRUE(popup->GetControl("SendBtn")->GetEnable());

    user().TributesCount = 6;  // one requirement of count 1: the name alone
    popup->ReceiveMessage(Message("SetTribute", ""));
    ASSERT_EQ(popup->GetRows().size(), 1u);
    EXPECT_NE(Row(0), first);
    EXPECT_EQ(RowText(0), Core::GetTextById(L"Items.ChronicleRune"));
    EXPECT_EQ(popup->GetChildren().size(), 7u);  // six children and the one row: the old rows are gone

    user().TributesCount = 9;  // outside the table: nothing to show, nothing to send
    popup->ReceiveMessage(Message("SetTribute", ""));
    EXPECT_TRUE(popup->GetRows().empty());
    EXPECT_FALSE(popup->GetControl("SendBtn")->GetEnable());
}

TEST_F(TributePopup, SendingTakesTheItemsAndMovesToTheNextTribute) {
    MakeReady();
    // Starts away from -1 so that the reset on sending can be seen.
    user().Tutorial29Counter = 3;
    popup->ReceiveMessage(Message("SendBtn", "press"));
    EXPECT_EQ(user().TributesCount, 6);
    // The level at which the tribute was sent is stored; the reward unlocks only once the current
    // level has moved past it.
    EXPECT_EQ(user().TributeAchivedlevel, 3);
    EXPECT_EQ(CountCollectedItems("Sage"), 2);
    EXPECT_EQ(user().Resources[1], 5);
    EXPECT_EQ(user().Tutorial29Counter, -1);
    EXPECT_TRUE(Sent(ui, "ResourcesUpdated"));
    EXPECT_FALSE(Sent(ui, "ShowFinalUpgradeMsg"));
    // Not ready: the message alone sends nothing.
    popup->ReceiveMessage(Message("SendBtn", "press"));
    EXPECT_EQ(user().TributesCount, 6);
}

TEST_F(TributePopup, ReachingTheLastAnnouncesItAndSendingItEndsTheGameOnce) {
    // Whatever the list's length: the message comes on reaching its last tribute, which hides
    // the reward and ends the game.
    for (const size_t count : {7u, 12u}) {
        auto& tributes = g_GameDatabase().Tributes;
        // Tributes without requirements are ready at once, so each press below sends one. With 7
        // entries the count goes 4, 5, 6 and index 6 is the last; with 12 it goes 9, 10, 11.
        tributes.assign(count, TributeRecord{0, {}});
        village->seen.clear();
        ui->seen.clear();
        user().GameComplete = false;
        user().TributesCount = static_cast<int32_t>(count) - 3;
        // The previous pass ended on the last tribute, which hid these three, so they are shown
        // again before the next pass.
        for (const char* name : {"LabelRewardValue", "LabelReward", "rewardIcon"})
            popup->GetChild(name)->SetVisible(true);
        popup->ReceiveMessage(Message("SendBtn", "press"));
        EXPECT_EQ(user().TributesCount, static_cast<int32_t>(count) - 2);
        EXPECT_FALSE(Sent(ui, "ShowFinalUpgradeMsg")) << count;
        popup->ReceiveMessage(Message("SetTribute", ""));
        EXPECT_TRUE(popup->GetChild("LabelRewardValue")->IsVisible()) << count;
        popup->ReceiveMessage(Message("SendBtn", "press"));
        EXPECT_EQ(user().TributesCount, static_cast<int32_t>(count) - 1);
        EXPECT_TRUE(Sent(ui, "ShowFinalUpgradeMsg")) << count;
        EXPECT_FALSE(Sent(village, "ShowOutro")) << count;
        popup->ReceiveMessage(Message("SetTribute", ""));
        EXPECT_FALSE(popup->GetChild("LabelRewardValue")->IsVisible());
        EXPECT_FALSE(popup->GetChild("rewardIcon")->IsVisible());

        popup->ReceiveMessage(Message("SendBtn", "press"));  // the last: the outro, the count stays
        EXPECT_EQ(user().TributesCount, static_cast<int32_t>(count) - 1);
        EXPECT_TRUE(user().GameComplete);
        // Counts exact entries instead of using Sent, since the outro must be asked for once and
        // not again by the further press.
        EXPECT_EQ(std::count(village->seen.begin(), village->seen.end(), "ShowOutro:"), 1);
        popup->ReceiveMessage(Message("SendBtn", "press"));  // complete: nothing again
        EXPECT_EQ(std::count(village->seen.begin(), village->seen.end(), "ShowOutro:"), 1);
        popup->ReceiveMessage(Message("SetTribute", ""));
        EXPECT_FALSE(popup->GetControl("SendBtn")->GetEnable());
    }
}

TEST_F(TributePopup, ASentTributeUnlocksItsUpgradeAfterOneMoreLevelWithACelebration) {
    g_Setting().User().Lists[IdList::Upgrades][2] = -1;
    // The cards are rebuilt after the table edit so that the strip starts with upgrade 2 locked.
    Panel()->ReceiveMessage(Message("RecreateUpgradeButtons", ""));
    MakeReady();
    popup->ReceiveMessage(Message("SendBtn", "press"));
    // Output is held back from here to the end of the test. Only one capture may be active at a
    // time, so each needs its matching GetCapturedStdout.
    testing::internal::CaptureStdout();
    popup->ReceiveMessage(Message("CheckNewUpgrade", ""));  // the same level: nothing
    EXPECT_EQ(State(2), -1);
    user().CurrentLevel = 4;
    popup->ReceiveMessage(Message("CheckNewUpgrade", ""));
    EXPECT_EQ(State(2), 0);
    auto gate = List()->GetChildAs<CUpgradeButton>("UpgradeBtn_Gate");
    EXPECT_TRUE(gate->IsVisible());
    // The newly unlocked card is placed at the end of the strip.
    EXPECT_EQ(List()->GetElements().back().node, gate);
    EXPECT_TRUE(Effects()->GetChildren().empty());
    Run(0.6f);  // 0.5 s: the banner fades in, the strip opens locked on the new card
    ASSERT_EQ(Effects()->GetChildren().size(), 1u);
    EXPECT_TRUE(Panel()->IsLocked());
    EXPECT_TRUE(Panel()->IsOpen());
    EXPECT_TRUE(Sent(ui, "UpdateMoveButtons"));
    Run(0.5f);
    EXPECT_FLOAT_EQ(Effects()->GetChildren().front()->GetOpacity(), 1.0f);
    Run(3.0f);  // 4.1 s: faded out, the strip unlocked
    EXPECT_FLOAT_EQ(Effects()->GetChildren().front()->GetOpacity(), 0.0f);
    EXPECT_FALSE(Panel()->IsLocked());
    // Once only.
    g_Setting().User().Lists[IdList::Upgrades][2] = 1;
    popup->ReceiveMessage(Message("CheckNewUpgrade", ""));
    EXPECT_EQ(State(2), 1);
    testing::internal::GetCapturedStdout();
}

TEST_F(TributePopup, TributesSentInOneVisitEachUnlockTheirUpgradeAfterTheNextLevel) {
    // Tribute 5 pays with upgrade 2, tribute 6 with upgrade 1: both sent before the next level.
    auto& table = g_Setting().User().Lists[IdList::Upgrades];
    table[1] = -1;
    table[2] = -1;
    Panel()->ReceiveMessage(Message("RecreateUpgradeButtons", ""));
    MakeReady();
    popup->ReceiveMessage(Message("SendBtn", "press"));
    // Tribute 6 asks for one rune, which the first sending did not leave behind; without it the
    // second press would send nothing and the count would stay at 6.
    GivePlayerItems("ChronicleRune", 1);
    popup->ReceiveMessage(Message("SetTribute", ""));
    popup->ReceiveMessage(Message("SendBtn", "press"));
    ASSERT_EQ(user().TributesCount, 7);
    testing::internal::CaptureStdout();
    // Both tributes went out at the earlier level, so this single step makes both rewards due and
    // one check must unlock the two.
    user().CurrentLevel = 4;
    popup->ReceiveMessage(Message("CheckNewUpgrade", ""));
    EXPECT_EQ(State(2), 0);
    EXPECT_EQ(State(1), 0);
    EXPECT_TRUE(List()->GetChildAs<CUpgradeButton>("UpgradeBtn_Gate")->IsVisible());
    EXPECT_TRUE(List()->GetChildAs<CUpgradeButton>("UpgradeBtn_Trees")->IsVisible());
    // One celebration for both.
    Run(5.0f);
    // A finished banner stays among the effects, transparent, so a second celebration would leave
    // two children here.
    EXPECT_EQ(Effects()->GetChildren().size(), 1u);
    testing::internal::GetCapturedStdout();
}

TEST_F(TributePopup, APressOutsideTheSheetAndTheButtonClosesAndGoesOn) {
    // The list is global, so it is emptied first; otherwise an older transition could be taken for
    // the closing one.
    g_Transitions.clear();
    // The sheet's corner is at (500, 200), so this point lies 20 units inside it. The press is
    // consumed and closes nothing, whereas the one at (10, 10) returns false and starts the
    // closing transition.
    EXPECT_TRUE(popup->MouseDown({520, 220}, 1));
    EXPECT_TRUE(g_Transitions.empty());
    EXPECT_FALSE(popup->MouseDown({10, 10}, 1));
    EXPECT_FALSE(g_Transitions.empty());
}

}  // namespace
