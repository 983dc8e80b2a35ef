// A shrine's tooltip in the village promises only what the shrine still gives: the Spark Shrine
// (upgrade 13) unlocks the bomb, which level 1 unlocks by itself; a player who has played
// level 1 reads that the shrine adds nothing more, one whose bomb is still locked reads that
// it unlocks the bomb.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "e2e/Shots.h"
#include "e2e/VillageRoad.h"
#include "media/TextDatabase.h"
#include "ui/Layout1D.h"
#include "ui/Text.h"
#include "village/panels/UpgradeButton.h"
#include "village/panels/UpgradePopup.h"
#include "village/panels/UpgradesPanel.h"

namespace shrinetip {
namespace {

constexpr glm::ivec2 kStripBack{900, 1060};  // data/layers/village.xml: the strip's back
constexpr int kSparkShrine = 13;             // its entry in the profile's upgrade table
constexpr int kBomb = 1;                     // the bomb's power-up number

class ShrineTip : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

glm::ivec2 CentreOf(Core::CNode& node) {
    const Core::BoundsRect r = node.GetBounds();
    return {static_cast<int>((r.minX + r.maxX) / 2.0f), static_cast<int>((r.minY + r.maxY) / 2.0f)};
}

// The Spark Shrine's tooltip as the pointer over its card shows it, for a player whose bomb has
// the given charge (-1 locked, 0 unlocked by a level), against the text of that id.
void ExpectShrineTip(int bombCharge, const wchar_t* textId, const char* shot) {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    g_Setting().User().SetListEntry(IdList::PowerUpCharges, kBomb, static_cast<int16_t>(bombCharge));
    ASSERT_TRUE(E2E::EnterVillage(game));
    UnlockUpgrade(kSparkShrine);  // as its tribute's unlock after a level does
    game.MoveTo(kStripBack);
    ASSERT_TRUE(game.Run(0.8f));
    auto strip = Core::GetLayer("village_ui")->GetChildAs<CUpgradesPanel>("upgradesPanel");
    auto card =
        strip->GetChildAs<Core::CLayout1D>("upgradesPanelList")->GetChildAs<CUpgradeButton>("UpgradeBtn_SparkShrine");
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->IsVisible());
    game.MoveTo(CentreOf(*card->GetChild("SparkShrine")));
    ASSERT_TRUE(game.Run(0.5f));
    ASSERT_TRUE(game.Step());
    E2E::KeepShot(game.ReadFrame(), shot);
    auto panel = card->GetToolTip()->GetPanel();
    ASSERT_GT(panel->GetOpacity(), 0.9f) << "no tooltip";
    EXPECT_EQ(panel->GetChildAs<Core::CText>("BonusDesc")->GetText(), Core::GetTextById(textId));
}

void TheShrineOfAHeldBombPromisesNothing() { ExpectShrineTip(0, L"UI.ShrinePowerUpHeld", "shrine_held.png"); }

void TheShrineOfALockedBombUnlocksIt() { ExpectShrineTip(-1, L"UpgradeBonusDescr.Bomb", "shrine_locked.png"); }

}  // namespace

TEST_F(ShrineTip, TheShrineOfAPowerUpTheLevelsGaveAlreadyPromisesNothing) {
    E2E_RUN_ISOLATED(TheShrineOfAHeldBombPromisesNothing);
}
TEST_F(ShrineTip, TheShrineOfALockedPowerUpSaysItUnlocksIt) { E2E_RUN_ISOLATED(TheShrineOfALockedBombUnlocksIt); }

}  // namespace shrinetip
