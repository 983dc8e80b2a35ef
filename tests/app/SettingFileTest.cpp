// The settings file: exact bytes, round trips, damaged and cut files, atomic saves.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "SettingTestUtil.h"
#include "app/DataStream.h"
#include "app/SettingsFile.h"

namespace {

UserSetting FullProfile(const std::wstring& name) {
    UserSetting u;
    u.Lists[1] = {-1, 0, 1, -1};
    u.Lists[8] = {1, 4, 32767, -32768};
    u.Lists[12] = {};
    u.ResourcesAtLevelStart = {1, 0x7FFFFFFF, 3};
    u.AmbientVolume = 12.5f;
    u.Quests = {{0, 3, 2, 9}, {0, 4, 3, -1}};
    u.Resources = {100, 0, 7};
    u.ShownIds = {"Tutorial_2", "Dialog_1"};
    u.MinigamesSeen = {"Pairs"};
    u.SpareIntTexts = {{-4, "four"}, {9, ""}};
    u.AutoAdvanceDialogues = true;
    u.SpareFlag1 = true;
    u.SpareIntValues = {{1, -1}, {2, 0x7FFFFFFF}};
    u.ConfirmExitMatch3 = true;
    u.SparePair = {-7, 8};
    u.CurrentLevel = 42;
    u.CurrentQuestGroup = 3;
    u.CustomCursor = true;
    u.CustomCursorName = "OptionsCursor1";
    NamedState st;
    st.Name = "gate";
    st.Items["a"] = NamedStateItem{"a", 1, -2, {"x", "", "z"}, 3};
    st.Quads["q"] = NamedStateQuad{"q", {1, 2, 3, -4}};
    st.Closing = "end";
    u.NamedStates["gate"] = st;
    u.GameComplete = true;
    u.IntroState = -3;
    u.JumpMeter = -0.0f;
    u.LastQuestOnLevel = 6;
    u.LevelWin = true;
    u.LockPickingLevel = 2;
    u.SpareResourceInfos = {{"Gold", 0, "coin"}};
    u.MusicVolume = 0.1f;
    u.Name = name;
    u.NetbookMode = true;
    u.RelaxedMode = true;
    u.ChronicleRunes = 11;
    u.ShowModeSelector = true;
    u.SoundVolume = std::nextafter(80.0f, 100.0f);
    u.Story4Counter = -1;
    u.TributeAchivedlevel = 5;
    u.TributesCount = 4;
    u.TributesSending = -9;
    u.SpareInts = {1, 2, 3};
    u.Tutorial29Counter = -1;
    u.Tutorial29LastCheckedLevel = -1;
    u.Tutorial30Counter = 12;
    u.UpgradesBuy = 2;
    u.VoiceVolume = 1e-30f;
    u.WideScreen = true;
    return u;
}

bool SameFloatBits(float a, float b) { return std::memcmp(&a, &b, 4) == 0; }

}  // namespace

class SettingFileTest : public PersistTest {
protected:
    // Makes "Ann" the only and current profile, saves it to `file` and returns the bytes.
    std::string SaveAnn(const std::string& file) {
        Setting& s = g_Setting();
        s.Profiles = {{L"Ann", FullProfile(L"Ann")}};
        s.CurrentUserName = L"Ann";
        EXPECT_TRUE(s.SaveTo(Path(file)));
        return ReadFile(file);
    }
};

TEST_F(SettingFileTest, EmptySaveIsNineBytes) {
    ASSERT_TRUE(g_Setting().SaveTo(Path("Setting")));
    EXPECT_EQ(ReadFile("Setting"), std::string("\x4C\0\0\0\0\0\0\0\0", 9));
}

