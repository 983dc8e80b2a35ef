// The village's upgrades strip: the cards' tooltips (costs, colours, placement, icons), the
// purchase with its payment, trails and timing, the buy states, locked cards and unlocking,
// the new-upgrade message queue and the strip's hover.

#include <gtest/gtest.h>

#include "core/Geometry.h"
#include "media/Emitter.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "village/UpgradesUiTestSupport.h"
#include "village/panels/UpgradeButton.h"
#include "village/panels/UpgradePopup.h"

namespace {

using upgradestest::UpgradesUiFixture;

class UpgradesStrip : public UpgradesUiFixture {
protected:
    std::shared_ptr<CUpgradeButton> Card(const std::string& name) {
        return List()->GetChildAs<CUpgradeButton>("UpgradeBtn_" + name);
    }
    std::shared_ptr<CUpgradePopup> Tip(const std::string& name) { return Card(name)->GetToolTip(); }
    std::wstring Cost(const std::string& name, const char* kind) {
        return Tip(name)->GetPanel()->GetChildAs<Core::CText>(std::string(kind) + "Label")->GetText();
    }
    bool Shown(const std::string& name, const std::string& child) {
        return Tip(name)->GetPanel()->GetChild(child)->IsVisible();
    }
    UpgradeRecord& Record(int i) { return g_GameDatabase().Upgrades[static_cast<size_t>(i)]; }
    void Hold(int gold, int wood, int rock) { g_Setting().User().Resources = {gold, wood, rock}; }
    void Buy(const std::string& name) { List()->ReceiveMessage(Message("UpgradeBuy", name)); }
};

TEST_F(UpgradesStrip, CostsAreRedUntilAffordableAndZeroCostsHide) {
    Record(0).Costs = {100, 0, 20};
    Panel()->ReceiveMessage(Message("RecreateUpgradeButtons", ""));
    Hold(50, 0, 30);
    Tip("Well")->SetToolTipPos({10.0f, 10.0f}, true);
    EXPECT_EQ(Cost("Well", "RT_Gold"), L"^^eF0000100");
    EXPECT_EQ(Cost("Well", "RT_Rock"), L"^^FFFFFF20");
    EXPECT_FALSE(Shown("Well", "RT_WoodLabel"));
    EXPECT_FALSE(Shown("Well", "RT_WoodIcon"));
    EXPECT_TRUE(Shown("Well", "RT_GoldLabel"));
    Hold(100, 0, 19);  // exactly the cost is enough; the colours follow every placement
    Tip("Well")->SetToolTipPos({10.0f, 10.0f}, true);
    EXPECT_EQ(Cost("Well", "RT_Gold"), L"^^FFFFFF100");
    EXPECT_EQ(Cost("Well", "RT_Rock"), L"^^eF000020");

    Tip("Well")->SetPurchased();
    EXPECT_EQ(Tip("Well")->GetPanel()->GetChild("RT_GoldLabel"), nullptr);
    EXPECT_EQ(Tip("Well")->GetPanel()->GetChild("RT_RockIcon"), nullptr);
    EXPECT_NE(Tip("Well")->GetPanel()->GetChild("UpgradePurchased"), nullptr);
    Hold(0, 0, 0);
    Tip("Well")->SetToolTipPos({10.0f, 10.0f}, true);  // nothing left to colour, nothing breaks
    EXPECT_TRUE(Tip("Well")->IsPurchased());
}

TEST_F(UpgradesStrip, TheTooltipStandsAtY985AndKeepsClearOfThePlace) {
    struct Case {
        int left, right;
        float pointer, expected;
    } cases[] = {{600, 800, 650, 350},     {600, 800, 750, 1050},    {600, 800, 300, 300}, {600, 800, 1100, 1100},
                 {1700, 1900, 1850, 1850}, {1700, 1900, 1750, 1450}, {0, 800, 650, 650}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        Record(1).PlaceExtent = {true, c.left, c.right};
        Tip("Trees")->SetToolTipPos({c.pointer, 40.0f}, true);
        EXPECT_EQ(Tip("Trees")->GetPanel()->GetPosition(), glm::vec2(c.expected, 985.0f));
    }
    // A name without a record keeps the pointer's x.
    Tip("Gate")->SetUpgrade("Nowhere");
    Tip("Gate")->SetToolTipPos({612.0f, 40.0f}, true);
    EXPECT_EQ(Tip("Gate")->GetPanel()->GetPosition(), glm::vec2(612.0f, 985.0f));
}

TEST_F(UpgradesStrip, TooltipIconsSitByTheirWidthAndTheBonusIconIsNamedByLevel) {
    // The Well icon is 120 wide (right edge at -100), the Trees icon 140 (right edge at -56).
    auto icon = [&](const std::string& tip, const std::string& part) { return Tip(tip)->GetPanel()->GetChild(part); };
    ASSERT_NE(icon("Well", "Well"), nullptr);
    EXPECT_EQ(icon("Well", "Well")->GetPosition(), glm::vec2(-220.0f, -378.0f));
    EXPECT_EQ(icon("Trees", "Trees")->GetPosition(), glm::vec2(-196.0f, -358.0f));
    // The bonus icons (100 x 80, at half size) are centred on (39, -202); level 3 names "Trees-3".
    ASSERT_NE(icon("Trees", "Trees-3"), nullptr);
    EXPECT_EQ(icon("Trees", "Trees-3")->GetPosition(), glm::vec2(14.0f, -222.0f));
    EXPECT_EQ(icon("Trees", "Trees-3")->GetScale(), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(BonusIconName("BonusUpgradeJump", 0), "Jump");
    EXPECT_EQ(BonusIconName("BonusUpgradeJump", 2), "Jump-2");
    EXPECT_EQ(BonusKey("Plain"), L"Plain");
    // The card's own icon fills 0.9 of a 107 box and is centred on x = 65.
    auto cardIcon = Card("Gate")->GetChild("Gate");
    ASSERT_NE(cardIcon, nullptr);
    EXPECT_FLOAT_EQ(cardIcon->GetScale().x, 107.0f * 0.9f / 100.0f);
    EXPECT_NEAR(cardIcon->GetPosition().x, 65.0f - 107.0f * 0.9f / 2.0f, 1e-3f);
    EXPECT_EQ(cardIcon->GetPosition().y, 65.0f);
}

TEST_F(UpgradesStrip, APurchasePaysFliesTrailsAndAnnouncesTheUpgradeOnTime) {
    Record(1).Costs = {100, 0, 30};
    Hold(150, 10, 30);
    Buy("Trees");
    // At once: recorded, looks shown, paid, one trail per "Upgrade_Trees" look, button disabled.
    EXPECT_EQ(State(1), 1);
    EXPECT_EQ(g_Setting().User().Resources, (std::vector<int32_t>{50, 10, 0}));
    ASSERT_EQ(Effects()->GetChildren().size(), 1u);
    auto trail = Effects()->GetChildren().front();
    EXPECT_EQ(Card("Trees")->GetBuyButton()->GetState(), Core::CButton::Disabled);
    EXPECT_FALSE(Card("Trees")->GetBuyButton()->GetChild("btnBuyLabel")->IsVisible());
    EXPECT_FALSE(Tip("Trees")->IsPurchased());

    // The runner steps in 0.05 s frames; a step that follows a finished one starts a frame later.
    Run(0.3f);
    EXPECT_FALSE(Tip("Trees")->IsPurchased());
    Run(0.1f);  // 0.4 s: the tooltip has faded (0.325 s) and turned purchased
    EXPECT_TRUE(Tip("Trees")->IsPurchased());
    EXPECT_EQ(Tip("Trees")->GetPanel()->GetOpacity(), 0.0f);
    Run(0.8f);  // 1.2 s: the message is not queued yet (1.235 s)
    EXPECT_FALSE(Panel()->IsShowing());
    Run(0.25f);  // 1.45 s: shown; the trail has reached the look's centre (1.3 s)
    EXPECT_TRUE(Panel()->IsShowing());
    const Core::BoundsRect look = Child("Upgrade_Trees#1")->GetBounds();
    EXPECT_NEAR(trail->GetPosition().x, (look.minX + look.maxX) / 2.0f, 0.5f);
    EXPECT_NEAR(trail->GetPosition().y, (look.minY + look.maxY) / 2.0f, 0.5f);
    Run(1.05f);  // 2.5 s: still there
    EXPECT_EQ(Effects()->GetChildren().size(), 1u);
    Run(0.25f);  // 2.75 s: gone
    EXPECT_TRUE(Effects()->GetChildren().empty());
}

TEST_F(UpgradesStrip, NoPurchaseWithoutTheMeansOrForAnUpgradeBoughtAlready) {
    Record(1).Costs = {100, 0, 30};
    Hold(99, 500, 500);
    Buy("Trees");
    EXPECT_EQ(State(1), 0);
    EXPECT_EQ(g_Setting().User().Resources, (std::vector<int32_t>{99, 500, 500}));
    EXPECT_TRUE(Effects()->GetChildren().empty());
    Buy("Gate ");  // another name: ignored
    EXPECT_EQ(g_Setting().User().Resources, (std::vector<int32_t>{99, 500, 500}));

    // A repeated request (a broadcast, a stray message) never pays twice.
    Hold(1000, 1000, 1000);
    Buy("Trees");
    Buy("Trees");
    EXPECT_EQ(g_Setting().User().Resources, (std::vector<int32_t>{900, 1000, 970}));
    EXPECT_EQ(Effects()->GetChildren().size(), 1u);
}

TEST_F(UpgradesStrip, BuyStatesFollowTheProfileOnRefresh) {
    struct Case {
        int state;
        bool enabled;
        bool labelShown;
        float labelOpacity;
    } cases[] = {{0, true, true, 1.0f}, {-1, false, true, 0.4f}, {1, false, false, 0.4f}};
    auto card = Card("Gate");
    auto label = card->GetBuyButton()->GetChild("btnBuyLabel");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        g_Setting().User().Lists[IdList::Upgrades][2] = static_cast<int16_t>(c.state);
        card->ReceiveMessage(Message("Refresh", ""));
        EXPECT_EQ(card->GetBuyButton()->GetEnable(), c.enabled);
        EXPECT_EQ(label->IsVisible(), c.labelShown);
        EXPECT_FLOAT_EQ(label->GetOpacity(), c.labelOpacity);
    }
    card->SetBuyState(7);  // any other value changes nothing
    EXPECT_FALSE(label->IsVisible());
}

TEST_F(UpgradesStrip, LockedCardsWaitHiddenUntilUnlockedAtTheEnd) {
    g_Setting().User().Lists[IdList::Upgrades][0] = -1;
    Panel()->ReceiveMessage(Message("RecreateUpgradeButtons", ""));
    ASSERT_NE(Card("Well"), nullptr);
    EXPECT_FALSE(Card("Well")->IsVisible());
    EXPECT_FALSE(Card("Well")->GetEnable());
    ASSERT_EQ(List()->GetElementCount(), 2);
    EXPECT_EQ(List()->GetElements()[0].node, Card("Trees"));
    EXPECT_NE(List()->GetChild("upgradesPanelCaption"), nullptr);

    testing::internal::CaptureStdout();
    UnlockUpgrade(0);
    UnlockUpgrade(0);  // once only
    UnlockUpgrade(1);  // available already: nothing
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(State(0), 0);
    EXPECT_TRUE(Card("Well")->IsVisible());
    EXPECT_TRUE(Card("Well")->GetEnable());
    ASSERT_EQ(List()->GetElementCount(), 3);
    EXPECT_EQ(List()->GetElements()[2].node, Card("Well"));
}

TEST_F(UpgradesStrip, UnlockAllLeavesTheFirstFourRecordsAsTheyAre) {
    auto& upgrades = g_GameDatabase().Upgrades;
    upgrades.push_back(UpgradeRecord{9, 0, "BonusUpgradeMill", "Mill", 3, {}, {1, 1, 1}, {}});
    upgrades.push_back(UpgradeRecord{10, 0, "BonusUpgradeKiln", "Kiln", 4, {}, {1, 1, 1}, {}});
    auto& table = g_Setting().User().Lists[IdList::Upgrades];
    for (int i = 0; i < 5; ++i) table[static_cast<size_t>(i)] = -1;
    Panel()->ReceiveMessage(Message("RecreateUpgradeButtons", ""));
    EXPECT_EQ(List()->GetElementCount(), 0);
    testing::internal::CaptureStdout();
    Panel()->ReceiveMessage(Message("UnlockAllUpgrades", ""));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(table[0], -1);
    EXPECT_EQ(table[3], -1);
    EXPECT_EQ(table[4], 0);
    ASSERT_EQ(List()->GetElementCount(), 1);
    EXPECT_EQ(List()->GetElements()[0].node, Card("Kiln"));
}

TEST_F(UpgradesStrip, NewUpgradeMessagesShowOneAtATimeOldestFirst) {
    auto shownIcon = [] {
        auto place = Core::GetLayer("village_new_upgrade_layer")->GetChild("iconPlace");
        return place->GetChildren().size() == 1 ? place->GetChildren().front()->GetName() : std::string("?");
    };
    Panel()->ReceiveMessage(Message("AddUpgradeMsg", "0"));
    Panel()->ReceiveMessage(Message("AddUpgradeMsg", "2"));
    Panel()->ReceiveMessage(Message("AddUpgradeMsg", "1"));
    EXPECT_EQ(shownIcon(), "Well");
    EXPECT_EQ(Panel()->GetQueue(), (std::vector<int>{1, 2}));
    Panel()->ReceiveMessage(Message("UpgradeMessageClosed", ""));
    EXPECT_EQ(shownIcon(), "Gate");
    // The icon stands centred on x = 102 (100 wide) at y = 140.
    EXPECT_EQ(Core::GetLayer("village_new_upgrade_layer")->GetChild("iconPlace")->GetChildren().front()->GetPosition(),
              glm::vec2(52.0f, 140.0f));
    // Cleared while one shows: the next waits for the close.
    Panel()->ReceiveMessage(Message("ClearMsgQueue", ""));
    Panel()->ReceiveMessage(Message("AddUpgradeMsg", "1"));
    EXPECT_EQ(shownIcon(), "Gate");
    Panel()->ReceiveMessage(Message("UpgradeMessageClosed", ""));
    EXPECT_EQ(shownIcon(), "Trees-3");
    // An index without a record shows nothing and leaves the flag down.
    Panel()->ReceiveMessage(Message("UpgradeMessageClosed", ""));
    Panel()->ReceiveMessage(Message("AddUpgradeMsg", "x"));  // no number: 0
    EXPECT_EQ(shownIcon(), "Well");
    Panel()->ReceiveMessage(Message("UpgradeMessageClosed", ""));
    Panel()->ReceiveMessage(Message("AddUpgradeMsg", "17"));
    EXPECT_FALSE(Panel()->IsShowing());
}

TEST_F(UpgradesStrip, HoverRaisesTheStripLeavingLowersItAndClicksNeverToggle) {
    auto panel = Panel();
    // A slide and the two steps after it (the hook, then the moving flag).
    auto settle = [&] {
        for (float dt : {0.6f, 0.01f, 0.01f}) panel->Update(dt);
    };
    const glm::vec2 closed = panel->GetPosition();
    EXPECT_FALSE(panel->MouseMove({300, 1020}));  // over the back: opens, the move goes on
    EXPECT_TRUE(panel->IsOpen());
    settle();
    EXPECT_EQ(panel->GetPosition(), closed - glm::vec2(0.0f, 120.0f));
    panel->MouseDown({300, 1000}, 1);
    panel->MouseDown({50, 50}, 1);
    EXPECT_TRUE(panel->IsOpen());
    panel->MouseMove({50, 50});
    EXPECT_FALSE(panel->IsOpen());
    settle();
    EXPECT_EQ(panel->GetPosition(), closed);
    panel->MouseDown({300, 1020}, 1);
    EXPECT_FALSE(panel->IsOpen());
}

}  // namespace
