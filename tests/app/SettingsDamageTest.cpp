// Damaged settings files: a block that does not end where the file ends, a wrong profile
// count, a cut current name, and values no profile can hold. Whatever whole profiles the file
// holds come back, with the current player among them, and the start keeps the file aside and
// tells the player; well-formed files, old ones included, load as they are.
#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "SettingTestUtil.h"
#include "TestPaths.h"
#include "app/DataStream.h"
#include "app/SettingsFile.h"
#include "core/StringUtils.h"
#include "media/TextDatabase.h"

namespace {

// Ann and then Bob added as the game adds players (Bob is the newer), Bob current.
std::string DamageTwoPlayersBlock(Setting::ProfileMap& made) {
    Setting s;
    s.AddUser(L"Ann", false);
    s.AddUser(L"Bob", false);
    s.Profiles[L"Bob"].CurrentLevel = 7;
    made = s.Profiles;
    Core::CDataOutputStream out;
    out.OpenMemory();
    out.WriteUInt32(Setting::kFileVersion);
    WriteProfileBlock(out, s.Profiles, L"Bob");
    return out.Bytes();
}

std::string DamageWithCount(std::string bytes, uint32_t count) {
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    return bytes;
}

ProfileReadResult DamageRead(const std::string& bytes, Setting::ProfileMap& profiles, std::wstring& current,
                             size_t tributes = 0) {
    Core::CDataInputStream in;
    in.OpenMemory(bytes);
    EXPECT_EQ(in.ReadUInt32(), Setting::kFileVersion);
    return ReadProfileBlock(in, profiles, current, ProfileLimits{tributes});
}

}  // namespace

class SettingsDamage : public PersistTest {};

// Every damage of the block's frame: the profiles come back whole, Bob stays the player.
TEST_F(SettingsDamage, AWrongCountOrAnEndElsewhereRecoversEveryWholeProfile) {
    Setting::ProfileMap made;
    const std::string good = DamageTwoPlayersBlock(made);
    struct Case {
        const char* what;
        std::string bytes;
        ProfileReadResult expected;
    };
    const Case cases[] = {
        {"the file as written", good, ProfileReadResult::Complete},
        {"a count of 0", DamageWithCount(good, 0), ProfileReadResult::Truncated},
        {"a count of 1", DamageWithCount(good, 1), ProfileReadResult::Truncated},
        {"a count of 3", DamageWithCount(good, 3), ProfileReadResult::Truncated},
        {"a count of 5000", DamageWithCount(good, 5000), ProfileReadResult::Truncated},
        {"bytes after the current name", good + std::string("\0\x01\x02", 3), ProfileReadResult::Truncated},
        {"the current name cut by two bytes", good.substr(0, good.size() - 2), ProfileReadResult::Truncated},
        {"the last 7 bytes cut (the whole name)", good.substr(0, good.size() - 7), ProfileReadResult::Truncated},
    };
    for (const Case& c : cases) {
        Setting::ProfileMap profiles{{L"Old", UserSetting{}}};
        std::wstring current = L"Old";
        EXPECT_EQ(DamageRead(c.bytes, profiles, current), c.expected) << c.what;
        EXPECT_EQ(profiles.size(), 2u) << c.what;
        EXPECT_TRUE(profiles.count(L"Ann") && profiles.at(L"Ann") == made.at(L"Ann")) << c.what;
        EXPECT_TRUE(profiles.count(L"Bob") && profiles.at(L"Bob") == made.at(L"Bob")) << c.what;
        EXPECT_EQ(current, L"Bob") << c.what;
    }
    // Cut inside the second record: the first comes back, and being the only one, is current.
    Setting::ProfileMap profiles;
    std::wstring current;
    EXPECT_EQ(DamageRead(good.substr(0, good.size() / 2 + 200), profiles, current), ProfileReadResult::Truncated);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(current, profiles.begin()->first);
}

// A profile's values out of any range it can hold are bounded, each with a line; the profile
// itself is kept, and the read counts as damage. Values at the ends of their ranges load.
TEST_F(SettingsDamage, ValuesNoProfileCanHoldAreBoundedWithALine) {
    struct Case {
        const char* what;
        void (*damage)(UserSetting&);
        bool bounded;
        void (*check)(const UserSetting&);
    };
    const Case cases[] = {
        {"a tribute count past the tributes", [](UserSetting& u) { u.TributesCount = 5000; }, true,
         [](const UserSetting& u) { EXPECT_EQ(u.TributesCount, 7); }},
        {"a negative tribute count", [](UserSetting& u) { u.TributesCount = -3; }, true,
         [](const UserSetting& u) { EXPECT_EQ(u.TributesCount, 0); }},
        {"negative gold", [](UserSetting& u) { u.Resources[KX::RT_Gold] = -5; }, true,
         [](const UserSetting& u) { EXPECT_EQ(u.Resources[KX::RT_Gold], 0); }},
        {"rock past the largest count (reads as negative)",
         [](UserSetting& u) { u.ResourcesAtLevelStart[KX::RT_Rock] = INT32_MIN; }, true,
         [](const UserSetting& u) { EXPECT_EQ(u.ResourcesAtLevelStart[KX::RT_Rock], 0); }},
        {"the last tribute and the largest gold",
         [](UserSetting& u) {
             u.TributesCount = 7;
             u.Resources[KX::RT_Gold] = INT32_MAX;
         },
         false,
         [](const UserSetting& u) {
             EXPECT_EQ(u.TributesCount, 7);
             EXPECT_EQ(u.Resources[KX::RT_Gold], INT32_MAX);
         }},
    };
    for (const Case& c : cases) {
        Setting s;
        s.AddUser(L"Ann", false);
        c.damage(s.Profiles[L"Ann"]);
        Core::CDataOutputStream out;
        out.OpenMemory();
        out.WriteUInt32(Setting::kFileVersion);
        WriteProfileBlock(out, s.Profiles, L"Ann");
        Setting::ProfileMap profiles;
        std::wstring current;
        ::testing::internal::CaptureStdout();
        const ProfileReadResult r = DamageRead(out.Bytes(), profiles, current, 8);
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, c.bounded ? ProfileReadResult::Bounded : ProfileReadResult::Complete) << c.what;
        EXPECT_EQ(log.find("Damaged") != std::string::npos, c.bounded) << c.what << ": " << log;
        ASSERT_EQ(profiles.count(L"Ann"), 1u) << c.what;
        EXPECT_EQ(current, L"Ann") << c.what;
        c.check(profiles.at(L"Ann"));
    }
}