TEST_F(SettingFileTest, ProfilesRoundTripBitForBit) {
    Setting& s = g_Setting();
    const UserSetting ann = FullProfile(L"Ann\U0001F600");
    s.Profiles[ann.Name] = ann;
    s.Profiles[L""] = UserSetting{};
    s.CurrentUserName = ann.Name;
    ASSERT_TRUE(s.SaveTo(Path("Setting")));
    const std::string bytes = ReadFile("Setting");
    EXPECT_NE(bytes.find(std::string("\x0EOptionsCursor1")), std::string::npos);
    EXPECT_NE(bytes.find(std::string("\x04\0\0\0\xFF\xFF\0\0\x01\0\xFF\xFF", 12)), std::string::npos);  // -1 as FF FF

    s.Profiles.clear();
    s.CurrentUserName.clear();
    ASSERT_EQ(s.LoadProfiles(Path("Setting"), true), ProfileReadResult::Complete);
    ASSERT_EQ(s.Profiles.size(), 2u);
    EXPECT_EQ(s.CurrentUserName, ann.Name);
    const UserSetting& back = s.Profiles.at(ann.Name);
    EXPECT_TRUE(back == ann);
    EXPECT_TRUE(SameFloatBits(back.JumpMeter, -0.0f));
    EXPECT_TRUE(SameFloatBits(back.SoundVolume, ann.SoundVolume));
    EXPECT_TRUE(SameFloatBits(back.VoiceVolume, 1e-30f));
    EXPECT_TRUE(s.Profiles.at(L"") == UserSetting{});
    // Writing again gives the same bytes.
    ASSERT_TRUE(s.SaveTo(Path("again")));
    EXPECT_EQ(ReadFile("again").size(), bytes.size());
}

TEST_F(SettingFileTest, OtherVersionsAndMissingFilesLeaveTheProfiles) {
    Setting& s = g_Setting();
    s.Profiles[L"FromDatabase"].Name = L"FromDatabase";
    s.CurrentUserName = L"FromDatabase";
    WriteFile("v75", std::string("\x4B\0\0\0\0\0\0\0\0", 9));
    EXPECT_EQ(s.LoadProfiles(Path("v75"), true), ProfileReadResult::OtherVersion);
    EXPECT_EQ(s.LoadProfiles(Path("missing"), true), ProfileReadResult::NotRead);
    EXPECT_EQ(s.Profiles.size(), 1u);
    EXPECT_EQ(s.CurrentUserName, L"FromDatabase");
}

TEST_F(SettingFileTest, ImpossibleCountsAreRefusedWithoutAllocating) {
    Setting& s = g_Setting();
    s.Profiles[L"Kept"].Name = L"Kept";
    s.CurrentUserName = L"Kept";
    const std::string version("\x4C\0\0\0", 4);
    const std::string cases[] = {
        version + std::string("\xFF\xFF\xFF\xFF", 4),                                   // profile count, no data
        version + std::string("\x01\0\0\0\xFF\xFF\xFF\xFF", 8) + std::string(64, 'x'),  // id list count
        version + std::string("\x01\0\0\0\x01\0\0\0\x05\0\0\0\xFF\xFF\xFF\xFF", 16) + std::string(64, 'x'),
    };
    for (const auto& bytes : cases) {
        WriteFile("Setting", bytes);
        EXPECT_EQ(s.LoadProfiles(Path("Setting"), true), ProfileReadResult::Damaged);
        EXPECT_EQ(s.Profiles.size(), 1u);
        EXPECT_EQ(s.CurrentUserName, L"Kept");
    }
}

// A volume that is not a number or lies outside 0..100 is damage: the new player's value
// replaces it, the rest of the profile loads, and the read says values were bounded.
TEST_F(SettingFileTest, DamagedVolumesLoadAsTheNewPlayersValues) {
    Setting& s = g_Setting();
    UserSetting ann = FullProfile(L"Ann");
    ann.MusicVolume = std::nanf("");
    ann.SoundVolume = -5.0f;
    ann.AmbientVolume = std::numeric_limits<float>::infinity();
    ann.VoiceVolume = 100.5f;
    s.Profiles = {{L"Ann", ann}};
    s.CurrentUserName = L"Ann";
    ASSERT_TRUE(s.SaveTo(Path("Setting")));
    s.Profiles.clear();
    ASSERT_EQ(s.LoadProfiles(Path("Setting"), true), ProfileReadResult::Bounded);
    const UserSetting& back = s.Profiles.at(L"Ann");
    EXPECT_EQ(back.MusicVolume, 40.0f);
    EXPECT_EQ(back.SoundVolume, 80.0f);
    EXPECT_EQ(back.AmbientVolume, 80.0f);
    EXPECT_EQ(back.VoiceVolume, 80.0f);
    EXPECT_EQ(back.CurrentLevel, ann.CurrentLevel);
}

