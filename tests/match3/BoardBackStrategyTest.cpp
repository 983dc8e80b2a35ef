// The background strategy: the level's picture from the profile's background number, its
// size and range, the parallax that a script starts and stops, the level intro that keeps
// it still, and a missing picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Setting.h"
#include "core/Node.h"
#include "core/Random.h"
#include "core/TextureRegistry.h"
#include "match3/BoardTestSupport.h"
#include "match3/strategies/BoardBackStrategy.h"
#include "ui/ButtonTestSupport.h"

namespace {

// These tests drive one background strategy through a board whose profile, texture entry and
// working folder are set up per test. Init turns the current level's number in the profile into a
// picture path and builds a node under the board's back node. Update then places that node from
// the board's offset, depending on the parallax value and the board's state. The profile, texture
// registry and working folder outlive a test, so the fixture restores them.
constexpr const char* kPicture = "art/backgrounds/back_2.jpg";

class BoardBackStrategyTest : public boardtest::BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // A working folder of the test's own, where no picture file lies.
        oldDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        oldUser_ = g_Setting().User();
        // The entry gets a 2048 by 1536 texture directly, so this picture has a size although no
        // file exists under its path.
        Core::GetTextureByPath(kPicture, false)->texture = uitest::MakeCpuTexture(2048, 1536);
        UserSetting& user = g_Setting().User();
        user.CurrentLevel = 2;
        // Levels count from 1 and the list from 0: level 2 reads 2, levels 1 and 3 read 0 (not
        // drawn yet), and level 4 reads -1.
        user.Lists[IdList::Backgrounds] = {0, 2, 0, -1};
        strategy = Match::MakeBoardBackStrategy();
        board->AddStrategy(strategy);
        board->SetMapSize(40, 30);  // 3040 by 2280 pixels
    }
    void TearDown() override {
        strategy.reset();
        free_texture(kPicture);
        g_Setting().User() = oldUser_;
        std::filesystem::current_path(oldDir_);
        BoardFixture::TearDown();
    }
    void Frame() { strategy->Update(*board, 0.02f); }
    glm::vec2 Place() const { return strategy->GetBackground()->GetPosition(); }

    std::shared_ptr<Match::CBoardBackStrategy> strategy;

private:
    UserSetting oldUser_;
    std::filesystem::path oldDir_;
};

TEST_F(BoardBackStrategyTest, TheLevelsPictureLiesUnderTheBackNodeAtOneAndAHalfTimesItsSize) {
    strategy->Init(*board, nullptr);
    EXPECT_EQ(strategy->GetVariant(), 2);
    EXPECT_EQ(strategy->GetPath(), kPicture);
    auto background = board->GetBackNode()->GetChild("background");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background, strategy->GetBackground());
    ASSERT_EQ(background->GetChildren().size(), 1u);
    const auto& picture = background->GetChildren().front();
    // The scale sits on the child picture, while the background node itself keeps scale 1 and
    // carries the position.
    EXPECT_EQ(picture->GetScale(), glm::vec2(1.5f, 1.5f));
    ASSERT_NE(picture->GetGeometry(), nullptr);
    EXPECT_EQ(strategy->GetPictureSize(), glm::vec2(3072.0f, 2304.0f));
    // The range is the picture's overhang beyond a 1920 by 1080 layout: 3072 - 1920 = 1152 and
    // 2304 - 1080 = 1224.
    EXPECT_EQ(strategy->GetRange(), glm::vec2(1152.0f, 1224.0f));
    EXPECT_EQ(strategy->GetScale(), 1.0f);

    // The number is read once: a strategy keeps its first picture.
    g_Setting().User().Lists[IdList::Backgrounds][1] = 3;
    strategy->Init(*board, nullptr);
    EXPECT_EQ(strategy->GetPath(), kPicture);
}

TEST_F(BoardBackStrategyTest, ALevelWithoutANumberDrawsOneToThreeAndKeepsIt) {
    g_Setting().User().CurrentLevel = 3;
    Core::SeedRand(7);
    strategy->Init(*board, nullptr);
    const int drawn = strategy->GetVariant();
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 3);
    // Level 3 has index 2, which held 0; the drawn number replaces it in the profile, so a later
    // visit finds it there.
    EXPECT_EQ(g_Setting().User().Lists[IdList::Backgrounds][2], drawn);
    EXPECT_EQ(strategy->GetPath(), "art/backgrounds/back_" + std::to_string(drawn) + ".jpg");
}

