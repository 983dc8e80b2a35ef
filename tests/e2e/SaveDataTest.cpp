// The player's saved profiles survive damage: the real game started on a settings file that
// does not load keeps that file aside, byte for byte, and quits with a fresh one beside it.
// Progress made in the village survives the game being killed right after it.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "app/DataStream.h"
#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Items.h"
#include "app/Setting.h"
#include "app/SettingsFile.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/StringUtils.h"
#include "core/WideString.h"
#include "e2e/FirstQuest.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "ui/Button.h"
#include "ui/Layout1D.h"
#include "ui/Text.h"
#include "village/panels/QuestPanel.h"
#include "village/panels/UpgradeButton.h"
#include "village/panels/UpgradesPanel.h"

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SaveData : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void DamagedSettingsAreKeptAcrossStartAndQuit() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    const std::filesystem::path folder = game.SaveFolder();
    // The version is right; the profile count claims more records than the bytes hold.
    const std::string damaged = std::string("\x4C\0\0\0\x09\0\0\0", 8) + "player data that did not load";
    std::ofstream(folder / "Setting", std::ios::binary) << damaged;

    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(game.Start()) << "the window did not open";
    ASSERT_TRUE(game.Run(0.2f));
    game.CloseWindow();
    EXPECT_FALSE(game.Run(0.5f)) << "closing the window did not end the main loop";
    game.Shutdown();
    const std::string log = ::testing::internal::GetCapturedStdout();

    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Setting.damaged-", 0) == 0) kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u) << "the damaged file was not kept aside:\n" << log;
    EXPECT_EQ(ReadBytes(kept[0]), damaged);
    EXPECT_NE(log.find((folder / "Setting").string()), std::string::npos) << log;
    EXPECT_NE(log.find(kept[0].string()), std::string::npos) << "the log does not name the kept file:\n" << log;
    // The quit saved a fresh, loadable file under the old name.
    const std::string fresh = ReadBytes(folder / "Setting");
    ASSERT_GE(fresh.size(), 9u);
    EXPECT_EQ(fresh.substr(0, 4), std::string("\x4C\0\0\0", 4));
}

TEST_F(SaveData, DamagedSettingsAreKeptAcrossStartAndQuit) {
    E2E_RUN_ISOLATED(DamagedSettingsAreKeptAcrossStartAndQuit);
}

// A save cut at its last byte: both players in it come back, and the player is told over the
// title where the damaged file was kept; "OK" takes the message away.
void ACutSaveIsToldOnScreenAndItsPlayersComeBack() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    const std::filesystem::path folder = game.SaveFolder();
    {
        Setting made;
        for (const wchar_t* name : {L"Ann", L"Bob"}) {
            made.AddUser(name, false);
            made.Profiles[name].FullScreen = false;
            made.Profiles[name].ConfirmQuitGame = false;
        }
        made.Profiles[L"Bob"].CurrentLevel = 7;
        Core::CDataOutputStream out;
        out.OpenMemory();
        out.WriteUInt32(Setting::kFileVersion);
        WriteProfileBlock(out, made.Profiles, L"Bob");
        const std::string bytes = out.Bytes();
        std::ofstream(folder / "Setting", std::ios::binary) << bytes.substr(0, bytes.size() - 1);
    }
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.RunUntil([&] { return game.TopLayer() == "ErrorMessage" && g_Transitions.empty(); }, 40.0f))
        << "no message on screen; top layer " << game.TopLayer();
    EXPECT_EQ(g_Setting().Profiles.count(L"Ann"), 1u);
    ASSERT_EQ(g_Setting().Profiles.count(L"Bob"), 1u);
    EXPECT_EQ(g_Setting().Profiles.at(L"Bob").CurrentLevel, 7);
    std::filesystem::path kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Setting.damaged-", 0) == 0) kept = entry.path();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(g_Setting().CurrentUserName, L"Bob");
    const auto popup = Core::GetLayer("ErrorMessage");
    auto label = popup->GetChildAs<Core::CText>("text");
    const std::string text = Core::WideToUtf8(label->GetText());
    // The path is cut into lines at its slashes, so that the card can hold it.
    EXPECT_NE(Core::StringReplaceAll(text, "\n", "").find(kept.string()), std::string::npos) << text;
    EXPECT_NE(text.find("2 players"), std::string::npos) << text;
    // The heading and the text, the kept file's path with it, lie inside the card's edges (in
    // layout units, the same for every window size).
    const Core::BoundsRect card = popup->GetChild("panel")->GetBounds();
    for (const char* name : {"captionLabel", "text"}) {
        const Core::BoundsRect b = popup->GetChildAs<Core::CText>(name)->GetBounds();
        EXPECT_GE(b.minX, card.minX + 10.0f) << name;
        EXPECT_LE(b.maxX, card.maxX - 10.0f) << name;
        EXPECT_GE(b.minY, card.minY) << name;
        EXPECT_LE(b.maxY, card.maxY) << name;
    }
    const E2E::Frame told = game.ReadFrame();
    game.Click({960, 610});  // "OK"
    ASSERT_TRUE(game.RunUntil([&] { return game.TopLayer() == "mainmenu_layer" && g_Transitions.empty(); }, 3.0f));
    const E2E::Frame after = game.ReadFrame();
    // The message's panel was drawn over the title and is gone now.
    EXPECT_GT(told.MeanDifference(after, 660, 330, 600, 300), 10.0);
    game.Shutdown();
}

TEST_F(SaveData, ACutSaveIsToldOnScreenAndItsPlayersComeBack) {
    E2E_RUN_ISOLATED(ACutSaveIsToldOnScreenAndItsPlayersComeBack);
}

