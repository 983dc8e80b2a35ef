// The village's "Build" without the price: a new player with no rock presses "Build" on the
// Springboard's card (3 rock): nothing is bought or paid, and the card's tooltip says what is
// missing ("Missing: 3 rock"), drawn on the sheet; once the rock is there, the line goes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/StringUtils.h"
#include "e2e/GameSession.h"
#include "e2e/Shots.h"
#include "e2e/VillageRoad.h"
#include "media/TextDatabase.h"
#include "ui/Button.h"
#include "ui/Layout1D.h"
#include "ui/Text.h"
#include "village/panels/UpgradeButton.h"
#include "village/panels/UpgradePopup.h"
#include "village/panels/UpgradesPanel.h"
#include "village/scene/UpgradesBoard.h"

namespace villagebuildmissing {
namespace {

constexpr glm::ivec2 kStripBack{900, 1060};  // data/layers/village.xml: the strip's back

class VillageBuildMissing : public ::testing::Test {
protected:
    // The "threadsafe" style makes a death test's child process start the test program afresh
    // instead of carrying on from a fork of the running one.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Walks down from the village's layer to the card's button, so call it only once the village has
// been entered. The caller checks the result for null.
std::shared_ptr<CUpgradeButton> Card(const std::string& name) {
    auto strip = Core::GetLayer("village_ui")->GetChildAs<CUpgradesPanel>("upgradesPanel");
    return strip->GetChildAs<Core::CLayout1D>("upgradesPanelList")->GetChildAs<CUpgradeButton>("UpgradeBtn_" + name);
}

// The midpoint of the node's bounds at this moment, cut to whole units: edges at 10 and 15 give
// 12.
glm::ivec2 CentreOf(Core::CNode& node) {
    const Core::BoundsRect r = node.GetBounds();
    return {static_cast<int>((r.minX + r.maxX) / 2.0f), static_cast<int>((r.minY + r.maxY) / 2.0f)};
}

void BuildWithoutThePriceSaysWhatIsMissing() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    ASSERT_TRUE(E2E::EnterVillage(game));
    UserSetting& user = g_Setting().User();
    // The third count is the rock. With 40 of each of the others, rock is the one thing the price
    // can lack.
    user.Resources = {40, 40, 0};
    // The counts were written straight into the profile, so the village's layer is told of the
    // change by message.
    Core::GetLayer("village_ui")->PostMessage(Message("ResourcesUpdated", ""));
    const UpgradeRecord* springboard = FindUpgradeRecord("Springboard");
    ASSERT_NE(springboard, nullptr);
    // The expected "3" below and the 3 rock given at the end both rest on this price.
    ASSERT_EQ(springboard->Costs, (std::vector<int32_t>{0, 0, 3})) << "the test's price";
    ASSERT_EQ(UpgradeState(*springboard), 0) << "a new player may build it";

    game.MoveTo(kStripBack);
    ASSERT_TRUE(game.Run(0.8f));
    auto card = Card("Springboard");
    ASSERT_NE(card, nullptr);
    game.MoveTo(CentreOf(*card->GetChild("Springboard")));
    ASSERT_TRUE(game.Run(0.5f));
    auto tip = card->GetToolTip();
    ASSERT_GT(tip->GetPanel()->GetOpacity(), 0.9f);
    auto missing = tip->GetPanel()->GetChildAs<Core::CText>("Missing");
    ASSERT_NE(missing, nullptr);
    // The tooltip is already up in this frame, so a later difference comes from the new line, not
    // from the panel fading in.
    ASSERT_TRUE(game.Step());
    const E2E::Frame before = game.ReadFrame();

    // "Build": nothing bought, nothing paid, and the tooltip tells what is missing.
    game.Click(CentreOf(*card->GetBuyButton()));
    ASSERT_TRUE(game.Run(0.3f));
    ASSERT_TRUE(game.Step());
    EXPECT_EQ(UpgradeState(*springboard), 0);
    EXPECT_EQ(user.Resources, (std::vector<int32_t>{40, 40, 0}));
    // Built from the text database, so rewording those entries does not break the test.
    const std::wstring told =
        Core::GetTextById(L"Obstacle.Popup_Missing") + L" 3 " + Core::GetTextById(L"UI.ResourceWord_RT_Rock");
    EXPECT_EQ(missing->GetText(), told);
    EXPECT_TRUE(missing->IsVisible());
    const E2E::Frame after = game.ReadFrame();
    E2E::KeepShot(after, "build_missing.png");
    // Drawn on the sheet, inside its frame.
    const Core::BoundsRect line = missing->GetBounds();
    const Core::BoundsRect sheet = tip->GetBackImage()->GetBounds();
    // An empty line could pass the frame check below and would leave no area to compare.
    ASSERT_LT(line.minX, line.maxX);
    // Keeps 14 units clear on each side: a sheet from 100 to 400 allows a line from 114 to 386.
    EXPECT_TRUE(line.minX >= sheet.minX + 14.0f && line.maxX <= sheet.maxX - 14.0f && line.minY >= sheet.minY + 14.0f &&
                line.maxY <= sheet.maxY - 14.0f)
        << "the line spans " << line.minX << ".." << line.maxX << ", " << line.minY << ".." << line.maxY;
    EXPECT_GT(after.MeanDifference(before, static_cast<int>(line.minX), static_cast<int>(line.minY),
                                   static_cast<int>(line.Width()), static_cast<int>(line.Height())),
              5.0)
        << "no line drawn";

    // With the rock there, the line goes.
    user.Resources = {40, 40, 3};
    // Exactly the price, 3 of 3, must count as enough, and the line must go on this message
    // without another click.
    Core::GetLayer("village_ui")->PostMessage(Message("ResourcesUpdated", ""));
    ASSERT_TRUE(game.Run(0.3f));
    EXPECT_FALSE(missing->IsVisible());
}

}  // namespace

TEST_F(VillageBuildMissing, BuildWithoutThePriceSaysWhatIsMissing) {
    E2E_RUN_ISOLATED(BuildWithoutThePriceSaysWhatIsMissing);
}

}  // namespace villagebuildmissing
