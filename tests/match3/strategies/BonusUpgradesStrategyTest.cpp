// The village upgrades on the board: the power-up refill (drawn only with upgrade 11, 10 %,
// written half a second later on the strategy's own worker, only where list 6 has the
// entry) and the glowing piece's splash (the size from the cell's first glowing attribute,
// a later chance replacing an earlier one, one splash per settle, its effect and its piece);
// on the match screen's button the refill outlasts the drain of the fired charge.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Random.h"
#include "match3/CellActionTestSupport.h"
#include "match3/PowerUpPanelTestSupport.h"
#include "match3/panels/PowerUpPanel.h"
#include "match3/strategies/BonusUpgradesStrategy.h"
#include "media/Emitter.h"
#include "platform/particles/ParticleEmitter.h"

namespace {

using Match::BVT_BoardSettled;
using Match::BVT_PowerUpUsed;
using Match::BVT_SplashChance;
using Match::Cell;

class BonusUpgradesTest : public boardtest::CellActionFixture {
protected:
    void SetUp() override {
        CellActionFixture::SetUp();
        UserSetting& user = g_Setting().User();
        user.Lists[IdList::BoughtUpgrades].clear();
        user.Lists[IdList::PowerUpCharges] = {0, 0, 0, 0, 0, 0, 0, 0};
        bonus = Match::MakeBonusUpgradesStrategy();
        board->AddStrategy(bonus);
    }
    void TearDown() override {
        g_Setting().User().Lists[IdList::BoughtUpgrades].clear();
        bonus.reset();
        CellActionFixture::TearDown();
    }
    // The strategy's own frames (the board's update runs them the same way).
    void Frames(float seconds, float dt = 0.01f) {
        const int steps = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < steps; ++i) bonus->Update(*board, dt);
    }
    static int Charge(int type) { return g_Setting().User().ListEntry(IdList::PowerUpCharges, type, -99); }
    Cell* Glowing(int x, int y, std::set<int> attributes) {
        Cell* cell = Chip(x, y, 2);
        cell->chipAttributes = std::move(attributes);
        cell->chipAttributes.insert(Match::CA_GlowingAny);
        return cell;
    }

    std::shared_ptr<Match::CBonusUpgradesStrategy> bonus;
};

TEST_F(BonusUpgradesTest, TheRefillFollowsTheDrawsOnlyWithUpgradeElevenAndDrawsNothingWithout) {
    constexpr int kUses = 400;
    Core::SeedRand(2024);
    std::vector<bool> expected;
    for (int i = 0; i < kUses; ++i) expected.push_back(RandomChance(10));
    const int after = Core::Rand();
    const int refills = static_cast<int>(std::count(expected.begin(), expected.end(), true));
    ASSERT_GT(refills, 20);
    ASSERT_LT(refills, 60);

    // Without the upgrade: no refill, and the sequence is not touched.
    Core::SeedRand(2024);
    for (int i = 0; i < kUses; ++i) board->SetBoardValue(BVT_PowerUpUsed, 3, 0.0f, {0, 0});
    Frames(1.0f);
    EXPECT_EQ(Charge(3), 0);
    Core::SeedRand(2024);
    const int first = Core::Rand();
    Core::SeedRand(2024);
    for (int i = 0; i < 5; ++i) board->SetBoardValue(BVT_PowerUpUsed, 3, 0.0f, {0, 0});
    EXPECT_EQ(Core::Rand(), first);

    // With it: exactly the drawn uses refill.
    g_Setting().SetUpgradeBought(11, true);
    Core::SeedRand(2024);
    for (int i = 0; i < kUses; ++i) {
        g_Setting().User().SetListEntry(IdList::PowerUpCharges, 3, 0);
        board->SetBoardValue(BVT_PowerUpUsed, 3, 0.0f, {0, 0});
        Frames(0.6f);
        EXPECT_EQ(Charge(3), expected[static_cast<std::size_t>(i)] ? 1000 : 0) << "use " << i;
    }
    EXPECT_EQ(Core::Rand(), after);
}

TEST_F(BonusUpgradesTest, ARefillComesHalfASecondLaterOnlyWhereTheEntryExists) {
    g_Setting().SetUpgradeBought(11, true);
    // A seed whose first draw wins the 10 %.
    uint32_t seed = 1;
    for (;; ++seed) {
        Core::SeedRand(seed);
        if (RandomChance(10)) break;
    }
    Core::SeedRand(seed);
    board->SetBoardValue(BVT_PowerUpUsed, 5, 0.0f, {0, 0});
    board->UpdateActions(1.0f);  // the board's own worker does not carry it
    Frames(0.48f);
    EXPECT_EQ(Charge(5), 0);
    Frames(0.04f);
    EXPECT_EQ(Charge(5), 1000);

    // A locked entry is written like any other; a type beyond the list changes nothing.
    g_Setting().User().SetListEntry(IdList::PowerUpCharges, 6, -1);
    Match::CBonusUpgradesStrategy::RefillPowerUp(6);
    EXPECT_EQ(Charge(6), 1000);
    const std::vector<int16_t> before = g_Setting().User().Lists[IdList::PowerUpCharges];
    Match::CBonusUpgradesStrategy::RefillPowerUp(12);
    Match::CBonusUpgradesStrategy::RefillPowerUp(-1);
    EXPECT_EQ(g_Setting().User().Lists[IdList::PowerUpCharges], before);
    g_Setting().User().Lists.erase(IdList::PowerUpCharges);
    Match::CBonusUpgradesStrategy::RefillPowerUp(2);
    EXPECT_TRUE(g_Setting().User().Lists[IdList::PowerUpCharges].empty());
}