TEST_F(BoardBackStrategyTest, TheBackgroundFollowsTheBoardOnlyWhileAScriptLetsIt) {
    strategy->Init(*board, nullptr);
    board->SetOffset(-1000.0f, -500.0f);
    Frame();
    EXPECT_EQ(Place(), glm::vec2(0.0f, 0.0f)) << "frozen until a script starts it";

    // Id 0 starts the parallax; the float and the cell position are not what this test varies.
    board->SetBoardValue(Match::BVT_BackgroundParallax, 0, 0.0f, {0, 0});
    // An offset of half the layout (960, 540) is the zero point: (960 - 960) / 3040 = 0, so the
    // background stays at the origin even though it now follows.
    board->SetOffset(960.0f, 540.0f);
    Frame();
    EXPECT_EQ(Place(), glm::vec2(0.0f, 0.0f));
    board->SetOffset(-1000.0f, -500.0f);
    Frame();
    // Place is range x (offset - half the layout) / map size: x is 1152 x (-1000 - 960) / 3040,
    // about -742.7, and y is 1224 x (-500 - 540) / 2280, about -558.3.
    EXPECT_FLOAT_EQ(Place().x, 1152.0f * -1960.0f / 3040.0f);
    EXPECT_FLOAT_EQ(Place().y, 1224.0f * -1040.0f / 2280.0f);

    // State 6, the intro: the interface strategy moves it; this one leaves it alone.
    const glm::vec2 held = Place();
    board->SetState(Match::GBS_LevelIntro);
    board->SetOffset(0.0f, 0.0f);
    Frame();
    EXPECT_EQ(Place(), held);
    board->SetState(Match::GBS_Normal);
    Frame();
    // The offset set during the intro takes effect on the first normal frame: 0 - 960 = -960.
    EXPECT_FLOAT_EQ(Place().x, 1152.0f * -960.0f / 3040.0f);

    // Id 1 freezes it where it is; any other id lets it go again.
    board->SetBoardValue(Match::BVT_BackgroundParallax, 1, 0.0f, {0, 0});
    const glm::vec2 frozen = Place();
    board->SetOffset(500.0f, 300.0f);
    Frame();
    EXPECT_EQ(Place(), frozen);
    EXPECT_TRUE(strategy->IsFrozen());
    board->SetBoardValue(Match::BVT_BackgroundParallax, 7, 0.0f, {0, 0});
    Frame();
    // The offset moved while frozen is not lost: once released, the next frame uses 500 - 960 =
    // -460 and jumps straight to that place.
    EXPECT_FLOAT_EQ(Place().x, 1152.0f * -460.0f / 3040.0f);
}

TEST_F(BoardBackStrategyTest, AMissingPictureLeavesAnEmptyBackgroundThatNeverMoves) {
    g_Setting().User().CurrentLevel = 1;
    g_Setting().User().Lists[IdList::Backgrounds][0] = 3;  // no such file here
    strategy->Init(*board, nullptr);
    auto background = board->GetBackNode()->GetChild("background");
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->GetChildren().empty());
    // With no picture there is no overhang, and a zero range multiplies every offset to zero, so
    // the started parallax below cannot move the node.
    EXPECT_EQ(strategy->GetRange(), glm::vec2(0.0f, 0.0f));
    board->SetBoardValue(Match::BVT_BackgroundParallax, 0, 0.0f, {0, 0});
    board->SetOffset(-2000.0f, -900.0f);
    Frame();
    EXPECT_EQ(background->GetPosition(), glm::vec2(0.0f, 0.0f));

    // A negative number builds nothing at all.
    NewBoard();
    auto other = Match::MakeBoardBackStrategy();
    // Level 4 reads the -1 at index 3. The new board matters here, since the old one already has a
    // background node that would hide the result.
    g_Setting().User().CurrentLevel = 4;
    other->Init(*board, nullptr);
    EXPECT_EQ(board->GetBackNode()->GetChild("background"), nullptr);
    // Update must also cope with a strategy whose Init created no background.
    other->Update(*board, 0.02f);
}

}  // namespace
