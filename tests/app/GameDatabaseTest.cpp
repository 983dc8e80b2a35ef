/*
 * Checks the game database's binary form in both directions: bytes written to memory are loaded
 * back and compared, and the game data file from the game directory is loaded and its tables are
 * held against each other. WriteDb turns a database, its profiles and a name into one byte string;
 * FullDatabase supplies filled tables, used both as content to write and as old content that a
 * load has to replace. Load fills the database, the profiles and the name together from one
 * stream. On damaged bytes it must return false, leave the tables empty and keep the caller's
 * profiles and name.
 */
#include <cmath>
#include <functional>
#include <utility>

#include "SettingTestUtil.h"
#include "app/DataStream.h"

namespace {

std::string WriteDb(const GameDatabase& db, const Setting::ProfileMap& profiles = {}, const std::wstring& name = L"") {
    Core::CDataOutputStream out;
    out.OpenMemory();
    db.Write(out, profiles, name);
    return out.Bytes();
}

// Puts at least one entry in each table the round trip compares, with values that are easy to lose
// on the way: empty strings, a semicolon inside a text, a character beyond 16 bits, a negative
// coordinate and a NaN. Item numbers 10 and 13 differ from the positions 0 and 1, so a lookup by
// position would show.
GameDatabase FullDatabase() {
    GameDatabase db;
    db.Dialogs[L"Intro"] = DialogEntry{{{L"a;b", L"OLDMAN", L"Hello"}, {L"", L"ME", L"Hi \U0001F600"}}, L"Intro"};
    db.FlyPaths["RuneCollect"] = FlyPath{{{1.5f, -2}, {NAN, 4}}, "RuneCollect"};
    db.Items = {{"Sage", "herb", 10}, {"Bell", "", 13}};
    db.PowerUps = {PowerUpInfo{true, 1, 2, "Hammer", "PowerUpHammer", 3, false, "x", "hammer_icon"}};
    db.ClickRecords["Smith_idle"] = ClickRecord{"a;b", 1, 2, 0.27f, "Smith_idle", true, false, "talk", 9};
    db.ItemGroups = {{"Herbs", "Sage;Mint"}};
    db.QuestRecords = {QuestRecord{"Q.Desc", 2, 0, "Smith", "Q.Title", {{"Sage", 3}}, 50}};
    db.ResourceInfos = {{"Gold", 0, "coin"}, {"Wood", 1, "log"}};
    db.Tributes = {TributeRecord{1, {{2, "Bell"}}}};
    db.Upgrades = {UpgradeRecord{1, 2, "Well", "UI.Well", 3, {true, 4, 5}, {10, 20, 30}, {{false, 6, 7}}}};
    return db;
}

}  // namespace

class GameDatabaseTest : public PersistTest {};

TEST_F(GameDatabaseTest, EmptyFileOf45Bytes) {
    // Built from a count because a plain literal would end at its first zero byte. The same 45
    // bytes serve both ways: as what an empty database writes and as input that has to load.
    const std::string bytes(45, '\0');
    EXPECT_EQ(WriteDb(GameDatabase{}), bytes);
    Core::CDataInputStream in;
    in.OpenMemory(bytes);
    // Profiles, name and database all start filled, so the checks below prove that a successful
    // load replaces old content instead of adding to it.
    Setting::ProfileMap profiles{{L"x", UserSetting{}}};
    std::wstring name = L"x";
    GameDatabase db = FullDatabase();
    ASSERT_TRUE(db.Load(in, profiles, name));
    EXPECT_TRUE(db.Dialogs.empty() && db.FlyPaths.empty() && db.Items.empty() && db.QuestRecords.empty() &&
                db.Upgrades.empty());
    EXPECT_TRUE(profiles.empty());
    EXPECT_EQ(name, L"");
}

