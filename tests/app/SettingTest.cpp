// Profile management and queries of the settings object.
#include <algorithm>

#include "SettingTestUtil.h"
#include "app/Globals.h"
#include "app/ProfileListOrder.h"
#include "app/QuestsData.h"
#include "core/Node.h"
#include "core/Random.h"

namespace {

// QuestId comes from the table's size before the push, so ids match positions: the first call on
// an empty table gives 0, the next gives 1. The items are moved out of the by-value parameter.
void AddQuestRecord(int32_t group, std::vector<QuestRequiredItem> items) {
    auto& q = g_GameDatabase().QuestRecords;
    QuestRecord r;
    r.QuestId = static_cast<int32_t>(q.size());
    r.GroupId = group;
    r.RequiredItems = std::move(items);
    q.push_back(r);
}

}  // namespace

// The settings object and the game database are shared by the whole process. PersistTest clears
// both before each test, so a test starts with no profiles and an empty current name, and has to
// fill any tables it relies on.
class SettingTest : public PersistTest {};

TEST_F(SettingTest, AddUserCreatesANewGameAndKeepsTheCurrentProfile) {
    Setting& s = g_Setting();
    // The tables are filled before AddUser, because a new profile is built against them: list 6 is
    // expected below with eight entries of -1, and Quests with one entry for each record added
    // here.
    g_GameDatabase().PowerUps.resize(8);
    AddQuestRecord(0, {{"Apple", 2}, {"Herbs", 3}});
    AddQuestRecord(1, {});
    s.Profiles[L"Bob"].Name = L"Bob";
    s.CurrentUserName = L"Bob";

    // With false as the second argument the profile is made but not selected, so Bob stays
    // current.
    EXPECT_TRUE(s.AddUser(L"Ann", false));
    EXPECT_EQ(s.CurrentUserName, L"Bob");
    const UserSetting& a = s.Profiles.at(L"Ann");
    EXPECT_EQ(a.Name, L"Ann");
    EXPECT_EQ(a.SoundVolume, 80);
    EXPECT_EQ(a.AmbientVolume, 80);
    EXPECT_EQ(a.VoiceVolume, 80);
    EXPECT_EQ(a.MusicVolume, 40);
    EXPECT_EQ(a.CustomCursorName, "OptionsCursor1");
    EXPECT_TRUE(a.CustomCursor && a.FullScreen && a.EnableTutorial && a.AutoAdvanceDialogues && a.RelaxedMode &&
                a.ShowModeSelector && a.ConfirmExitMatch3 && a.ConfirmQuitGame);
    EXPECT_FALSE(a.GameComplete);
    EXPECT_EQ(a.CurrentLevel, 1);
    EXPECT_EQ(a.JumpMeter, 100);
    EXPECT_EQ(a.TributesCount, 4);
    for (int32_t v : {a.Story4Counter, a.Tutorial29Counter, a.Tutorial29LastCheckedLevel, a.Tutorial30Counter})
        EXPECT_EQ(v, -1);
    // Of the 30 upgrade entries, four start at 0 and the rest at -1.
    std::vector<int16_t> upgrades(30, -1);
    for (int i : {5, 8, 17, 22}) upgrades[static_cast<size_t>(i)] = 0;
    EXPECT_EQ(a.Lists.at(1), upgrades);
    const std::vector<int16_t> b = a.Lists.at(8);
    // This has to be an ASSERT: with a shorter list, begin() + 7 in the next check could run past
    // the end.
    ASSERT_EQ(b.size(), 100u);
    // These entries are the level backgrounds, with level n at index n - 1. Level 3 reads index 2
    // and gets 4, while the 0 at index 6 leaves level 7 to be drawn at random, as the level query
    // test below shows.
    EXPECT_EQ(std::vector<int16_t>(b.begin(), b.begin() + 7), (std::vector<int16_t>{1, 1, 4, 4, 2, 1, 0}));
    EXPECT_EQ(a.Lists.at(11), std::vector<int16_t>(8, 0));
    EXPECT_EQ(a.Lists.at(13), std::vector<int16_t>(41, 0));
    EXPECT_EQ(a.Lists.at(5), std::vector<int16_t>(5, 1));
    EXPECT_EQ(a.Lists.at(6), std::vector<int16_t>(8, -1));
    EXPECT_EQ(a.Resources.size(), 3u);
    EXPECT_EQ(a.ResourcesAtLevelStart.size(), 3u);
    // The last number is the total of the quest's required items: 2 + 3 = 5 for the first, 0 for
    // the one without requirements.
    EXPECT_EQ(a.Quests, (std::vector<QuestProgress>{{0, 0, 0, 5}, {0, 1, 0, 0}}));

    EXPECT_FALSE(s.AddUser(L"Ann", false));
    EXPECT_FALSE(s.AddUser(L"", false));
    EXPECT_FALSE(s.AddUser(L"Ann", true));  // existing: changes to it
    // The false above means only that no profile was made; the switch from Bob to Ann still took
    // place.
    EXPECT_EQ(s.CurrentUserName, L"Ann");
}

