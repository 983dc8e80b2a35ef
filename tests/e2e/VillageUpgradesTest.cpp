// The village's upgrades, tributes and quests in the real game: the strip rises under the
// pointer and shows a card's tooltip, a purchase drops the counters, flies its trail, shows
// the building and announces its bonus; a sent tribute takes its items and after a won level
// the next visit unlocks an upgrade with its banner; a complete quest pays its gold and the
// next quest slides in; a card unlocked beyond the strip's window shows and builds once the
// strip is scrolled to it. The debug keys Insert and Delete provide the means.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "TempFolder.h"
#include "app/GameDatabase.h"
#include "app/Items.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "ui/Button.h"
#include "ui/Layout1D.h"
#include "ui/Text.h"
#include "village/panels/QuestPanel.h"
#include "village/panels/UpgradeButton.h"
#include "village/panels/UpgradePopup.h"
#include "village/panels/UpgradesPanel.h"

namespace villageupgrades {
namespace {

constexpr glm::ivec2 kStripBack{900, 1060};      // data/layers/village.xml: the strip's back
constexpr glm::ivec2 kTributeSign{1276, 878};    // the sign over the cart
constexpr glm::ivec2 kSendButton{960, 715};      // the tribute popup's "Send"
constexpr glm::ivec2 kMessageOk{960, 692};       // the new-upgrade message's "Continue"
constexpr glm::ivec2 kContinueButton{960, 810};  // the level summary's "Continue"
constexpr int kStripShown = 8;                   // the cards the strip shows at once

class VillageUpgrades : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

int CountHerbs() {
    int n = 0;
    for (const char* herb : {"Sage", "Mint", "Thyme", "Bellflower"}) n += CountCollectedItems(herb);
    return n;
}

bool InGroup(const char* group) { return g_CurrentGroup == group && g_Transitions.empty(); }
bool InVillage() { return InGroup("village"); }

std::shared_ptr<Core::CLayer> Ui() { return Core::GetLayer("village_ui"); }
std::shared_ptr<CUpgradesPanel> Strip() { return Ui()->GetChildAs<CUpgradesPanel>("upgradesPanel"); }
std::shared_ptr<CUpgradeButton> Card(const std::string& name) {
    return Strip()->GetChildAs<Core::CLayout1D>("upgradesPanelList")->GetChildAs<CUpgradeButton>("UpgradeBtn_" + name);
}
glm::ivec2 CentreOf(Core::CNode& node) {
    const Core::BoundsRect r = node.GetBounds();
    return {static_cast<int>((r.minX + r.maxX) / 2.0f), static_cast<int>((r.minY + r.maxY) / 2.0f)};
}
int Counter(const char* name) {
    auto text = Ui()->GetControl("Resources")->GetChildAs<Core::CText>(name);
    return std::stoi(text->GetText());
}

void APurchaseFromTheStrip() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    ASSERT_TRUE(E2E::EnterVillage(game));
    UserSetting& user = g_Setting().User();
    game.PressKey(SDLK_INSERT);
    ASSERT_TRUE(game.Step());
    EXPECT_EQ(user.Resources, (std::vector<int32_t>{500, 500, 500}));
    EXPECT_EQ(Counter("RT_Gold"), 500);

    // Every upgrade's sheet holds its description, as the game's font lays it out, inside the
    // frame's line (drawn 8 to 13 pixels in from the sheet's edge, art/ui/village_ui_atlas) and
    // clear of the upgrade's picture.
    for (const UpgradeRecord& u : g_GameDatabase().Upgrades) {
        auto tip = Card(u.Name)->GetToolTip();
        const Core::BoundsRect sheet = tip->GetBackImage()->GetBounds();
        const Core::BoundsRect text = tip->GetPanel()->GetChildAs<Core::CText>("LabelDescription")->GetBounds();
        ASSERT_LT(text.minX, text.maxX) << u.Name << ": no description";
        EXPECT_TRUE(text.minX >= sheet.minX + 14.0f && text.maxX <= sheet.maxX - 14.0f &&
                    text.minY >= sheet.minY + 14.0f && text.maxY <= sheet.maxY - 14.0f)
            << u.Name << ": the description spans x " << text.minX << ".." << text.maxX << " on a sheet of x "
            << sheet.minX << ".." << sheet.maxX;
        const Core::BoundsRect icon = tip->GetPanel()->GetChild(u.Name)->GetBounds();
        EXPECT_TRUE(text.minX >= icon.maxX || text.maxY <= icon.minY || text.minY >= icon.maxY)
            << u.Name << ": the description runs over the picture (x from " << text.minX << ", picture to " << icon.maxX
            << ")";
    }

