// The shipped village: every upgrade of the game database has its look in the scene and its
// icons (the upgrade's and its bonus's), no upgrade's name begins another's (node names find
// their upgrade by prefix), every look stands on a place of the database's extent, and the
// scene loads with its villagers.

#include <gtest/gtest.h>

#include "platform/GpuFixture.h"

#include <filesystem>
#include <set>

#include "core/TextureRegistry.h"
#include "match3/AtlasTestSupport.h"
#include "match3/panels/PanelArt.h"
#include "village/VillageTestSupport.h"
#include "village/panels/UpgradePopup.h"

namespace {

class ShippedVillage : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(STONEROW_GAME_DIR);
        perstest::LoadShippedDatabase();
        g_Setting().Profiles.clear();
        g_Setting().CurrentUserName = L"Tester";
        g_Setting().Profiles[L"Tester"] = UserSetting{};
        g_Setting().User().Lists[IdList::Upgrades] = std::vector<int16_t>(30, 0);
        Core::LoadObjectTemplates("data/rtm_anims.xml");
        ASSERT_TRUE(OpenTestDevice(64, 64));  // textures need the device
        // The shipped icon atlases, also when a test before this one registered its own atlases
        // under their paths (atlases live for the whole run).
        for (const char* atlas : {kBonusIconsAtlas, kUpgradeIconsAtlas})
            if (Core::IsAtlasLoaded(atlas)) atlastest::UseAtlas(atlas);
        Core::RegisterControlFactories();
        Core::SetGameScriptRegistrar(&villagetest::RegisterForTests);
        ASSERT_TRUE(Core::RegisterScriptInterface());
    }
    void TearDown() override {
        SetCurrentVillageLayer(nullptr);
        Core::ShutdownScriptEngine();
        Core::SetGameScriptRegistrar(nullptr);
        Core::ShutdownRenderDevice();
        std::filesystem::current_path(previous_);
    }
    std::filesystem::path previous_;
};

}  // namespace

TEST_F(ShippedVillage, UpgradeNamesAreDistinctPrefixes) {
    const auto& upgrades = g_GameDatabase().Upgrades;
    ASSERT_EQ(upgrades.size(), 30u);
    std::set<int> indexes;
    for (const UpgradeRecord& a : upgrades) {
        indexes.insert(a.Index);
        // The bonus names the upgrade's effect: its icon and the upgrade's own icon are drawn.
        EXPECT_TRUE(a.BonusId.starts_with("BonusUpgrade")) << a.BonusId;
        EXPECT_GT(AtlasFrameSize(kBonusIconsAtlas, BonusIconName(a.BonusId, a.BonusLevel) + ".png").x, 0.0f) << a.Name;
        EXPECT_GT(AtlasFrameSize(kUpgradeIconsAtlas, a.Name + ".png").x, 0.0f) << a.Name;
        for (const UpgradeRecord& b : upgrades) {
            if (&a != &b) {
                EXPECT_FALSE(b.Name.starts_with(a.Name)) << a.Name << " begins " << b.Name;
            }
        }
    }
    EXPECT_EQ(indexes.size(), 30u);
    EXPECT_EQ(*indexes.rbegin(), 29);
}

TEST_F(ShippedVillage, EveryUpgradeHasItsLookOnItsPlace) {
    auto layer = std::make_shared<UpgradeLayerObject>("village", nullptr);
    testing::internal::CaptureStdout();
    layer->ReceiveMessage(Message("init_scene", "village"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("skipped"), std::string::npos) << out;
    ASSERT_TRUE(layer->GetScene().loaded);
    EXPECT_EQ(layer->GetScene().scene->LayerIndexes.size(), 3u);
    EXPECT_EQ(layer->GetScene().scene->Wheels.size(), 2u);
    EXPECT_EQ(layer->GetScene().field->GetCharacters().size(), 3u);
    auto& strategy = *std::static_pointer_cast<UpgradesControlStrategy>(layer->GetBoard()->GetStrategies().front());
    for (const UpgradeRecord& r : g_GameDatabase().Upgrades) {
        SCOPED_TRACE(r.Name);
        auto controller = strategy.FindController(r.Name);
        ASSERT_NE(controller, nullptr);
        ASSERT_FALSE(controller->UpgradeLooks().empty());
        EXPECT_EQ(controller->GetRecord(), &r);
        for (const auto& look : controller->UpgradeLooks()) {
            Core::CNode& node = *look->GetNode();
            node.UpdateTransform(node.GetParentWorldMatrix());
            const Core::BoundsRect b = node.GetBounds();
            EXPECT_GT(b.Width(), 0.0f) << "no picture";
            EXPECT_GE(b.minX, static_cast<float>(r.PlaceExtent.Value1) - 1.0f);
            EXPECT_LE(b.maxX, static_cast<float>(r.PlaceExtent.Value2) + 1.0f);
        }
    }
    // The trees sway; the scene's wide pictures are the ones freed.
    EXPECT_TRUE(strategy.FindController("OrchardTrees")->UpgradeLooks().front()->IsAnimated());
    layer->ReceiveMessage(Message("FreeUnusedTextures", ""));
    EXPECT_EQ(layer->GetScene().scene->GetChild("Background")->GetGeometry()->texture(), nullptr);
    EXPECT_NE(layer->GetScene().scene->GetChild("Upgrade_Well")->GetGeometry()->texture(), nullptr);
    for (const auto& [name, path] : layer->GetScene().scene->ImagePaths) free_texture(path);
}