TEST_F(BonusUpgradesTest, TheSplashSizeIsTheFirstGlowingAttributeAndStaysWithoutOne) {
    struct Case {
        std::set<int> attributes;
        int size;
    };
    const std::vector<Case> cases = {
        {{Match::CA_GlowingPiece6}, 6},
        {{Match::CA_GlowingPiece7}, 7},
        {{}, 7},  // none: the size stays
        {{Match::CA_GlowingPieceX}, 8},
        {{Match::CA_GlowingPiece5}, 5},
        {{Match::CA_GlowingPiece7, Match::CA_GlowingPiece6}, 6},
        {{Match::CA_GlowingPieceX, Match::CA_GlowingPiece5}, 5},
    };
    EXPECT_EQ(bonus->GetSplashSize(), 8);
    int x = 1;
    for (const Case& c : cases) {
        Cell* cell = Glowing(x, 3, c.attributes);
        board->SetBoardValue(BVT_SplashChance, 0, 0.0f, {x, 3});
        EXPECT_EQ(bonus->GetSplashCell(), cell);
        EXPECT_EQ(bonus->GetSplashSize(), c.size) << "case at x " << x;
        ++x;
    }
    // A position outside the grid leaves no splash cell.
    board->SetBoardValue(BVT_SplashChance, 0, 0.0f, {-1, 3});
    EXPECT_EQ(bonus->GetSplashCell(), nullptr);
    EXPECT_EQ(bonus->GetSplashSize(), 5);
    board->SetBoardValue(BVT_BoardSettled, 0, 0.0f, {0, 0});
    EXPECT_TRUE(board->GetBoardEffects().empty());
}

TEST_F(BonusUpgradesTest, ASettleSplashesTheLastChanceOnceWithItsEffectAndPiece) {
    UseSounds({"create_glowing_gem"});
    board->SetBoardValue(BVT_BoardSettled, 0, 0.0f, {0, 0});
    EXPECT_TRUE(board->GetBoardEffects().empty()) << "a settle without a chance";

    Glowing(2, 2, {Match::CA_GlowingPiece6});
    Cell* later = Glowing(5, 4, {Match::CA_GlowingPiece7});
    board->SetBoardValue(BVT_SplashChance, 0, 0.0f, {2, 2});
    board->SetBoardValue(BVT_SplashChance, 0, 0.0f, {5, 4});
    // The cell was cleared meanwhile and refilled with a plain gem that has sunk a little.
    later->chipAttributes.clear();
    later->chipEffect.reset();
    later->chipOffset = {3.0f, -10.0f};
    Cell* first = Match::GetGridCell(2, 2);
    first->chipAttributes.clear();

    board->SetBoardValue(BVT_BoardSettled, 0, 0.0f, {0, 0});
    ASSERT_EQ(board->GetBoardEffects().size(), 1u);
    const auto& splash = board->GetBoardEffects().front();
    ASSERT_NE(splash->GetEmitter(), nullptr);
    EXPECT_EQ(splash->GetEmitter()->Desc().name, "CellSplash");
    EXPECT_FALSE(splash->IsLooped());
    EXPECT_EQ(splash->GetPosition(), glm::vec2(5 * 76.0f + 3.0f, 4 * 76.0f - 10.0f));
    EXPECT_EQ(later->chipAttributes, (std::set<int>{Match::CA_GlowingAny, Match::CA_GlowingPiece7}));
    ASSERT_NE(later->chipEffect, nullptr);
    EXPECT_TRUE(later->chipEffect->IsLooped());
    EXPECT_EQ(Playing("create_glowing_gem"), 1);
    EXPECT_TRUE(first->chipAttributes.empty()) << "the replaced chance splashes nowhere";
    EXPECT_EQ(bonus->GetSplashCell(), nullptr);
    EXPECT_EQ(bonus->GetSplashSize(), 7);

    // One splash per settle.
    board->SetBoardValue(BVT_BoardSettled, 0, 0.0f, {0, 0});
    EXPECT_EQ(board->GetBoardEffects().size(), 1u);
    EXPECT_EQ(Playing("create_glowing_gem"), 1);
}

}  // namespace

namespace {

class RefillOnTheButtonTest : public poweruppaneltest::PanelsFixture {};

TEST_F(RefillOnTheButtonTest, TheRefillOutlastsTheButtonsDrainOfTheFiredCharge) {
    ASSERT_NE(MakePanel(), nullptr);
    auto button = panel->GetPowerUpButton(6);
    SetCharge(6, 0);
    button->Refresh();
    SetCharge(6, 1000);
    Step(0.05f);
    ASSERT_EQ(button->GetState(), PowerUpBtnState::Ready);
    // The level's own strategy.
    std::shared_ptr<Match::CBonusUpgradesStrategy> bonus;
    for (const auto& strategy : b->GetStrategies())
        if (auto found = std::dynamic_pointer_cast<Match::CBonusUpgradesStrategy>(strategy)) bonus = found;
    ASSERT_NE(bonus, nullptr);
    g_Setting().SetUpgradeBought(11, true);
    uint32_t seed = 1;
    for (;; ++seed) {
        Core::SeedRand(seed);
        if (RandomChance(10)) break;
    }
    Core::SeedRand(seed);
    // Fired: the button drains while the power-up reports its use.
    button->Discharge();
    b->SetBoardValue(Match::BVT_PowerUpUsed, 6, 0.0f, {0, 0});
    // Frames in the game's order: the board's strategies, then the interface's panel.
    for (int i = 0; i < 14; ++i) {
        bonus->Update(*b, 0.05f);
        panel->Update(0.05f);
    }
    EXPECT_EQ(Charge(6), 1000);
    EXPECT_EQ(button->GetState(), PowerUpBtnState::Ready);
}

}  // namespace