// A file the game wrote before these checks existed (the fuzz corpus keeps one) loads whole.
TEST_F(SettingsDamage, AnOldSaveStillLoadsWhole) {
    const std::string path = std::string(STONEROW_TEST_DATA) + "/../fuzz/corpus/settings_reader/two_profiles";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    Setting& s = g_Setting();
    EXPECT_EQ(s.LoadProfiles(path, true), ProfileReadResult::Complete);
    EXPECT_EQ(s.Profiles.size(), 2u);
    EXPECT_EQ(s.CurrentUserName, L"Ann");
}

// At the start, a file whose count was read as 0: kept aside byte for byte, both players back,
// Bob still the player, and the notice says so; one player recovered reads "1 player".
TEST_F(SettingsDamage, TheStartKeepsTheFileAsideAndTellsWhoCameBack) {
    Setting::ProfileMap made;
    const std::string damaged = DamageWithCount(DamageTwoPlayersBlock(made), 0);
    WriteFile("Setting", damaged);
    Setting& s = g_Setting();
    s.LoadFrom(Path("no-gamedata.bin"), Path("Setting"));
    EXPECT_EQ(s.Profiles.count(L"Ann"), 1u);
    EXPECT_EQ(s.Profiles.count(L"Bob"), 1u);
    EXPECT_EQ(s.CurrentUserName, L"Bob");
    EXPECT_EQ(s.User().CurrentLevel, 7);
    std::filesystem::path kept;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        if (entry.path().filename().string().rfind("Setting.damaged-", 0) == 0) kept = entry.path();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(ReadFile(kept.filename().string()), damaged);
    Core::LoadTextList(std::string(STONEROW_GAME_DIR) + "/");
    std::string notice = s.TakeDamagedSaveNotice();
    EXPECT_NE(notice.find("2 players"), std::string::npos) << notice;
    // The path is cut into lines the notice's box can hold, and nothing else changes in it.
    EXPECT_NE(Core::StringReplaceAll(notice, "\n", "").find(kept.string()), std::string::npos) << notice;
    EXPECT_NE(notice.find('\n'), std::string::npos) << notice;
    size_t start = 0;
    for (size_t end = notice.find('\n'); end != std::string::npos; end = notice.find('\n', start)) {
        const std::string line = notice.substr(start, end - start);
        EXPECT_TRUE(line.back() == '/' || line.back() == '-' || line.size() <= 30) << line;
        start = end + 1;
    }

    // Cut inside the second record: one player comes back, told in the singular.
    WriteFile("Setting", damaged.substr(0, damaged.size() / 2 + 200));
    s.LoadFrom(Path("no-gamedata.bin"), Path("Setting"));
    notice = s.TakeDamagedSaveNotice();
    EXPECT_NE(notice.find("1 player before the damage was recovered"), std::string::npos) << notice;
}

// A gain never wraps a resource count: it stops at the largest count (and a payment at the
// smallest).
TEST(ResourceCounts, AGainStopsAtTheLargestCount) {
    UserSetting u;
    u.Resources = {INT32_MAX - 10, INT32_MIN + 10, 5};
    EXPECT_TRUE(u.AddToResource(KX::RT_Gold, 500));
    EXPECT_EQ(u.Resource(KX::RT_Gold), INT32_MAX);
    EXPECT_TRUE(u.AddToResource(KX::RT_Gold, INT32_MAX));
    EXPECT_EQ(u.Resource(KX::RT_Gold), INT32_MAX);
    EXPECT_TRUE(u.AddToResource(KX::RT_Wood, -500));
    EXPECT_EQ(u.Resource(KX::RT_Wood), INT32_MIN);
    EXPECT_TRUE(u.AddToResource(KX::RT_Rock, -8));
    EXPECT_EQ(u.Resource(KX::RT_Rock), -3);
    EXPECT_TRUE(u.AddToResource(KX::RT_Rock, 499));
    EXPECT_EQ(u.Resource(KX::RT_Rock), 496);
}