TEST_F(SettingTest, ResetKeepsProgressThatIsNotPartOfANewGame) {
    Setting& s = g_Setting();
    // The results are read through this same reference, so the reset has to change the map's entry
    // in place. Erasing and re-adding the profile would leave u dangling.
    UserSetting& u = s.Profiles[L"Ann"];
    // One count more than the three resource kinds: the reset keeps the first three values and
    // drops the 8.
    u.Resources = {5, 6, 7, 8};
    u.Lists[7] = {11, 12};
    // A list that is too short keeps what it has and is filled up with new-game values, so index 0
    // stays 1 and index 2 becomes -1.
    u.Lists[1] = {1, 1};
    u.ShownIds = {"Tutorial_2"};
    u.WideScreen = true;
    s.CurrentTutorials = {"Tutorial_3"};
    s.ResetUser(L"Ann");
    EXPECT_EQ(u.Resources, (std::vector<int32_t>{5, 6, 7}));
    EXPECT_EQ(u.Lists.at(7), (std::vector<int16_t>{11, 12}));
    EXPECT_EQ(u.Lists.at(1)[0], 1);
    EXPECT_EQ(u.Lists.at(1)[2], -1);
    EXPECT_EQ(u.ShownIds.count("Tutorial_2"), 1u);
    EXPECT_TRUE(u.WideScreen);
    // The running tutorials belong to the settings object and are dropped, whereas the ids already
    // shown belong to the profile and survive.
    EXPECT_TRUE(s.CurrentTutorials.empty());
}

TEST_F(SettingTest, UpgradesAreBoughtOnce) {
    Setting& s = g_Setting();
    g_GameDatabase().PowerUps.resize(8);
    // The current name is empty here, so User() returns this unnamed profile. Resetting it creates
    // the lists that the at() calls below need; without them at() would throw.
    s.ResetUser(L"");
    s.SetUpgradeBought(15, true);
    s.SetUpgradeBought(15, true);
    // Buying twice still stores the id once.
    EXPECT_EQ(s.User().Lists.at(2), std::vector<int16_t>{15});
    // Upgrades 13, 14 and 15 go with charge entries 1, 2 and 3, that is, the id minus 12. Buying
    // 15 turns entry 3 from -1 into -2.
    EXPECT_EQ(s.User().Lists.at(6), (std::vector<int16_t>{-1, -1, -1, -2, -1, -1, -1, -1}));
    EXPECT_TRUE(s.IsUpgradeBought(15));
    s.SetUpgradeBought(15, false);
    EXPECT_TRUE(s.User().Lists.at(2).empty());
    // Taking the upgrade back removes its id from list 2 but does not undo the charge entry, which
    // stays at -2.
    EXPECT_EQ(s.User().Lists.at(6)[3], -2);
    // A shrine whose power-up a level has unlocked already leaves its charge as it is.
    s.User().Lists.at(6)[1] = 0;
    // Neither 0 nor 400 is the starting -1, so buying 13 and 14 below must leave both entries
    // alone.
    s.User().Lists.at(6)[2] = 400;
    s.SetUpgradeBought(13, true);
    s.SetUpgradeBought(14, true);
    EXPECT_EQ(s.User().Lists.at(6)[1], 0);
    EXPECT_EQ(s.User().Lists.at(6)[2], 400);
    // A profile without power-up charges: the index is checked, not written past the list.
    s.Profiles[L"Bare"];
    s.CurrentUserName = L"Bare";
    // By the same rule 19 would use entry 7, which this profile's empty list lacks. The purchase
    // must still be recorded.
    s.SetUpgradeBought(19, true);
    EXPECT_TRUE(s.IsUpgradeBought(19));
    // Read with [] because this profile was never reset and may have no list 6 at all, in which
    // case at() would throw.
    EXPECT_TRUE(s.User().Lists[6].empty());
}

