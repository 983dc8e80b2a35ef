/*
 * Exercises counting, giving and taking a player's items by name, where one name may stand for an
 * item, a group of items, a resource, the chronicle runes or the full set of upgrades. All of it
 * works on the global setting and the global database, so SetUp resets both before each test.
 * Items are held as item numbers in the profile's list 7, resources as amounts in gold, wood,
 * stone order.
 */
#include <gtest/gtest.h>

#include "app/GameDatabase.h"
#include "app/Items.h"
#include "app/Setting.h"

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Setting& s = g_Setting();
        s.Profiles.clear();
        s.CurrentUserName.clear();
        GameDatabase& db = g_GameDatabase();
        db.Clear();
        // "mint" is lower case here but "Mint" in the group, so group members have to be matched
        // without regard to case.
        db.Items = {{"Sage", "", 10}, {"mint", "", 11}, {"Bell", "", 13}};
        db.ItemGroups = {{"Herbs", "Sage;Mint"}};
        s.ResetUser(L"");
    }
    UserSetting& User() { return g_Setting().User(); }
};

TEST_F(ItemsTest, CountingItemsResourcesAndRunes) {
    User().Lists[7] = {10, 11, 11, 13, 99};
    User().Resources = {5, 6, 7};
    User().ChronicleRunes = 4;
    const struct {
        const char* name;
        int32_t count;
    } cases[] = {
        {"SAGE", 1},          {"Mint", 2},           {"Quest.Herbs", 3},     {"Herbs", 3},
        {"Sag", 0},           {"RP_gold", 5},        {"Tribute.RP_wood", 6}, {"RP_stone", 7},
        {"ChronicleRune", 4}, {"BuyAllUpgrades", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GetPlayerItemCount(c.name), c.count) << c.name;
    EXPECT_EQ(CountCollectedItems("Herbs"), 0);  // no expansion at this level
    EXPECT_TRUE(HasRequiredItem(TributeRequiredItem{2, "mint"}));
    EXPECT_FALSE(HasRequiredItem(TributeRequiredItem{2, "Bell"}));
    // The name counts as 1 only with all 30 entries set; 29 give 0. SetUp adds no upgrade records,
    // so the 30 does not come from the database.
    User().Lists[1].assign(30, 1);
    EXPECT_EQ(GetPlayerItemCount("BuyAllUpgrades"), 1);
    User().Lists[1].resize(29);
    EXPECT_EQ(GetPlayerItemCount("BuyAllUpgrades"), 0);
}

TEST_F(ItemsTest, GivingItemsIsTheCounterpartOfCounting) {
    User().Lists[7] = {13};
    User().Resources = {5, 6, 7};
    const struct {
        const char* name;
        int32_t count;
        int32_t held;  // GetPlayerItemCount afterwards
    } cases[] = {
        {"sage", 2, 2},      {"Quest.Herbs", 1, 3},   {"Bell", 0, 1},
        {"Nothing", 3, 0},   {"RP_gold", 10, 15},     {"Tribute.RP_wood", 4, 10},
        {"RP_stone", -2, 7}, {"ChronicleRune", 3, 3}, {"BuyAllUpgrades", 1, 1},
    };
    // The cases share one profile and build on each other: two sages, then one more through the
    // group, make the 3 held for "Quest.Herbs". Counts of zero or less change nothing.
    for (const auto& c : cases) {
        GivePlayerItems(c.name, c.count);
        EXPECT_EQ(GetPlayerItemCount(c.name), c.held) << c.name;
    }
    EXPECT_EQ(User().Lists[7], (std::vector<int16_t>{13, 10, 10, 10}));  // a group gives its first item
    EXPECT_EQ(User().Lists[1], std::vector<int16_t>(30, 1));
}

TEST_F(ItemsTest, TakingItems) {
    User().Lists[7] = {13, 10, 10, 11, 10};
    EXPECT_EQ(TakePlayerItems("sage", 2), 2);
    EXPECT_EQ(User().Lists[7], (std::vector<int16_t>{13, 11, 10}));
    // The result is the number really removed: five are asked for, but only one mint and one sage
    // are left.
    EXPECT_EQ(TakePlayerItems("Quest.Herbs", 5), 2);
    EXPECT_EQ(User().Lists[7], std::vector<int16_t>{13});
    EXPECT_EQ(TakePlayerItems("Bell", 0), 0);

    User().Resources = {10, 30, 2};
    User().ChronicleRunes = 3;
    // Taking more than is held stops at zero: 30 wood less 50 leaves 0.
    TakePlayerItems("RP_wood", 50);
    TakePlayerItems("RP_gold", 4);
    TakePlayerItems("ChronicleRune", 1);
    TakePlayerItems("BuyAllUpgrades", 1);
    EXPECT_EQ(User().Resources, (std::vector<int32_t>{6, 0, 2}));
    EXPECT_EQ(User().ChronicleRunes, 2);
    // A profile without resource entries loses nothing and does not fault.
    User().Resources.clear();
    EXPECT_EQ(TakePlayerItems("RP_stone", 1), 0);
    EXPECT_EQ(GetPlayerItemCount("RP_stone"), 0);
}
