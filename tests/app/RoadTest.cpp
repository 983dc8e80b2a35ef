// The road through the game as the auto-player played it, held against the shipped game
// database. The auto-player's road (tests/autoplay, both seeds) writes every village visit to
// visits.txt: what the player held on arriving, what was bought or sent, what stayed on offer,
// what was left. Those files are kept in tests/data/road/ (docs/gameplay.md "The road" shows
// them), and this test replays them at today's prices: every purchase paid from what was held,
// at the price the database asks now; every upgrade bought was on offer (the starting four or
// one a tribute sent at an earlier visit unlocked); the tributes sent in order, the last right
// after the last level; and the pacing the auto-player's road asserts. A price changed without
// playing the road again fails here, naming what no longer fits.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SettingTestUtil.h"
#include "app/DataStream.h"
#include "app/Items.h"
#include "app/UserSetting.h"
#include "autoplay/RoadPacing.h"

namespace {

constexpr int kLevels = 7;

class Road : public PersistTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        PersistTest::SetUp();
        Core::CDataInputStream in;
        ASSERT_TRUE(in.Open(std::string(STONEROW_GAME_DIR) + "/gamedata.bin"));
        Setting::ProfileMap profiles;
        std::wstring name;
        ASSERT_TRUE(g_GameDatabase().Load(in, profiles, name));
        Setting& s = g_Setting();
        ASSERT_TRUE(s.AddUser(L"Wren", false));
        s.CurrentUserName = L"Wren";
        const std::string path =
            std::string(STONEROW_TEST_DATA) + "/road/visits_seed_" + std::to_string(GetParam()) + ".txt";
        visits = road::ReadVisits(path);
        ASSERT_EQ(visits.size(), static_cast<size_t>(kLevels + 1)) << path;
    }
    UserSetting& User() { return g_Setting().User(); }

    static road::Price TributePrice(const TributeRecord& t) {
        road::Price p{};
        for (const TributeRequiredItem& r : t.RequiredItems)
            for (const auto& [kind, name] : {std::pair{0, "RP_gold"}, {1, "RP_wood"}, {2, "RP_stone"}})
                if (r.ItemId.find(name) != std::string::npos) p[static_cast<size_t>(kind)] += r.Count;
        return p;
    }
    // Today's price of what a figure names: an upgrade, or "tribute-<index>".
    bool PriceOf(const std::string& name, road::Price& price) {
        if (name.starts_with("tribute-")) {
            const TributeRecord* t = g_GameDatabase().FindTribute(std::stoi(name.substr(8)));
            if (t) price = TributePrice(*t);
            return t != nullptr;
        }
        for (const UpgradeRecord& u : g_GameDatabase().Upgrades)
            if (u.Name == name) {
                price = {u.Costs[0], u.Costs[1], u.Costs[2]};
                return true;
            }
        return false;
    }
    const UpgradeRecord* Upgrade(const std::string& name) {
        for (const UpgradeRecord& u : g_GameDatabase().Upgrades)
            if (u.Name == name) return &u;
        return nullptr;
    }

    std::vector<road::Visit> visits;
};

