// An obstacle's record as a script fills and reads it: the nine properties written in place
// through the handle, and the two availability questions asked of the current profile.
#include <gtest/gtest.h>

#include <string>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "match3/board/MatchScriptInterface.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "script/ScriptHost.h"
#include "script/ScriptInterface.h"
#include "script/ScriptTestSupport.h"

namespace {

// Exercises the record both directly from C++ and from small scripts that Build compiles and Call
// runs on the same object. The availability answers depend on the global settings and the item
// database, so SetUp saves these, then puts in an empty profile map, a test user and two items,
// and TearDown restores them. A test then fills in just the record and profile values it asks
// about.
class ObstacleUnlockingDataTest : public scripttest::ScriptFixture {
protected:
    void SetUp() override {
        // Set ahead of the base SetUp and withdrawn only after the base TearDown, so the registrar
        // is in place for as long as the base fixture is up.
        Core::SetGameScriptRegistrar(&Match::RegisterMatchScriptInterface);
        ScriptFixture::SetUp();
        Setting& s = g_Setting();
        savedProfiles_ = s.Profiles;
        savedUser_ = s.CurrentUserName;
        savedItems_ = g_GameDatabase().Items;
        s.Profiles.clear();
        s.CurrentUserName = L"Tester";
        g_GameDatabase().Items = {{"OB_Axe", "", 12}, {"OB_Torch", "", 13}};
    }
    void TearDown() override {
        g_Setting().Profiles = savedProfiles_;
        g_Setting().CurrentUserName = savedUser_;
        g_GameDatabase().Items = savedItems_;
        ScriptFixture::TearDown();
        Core::SetGameScriptRegistrar(nullptr);
    }
    // Passes the record's address, not a copy: the script's handle writes straight into the
    // caller's object, which must outlive the call.
    bool Call(const std::string& module, const char* function, ObstacleUnlockingData& data) {
        return Core::CallScriptFunctionBool(Core::FindScriptFunction(module, function),
                                            {Core::ScriptArg::Address(&data)});
    }

private:
    Setting::ProfileMap savedProfiles_;
    std::wstring savedUser_;
    std::vector<ItemInfo> savedItems_;
};

TEST_F(ObstacleUnlockingDataTest, AScriptFillsEveryPropertyInPlace) {
    ASSERT_EQ(Build("gen", R"(bool fill(ObstacleUnlockingData@ d) {
        if (d.id != 4 || d.type != "rockpile" || d.required != "Item") return false;
        d.required = "Item+Resource"; d.item = "OB_Pickaxe"; d.minigame = "MGT_Glyphs";
        d.minigameLevel = "3"; d.unlockSound = "ob_rocks"; d.type = "rocks";
        d.resourceType = RT_Gold; d.resourceCount = 30; d.id = 5;
        return true; })"),
              Core::ScriptBuildResult::Built);
    // The field "required" is not set here, so the script's comparison with "Item" checks its
    // default. The script compares before it writes, so a false return leaves the record
    // unchanged.
    ObstacleUnlockingData data;
    data.id = 4;
    data.type = "rockpile";
    ASSERT_TRUE(Call("gen", "fill", data));
    EXPECT_EQ(data.id, 5);
    EXPECT_EQ(data.required, "Item+Resource");
    EXPECT_EQ(data.item, "OB_Pickaxe");
    EXPECT_EQ(data.minigame, "MGT_Glyphs");
    EXPECT_EQ(data.minigameLevel, "3");
    EXPECT_EQ(data.unlockSound, "ob_rocks");
    EXPECT_EQ(data.type, "rocks");
    EXPECT_EQ(data.resourceType, KX::RT_Gold);
    EXPECT_EQ(data.resourceCount, 30);
}

TEST_F(ObstacleUnlockingDataTest, AvailabilityAsksTheCurrentProfile) {
    UserSetting& user = g_Setting().User();
    user.Lists[IdList::LevelItems] = {12};
    // Indexed by resource type: 40 gold, 5 wood, 0 rock. Holding exactly the amount asked for is
    // enough, so 40 gold passes and 41 fails.
    user.Resources = {40, 5, 0};
    ObstacleUnlockingData data;
    EXPECT_TRUE(data.isItemAvailable("OB_Axe"));
    EXPECT_FALSE(data.isItemAvailable("OB_Torch"));
    EXPECT_FALSE(data.isItemAvailable("NoSuchItem"));  // number -1 is never held
    EXPECT_TRUE(data.isResourceAvailable(KX::RT_Gold, 40));
    EXPECT_FALSE(data.isResourceAvailable(KX::RT_Gold, 41));
    EXPECT_FALSE(data.isResourceAvailable(KX::RT_Wood, 6));
    // An amount of 0 would pass any "at least" comparison, so the refusal must come from the type:
    // 3 lies past the three entries, 0 to 2.
    EXPECT_FALSE(data.isResourceAvailable(3, 0));  // "none" is no resource

    ASSERT_EQ(Build("ask", R"(bool ask(ObstacleUnlockingData@ d) {
        return d.isItemAvailable("OB_Axe") && !d.isItemAvailable("OB_Torch")
            && d.isResourceAvailable(RT_Wood, 5) && !d.isResourceAvailable(RT_Rock, 1); })"),
              Core::ScriptBuildResult::Built);
    EXPECT_TRUE(Call("ask", "ask", data));
}

}  // namespace