constexpr glm::ivec2 kSaveStripBack{900, 1060};    // data/layers/village.xml: the strip's back
constexpr glm::ivec2 kSaveTributeSign{1276, 878};  // the sign over the cart
constexpr glm::ivec2 kSaveSendButton{960, 715};    // the tribute popup's "Send"

bool SaveInGroup(const char* group) { return g_CurrentGroup == group && g_Transitions.empty(); }
glm::ivec2 SaveCentreOf(Core::CNode& node) {
    const Core::BoundsRect r = node.GetBounds();
    return {static_cast<int>((r.minX + r.maxX) / 2.0f), static_cast<int>((r.minY + r.maxY) / 2.0f)};
}

// What a click in the village left in the profile, written down just before the kill.
void KillWriteRecord(const std::string& saveDir) {
    const UserSetting& user = g_Setting().User();
    std::string line;
    for (int32_t r : user.Resources) line += std::to_string(r) + " ";
    line += std::to_string(user.TributesCount) + "\n";
    std::ofstream(std::filesystem::path(saveDir) / "visit.txt") << line;
}

// The profile as the last killed game wrote it down: resources and the tribute count.
void KillExpectRecord(const std::string& saveDir, const char* lost) {
    std::ifstream in(std::filesystem::path(saveDir) / "visit.txt");
    std::vector<int32_t> resources(3);
    int32_t tributes = 0;
    in >> resources[0] >> resources[1] >> resources[2] >> tributes;
    ASSERT_TRUE(in) << "the killed game wrote no record of its visit";
    EXPECT_EQ(g_Setting().User().Resources, resources) << lost;
    EXPECT_EQ(g_Setting().User().TributesCount, tributes) << lost;
}

bool KillQuestHandedIn() {
    for (const auto& q : g_Setting().User().Quests)
        if (q.QuestId == 0 && q.State == 3) return true;
    return false;
}

// One visit to the village, ended by a kill (SIGKILL) within 0.1 s of its one click: the quest
// handed in (stage 0), the tribute sent (1) or the upgrade bought (2); each stage first checks
// that what the stage before it did is there after the kill.
void KillClickThenDie(const std::string& saveDir, int stage) {
    E2E::GameSession game(STONEROW_GAME_DIR, saveDir);
    ASSERT_TRUE(game.Start());
    if (stage > 0) {
        EXPECT_TRUE(KillQuestHandedIn()) << "the quest handed in was lost";
        KillExpectRecord(saveDir, stage == 1 ? "the quest's reward was lost" : "the tribute was lost");
    }
    ASSERT_TRUE(game.ToMainMenu());
    g_Setting().SetTutorialShowed("Side-quest-1-After");
    g_Setting().SetTutorialShowed("StoryDialogue-1");
    g_Setting().SetTutorialShowed("StoryDialogue-2");
    ASSERT_TRUE(E2E::EnterVillage(game));
    UserSetting& user = g_Setting().User();
    if (stage == 0) {
        auto quest = E2E::ReadyTheFirstQuest(game);
        ASSERT_NE(quest, nullptr);
        game.Click(SaveCentreOf(*quest->GetChild("tab")));  // 0.032 s of game time
        ASSERT_TRUE(KillQuestHandedIn());
    } else if (stage == 1) {
        game.Click(kSaveTributeSign);
        ASSERT_TRUE(game.RunUntil([] { return SaveInGroup("village_dialogs_tribute"); }, 3.0f));
        game.Click(kSaveSendButton);
        ASSERT_EQ(user.TributesCount, 5);
    } else {
        auto strip = Core::GetLayer("village_ui")->GetChildAs<CUpgradesPanel>("upgradesPanel");
        auto card = strip->GetChildAs<Core::CLayout1D>("upgradesPanelList")
                        ->GetChildAs<CUpgradeButton>("UpgradeBtn_Springboard");
        ASSERT_NE(card, nullptr);
        game.MoveTo(kSaveStripBack);
        ASSERT_TRUE(game.Run(0.8f));
        game.MoveTo(SaveCentreOf(*card->GetChild("Springboard")));
        ASSERT_TRUE(game.Run(0.5f));
        game.Click(SaveCentreOf(*card->GetBuyButton()));
        ASSERT_TRUE(g_Setting().IsUpgradeBought(5));
    }
    KillWriteRecord(saveDir);
    kill(getpid(), SIGKILL);
}

void TheVisitIsThere(const std::string& saveDir) {
    E2E::GameSession game(STONEROW_GAME_DIR, saveDir);
    ASSERT_TRUE(game.Start());
    EXPECT_TRUE(g_Setting().IsUpgradeBought(5)) << "the purchase was lost";
    EXPECT_TRUE(KillQuestHandedIn()) << "the quest handed in was lost";
    KillExpectRecord(saveDir, "the payment was lost");
    game.Shutdown();
}

TEST_F(SaveData, VillageProgressSurvivesAKill) {
    // One folder for all runs: the scenarios run in fresh copies of this program, which
    // find it in the environment the first made.
    const char* given = std::getenv("STONEROW_KILL_TEST_SAVES");
    const std::filesystem::path saveDir = given ? std::filesystem::path(given) : TestPaths::MakeTempFolder("e2e_kill");
    ASSERT_FALSE(saveDir.empty());
    if (!given) setenv("STONEROW_KILL_TEST_SAVES", saveDir.c_str(), 1);
    for (int stage = 0; stage < 3; ++stage)
        EXPECT_EXIT(::E2E::RunScenarioAndExit([&] { KillClickThenDie(saveDir.string(), stage); }),
                    ::testing::KilledBySignal(SIGKILL), "")
            << "stage " << stage;
    E2E_RUN_ISOLATED([&] { TheVisitIsThere(saveDir.string()); });
    std::filesystem::remove_all(saveDir);
    unsetenv("STONEROW_KILL_TEST_SAVES");
}

}  // namespace
