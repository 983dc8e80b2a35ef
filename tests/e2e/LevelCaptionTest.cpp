// The level's name as the player reads it: after the road's last level the quarry plays the
// last level's map again, and its caption at the start and the mini-map's label name it as
// that level, not by the profile's count of levels won.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Node.h"
#include "core/StringUtils.h"
#include "e2e/GameSession.h"
#include "e2e/Shots.h"
#include "e2e/VillageRoad.h"
#include "match3/board/MatchBoard.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"

namespace levelcaption {
namespace {

// data/levels/level_7.tmx
constexpr int kLevelSevenWidth = 28;
constexpr int kLevelSevenHeight = 16;

class LevelCaption : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The text of the first label of that name under the node, "<none>" without one.
std::wstring TextUnder(const std::shared_ptr<Core::CNode>& root, const std::string& name) {
    std::vector<std::shared_ptr<Core::CNode>> open{root};
    while (!open.empty()) {
        auto node = open.back();
        open.pop_back();
        if (!node) continue;
        if (node->GetName() == name)
            if (auto text = std::dynamic_pointer_cast<Core::CText>(node)) return text->GetText();
        for (const auto& child : node->GetChildren()) open.push_back(child);
    }
    return L"<none>";
}

void TheReplayedLastMapIsNamedAsItsLevel() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    // A player past the road's seven levels (the profile counts eight) goes to the quarry and
    // chooses the mode.
    ASSERT_TRUE(game.Start());
    E2E::UsePlayerProfile(false, false);
    g_Setting().SetTutorialShowed("StoryDialogue-1");
    g_Setting().User().CurrentLevel = 8;
    ASSERT_TRUE(game.ToMainMenu());
    E2E::PlayThroughTheVillage(game);
    ASSERT_TRUE(game.RunUntil([&] { return game.TopLayer() == "ModeSelector"; }, 12.0f));
    ASSERT_TRUE(game.Run(0.5f));
    game.Click({960, 620});
    auto board = E2E::LevelBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetMapSize(), glm::ivec2(kLevelSevenWidth, kLevelSevenHeight)) << "level 7's map";
    const std::wstring seven = FormatWString(Core::GetTextById(L"UI.LevelName"), 7);
    // The caption slides in as the level starts.
    ASSERT_TRUE(game.RunUntil([&] { return TextUnder(board->GetEffectsNode(), "level_text") != L"<none>"; }, 5.0f, 50));
    EXPECT_EQ(TextUnder(board->GetEffectsNode(), "level_text"), seven) << "the caption at the start";
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_TRUE(game.Step());
    E2E::KeepShot(game.ReadFrame(), "caption_replay.png");
    EXPECT_EQ(TextUnder(Core::GetLayer("match3_ui"), "LevelNumber"), seven) << "the mini-map's label";
}

}  // namespace

TEST_F(LevelCaption, TheReplayedLastMapIsNamedAsTheLevelItIs) { E2E_RUN_ISOLATED(TheReplayedLastMapIsNamedAsItsLevel); }

}  // namespace levelcaption