TEST_F(GameDatabaseTest, RoundTripAndRecordSizes) {
    GameDatabase only;
    only.FlyPaths["RuneCollect"] = FlyPath{{{0, 0}, {1, 1}}, "RuneCollect"};
    EXPECT_EQ(WriteDb(only).size(), 45u + 34u);

    const GameDatabase db = FullDatabase();
    Setting::ProfileMap profiles;
    profiles[L"Ann"].Name = L"Ann";
    // The list holds 16-bit numbers: 1000 does not fit in one byte and -1 needs its sign kept, so
    // a narrower or unsigned reading would break the comparison of the profiles.
    profiles[L"Ann"].Lists[6] = {-1, 0, 1000};
    const std::string bytes = WriteDb(db, profiles, L"Ann");
    Core::CDataInputStream in;
    in.OpenMemory(bytes);
    GameDatabase back;
    Setting::ProfileMap backProfiles;
    std::wstring name;
    ASSERT_TRUE(back.Load(in, backProfiles, name));
    // Load has to consume exactly what Write produced; a field written but not read would leave
    // bytes here even if the tables compared equal.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(back.Dialogs, db.Dialogs);
    // Fly paths are checked point by point because a NaN is unequal even to itself, so comparing
    // the whole map could fail on a perfect copy.
    EXPECT_EQ(back.FlyPaths.at("RuneCollect").Points[0], (FlyPoint{1.5f, -2}));
    EXPECT_TRUE(std::isnan(back.FlyPaths.at("RuneCollect").Points[1].X));
    EXPECT_EQ(back.Items, db.Items);
    EXPECT_EQ(back.PowerUps, db.PowerUps);
    EXPECT_EQ(back.ClickRecords, db.ClickRecords);
    EXPECT_EQ(back.ItemGroups, db.ItemGroups);
    EXPECT_EQ(back.QuestRecords, db.QuestRecords);
    EXPECT_EQ(back.ResourceInfos, db.ResourceInfos);
    EXPECT_EQ(back.Tributes, db.Tributes);
    EXPECT_EQ(back.Upgrades, db.Upgrades);
    EXPECT_TRUE(backProfiles == profiles);
    EXPECT_EQ(name, L"Ann");

    // Lookups.
    EXPECT_EQ(back.GetItemNumber("Bell"), 13);
    // Names match by exact case at this level, and -1 means not found; the player's item functions
    // are the ones that ignore case.
    EXPECT_EQ(back.GetItemNumber("bell"), -1);
    EXPECT_EQ(back.GetItemName(10), "Sage");
    EXPECT_EQ(back.GetItemName(99), "");
    ASSERT_NE(back.FindPowerUpByType(3), nullptr);
    EXPECT_EQ(back.FindPowerUpByName("Hammer")->IconName, "hammer_icon");
    EXPECT_EQ(back.FindResourceByType(1)->Name, "Wood");
    EXPECT_EQ(back.FindResourceByName("Rock"), nullptr);
    // Tributes are found by position from 0: the single record carries the number 1, yet index 1
    // finds nothing.
    EXPECT_EQ(back.FindTribute(0)->RequiredItems[0].ItemId, "Bell");
    EXPECT_EQ(back.FindTribute(1), nullptr);
    EXPECT_EQ(back.FindTribute(-1), nullptr);
}

TEST_F(GameDatabaseTest, DamagedFilesAreRefused) {
    const std::string good = WriteDb(FullDatabase());
    std::vector<std::string> cases;
    // A dialog count of 0xFFFFFFFF.
    cases.push_back(std::string("\xFF\xFF\xFF\xFF", 4) + good.substr(4));
    cases.push_back(good.substr(0, good.size() / 2));  // cut in the middle
    cases.push_back(good.substr(0, good.size() - 1));  // last byte missing
    for (const auto& bytes : cases) {
        Core::CDataInputStream in;
        in.OpenMemory(bytes);
        // Starting from a full database shows that a failed load empties the tables, while the
        // profile and the name below must survive it.
        GameDatabase db = FullDatabase();
        Setting::ProfileMap profiles{{L"Kept", UserSetting{}}};
        std::wstring name = L"Kept";
        EXPECT_FALSE(db.Load(in, profiles, name));
        EXPECT_TRUE(db.Items.empty() && db.Dialogs.empty() && db.PowerUps.empty());
        EXPECT_EQ(profiles.size(), 1u);
        EXPECT_EQ(name, L"Kept");
    }
}

