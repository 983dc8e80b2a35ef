// The constants many parts of the game share, each with its one value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/Constants.h"
#include "app/Globals.h"

namespace {

TEST(Constants, NamesOfLayersAtlasesAndFolders) {
    struct Case { const char* constant; const char* expected; };
    const Case cases[] = {
        {kMatch3LayerName, "match3_layer"},
        {kMatch3UiLayerName, "match3_ui"},
        {kVillageUiLayerName, "village_ui"},
        {kItemsAtlasPath, "art/ui/items/items_atlas.xml"},
        {kMatch3UiAtlasPath, "art/match3/ui/match3_ui_atlas.xml"},
        {kBonusIconsAtlasPath, "art/ui/bonus_icons_atlas.xml"},
        {kUpgradeIconsAtlasPath, "art/ui/upgrade_icons_atlas.xml"},
        {kVillageUiAtlasPath, "art/ui/village_ui_atlas.xml"},
        {kSplashFolder, "data/splash/"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(c.constant), c.expected);
}

TEST(Constants, LayoutSizes) {
    EXPECT_EQ(kCellWidth, 76);
    EXPECT_EQ(kCellHeight, 76);
    EXPECT_EQ(kHalfCellWidth, 38);
    EXPECT_EQ(kHalfCellHeight, 38);
    EXPECT_EQ(kHalfChipWidth, 42);
    EXPECT_EQ(kHalfChipHeight, 42);
    EXPECT_EQ(kChipWidth, 84.0f);
    EXPECT_EQ(kChipHeight, 84.0f);
    EXPECT_EQ(kVillagerWalkSpeed, 370.0f);
    EXPECT_EQ(kHalfRootOfThree, float(std::sqrt(3.0) / 2.0));
    // The quest panel's shift is a snapped point, as the panel makes it: a half added and
    // truncated toward zero, so -390 becomes -389.
    EXPECT_EQ(ScalePointF(kQuestPanelShiftX, kQuestPanelShiftY), glm::vec2(-389.0f, 0.0f));
}

}  // namespace
