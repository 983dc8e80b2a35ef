// The real game on a full save folder (a small filesystem of the test's own): the quest handed
// in cannot be saved, and a strip over the village says where and why; the progress stays in
// the game, and the next change (the tribute sent) saves both once there is room again, which
// takes the strip away.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SmallFilesystem.h"
#include "TempFolder.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/WideString.h"
#include "e2e/FirstQuest.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "ui/Text.h"
#include "village/panels/QuestPanel.h"

namespace {

constexpr glm::ivec2 kNoticeTributeSign{1276, 878};  // the sign over the cart
constexpr glm::ivec2 kNoticeSendButton{960, 715};    // the tribute popup's "Send"

glm::ivec2 NoticeCentreOf(Core::CNode& node) {
    const Core::BoundsRect r = node.GetBounds();
    return {static_cast<int>((r.minX + r.maxX) / 2.0f), static_cast<int>((r.minY + r.maxY) / 2.0f)};
}

std::wstring NoticeText() {
    auto layer = Core::GetLayer("savenotice_layer");
    auto text = layer ? layer->GetChildAs<Core::CText>("text") : nullptr;
    return text ? text->GetText() : std::wstring();
}

void AFullSaveFolderIsToldAndSavedAtTheNextChange() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    const std::string folder = game.SaveFolder();
    SmallFilesystem disk(folder);
    ASSERT_TRUE(disk.Mounted()) << disk.WhyNot();
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    for (const char* seen : {"Side-quest-1-After", "StoryDialogue-1", "StoryDialogue-2"})
        g_Setting().SetTutorialShowed(seen);
    ASSERT_TRUE(E2E::EnterVillage(game));
    auto quest = E2E::ReadyTheFirstQuest(game);
    ASSERT_NE(quest, nullptr);
    EXPECT_FALSE(LayersController::HasLayer("savenotice_layer"));

    disk.Fill();
    game.Click(NoticeCentreOf(*quest->GetChild("tab")));
    ASSERT_TRUE(game.Step());
    ASSERT_TRUE(LayersController::HasLayer("savenotice_layer")) << "the failed save was not told";
    const std::string said = Core::WideToUtf8(NoticeText());
    EXPECT_NE(said.find(folder), std::string::npos) << said;
    EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
    // The strip shows: the frame without it differs along the top.
    const E2E::Frame told = game.ReadFrame();
    pop_layer("savenotice_layer");
    ASSERT_TRUE(game.DrawAgain());
    const E2E::Frame without = game.ReadFrame();
    EXPECT_GT(told.MeanDifference(without, 0, 0, 1920, 96), 10.0);
    // The village goes on: the strip takes no clicks, and the quest stays handed in.
    ASSERT_TRUE(game.Run(5.0f));
    EXPECT_TRUE(LayersController::HasLayer("savenotice_layer")) << "the notice went before a save worked";

    disk.Free();
    game.Click(kNoticeTributeSign);
    ASSERT_TRUE(game.RunUntil([] { return E2E::GroupSettled("village_dialogs_tribute"); }, 3.0f));
    game.Click(kNoticeSendButton);
    ASSERT_EQ(g_Setting().User().TributesCount, 5);
    ASSERT_TRUE(game.Step());
    EXPECT_FALSE(LayersController::HasLayer("savenotice_layer")) << "the notice stayed after the save worked";
    Setting saved;
    ASSERT_EQ(saved.LoadProfiles(folder + "Setting", true), ProfileReadResult::Complete);
    const UserSetting& player = saved.Profiles.at(saved.CurrentUserName);
    EXPECT_EQ(player.TributesCount, 5);
    bool handedIn = false;
    for (const auto& q : player.Quests) handedIn = handedIn || (q.QuestId == 0 && q.State == 3);
    EXPECT_TRUE(handedIn) << "the quest handed in while the disk was full was not saved later";
    game.Shutdown();
}

TEST(SaveFailureNotice, AFullSaveFolderIsToldAndSavedAtTheNextChange) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path probe = TestPaths::MakeTempFolder("mount_probe");
    std::string why;
    {
        SmallFilesystem disk(probe.string());
        if (!disk.Mounted()) why = disk.WhyNot();
    }
    std::filesystem::remove_all(probe);
    if (!why.empty()) GTEST_SKIP() << why;
    E2E_RUN_ISOLATED(AFullSaveFolderIsToldAndSavedAtTheNextChange);
}

}  // namespace