    // The pointer over the strip raises it; over a card, the card's tooltip fades in.
    game.MoveTo(kStripBack);
    ASSERT_TRUE(game.Run(0.8f));
    EXPECT_TRUE(Strip()->IsOpen());
    auto card = Card("Springboard");  // upgrade 5: available to a new player
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->IsVisible());
    game.MoveTo(CentreOf(*card->GetChild("Springboard")));
    ASSERT_TRUE(game.Run(0.5f));
    EXPECT_GT(card->GetToolTip()->GetPanel()->GetOpacity(), 0.9f);
    EXPECT_EQ(card->GetToolTip()->GetPanel()->GetPosition().y, 985.0f);

    // "Build": paid, the trail flies, the building stands, the bonus is announced.
    game.Click(CentreOf(*card->GetBuyButton()));
    ASSERT_TRUE(game.Step());
    std::vector<int32_t> left{500, 500, 500};  // the game database's price taken from 500 of each
    for (const UpgradeRecord& u : g_GameDatabase().Upgrades)
        if (u.Name == "Springboard")
            for (size_t k = 0; k < 3; ++k) left[k] -= u.Costs[k];
    EXPECT_LT(left[0] + left[1] + left[2], 1500);  // it has a price
    EXPECT_EQ(user.Resources, left);
    EXPECT_EQ(Counter("RT_Gold"), left[0]);
    EXPECT_EQ(Counter("RT_Rock"), left[2]);
    EXPECT_EQ(user.Lists[IdList::Upgrades][5], 1);
    EXPECT_TRUE(g_Setting().IsUpgradeBought(5));
    EXPECT_EQ(Ui()->GetChild("TopEffectsNode")->GetChildren().size(), 1u);
    ASSERT_TRUE(game.RunUntil([] { return InGroup("village_new_upgrade_msg"); }, 3.0f));
    auto message = Core::GetLayer("village_new_upgrade_layer");
    EXPECT_EQ(message->GetChildAs<Core::CText>("BonusName")->GetText(), L"Bigger jump meter");
    game.Click(kMessageOk);
    ASSERT_TRUE(game.RunUntil(InVillage, 3.0f));
    EXPECT_TRUE(card->GetToolTip()->IsPurchased());
    EXPECT_FALSE(Strip()->IsShowing());
    game.Shutdown();
}

void ATributeSentUnlocksAnUpgradeAfterALevel() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    g_Setting().SetTutorialShowed("StoryDialogue-1");
    g_Setting().SetTutorialShowed("StoryDialogue-2");
    ASSERT_TRUE(E2E::EnterVillage(game));
    UserSetting& user = g_Setting().User();
    ASSERT_EQ(user.TributesCount, 4);
    game.PressKey(SDLK_DELETE);  // tribute 4 (rock) and quest 0 (two herbs) are held now
    ASSERT_TRUE(game.Step());
    game.Click(kTributeSign);
    ASSERT_TRUE(game.RunUntil([] { return InGroup("village_dialogs_tribute"); }, 3.0f));
    game.Click(kSendButton);
    ASSERT_TRUE(game.RunUntil(InVillage, 3.0f));
    EXPECT_EQ(user.TributesCount, 5);
    EXPECT_EQ(user.TributeAchivedlevel, 1);
    EXPECT_EQ(user.Resources[KX::RT_Rock], 0);       // the tribute's rock sent
    EXPECT_EQ(CountHerbs(), 2);                      // the quest's herbs kept
    EXPECT_EQ(user.Lists[IdList::Upgrades][0], -1);  // paid for after the next level

    E2E::VillageToQuarry(game);
    ASSERT_TRUE(game.RunUntil([] { return InGroup("match3"); }, 4.0f));
    ASSERT_TRUE(game.Run(3.0f));
    game.PressKey(SDLK_F2);
    ASSERT_TRUE(game.RunUntil([&] { return game.TopLayer() == "LevelSatisticPopup"; }, 4.0f));
    game.Click(kContinueButton);  // the first click finishes the summary's counting
    ASSERT_TRUE(game.Run(0.2f));
    game.Click(kContinueButton);
    ASSERT_TRUE(game.RunUntil(InVillage, 4.0f));
    EXPECT_EQ(user.Lists[IdList::Upgrades][0], 0);  // the well can be built
    EXPECT_TRUE(Card("Well")->IsVisible());
    ASSERT_TRUE(game.Run(1.2f));  // the banner and the strip pointing at the new card
    EXPECT_EQ(Ui()->GetChild("TopEffectsNode")->GetChildren().size(), 1u);
    EXPECT_TRUE(Strip()->IsLocked());
    ASSERT_TRUE(game.Run(3.5f));
    EXPECT_FALSE(Strip()->IsLocked());
    game.Shutdown();
}