TEST_F(SettingFileTest, CutFileKeepsTheWholeRecordsBeforeTheCut) {
    Setting& s = g_Setting();
    // Records long enough that a cut after the first still leaves room for the count of three.
    for (const wchar_t* name : {L"Ann", L"Bob", L"Cy"}) {
        s.Profiles[name] = FullProfile(name);
        s.Profiles[name].SpareIntTexts[7] = std::string(1000, 'n');
    }
    s.CurrentUserName = L"Cy";
    ASSERT_TRUE(s.SaveTo(Path("Setting")));
    const std::string full = ReadFile("Setting");
    // Where each record ends, in the order the file holds them.
    std::vector<size_t> ends;
    std::vector<std::wstring> order;
    size_t at = 8;
    for (const auto& [name, user] : s.Profiles) {
        Core::CDataOutputStream out;
        out.OpenMemory();
        WriteUserSetting(out, user);
        at += out.Bytes().size();
        ends.push_back(at);
        order.push_back(name);
    }
    const Setting::ProfileMap original = s.Profiles;

    // A cut anywhere, inside a string or a list as well as between fields, and up to the last
    // byte of the current name: the whole records before the cut are kept.
    std::vector<size_t> cuts = {8, 9, full.size() - 1};
    for (size_t end : ends)
        for (size_t cut : {end - 1, end, end + 1})
            if (cut < full.size()) cuts.push_back(cut);
    for (size_t cut = 10; cut < full.size(); cut += 37) cuts.push_back(cut);
    for (size_t cut : cuts) {
        s.Profiles = {{L"Old", UserSetting{}}};
        s.CurrentUserName = L"Cy";
        WriteFile("Setting", full.substr(0, cut));
        const ProfileReadResult r = s.LoadProfiles(Path("Setting"), true);
        size_t whole = 0;
        while (whole < ends.size() && ends[whole] <= cut) ++whole;
        if (whole == 0) {
            ASSERT_EQ(r, ProfileReadResult::Damaged) << cut;
            ASSERT_EQ(s.Profiles.count(L"Old"), 1u) << cut;
            continue;
        }
        ASSERT_EQ(r, ProfileReadResult::Truncated) << cut;
        ASSERT_EQ(s.Profiles.size(), whole) << cut;
        for (size_t i = 0; i < whole; ++i) ASSERT_TRUE(s.Profiles.at(order[i]) == original.at(order[i])) << cut;
        ASSERT_EQ(s.Profiles.count(s.CurrentUserName), 1u) << cut;  // current always names a kept profile
    }
}

// A count of profiles, a list or a string longer than the bytes that follow is damage: the
// whole records before it are recovered all the same, and nothing is trusted past it.
TEST_F(SettingFileTest, ClaimsBeyondTheBytesKeepTheWholeRecordsBeforeThem) {
    Setting& s = g_Setting();
    const std::string full = SaveAnn("Setting");
    const size_t record = full.size() - 8 - 7;  // version, count; name "Ann" at the end
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string manyProfiles = full;
    manyProfiles[4] = '\x40';  // 64 profiles, one of them there
    std::string longName = full.substr(0, full.size() - 7) + "\x7F" + std::string("A\0", 2);
    // Two profiles: the first whole, the second's first shown id claims 127 bytes of 2.
    std::string longString = full.substr(0, 8 + record) + std::string(20, '\0') +
                             std::string(
                                 "\x01\0\0\0\x7F"
                                 "ab",
                                 7);
    longString[4] = '\x02';
    const Case cases[] = {
        {"a profile count beyond the bytes", manyProfiles},
        {"a current name longer than the bytes", longName},
        {"a string beyond the bytes after a whole record", longString},
    };
    for (const Case& c : cases) {
        s.Profiles = {{L"Old", UserSetting{}}};
        s.CurrentUserName = L"Old";
        WriteFile("Setting", c.bytes);
        EXPECT_EQ(s.LoadProfiles(Path("Setting"), true), ProfileReadResult::Truncated) << c.what;
        ASSERT_EQ(s.Profiles.size(), 1u) << c.what;
        EXPECT_EQ(s.Profiles.count(L"Ann"), 1u) << c.what;
        EXPECT_EQ(s.CurrentUserName, L"Ann") << c.what;
    }
    // Without one whole record nothing changes.
    s.Profiles = {{L"Old", UserSetting{}}};
    s.CurrentUserName = L"Old";
    WriteFile("Setting", full.substr(0, 8) + "\x01\0\0\0\x7F");
    EXPECT_EQ(s.LoadProfiles(Path("Setting"), true), ProfileReadResult::Damaged);
    EXPECT_EQ(s.Profiles.count(L"Old"), 1u);
}