// The argument is accepted only as lower-case "level", an equals sign and a number of at least 1.
// Text after a second equals sign is ignored, so "level=7=9" still gives level 7. A rejected
// argument leaves an empty test level name and level 1.
TEST_F(SettingTest, TestLevelArgument) {
    const struct {
        const char* arg;
        const char* text;
        int32_t level;
    } cases[] = {
        {"level=7", "data/levels/level_7.tmx", 7},
        {"level=7=9", "data/levels/level_7.tmx", 7},
        {"level=x", "", 1},
        {"level=-4", "", 1},
        {"level=0", "", 1},
        {"Level=7", "", 1},
        {"level", "", 1},
        {"level7", "", 1},
    };
    Setting& s = g_Setting();
    for (const auto& c : cases) {
        // Puts the level back to 1, so a 7 accepted in one case cannot show up in the next.
        s.ResetUser(L"");
        s.TestLevelName = c.arg;
        s.ApplyTestLevelArgument();
        EXPECT_EQ(s.GetTestLevelName(), c.text) << c.arg;
        EXPECT_EQ(s.User().CurrentLevel, c.level) << c.arg;
    }
}

TEST_F(SettingTest, DeletingPlayers) {
    Setting& s = g_Setting();
    // None of these calls selects its player, so the current name is still empty and Bob has to be
    // chosen by hand.
    for (const wchar_t* n : {L"Ann", L"Bob", L"Cy"}) s.AddUser(n, false);
    s.CurrentUserName = L"Bob";
    // Another player: the current one stays.
    EXPECT_TRUE(s.DeleteUser(L"Ann"));
    EXPECT_EQ(s.CurrentUserName, L"Bob");
    EXPECT_EQ(s.Profiles.count(L"Ann"), 0u);
    // The current player: the remaining one becomes current.
    EXPECT_TRUE(s.DeleteUser(L"Bob"));
    EXPECT_EQ(s.CurrentUserName, L"Cy");
    EXPECT_FALSE(s.DeleteUser(L"Nobody"));
    EXPECT_FALSE(s.DeleteUser(L""));
    // The last player: a reset profile with the empty name remains, with valid id lists.
    EXPECT_TRUE(s.DeleteUser(L"Cy"));
    EXPECT_EQ(s.CurrentUserName, L"");
    // Deleting the last player never leaves the map empty. The list sizes below tell a reset
    // profile from a bare default one.
    ASSERT_EQ(s.Profiles.size(), 1u);
    EXPECT_EQ(s.User().Lists.at(1).size(), 30u);
    EXPECT_EQ(s.User().Lists.at(8).size(), 100u);
    EXPECT_EQ(s.User().CurrentLevel, 1);
}

