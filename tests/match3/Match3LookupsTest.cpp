// The match-3 lookups: exact, first-wins searches of the game database, the random rewards on
// the game's generator, the fit scale, and sprites of atlas frames (centred; a missing frame
// leaves the node as it was).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "TempFolder.h"
#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Node.h"
#include "core/Random.h"
#include "match3/PowerUpTestSupport.h"
#include "match3/board/Match3Lookups.h"

namespace {

class Lookups : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_GameDatabase();
        GameDatabase& db = g_GameDatabase();
        db.Items = {{"Bell", "x", 3}, {"BellTower", "x", 4}, {"Bell", "x", 9}, {"Key", "x", 4}};
        db.PowerUps = poweruptest::PowerUpRecords();
        db.PowerUps.push_back(db.PowerUps[1]);
        db.PowerUps.back().Name = "Bomb";
        db.PowerUps.back().TextKey = "PowerUpSecondBomb";
        db.ResourceInfos = {{"RP_Gold", 0, "gold"}, {"RP_Wood", 1, "wood"}, {"NoCut", 2, "rock"}};
    }
    void TearDown() override { g_GameDatabase() = saved_; }

    GameDatabase saved_;
};

TEST_F(Lookups, NamesCompareExactlyAndTheFirstRecordWins) {
    EXPECT_EQ(GetItemNumber("Bell"), 3);     // the first of two
    EXPECT_EQ(GetItemNumber("Bel"), -1);     // a prefix of stored names
    EXPECT_EQ(GetItemNumber("bell"), -1);    // no case folding
    EXPECT_EQ(GetItemNumber("Bell "), -1);   // no trimming
    EXPECT_EQ(GetItemName(4), "BellTower");  // the first with that number
    EXPECT_EQ(GetItemName(5), "");
    ASSERT_NE(FindPowerUpInfoByName("Bomb"), nullptr);
    EXPECT_EQ(FindPowerUpInfoByName("Bomb")->TextKey, "PowerUpBomb");
    EXPECT_EQ(FindPowerUpInfoByName("Bom"), nullptr);
    EXPECT_EQ(FindPowerUpInfo(1)->TextKey, "PowerUpBomb");
    EXPECT_EQ(FindPowerUpInfo(8), nullptr);
    EXPECT_EQ(FindResourceInfo(1)->Name, "RP_Wood");
    EXPECT_EQ(FindResourceInfoByName("RP_Gold")->Type, 0);
    EXPECT_EQ(FindResourceInfoByName("RP_gold"), nullptr);
}

TEST_F(Lookups, TheRewardFollowsTheLevelUpToItsCapAndThePackIsOneOfThree) {
    struct Case {
        int level, low;
    };
    for (const Case c : {Case{1, 53}, Case{26, 128}, Case{84, 300}, Case{150, 300}}) {
        g_Setting().User().GetCurrentLevel() = c.level;
        Core::SeedRand(7);
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) seen.insert(RollResourceReward());
        EXPECT_EQ(*seen.begin(), c.low) << c.level;
        EXPECT_EQ(*seen.rbegin(), c.low + 9) << c.level;
        EXPECT_EQ(seen.size(), 10u) << c.level;
    }
    Core::SeedRand(3);
    std::set<int> packs;
    for (int i = 0; i < 60; ++i) packs.insert(PickRandomResourcePackItem());
    EXPECT_EQ(packs, (std::set<int>{7, 8, 9}));
}

TEST_F(Lookups, FitScaleTakesTheSmallerRatioAndOneForNoSize) {
    EXPECT_FLOAT_EQ(GetFitScale(200, 100, 100, 100), 0.5f);
    EXPECT_FLOAT_EQ(GetFitScale(50, 100, 200, 150), 1.5f);
    EXPECT_FLOAT_EQ(GetFitScale(0, 100, 200, 150), 1.0f);
    EXPECT_FLOAT_EQ(GetFitScale(50, 0, 200, 150), 1.0f);
    EXPECT_EQ(GetChronicleRuneImage(7), "CR-7.png");
}