// A player who saves instead of building has nine cards on the strip, none built, and sends
// the Garden's tribute: after the next level the tenth card is unlocked wholly beyond the
// strip's window (eight cards and a part of the ninth show). The celebration brings it into
// the window, which then ends on it with eight whole cards; the card is drawn and its "Build"
// builds it.
// The save of such a player: the tributes 4 to 8 sent and their upgrades (Well, Forge, Bridge,
// SparkShrine, HammerShrine) unlocked beside the four of the start, nothing built.
void AThriftyPlayersSave(const std::string& saveDir) {
    E2E::GameSession game(STONEROW_GAME_DIR, saveDir);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    g_Setting().SetTutorialShowed("StoryDialogue-1");
    g_Setting().SetTutorialShowed("StoryDialogue-2");
    UserSetting& user = g_Setting().User();
    for (int upgrade : {0, 7, 3, 13, 14}) user.Lists[IdList::Upgrades][static_cast<size_t>(upgrade)] = 0;
    user.TributesCount = 9;
    ASSERT_TRUE(g_Setting().Save());
    game.Shutdown();
}

void ACardUnlockedBeyondTheStripsWindowShowsAndBuilds(const std::string& saveDir) {
    E2E::GameSession game(STONEROW_GAME_DIR, saveDir);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    UserSetting& user = g_Setting().User();
    ASSERT_EQ(user.TributesCount, 9);
    constexpr int kGarden = 1;  // tribute 9's upgrade
    ASSERT_TRUE(E2E::EnterVillage(game));
    auto list = Strip()->GetChildAs<Core::CLayout1D>("upgradesPanelList");
    ASSERT_EQ(list->GetElementCount(), 9);
    game.PressKey(SDLK_INSERT);  // the means for the building
    ASSERT_TRUE(game.Step());
    game.PressKey(SDLK_DELETE);  // the tribute's rune and rock
    ASSERT_TRUE(game.Step());
    game.Click(kTributeSign);
    ASSERT_TRUE(game.RunUntil([] { return InGroup("village_dialogs_tribute"); }, 3.0f));
    game.Click(kSendButton);
    ASSERT_TRUE(game.RunUntil(InVillage, 3.0f));
    ASSERT_EQ(user.TributesCount, 10);

    E2E::VillageToQuarry(game);
    ASSERT_TRUE(game.RunUntil([] { return InGroup("match3"); }, 4.0f));
    ASSERT_TRUE(game.Run(3.0f));
    game.PressKey(SDLK_F2);
    ASSERT_TRUE(game.RunUntil([&] { return game.TopLayer() == "LevelSatisticPopup"; }, 4.0f));
    game.Click(kContinueButton);
    ASSERT_TRUE(game.Run(0.2f));
    game.Click(kContinueButton);
    ASSERT_TRUE(game.RunUntil(InVillage, 4.0f));
    ASSERT_TRUE(game.RunUntil([] { return !Strip()->IsLocked(); }, 8.0f));
    ASSERT_EQ(user.Lists[IdList::Upgrades][kGarden], 0);
    ASSERT_EQ(list->GetElementCount(), 10);
    auto card = Card("Garden");
    EXPECT_EQ(list->GetElements().back().node, card);

    // The strip risen, its right arrow pressed until the card stands in its window.
    game.MoveTo(kStripBack);
    ASSERT_TRUE(game.Run(0.8f));
    const int index = 9;
    auto inWindow = [&] {
        return list->GetFirstElementId() <= index && index < list->GetFirstElementId() + kStripShown;
    };
    // The celebration left the window ending on the new card and full: as many whole cards
    // as it holds, none missing at its end.
    int whole = 0;
    for (const auto& element : list->GetElements())
        if (element.node->IsVisible() && element.node->GetOpacity() > 0.99f) ++whole;
    EXPECT_EQ(whole, kStripShown) << "the strip shows from card " << list->GetFirstElementId();
    EXPECT_TRUE(inWindow());
    for (int i = 0; i < 8 && !inWindow(); ++i) {
        auto arrow = Strip()->GetChild("StripRight");
        ASSERT_TRUE(arrow->IsVisible()) << "no arrow leads to the card";
        game.Click(CentreOf(*arrow));
        ASSERT_TRUE(game.Run(0.6f));
    }
    ASSERT_TRUE(inWindow()) << "the strip shows from card " << list->GetFirstElementId();
    EXPECT_TRUE(card->IsVisible());
    EXPECT_TRUE(card->GetEnable());
    EXPECT_GT(card->GetOpacity(), 0.99f);
    game.MoveTo(CentreOf(*card->GetChild("Garden")));
    ASSERT_TRUE(game.Run(0.5f));
    game.Click(CentreOf(*card->GetBuyButton()));
    ASSERT_TRUE(game.Step());
    EXPECT_EQ(user.Lists[IdList::Upgrades][kGarden], 1);
    EXPECT_TRUE(g_Setting().IsUpgradeBought(kGarden));
    game.Shutdown();
}