TEST_P(Road, TheMeasuredRoadPaysItsWayAtTodaysPricesAndKeepsItsPace) {
    const auto& tributes = g_GameDatabase().Tributes;
    const int last = static_cast<int>(tributes.size()) - 1;
    std::set<int> offered;  // upgrade indexes on offer: the new player's four, then the tributes'
    for (const UpgradeRecord& u : g_GameDatabase().Upgrades)
        if (User().ListEntry(IdList::Upgrades, u.Index, -1) == 0) offered.insert(u.Index);
    int nextTribute = User().TributesCount, built = 0;
    std::vector<int> sentAt;  // the upgrade each tribute sent pays with, unlocked after a level
    for (road::Visit& v : visits) {
        SCOPED_TRACE("visit " + std::to_string(v.number));
        for (int n : sentAt) offered.insert(n);
        sentAt.clear();
        road::Price held = v.arrived;
        held[0] += v.questGold;
        for (const road::Purchase& p : v.bought) {
            road::Price price = p.price;
            if (!p.name.starts_with("quest-")) {
                ASSERT_TRUE(PriceOf(p.name, price)) << p.name << " is in the figures but not in the game database";
                EXPECT_EQ(road::FormatPrice(price), road::FormatPrice(p.price))
                    << p.name << "'s price changed since the road was played";
            }
            for (size_t k = 0; k < 3; ++k) {
                EXPECT_GE(held[k], price[k]) << p.name << " was bought with " << road::FormatPrice(held);
                held[k] -= price[k];
            }
            if (p.name.starts_with("tribute-")) {
                const int index = std::stoi(p.name.substr(8));
                EXPECT_EQ(index, nextTribute) << "tributes are sent in order";
                EXPECT_EQ(index == last, v.number == kLevels + 1)
                    << "the last tribute ends the road right after the last level";
                nextTribute = index + 1;
                if (index != last) sentAt.push_back(tributes[static_cast<size_t>(index)].Number);
            } else if (const UpgradeRecord* u = Upgrade(p.name)) {
                EXPECT_TRUE(offered.count(u->Index)) << p.name << " was bought before anything offered it";
                offered.erase(u->Index);
                ++built;
            }
        }
        EXPECT_EQ(road::FormatPrice(held), road::FormatPrice(v.left))
            << "what was left is what was held less what was spent";
        // Nothing left on offer could have been had: the player went on only when it could not.
        // A tribute is held back by a chronicle rune the player lacks, or the last by the village
        // not yet rebuilt.
        for (road::Purchase& p : v.wanting) {
            road::Price price{};
            ASSERT_TRUE(PriceOf(p.name, price)) << p.name;
            if (p.name.starts_with("tribute-"))
                for (const TributeRequiredItem& r :
                     tributes[static_cast<size_t>(std::stoi(p.name.substr(8)))].RequiredItems)
                    p.heldBack |=
                        (r.ItemId == "ChronicleRune" && v.runes < r.Count) ||
                        (r.ItemId == "BuyAllUpgrades" && built < static_cast<int>(g_GameDatabase().Upgrades.size()));
            const bool affordable = v.left[0] >= price[0] && v.left[1] >= price[1] && v.left[2] >= price[2];
            EXPECT_TRUE(!affordable || p.heldBack) << p.name << " was on offer and affordable on leaving";
        }
    }
    EXPECT_EQ(nextTribute, last + 1) << "the road ends with the last tribute sent";
    for (const std::string& problem :
         road::PacingProblems(visits, built, static_cast<int>(g_GameDatabase().Upgrades.size())))
        ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(BothSeeds, Road, ::testing::Values(1, 2));

// The surplus figures on small visits: each resource left beyond what the two cheapest things
// on offer that ask for it ask of it, a resource nothing asks for beyond the two cheapest whole
// prices, and nothing when nothing is left on offer.
TEST(RoadPacing, SurplusCountsEachResourceLeftBeyondWhatTheCheapestThingsOnOfferAskOfIt) {
    struct Case {
        const char* line;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        // Gold: 6 and 8 asked (the 20 is the third), 13 left keeps below 14; 14 is a hoard.
        {"visit 3 | arrived 0/0/0 | quest-gold 0 | bought | wanting A:6/0/0 B:8/0/0 C:20/0/0 | left 13/0/0 runes 0",
         {}},
        {"visit 3 | arrived 0/0/0 | quest-gold 0 | bought | wanting A:6/0/0 B:8/0/0 C:20/0/0 | left 14/0/0 runes 0",
         {"visit 3: left with 14 gold, and the two cheapest things on offer that ask for it ask 14 of it together"}},
        // One thing asks for rock (a tribute waiting for its rune): rock is held to its price alone.
        {"visit 4 | arrived 0/0/0 | quest-gold 0 | bought | wanting tribute-9:0/0/4 A:9/0/0 | left 0/0/4 runes 0",
         {"visit 4: left with 4 rock, and the two cheapest things on offer that ask for it ask 4 of it together"}},
        // Nothing asks for wood: wood is held to the two cheapest whole prices, 3 + 9.
        {"visit 5 | arrived 0/0/0 | quest-gold 0 | bought | wanting A:0/0/3 B:9/0/0 C:30/0/0 | left 0/11/0 runes 0",
         {}},
        {"visit 5 | arrived 0/0/0 | quest-gold 0 | bought | wanting A:0/0/3 B:9/0/0 C:30/0/0 | left 0/12/0 runes 0",
         {"visit 5: left with 12 wood, which nothing on offer asks for, and the two cheapest things on offer cost 12 "
          "together"}},
        // A thing asking two resources counts for each; two resources can hoard at once.
        {"visit 6 | arrived 0/0/0 | quest-gold 0 | bought | wanting A:10/40/10 | left 10/39/30 runes 0",
         {"visit 6: left with 10 gold, and the two cheapest things on offer that ask for it ask 10 of it together",
          "visit 6: left with 30 rock, and the two cheapest things on offer that ask for it ask 10 of it together"}},
        // Nothing left on offer (the road's end): whatever is left is no hoard.
        {"visit 8 | arrived 0/0/0 | quest-gold 0 | bought | wanting | left 500/500/500 runes 0", {}},
    };
    for (const Case& c : cases) {
        road::Visit v;
        ASSERT_TRUE(road::Parse(c.line, v)) << c.line;
        EXPECT_EQ(road::SurplusLines(v), c.problems) << c.line;
    }
}

}  // namespace
