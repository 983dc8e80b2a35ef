// The auto-player wins each level of the game from the state the road reaches before it: a
// player past the intro whose current level is that one, entering it from the village with
// "To the quarry". One test per level, so that they run side by side; each one plays with a
// fixed seed and writes its figures to build/.../autoplay/<test>/figures.txt. The power-up the
// level unlocks fills and is fired in it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Setting.h"
#include "app/UserSetting.h"
#include "autoplay/AutoPlayBudget.h"
#include "autoplay/AutoPlayer.h"
#include "core/Random.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"

namespace {

class AutoPlayLevels : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void WinLevel(int level) {
    const std::string name = "level_" + std::to_string(level);
    const unsigned seed = E2E::AutoPlaySeed(1000u + unsigned(level));
    E2E::GameSession game(STONEROW_GAME_DIR);
    E2E::AutoPlayer player(game, seed, E2E::AutoPlayOutputFolder(name));
    player.CaptureLog();
    player.SetLevel(level);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    UserSetting& user = g_Setting().User();
    user.GetIntroState() = 1;
    user.CurrentLevel = level;
    player.SetStep("Play, into the village");
    game.Click(E2E::kTitlePlayButton);
    ASSERT_TRUE(player.WaitFor([] { return E2E::GroupSettled("village"); }, 10.0f, "the village"));
    player.SeedLevel(seed);
    player.SetStep("To the quarry");
    player.Click(E2E::kToQuarryButton);
    const bool won = player.PlayLevel(level, E2E::SwapBudget(level));
    EXPECT_TRUE(won) << player.Failure();
    EXPECT_EQ(g_Setting().User().CurrentLevel, level + 1) << "the summary's Continue did not advance the profile";
    // The level's own power-up, unlocked as it starts, filled and was fired in it.
    if (won) {
        ASSERT_EQ(player.Figures().size(), 1u);
        const std::vector<E2E::UnlockedPowerUp>& unlocked = player.Figures().front().unlocked;
        EXPECT_TRUE(unlocked.size() == 1 && unlocked.front().type == level)
            << "level " << level << " did not unlock its own power-up alone";
        for (const std::string& unused : player.UnusedUnlockedPowerUps()) ADD_FAILURE() << unused;
    }
    game.Shutdown();
}

TEST_P(AutoPlayLevels, WinsTheLevel) {
    const int level = GetParam();
    E2E_RUN_ISOLATED([level] { WinLevel(level); });
}

INSTANTIATE_TEST_SUITE_P(Level, AutoPlayLevels, ::testing::Range(1, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
