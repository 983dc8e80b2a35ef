// The game's own level maps as the build stages them, read for what their bonus goals need.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "match3/strategies/BonusGoalStrategy.h"
#include "media/TMXLoader.h"

namespace fs = std::filesystem;

namespace {

const fs::path kGame = STONEROW_GAME_DIR;
const fs::path kContent = fs::path(STONEROW_TEST_DATA) / ".." / ".." / "content";

// A level whose goal is to find the hidden area holds one (the layers whose sub-index is -2)
// that the resting view can find: at least as many cells as the camera's count asks for.
TEST(LevelContent, ALevelAskingForTheHiddenAreaHoldsOneTheViewCanFind) {
    int asking = 0;
    for (const auto& entry : fs::directory_iterator(kContent / "levels")) {
        if (entry.path().extension() != ".txt") continue;
        const fs::path map = kGame / "data/levels" / (entry.path().stem().string() + ".tmx");
        SCOPED_TRACE(map.string());
        TMXLoader loader;
        testing::internal::CaptureStdout();
        const bool opened = loader.Open(map.string());
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(opened);
        const std::string* goal = loader.GetProperties().Find("BonusGoal");
        if (!goal || Match::CBonusGoalStrategy::Parse(*goal).goal != Match::BG_FindHiddenArea) continue;
        ++asking;
        int cells = 0;
        for (const TileLayerData& layer : loader.GetLayers()) {
            const std::string* sub = layer.properties.Find("LayerSubIndex");
            if (!sub || *sub != "-2") continue;
            for (const auto& row : layer.rows)
                for (std::uint32_t id : row) cells += id != 0;
        }
        EXPECT_GE(cells, Match::CBonusGoalStrategy::kHiddenAreaCells);
    }
    EXPECT_GE(asking, 1);
}

}  // namespace