void ACompleteQuestPaysAndTheNextSlidesIn() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    g_Setting().SetTutorialShowed("Side-quest-1-After");
    ASSERT_TRUE(E2E::EnterVillage(game));
    auto container = Ui()->GetChild("QuestsContainer");
    ASSERT_EQ(container->GetChildren().size(), 1u);
    auto panel = std::dynamic_pointer_cast<CQuestPanel>(container->GetChildren().front());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetQuestId(), 0);
    EXPECT_FALSE(panel->IsComplete());
    game.PressKey(SDLK_DELETE);  // the quest's herbs are held now
    ASSERT_TRUE(game.Step());
    EXPECT_TRUE(panel->IsComplete());
    const int gold = g_Setting().User().Resources[0];
    game.Click(CentreOf(*panel->GetChild("tab")));
    ASSERT_TRUE(game.Run(2.2f));  // the slide (0.5 s) and the gold's flight (1.3 s)
    const int reward = g_GameDatabase().QuestRecords[0].Reward;
    EXPECT_GT(reward, 0);
    EXPECT_EQ(g_Setting().User().Resources[0], gold + reward);
    EXPECT_EQ(Counter("RT_Gold"), gold + reward);
    ASSERT_TRUE(game.RunUntil([&] { return panel->GetParent() == nullptr; }, 5.0f));
    ASSERT_EQ(container->GetChildren().size(), 1u);
    auto next = std::dynamic_pointer_cast<CQuestPanel>(container->GetChildren().front());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetQuestId(), 1);
    game.Shutdown();
}

TEST_F(VillageUpgrades, APurchaseFromTheStrip) { E2E_RUN_ISOLATED(APurchaseFromTheStrip); }

TEST_F(VillageUpgrades, ATributeSentUnlocksAnUpgradeAfterALevel) {
    E2E_RUN_ISOLATED(ATributeSentUnlocksAnUpgradeAfterALevel);
}

TEST_F(VillageUpgrades, ACardUnlockedBeyondTheStripsWindowShowsAndBuilds) {
    // One save folder for both runs: the scenarios run in fresh copies of this program, which
    // find it in the environment the first made.
    const char* given = std::getenv("STONEROW_STRIP_TEST_SAVES");
    const std::filesystem::path saveDir = given ? std::filesystem::path(given) : TestPaths::MakeTempFolder("e2e_strip");
    ASSERT_FALSE(saveDir.empty());
    if (!given) setenv("STONEROW_STRIP_TEST_SAVES", saveDir.c_str(), 1);
    E2E_RUN_ISOLATED([&] { AThriftyPlayersSave(saveDir.string()); });
    E2E_RUN_ISOLATED([&] { ACardUnlockedBeyondTheStripsWindowShowsAndBuilds(saveDir.string()); });
    std::filesystem::remove_all(saveDir);
    unsetenv("STONEROW_STRIP_TEST_SAVES");
}

TEST_F(VillageUpgrades, ACompleteQuestPaysAndTheNextSlidesIn) {
    E2E_RUN_ISOLATED(ACompleteQuestPaysAndTheNextSlidesIn);
}

}  // namespace

}  // namespace villageupgrades