TEST_F(Lookups, AllPowerUpsUnlockedLooksOnlyAtPanelPowerUps) {
    UserSetting& user = g_Setting().User();
    user.Lists[IdList::PowerUpCharges] = {-1, 0, 1000, -2, 5, 0, 0, 0};
    EXPECT_TRUE(AreAllPowerUpsUnlocked());  // the type-0 entry is locked, and ignored
    user.Lists[IdList::PowerUpCharges][6] = -1;
    EXPECT_FALSE(AreAllPowerUpsUnlocked());
    // A profile whose list is too short holds the missing ones locked.
    user.Lists[IdList::PowerUpCharges] = {0, 0, 0};
    EXPECT_FALSE(AreAllPowerUpsUnlocked());
}

// Whether the node shows a picture (a node made in code has an empty geometry).
bool HasQuad(const Core::CNode& node) { return node.GetGeometry() && !node.GetGeometry()->va().empty(); }

class AtlasLookups : public Lookups {
protected:
    void SetUp() override {
        Lookups::SetUp();
        old_ = std::filesystem::current_path();
        dir_ = TestPaths::MakeTempFolder("lookups");
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        poweruptest::RegisterMatch3UiAtlas();
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        Lookups::TearDown();
    }
    std::filesystem::path old_, dir_;
};

TEST_F(AtlasLookups, SpritesAreCentredOnTheirFramesAndAMissingFrameChangesNothing) {
    auto bomb = CreateMatch3UiSprite("PowerUpBomb.png");
    EXPECT_EQ(bomb->GetName(), "PowerUpBomb");
    EXPECT_TRUE(HasQuad(*bomb));
    EXPECT_EQ(bomb->GetPivot(), glm::vec2(20.0f, 25.0f));
    // A frame stored turned: its halves swap.
    auto turned = Core::CreateNode();
    EXPECT_TRUE(SetAtlasFrame(kMatch3UiAtlasPath, "Turned.png", *turned));
    EXPECT_EQ(turned->GetPivot(), glm::vec2(10.0f, 30.0f));
    // A missing frame or atlas: no quad, the old pivot, and a fault line naming the frame and
    // the atlas it was asked of.
    auto missing = Core::CreateNode();
    missing->SetPivot({3.0f, 4.0f});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SetAtlasFrame(kMatch3UiAtlasPath, "Nothing.png", *missing));
    const std::string frameMissing = testing::internal::GetCapturedStdout();
    EXPECT_NE(frameMissing.find(std::string("[fault] Atlas part <Nothing.png> is not in ") + kMatch3UiAtlasPath),
              std::string::npos)
        << frameMissing;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SetAtlasFrame("art/none.xml", "PowerUpBomb.png", *missing));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(HasQuad(*missing));
    EXPECT_EQ(missing->GetPivot(), glm::vec2(3.0f, 4.0f));
}

TEST_F(AtlasLookups, IconsOfItemsAndResourcesKeepTheirScaleWhateverTheirFrame) {
    testing::internal::CaptureStdout();
    auto item = createOBItemIcon("Bell");
    auto resource = CreateResourceIcon(0);
    auto noCut = CreateResourceIcon(2);   // a kind name without "_"
    auto noKind = CreateResourceIcon(5);  // no kind of that type
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(item->GetName(), "Bell");
    EXPECT_EQ(item->GetScale(), glm::vec2(0.4f, 0.4f));
    EXPECT_EQ(resource->GetScale(), glm::vec2(0.7f, 0.7f));
    EXPECT_FALSE(HasQuad(*noCut));
    EXPECT_FALSE(HasQuad(*noKind));
    EXPECT_NE(out.find("[fault] No resource icon for resource type 2"), std::string::npos) << out;
    EXPECT_NE(out.find("[fault] No resource icon for resource type 5"), std::string::npos) << out;
}

}  // namespace