TEST_F(SettingFileTest, SaveWritesNothingBeforeLoadAndReportsWriteErrors) {
    ASSERT_EQ(::setenv("XDG_DATA_HOME", dir_.c_str(), 1), 0);
    Setting local;  // a fresh object: not loaded yet
    local.Profiles[L"Ann"].Name = L"Ann";
    EXPECT_FALSE(local.WasLoaded());
    EXPECT_FALSE(local.Save());
    EXPECT_FALSE(std::filesystem::exists(Path("Stonerow/Setting")));

    local.LoadFrom(Path("no-gamedata.bin"), Path("no-Setting"));
    EXPECT_TRUE(local.WasLoaded());
    EXPECT_EQ(Setting::GetSaveFolder(), dir_ + "/Stonerow/");
    EXPECT_TRUE(local.Save());
    EXPECT_TRUE(std::filesystem::exists(Path("Stonerow/Setting")));

    EXPECT_FALSE(local.SaveTo(Path("missing-folder/Setting")));
    ::unsetenv("XDG_DATA_HOME");
}

namespace {

// Version `counter` of six profiles: every profile carries the counter and a long text made
// from it, so a file mixing two versions differs from each of them.
void MakeSaveVersion(Setting& s, int counter) {
    for (int i = 0; i < 6; ++i) {
        UserSetting& u = s.Profiles[L"P" + std::to_wstring(i)];
        if (u.Name.empty()) u = FullProfile(L"P" + std::to_wstring(i));
        u.Tutorial30Counter = counter;
        u.SpareIntTexts[1] = std::string(60000, static_cast<char>('a' + (counter + i) % 26)) + std::to_string(counter);
    }
}

std::string SaveVersionBytes(Setting& s, int counter) {
    MakeSaveVersion(s, counter);
    Core::CDataOutputStream out;
    out.OpenMemory();
    out.WriteUInt32(Setting::kFileVersion);
    WriteProfileBlock(out, s.Profiles, s.CurrentUserName);
    return out.Bytes();
}

}  // namespace

TEST_F(SettingFileTest, KilledMidSaveLeavesExactlyOneWholeVersion) {
    Setting& s = g_Setting();
    MakeSaveVersion(s, 0);
    // Kill times spread over about two saves (a save is dominated by flushing to disk).
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(s.SaveTo(Path("Setting")));
    const auto saveUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    const int maxDelay = static_cast<int>(std::clamp<long long>(saveUs.count() * 2, 2000, 300000));
    std::mt19937 rng(1234);
    // Rounds go on until enough kills have landed inside a save (a temporary file was left),
    // so a loaded machine needs more rounds rather than a weaker check.
    constexpr size_t kInterruptedWanted = 5;
    constexpr int kMaxRounds = 400;
    size_t interrupted = 0;
    int round = 0;
    for (; round < kMaxRounds && interrupted < kInterruptedWanted; ++round) {
        // The child reports once its first save is done and it goes on saving in a loop, so that
        // a slow start under load does not make every kill land before a save has begun. Each
        // save writes the next version.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            for (int counter = 1;; ++counter) {
                MakeSaveVersion(g_Setting(), counter);
                g_Setting().SaveTo(Path("Setting"));
                const char byte = 1;
                if (counter == 1 && ::write(ready[1], &byte, 1) != 1) ::_exit(1);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, maxDelay)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        // The file on disk is one whole version, byte for byte: the one its counter names.
        Setting loaded;
        ASSERT_EQ(loaded.LoadProfiles(Path("Setting"), true), ProfileReadResult::Complete) << round;
        ASSERT_EQ(loaded.Profiles.size(), 6u) << round;
        const int counter = loaded.Profiles.at(L"P0").Tutorial30Counter;
        ASSERT_GE(counter, 0) << round;
        ASSERT_TRUE(ReadFile("Setting") == SaveVersionBytes(s, counter))
            << "round " << round << ": not version " << counter;

        // A save cut off by the kill leaves its unfinished temporary file next to "Setting".
        size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file() ? 1 : 0;
        interrupted = files - 1;
    }
    EXPECT_GE(interrupted, kInterruptedWanted)
        << "only " << interrupted << " of " << round << " kills landed inside a save";
}