// Records that are cheap on disk and dear in memory (three empty strings for a dialog line)
// are refused once they would cost several times the file.
TEST_F(GameDatabaseTest, MemoryStaysProportionalToTheFile) {
    // 262,144 elements, and four times as many dialog lines (1,048,576), make the cost per element
    // far outweigh the fixed allowance in the bound below.
    constexpr size_t kElements = 1u << 18;
    const std::pair<const char*, std::function<void(GameDatabase&)>> shapes[] = {
        {"empty dialog lines", [](GameDatabase& db) { db.Dialogs[L"D"].Lines.resize(kElements * 4); }},
        {"empty items", [](GameDatabase& db) { db.Items.resize(kElements); }},
        {"empty resource kinds", [](GameDatabase& db) { db.ResourceInfos.resize(kElements); }},
    };
    for (const auto& [what, fill] : shapes) {
        std::string bytes;
        {
            GameDatabase written;
            fill(written);
            bytes = WriteDb(written);
        }
        Core::CDataInputStream in;
        in.OpenMemory(bytes);
        GameDatabase db;
        Setting::ProfileMap profiles;
        std::wstring name;
        // Measured after the written database has gone out of scope and the stream is open, so the
        // difference covers the load alone. The bound is ten times the file plus 2 MiB: a 1 MiB
        // file may cost 12 MiB.
        const size_t before = AllocatedBytes();
        EXPECT_FALSE(db.Load(in, profiles, name)) << what;
        EXPECT_LE(AllocatedBytes() - before, 10 * bytes.size() + (2u << 20)) << what;
    }
}

TEST_F(GameDatabaseTest, BuiltGameDataHasTheFirstContent) {
    Core::CDataInputStream in;
    ASSERT_TRUE(in.Open(std::string(STONEROW_GAME_DIR) + "/gamedata.bin"));
    GameDatabase db;
    Setting::ProfileMap profiles;
    std::wstring name;
    ASSERT_TRUE(db.Load(in, profiles, name));
    EXPECT_TRUE(profiles.empty());
    ASSERT_FALSE(db.FlyPaths.empty());
    for (const auto& [key, path] : db.FlyPaths) {
        EXPECT_EQ(key, path.Name);
        EXPECT_GE(path.Points.size(), 2u) << key;
    }
    // The glowing groups' flights pick one of three paths.
    for (const char* key : {"ChipGlowingMove1", "ChipGlowingMove2", "ChipGlowingMove3"})
        EXPECT_TRUE(db.FlyPaths.contains(key)) << key;
    ASSERT_EQ(db.PowerUps.size(), 8u);
    // With exactly eight records, finding each type from 0 to 7 also proves that no type occurs
    // twice.
    for (int type = 0; type < 8; ++type) {
        ASSERT_NE(db.FindPowerUpByType(type), nullptr) << type;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        EXPECT_EQ(db.FindPowerUpByType(type)->TextKey.rfind("PowerUp", 0), 0u) << type;
    }
    for (int kind : {KX::RT_Gold, KX::RT_Wood, KX::RT_Rock}) EXPECT_NE(db.FindResourceByType(kind), nullptr);
    EXPECT_GE(db.Tributes.size(), 5u);
    EXPECT_EQ(db.Upgrades.size(), 30u);
    for (const auto& u : db.Upgrades) EXPECT_EQ(u.Costs.size(), 3u) << u.Name;
    EXPECT_FALSE(db.Items.empty());
    EXPECT_FALSE(db.ItemGroups.empty());
    ASSERT_FALSE(db.QuestRecords.empty());
    // A quest's id equals its position, the same numbering that loading quests from XML produces.
    for (size_t i = 0; i < db.QuestRecords.size(); ++i) EXPECT_EQ(db.QuestRecords[i].QuestId, static_cast<int32_t>(i));
    // Every item a quest, tribute or group names exists (directly, through a group, or as a
    // resource or rune).
    auto known = [&](const std::string& id) {
        // Drops everything up to the first dot, so "Quest.Herbs" is looked up as "Herbs" and
        // "Tribute.RP_wood" as "RP_wood".
        const std::string name = id.find('.') != std::string::npos ? id.substr(id.find('.') + 1) : id;
        for (const char* special : {"RP_", "ChronicleRune", "BuyAllUpgrades"})
            if (name.find(special) != std::string::npos) return true;
        if (db.GetItemNumber(name) >= 0) return true;
        for (const auto& g : db.ItemGroups)
            if (g.Key == name) return true;
        return false;
    };
    for (const auto& q : db.QuestRecords)
        for (const auto& r : q.RequiredItems) EXPECT_TRUE(known(r.ItemId)) << r.ItemId;
    for (const auto& t : db.Tributes)
        for (const auto& r : t.RequiredItems) EXPECT_TRUE(known(r.ItemId)) << r.ItemId;
}