TEST_F(SettingTest, ChangingPlayerAndApplyingOptions) {
    Setting& s = g_Setting();
    std::vector<std::string> calls;
    SettingHooks& h = s.Hooks();
    // The hooks below write into `calls`: the setting gets its own back when the test ends, or a
    // later test's reset would post into this one's freed list.
    struct Restore {
        // A reference to the live hooks beside a copy of their old value. The object is declared
        // after `calls`, so it is destroyed first, and its destructor also runs when a failed
        // ASSERT leaves the test early.
        SettingHooks& hooks;
        SettingHooks saved;
        ~Restore() { hooks = saved; }
    } restore{h, h};
    h.SetMusicVolume = [&](int v) { calls.push_back("music " + std::to_string(v)); };
    h.SetSoundVolume = [&](int v) { calls.push_back("sound " + std::to_string(v)); };
    h.SetAmbientVolume = [&](int v) { calls.push_back("ambient " + std::to_string(v)); };
    h.SetVoiceVolume = [&](int v) { calls.push_back("voice " + std::to_string(v)); };
    h.SetFullscreen = [&](bool b) { calls.push_back(std::string("fullscreen ") + (b ? "1" : "0")); };
    h.ApplyAspectRatio = [&](bool b) { calls.push_back(std::string("aspect ") + (b ? "1" : "0")); };
    h.SetCursorNodeVisible = [&](bool b) { calls.push_back(std::string("cursor ") + (b ? "1" : "0")); };
    h.SetCursorFrame = [&](const std::string& f) { calls.push_back("frame " + f); };
    // The third argument is left out of the record, so the expected entries hold just the layer
    // and the message.
    h.PostLayerMessage = [&](const std::string& l, const std::string& c, const std::string&) {
        calls.push_back(l + " " + c);
    };

    // Applying with no profiles creates the reset empty-name profile: before any player
    // exists the game stays in its window and quits without asking.
    s.ApplyUserSettings();
    ASSERT_EQ(s.Profiles.size(), 1u);
    EXPECT_EQ(s.User().Lists.at(1).size(), 30u);
    EXPECT_FALSE(s.User().FullScreen);
    EXPECT_FALSE(s.User().ConfirmQuitGame);
    // The whole sequence is compared, so order and repeats count. The tutorial restart comes from
    // the reset that creates the profile, ahead of the options, and the aspect ratio is applied
    // twice.
    EXPECT_EQ(calls, (std::vector<std::string>{"tutorials_layer RestartTutorials", "music 40", "sound 80", "ambient 80",
                                               "voice 80", "fullscreen 0", "aspect 0", "aspect 0",
                                               "frame OptionsCursor1", "cursor 1"}));
    s.AddUser(L"Ann", false);
    UserSetting& ann = s.Profiles.at(L"Ann");
    // The hook takes a whole number and the fraction is cut off, not rounded: 39.9 arrives as 39.
    ann.MusicVolume = 39.9f;
    ann.WideScreen = true;
    ann.FullScreen = false;
    // Drops whatever adding Ann posted, so that the next comparison covers the change of player
    // alone.
    calls.clear();
    EXPECT_TRUE(s.ChangeUser(L"Ann", true));
    EXPECT_TRUE(ann.WideScreen);  // applied unchanged, every time
    // No tutorial restart this time, as Ann already exists. The village is told last, once her
    // options are in force.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"music 39", "sound 80", "ambient 80", "voice 80", "fullscreen 0", "aspect 1",
                                        "aspect 1", "frame OptionsCursor1", "cursor 1", "village_ui UserChanged"}));
    calls.clear();
    // Ann is already current, so this counts as no change: it returns false and applies nothing,
    // just as for an unknown name.
    EXPECT_FALSE(s.ChangeUser(L"Ann", true));
    EXPECT_FALSE(s.ChangeUser(L"Nobody", true));
    EXPECT_TRUE(calls.empty());
    // Applying a second time guards against the wide screen flag being flipped on each call.
    s.ApplyUserSettings();
    EXPECT_TRUE(ann.WideScreen);
}