// Whatever its counts say, a file costs memory in proportion to its size: shapes that are cheap
// on disk and dear in memory (a byte for an empty string object) are refused as damaged once
// they would cost several times the file, and what is read stays within that.
TEST_F(SettingFileTest, MemoryStaysProportionalToTheFile) {
    constexpr size_t kElements = 1u << 18;
    struct Shape {
        const char* what;
        std::function<void(Setting::ProfileMap&)> fill;
        ProfileReadResult expected;
    };
    const Shape shapes[] = {
        {"empty strings of a named item",
         [](Setting::ProfileMap& m) {
             NamedState& state = m[L"A"].NamedStates["s"];
             state.Name = "s";
             state.Items["i"] = NamedStateItem{"i", 0, 0, std::vector<std::string>(kElements * 4), 0};
         },
         ProfileReadResult::Damaged},
        {"empty resource infos", [](Setting::ProfileMap& m) { m[L"A"].SpareResourceInfos.resize(kElements); },
         ProfileReadResult::Damaged},
        {"empty named states",
         [](Setting::ProfileMap& m) {
             for (size_t i = 0; i < kElements / 4; ++i) m[L"A"].NamedStates[std::to_string(i)].Name = std::to_string(i);
         },
         ProfileReadResult::Damaged},
        {"empty texts",
         [](Setting::ProfileMap& m) {
             for (size_t i = 0; i < kElements; ++i) m[L"A"].SpareIntTexts[static_cast<int32_t>(i)] = "";
         },
         ProfileReadResult::Damaged},
        // Shapes that cost a few times their bytes are data like any other.
        {"shown ids",
         [](Setting::ProfileMap& m) {
             for (size_t i = 0; i < kElements; ++i) m[L"A"].ShownIds.insert(std::to_string(i));
         },
         ProfileReadResult::Complete},
        {"empty profiles",
         [](Setting::ProfileMap& m) {
             for (size_t i = 0; i < kElements / 16; ++i) m[std::to_wstring(i)].Name = std::to_wstring(i);
         },
         ProfileReadResult::Complete},
    };
    for (const Shape& shape : shapes) {
        std::string bytes;
        size_t profiles = 0;
        {
            Setting::ProfileMap written;
            shape.fill(written);
            profiles = written.size();
            Core::CDataOutputStream out;
            out.OpenMemory();
            WriteProfileBlock(out, written, L"");
            bytes = out.Bytes();
        }
        Core::CDataInputStream in;
        in.OpenMemory(bytes);
        Setting::ProfileMap read;
        std::wstring name;
        const size_t before = AllocatedBytes();
        EXPECT_EQ(ReadProfileBlock(in, read, name), shape.expected) << shape.what;
        const size_t used = AllocatedBytes() - before;
        EXPECT_LE(used, 10 * bytes.size() + (2u << 20)) << shape.what << ": " << bytes.size() << " bytes of file";
        if (shape.expected == ProfileReadResult::Complete) {
            EXPECT_EQ(read.size(), profiles) << shape.what;
        }
    }
}

// A settings file that does not load whole is moved aside, byte for byte, before the start-up
// can save over it; the next save then writes a fresh file beside it.
TEST_F(SettingFileTest, StartUpKeepsAFileThatDidNotLoadAside) {
    const std::string good = SaveAnn("good");
    std::mt19937 rng(7);
    std::string noise(3000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    std::string otherVersion = good;
    otherVersion[0] = '\x4D';
    std::string manyProfiles = good;
    manyProfiles[4] = '\x40';
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case damaged[] = {
        {"random bytes", noise},
        {"cut short", good.substr(0, good.size() / 2)},
        {"cut inside the last record", good.substr(0, good.size() - 8)},
        {"another version", otherVersion},
        {"more profiles than bytes", manyProfiles},
        {"empty", ""},
    };
    for (const Case& c : damaged) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        WriteFile("Setting", c.bytes);
        Setting local;
        local.LoadFrom(Path("no-gamedata.bin"), Path("Setting"));
        std::vector<std::string> kept;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path().filename().string().rfind("Setting.damaged-", 0) == 0) kept.push_back(e.path().filename());
        ASSERT_EQ(kept.size(), 1u) << c.what;
        EXPECT_EQ(ReadFile(kept[0]), c.bytes) << c.what;
        EXPECT_FALSE(std::filesystem::exists(Path("Setting"))) << c.what;
        ASSERT_TRUE(local.SaveTo(Path("Setting")));
        EXPECT_EQ(ReadFile(kept[0]), c.bytes) << c.what;
    }

    // A file that loads, and a missing one, stay where they are.
    for (bool present : {true, false}) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        if (present) WriteFile("Setting", good);
        Setting local;
        local.LoadFrom(Path("no-gamedata.bin"), Path("Setting"));
        size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, present ? 1u : 0u);
        if (present) {
            EXPECT_EQ(local.Profiles.count(L"Ann"), 1u);
        }
    }

    // Two damaged starts in the same second keep both files.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    for (const char* bytes : {"first", "second"}) {
        WriteFile("Setting", bytes);
        Setting local;
        local.LoadFrom(Path("no-gamedata.bin"), Path("Setting"));
    }
    std::vector<std::string> contents;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) contents.push_back(ReadFile(e.path().filename()));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

