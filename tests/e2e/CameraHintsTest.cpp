// The camera's hints as the player meets them: on level 2 the obstacle hint for the forest in
// the first view is a bubble with its text that points at the cell below the forest's centre
// and follows the view; a click puts it away, and once shown the hint is seen: it does not
// come back as the view moves. The other hints the camera posts (chest,
// rune stone, last rune stone, vein, the jump map's spot) show their texts the same way,
// once each.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Message.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/strategies/BoardObstaclesStrategy.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"
#include "ui/TutorialTip.h"

namespace {

class CameraHints : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<Match::CMatchBoard> Board() { return E2E::LevelBoard(); }

std::shared_ptr<Core::CTutorialTip> BoardTip() {
    auto layer = Core::GetLayer("tutorials_layer");
    return layer ? layer->GetChildAs<Core::CTutorialTip>("boardTip") : nullptr;
}

void Tell(const std::string& command, const std::string& text) {
    Core::GetLayer("tutorials_layer")->PostMessage(Message(command, text));
}

glm::ivec2 Rounded(glm::vec2 p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }

// The bubble on show: its id, its text from the text database, and the panel drawn (the
// frame differs from `before` around it). Then a click on it puts it away.
void ExpectShownThenClickAway(E2E::GameSession& game, const E2E::Frame& before, const std::string& id) {
    SCOPED_TRACE(id);
    const auto tip = BoardTip();
    ASSERT_TRUE(game.Run(0.7f));
    EXPECT_TRUE(tip->IsShowed());
    EXPECT_EQ(tip->GetId(), id);
    EXPECT_TRUE(g_Setting().IsTutorialShowed(id));
    const std::wstring text = Core::GetTextById(L"Tutorials." + std::wstring(id.begin(), id.end()));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(tip->GetLabel()->GetText(), text);
    const glm::ivec2 panel = Rounded(tip->GetPanel()->GetPosition());
    EXPECT_GT(game.ReadFrame().MeanDifference(before, panel.x - 120, panel.y - 60, 240, 120), 20.0) << "no bubble";
    game.Click(panel);
    ASSERT_TRUE(game.Run(0.7f));
    EXPECT_FALSE(tip->IsShowed());
}

void HintsShowOnceWithTheirTexts() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    g_Setting().GetTestLevelName() = "level=2";
    ASSERT_TRUE(game->Start());
    ASSERT_TRUE(game->Step());
    const auto board = Board();
    ASSERT_NE(board, nullptr);
    // The intro runs to its skippable part; a click skips the rest.
    ASSERT_TRUE(game->RunUntil([&] { return board->GetState() == Match::GBS_LevelIntro; }, 3.0f));
    ASSERT_TRUE(game->Run(2.0f));
    game->Click({1700, 900});
    ASSERT_TRUE(game->RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 8.0f, 500));
    const auto tip = BoardTip();
    ASSERT_NE(tip, nullptr);

    // The forest lies in the first view; its hint, as the camera posts it, points at the cell
    // below its centre.
    const ObstacleUnlockingData* forest = Match::FindObstacle(1);
    ASSERT_NE(forest, nullptr);
    Tell("SetX", std::to_string(76 * forest->centreX));
    Tell("SetY", std::to_string(76 * (forest->centreY + 1)));
    Tell("ShowTutorial", "Tutorial_17");
    // It waits for a moment of play.
    ASSERT_TRUE(game->Step());
    EXPECT_FALSE(tip->IsShowed());
    ASSERT_TRUE(game->Run(1.5f));
    EXPECT_TRUE(tip->IsShowed());
    EXPECT_EQ(tip->GetId(), "Tutorial_17");
    const glm::vec2 cell = board->GetZoomedOffset() +
                           board->GetScale() * glm::vec2(76.0f * forest->centreX + 38.0f, 76.0f * (forest->centreY + 1) + 38.0f);
    EXPECT_NEAR(tip->GetArrow()->GetPosition().x, cell.x, 2.0f);
    EXPECT_NEAR(tip->GetArrow()->GetPosition().y, cell.y, 2.0f);
    // It follows the view: a push left moves the arrow with the board.
    // (the view the camera publishes, which the bubble reads).
    const float arrowX = tip->GetArrow()->GetPosition().x;
    const float viewX = g_Setting().BoardView[0];
    game->PressKey(SDLK_LEFT);
    ASSERT_TRUE(game->Run(0.6f));
    EXPECT_GT(std::abs(g_Setting().BoardView[0] - viewX), 50.0f);
    EXPECT_NEAR(tip->GetArrow()->GetPosition().x - arrowX, g_Setting().BoardView[0] - viewX, 2.0f);
    // What the player sees: the bubble with the obstacle's text.
    tip->SetVisible(false);
    ASSERT_TRUE(game->Step());
    const E2E::Frame without = game->ReadFrame();
    tip->SetVisible(true);
    ASSERT_TRUE(game->Step());
    EXPECT_EQ(tip->GetLabel()->GetText(), Core::GetTextById(L"Tutorials.Tutorial_17"));
    const glm::ivec2 panel = Rounded(tip->GetPanel()->GetPosition());
    EXPECT_GT(game->ReadFrame().MeanDifference(without, panel.x - 120, panel.y - 60, 240, 120), 20.0) << "no bubble";
    EXPECT_TRUE(g_Setting().IsTutorialShowed("Tutorial_17"));
    // A click on the bubble puts it away.
    game->Click(panel);
    ASSERT_TRUE(game->Run(0.7f));
    EXPECT_FALSE(tip->IsShowed());
    // Seen: the view moving over the forest again brings it back no more.
    game->PressKey(SDLK_RIGHT);
    ASSERT_TRUE(game->Run(1.0f));
    EXPECT_FALSE(tip->IsShowed());

    // The other hints, as the camera posts them (the jump map's without a place), each shown
    // once with its text; posted again, they stay away.
    for (const char* id : {"Tutorial_11", "Tutorial_5", "Tutorial_32", "Tutorial_24", "Tutorial_23"}) {
        ASSERT_TRUE(game->Step());
        const E2E::Frame before = game->ReadFrame();
        // The board pixel under the screen's middle, less half a cell (the bubble points at
        // the middle of the cell named).
        const auto& view = g_Setting().BoardView;
        const glm::vec2 middle =
            (glm::vec2(960.0f, 540.0f) - glm::vec2(view[0], view[1])) / glm::vec2(view[2], view[3]) - 38.0f;
        if (std::string(id) != "Tutorial_23") {
            Tell("SetX", std::to_string(middle.x));
            Tell("SetY", std::to_string(middle.y));
        }
        Tell("ShowTutorial", id);
        ExpectShownThenClickAway(*game, before, id);
        if (std::string(id) == "Tutorial_23")
            EXPECT_EQ(Rounded(tip->GetArrow()->GetPosition()), glm::ivec2(200, 800));
        else
        {
            // Within a quarter of a cell: the view may still be settling from the push.
            EXPECT_NEAR(tip->GetArrow()->GetPosition().x, 960.0f, 19.0f);
            EXPECT_NEAR(tip->GetArrow()->GetPosition().y, 540.0f, 19.0f);
        }
        Tell("ShowTutorial", id);
        ASSERT_TRUE(game->Run(0.7f));
        EXPECT_FALSE(tip->IsShowed()) << id;
    }
    game->Shutdown();
}

TEST_F(CameraHints, EachHintShowsItsTextOnceAndFollowsTheView) { E2E_RUN_ISOLATED(HintsShowOnceWithTheirTexts); }

}  // namespace