TEST_F(SettingTest, TutorialsResourcesAndLevelQueries) {
    Setting& s = g_Setting();
    s.ResetUser(L"");
    s.SetTutorialShowed("Tutorial_29");
    s.SetTutorialShowed("Tutorial_2");
    // Shares its beginning with Tutorial_29, which is never recorded as shown, so ids must be
    // compared whole and not by prefix.
    s.SetTutorialShowed("Tutorial_291");
    EXPECT_FALSE(s.IsTutorialShowed("Tutorial_29"));
    EXPECT_TRUE(s.IsTutorialShowed("Tutorial_2"));
    EXPECT_TRUE(s.IsTutorialShowed("Tutorial_291"));

    s.CurrentTutorials = {"a", "b", "a", "c"};
    s.RemoveTutorialFromCurrent("a");
    // Of the two "a" entries the later one goes; removing the first would have left b, a, c.
    EXPECT_EQ(s.CurrentTutorials, (std::vector<std::string>{"a", "b", "c"}));

    s.AddResource(KX::RT_Wood, -4);
    // The count starts at 0 and may go below it: nothing here stops at zero.
    EXPECT_EQ(s.GetResourceCount(KX::RT_Wood), -4);
    s.AddResource(7, 5);  // no such kind: ignored
    EXPECT_EQ(s.GetResourceCount(7), 0);

    s.User().Resources = {10, 20, 30};
    s.User().ResourcesAtLevelStart = {1, 2, 3};
    s.User().Lists[3] = {11, 12};
    s.ClearCollectedItems();  // no level in progress
    EXPECT_EQ(s.User().Resources, (std::vector<int32_t>{10, 20, 30}));
    s.LevelInProgress = true;
    // With a level in progress the counts from its start are put back, then that copy is zeroed,
    // list 3 is emptied and the flag is lowered. A second call would therefore do nothing.
    s.ClearCollectedItems();
    EXPECT_EQ(s.User().Resources, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(s.User().ResourcesAtLevelStart, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_TRUE(s.User().Lists[3].empty());
    EXPECT_FALSE(s.LevelInProgress);

    s.User().Lists[12] = {7};
    // An entry in list 12 takes precedence: CurrentLevel is still 1 here, yet the name is built
    // from 7.
    EXPECT_EQ(s.GetLevelName(), "data/levels/level_7.tmx");
    s.User().Lists[12].clear();
    s.User().CurrentLevel = 3;
    EXPECT_EQ(s.GetLevelNumber(), 3);
    EXPECT_EQ(s.GetLevelBackground(), 4);  // preset
    s.User().CurrentLevel = 7;
    const int16_t drawn = s.GetLevelBackground();
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 3);
    // The draw is stored in the profile, so a level keeps its background on later calls.
    EXPECT_EQ(s.GetLevelBackground(), drawn);
    // Levels run from 1 to 100, one for each entry of list 8. Outside that range the answer is 1
    // and the list must not be indexed.
    for (int32_t level : {0, 101, -5}) {
        s.User().CurrentLevel = level;
        EXPECT_EQ(s.GetLevelBackground(), 1) << level;
    }
}

TEST_F(SettingTest, WantedItemsCoverQuestsTributeAndMap) {
    Setting& s = g_Setting();
    GameDatabase& db = g_GameDatabase();
    db.Items = {{"Sage", "", 10}, {"Mint", "", 11}, {"Rue", "", 12}, {"Bell", "", 13}};
    db.ItemGroups = {{"Herbs", "Sage;Mint;Rue"}};
    // "Quest.Herbs" stands for the item group "Herbs", so its members can fill the five. The wood
    // is a resource and adds no wanted item.
    AddQuestRecord(0, {{"Quest.Herbs", 5}, {"RP_wood", 9}});
    db.Tributes.resize(5);
    // Index 4 is the tribute count a new profile starts with. Two bells less the one held leaves
    // one; the gold and the rune add nothing.
    db.Tributes[4].RequiredItems = {{2, "Bell"}, {3, "RP_gold"}, {1, "ChronicleRune"}};
    // The reset has to follow AddQuestRecord, since it builds the Quests entry that the next line
    // indexes.
    s.ResetUser(L"");
    s.User().Quests[0].State = 2;
    // These are item ids: 10 is Sage and 13 is Bell. Sage counts toward the herbs, leaving 5 - 1 =
    // 4 wanted.
    s.User().Lists[7] = {10, 13};  // one herb and one bell held
    s.SetUpgradeBought(8, true);
    // A fixed seed makes the run repeatable; the checks below hold for whichever herb comes up
    // twice.
    Core::SeedRand(7);
    std::vector<std::string> wanted = s.GetWantedItems();
    std::sort(wanted.begin(), wanted.end());
    // Four herbs (the three names cycled), one bell, the map.
    ASSERT_EQ(wanted.size(), 6u);
    EXPECT_EQ(std::count(wanted.begin(), wanted.end(), "Bell"), 1);
    EXPECT_EQ(std::count(wanted.begin(), wanted.end(), "map"), 1);
    for (const char* herb : {"Sage", "Mint", "Rue"}) {
        // Four herbs over three names means each appears once and one of them twice.
        const auto n = std::count(wanted.begin(), wanted.end(), herb);
        EXPECT_GE(n, 1) << herb;
        EXPECT_LE(n, 2) << herb;
    }
    // A tribute index outside the table adds nothing.
    s.User().TributesCount = 99;
    // The six from before without the tribute's bell.
    EXPECT_EQ(s.GetWantedItems().size(), 5u);
}

TEST_F(SettingTest, CustomCursorShowsOrHidesTheCursorNode) {
    std::shared_ptr<Core::CNode> node = Core::CreateNode();
    // SetCustomCursor gets no node passed to it; it finds this one under the cursor root by its
    // name.
    node->SetName("CustomCursorNode");
    GetCursorRoot()->attach_node(node);
    const Core::Geometry* image = node->GetGeometry();
    Setting& s = g_Setting();
    s.ResetUser(L"");
    s.SetCustomCursor(false);
    EXPECT_FALSE(node->IsVisible());
    EXPECT_FALSE(s.User().CustomCursor);
    // No cursor atlas registered yet (the start applies the profile before the main script
    // loads the atlases): the node shows without a new image, and nothing is reported missing.
    testing::internal::CaptureStdout();
    s.SetCustomCursor(true);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Can't find atlas"), std::string::npos);
    EXPECT_TRUE(node->IsVisible());
    EXPECT_TRUE(s.User().CustomCursor);
    EXPECT_EQ(node->GetGeometry(), image);
    // The cursor root outlives the test, so the node is taken off to keep later tests from finding
    // it.
    GetCursorRoot()->GetChildren().clear();
}

// The player list's order number: each new player gets the highest held plus 1 (the unnamed
// profile and profiles from older files hold 0), kept in the two spare words, low word first,
// across saving and loading.
TEST_F(SettingTest, NewPlayersAreNumberedForTheListAndKeepTheirNumber) {
    Setting& s = g_Setting();
    s.ApplyUserSettings();  // the unnamed profile
    // Put into the map directly, bypassing AddUser, so no number is assigned, as with a profile
    // from an older file.
    s.Profiles[L"Old"].Name = L"Old";
    EXPECT_TRUE(s.AddUser(L"Ann", false));
    EXPECT_TRUE(s.AddUser(L"Bob", false));
    EXPECT_EQ(ProfileListOrder(s.Profiles.at(L"")), 0u);
    EXPECT_EQ(ProfileListOrder(s.Profiles.at(L"Old")), 0u);
    EXPECT_EQ(ProfileListOrder(s.Profiles.at(L"Ann")), 1u);
    EXPECT_EQ(ProfileListOrder(s.Profiles.at(L"Bob")), 2u);

    SetProfileListOrder(s.Profiles.at(L"Old"), 0x1'0000'0005ull);
    // 0x1'0000'0005 splits into the low word 5 and the high word 1.
    EXPECT_EQ(s.Profiles.at(L"Old").SparePair, (std::array<int32_t, 2>{5, 1}));
    EXPECT_TRUE(s.AddUser(L"Cy", false));
    EXPECT_EQ(ProfileListOrder(s.Profiles.at(L"Cy")), 0x1'0000'0006ull);
    // Set only after Cy is added, or Cy's number would have followed this one. The high word is
    // stored as -1 and must come back as 0xFFFFFFFF.
    SetProfileListOrder(s.Profiles.at(L"Bob"), 0xFFFF'FFFF'0000'0000ull);  // the high word's sign bit set

    ASSERT_TRUE(s.SaveTo(Path("Setting")));
    // Emptied so that the numbers checked below can only have come from the file.
    s.Profiles.clear();
    ASSERT_EQ(s.LoadProfiles(Path("Setting"), true), ProfileReadResult::Complete);
    EXPECT_EQ(ProfileListOrder(s.Profiles.at(L"Old")), 0x1'0000'0005ull);
    EXPECT_EQ(ProfileListOrder(s.Profiles.at(L"Cy")), 0x1'0000'0006ull);
    EXPECT_EQ(ProfileListOrder(s.Profiles.at(L"Bob")), 0xFFFF'FFFF'0000'0000ull);
    EXPECT_EQ(ProfileListOrder(s.Profiles.at(L"Ann")), 1u);
}