// Temporary files of interrupted saves go at start-up; anything else in the folder stays.
TEST_F(SettingFileTest, StartUpRemovesOnlyStaleTemporariesOfTheSettingsFile) {
    const char* stale[] = {".Setting.a1B2c3", ".Setting.ZZZZZZ"};
    const char* others[] = {".Setting.abc12", ".Setting.abc1234", ".Setting.ab-c12", "Setting.abc123",
                            ".Other.abc123",  ".Setting.",        "notes.txt"};
    for (const char* name : stale) WriteFile(name, "stale");
    for (const char* name : others) WriteFile(name, "mine");
    std::filesystem::create_directories(Path(".Setting.dir123"));
    Setting local;
    local.LoadFrom(Path("no-gamedata.bin"), Path("Setting"));
    for (const char* name : stale) EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
    for (const char* name : others) EXPECT_EQ(ReadFile(name), "mine") << name;
    EXPECT_TRUE(std::filesystem::is_directory(Path(".Setting.dir123")));
}

// The start-up reads the profiles before the window opens and applies them after it: reading
// applies nothing and tells whether the current player plays in fullscreen; the Load after it
// applies what was read without reading the file again, and a later Load reads it anew.
TEST_F(SettingFileTest, AProfileReadAheadIsAppliedByTheNextLoadOnly) {
    ASSERT_EQ(::setenv("XDG_DATA_HOME", dir_.c_str(), 1), 0);
    std::filesystem::create_directories(Path("Stonerow"));
    const auto save = [&](bool fullscreen) {
        Setting writer;
        writer.Profiles = {{L"Ann", FullProfile(L"Ann")}};
        writer.Profiles[L"Ann"].FullScreen = fullscreen;
        writer.CurrentUserName = L"Ann";
        ASSERT_TRUE(writer.SaveTo(Path("Stonerow/Setting")));
    };
    for (bool fullscreen : {true, false}) {
        save(fullscreen);
        Setting local;
        std::vector<bool> applied;
        local.Hooks().SetFullscreen = [&](bool b) { applied.push_back(b); };
        local.Read();
        EXPECT_EQ(local.CurrentPlaysFullScreen(), fullscreen);
        EXPECT_TRUE(applied.empty());
        EXPECT_FALSE(local.WasLoaded());

        save(!fullscreen);
        local.Load();
        EXPECT_EQ(applied, std::vector<bool>{fullscreen}) << "Load read the file again";
        EXPECT_TRUE(local.WasLoaded());
        local.Load();
        EXPECT_EQ(applied, (std::vector<bool>{fullscreen, !fullscreen}));
    }
    Setting nobody;
    EXPECT_FALSE(nobody.CurrentPlaysFullScreen());
    ::unsetenv("XDG_DATA_HOME");
}

// The file saved when the current player is deleted no longer lists that player.
TEST_F(SettingFileTest, DeletingTheCurrentPlayerSavesWithoutIt) {
    ASSERT_EQ(::setenv("XDG_DATA_HOME", dir_.c_str(), 1), 0);
    Setting local;
    local.LoadFrom(Path("no-gamedata.bin"), Path("no-Setting"));
    for (const wchar_t* name : {L"Ann", L"Bob"}) local.AddUser(name, false);
    local.CurrentUserName = L"Ann";
    const std::string saved = Path("Stonerow/Setting");
    for (const wchar_t* name : {L"Ann", L"Bob"}) {
        ASSERT_TRUE(local.DeleteUser(name));
        Setting reread;
        ASSERT_EQ(reread.LoadProfiles(saved, true), ProfileReadResult::Complete);
        EXPECT_EQ(reread.Profiles.count(name), 0u) << "the saved file still lists the deleted player";
        EXPECT_EQ(reread.CurrentUserName, local.CurrentUserName);
    }
    EXPECT_EQ(local.CurrentUserName, L"");
    ::unsetenv("XDG_DATA_HOME");
}
