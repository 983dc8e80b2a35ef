// Every tribute asks only what a player can hold: the game database's tributes paid, one after
// another, by a player who has picked up everything the road's levels hide and freed every
// rune stone on them, as the game keeps it back in the village (UpdateInventoryItems), and who
// has built every upgrade. The game's own checks decide (IsAllTributesCollected, then the
// items taken as the tribute popup takes them): a tribute asking for an item the village
// never keeps (a chest's key), or one no level of the road hides, fails naming the tribute.
// How much of each resource the tributes ask is ShippedContentTest's to check against the
// road; here resources are plentiful.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ObstacleRules.h"
#include "app/DataStream.h"
#include "app/GameDatabase.h"
#include "app/Items.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "media/TMXLoader.h"

namespace fs = std::filesystem;

namespace tribute_content {

constexpr int kRoadLevels = 7;  // the road from the village plays levels 1..7

// What one level gives a player who finds everything: the items its layers hide
// ("PutItem..." of the "Main" and "New" layers) and one chronicle rune per rune stone.
struct LevelGifts {
    std::vector<std::string> items;
    int runes = 0;
};

bool ReadGifts(const fs::path& path, LevelGifts& gifts) {
    TMXLoader loader;
    bool opened = false;
    {
        const InGameFolder inGame;  // the map's tile sheets load from there
        opened = loader.Open(path.string());
    }
    if (!opened) return false;
    for (TileLayerData& layer : loader.GetLayers()) {
        const std::string* name = layer.properties.Find("LayerName");
        if (name && (*name == "Main" || *name == "New"))
            for (const std::string& property : layer.properties.Names())
                if (property.rfind("PutItem", 0) == 0) {
                    const std::string& value = *layer.properties.Find(property);
                    gifts.items.push_back(value.substr(0, value.find(' ')));
                }
        for (const auto& row : layer.rows)
            for (std::uint32_t gid : row) {
                gid &= kTileIdMask;
                TileSetData* tileset = gid ? loader.GetTileSetForGid(gid) : nullptr;
                if (!tileset) continue;
                const auto tile = tileset->tileProperties.find(gid);
                if (tile == tileset->tileProperties.end()) continue;
                const std::string* kind = tile->second.Find("kind");
                if (kind && *kind == "rune") ++gifts.runes;
            }
    }
    return true;
}

// Plays the road's gifts into a fresh profile level by level, as the village takes them in,
// then pays the tributes in turn; a failure for every tribute the player cannot send.
std::vector<std::string> UnpayableTributes(const std::vector<LevelGifts>& road) {
    Setting& setting = g_Setting();
    setting.ResetUser(L"");
    UserSetting& user = setting.User();
    const GameDatabase& db = g_GameDatabase();
    for (const LevelGifts& level : road) {
        for (const std::string& item : level.items)
            user.Lists[IdList::LevelItems].push_back(static_cast<int16_t>(db.GetItemNumber(item)));
        for (int rune = 0; rune < level.runes; ++rune) user.Lists[IdList::LevelRunes].push_back(1);
        UpdateInventoryItems();
    }
    for (int32_t& resource : user.Resources) resource = 1000000;
    GivePlayerItems("BuyAllUpgrades", 1);
    std::vector<std::string> failures;
    const int count = static_cast<int>(db.Tributes.size());
    for (int index = user.TributesCount; index < count; ++index) {
        user.TributesCount = index;
        const TributeRecord& tribute = db.Tributes[static_cast<size_t>(index)];
        if (!IsAllTributesCollected()) {
            for (const TributeRequiredItem& r : tribute.RequiredItems)
                if (!HasRequiredItem(r))
                    failures.push_back("tribute " + std::to_string(index) + " (unlocking upgrade " +
                                       std::to_string(tribute.Number) + ") asks " + std::to_string(r.Count) + " " +
                                       r.ItemId + "; a player who found all the road hides holds " +
                                       std::to_string(GetPlayerItemCount(r.ItemId)));
        }
        for (const TributeRequiredItem& r : tribute.RequiredItems) TakePlayerItems(r.ItemId, r.Count);
    }
    return failures;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class TributeContent : public ::testing::Test {
protected:
    void SetUp() override {
        Core::CDataInputStream in;
        Setting::ProfileMap profiles;
        std::wstring current;
        ASSERT_TRUE(in.Open((fs::path(STONEROW_GAME_DIR) / "gamedata.bin").string()));
        ASSERT_TRUE(g_GameDatabase().Load(in, profiles, current));
    }
    void TearDown() override {
        g_GameDatabase().Clear();
        g_Setting().ResetUser(L"");
    }
};

TEST_F(TributeContent, EveryTributeAsksOnlyWhatThePlayerOfTheRoadCanHold) {
    std::vector<LevelGifts> road(kRoadLevels);
    for (int level = 1; level <= kRoadLevels; ++level) {
        const fs::path map = fs::path(STONEROW_GAME_DIR) / "data/levels" / ("level_" + std::to_string(level) + ".tmx");
        ASSERT_TRUE(ReadGifts(map, road[static_cast<size_t>(level - 1)])) << map;
    }
    ASSERT_GT(g_GameDatabase().Tributes.size(), 1u);
    const std::vector<std::string> failures = UnpayableTributes(road);
    EXPECT_TRUE(failures.empty()) << Lines(failures);
}

// The rule's own cases: the shipped database's tributes with one requirement changed, paid by
// a road that hides a herb and a chest's key and holds one rune stone per rune the shipped
// tributes ask.
TEST_F(TributeContent, ATributeAskingWhatTheVillageNeverKeepsIsNamed) {
    GameDatabase& db = g_GameDatabase();
    int runesAsked = 0;
    for (const TributeRecord& tribute : db.Tributes)
        for (const TributeRequiredItem& r : tribute.RequiredItems)
            if (r.ItemId == "ChronicleRune") runesAsked += r.Count;
    const LevelGifts gifts{{"Sage", "treasure_chest_key"}, runesAsked};
    const size_t asking = db.Tributes.size() / 2;
    const struct {
        const char* what;
        TributeRequiredItem require;
        const char* failure;  // empty when it can be sent
    } cases[] = {
        {"a herb the road hides", {1, "Sage"}, ""},
        {"a chest's key, which the village never keeps", {1, "treasure_chest_key"}, "asks 1 treasure_chest_key"},
        {"a herb no level hides", {1, "Mint"}, "asks 1 Mint"},
        {"an obstacle's tool, used up on the board", {1, "OB_Axe"}, "asks 1 OB_Axe"},
        {"the map, which the village never keeps", {1, "map"}, "asks 1 map"},
    };
    const TributeRecord shipped = db.Tributes[asking];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db.Tributes[asking] = shipped;
        db.Tributes[asking].RequiredItems.push_back(c.require);
        const std::vector<std::string> failures = UnpayableTributes({gifts});
        if (!*c.failure) {
            EXPECT_TRUE(failures.empty()) << Lines(failures);
            continue;
        }
        ASSERT_EQ(failures.size(), 1u) << Lines(failures);
        EXPECT_EQ(failures[0].rfind("tribute " + std::to_string(asking) + " ", 0), 0u) << failures[0];
        EXPECT_NE(failures[0].find(c.failure), std::string::npos) << failures[0];
    }
}

}  // namespace tribute_content
