// The wind, zoom, tornado and morning star in the real game: on level 1 the debug keys unlock
// and fill their buttons, and a click on a ready button fires or arms it. The wind's streaks blow over the screen and
// the camera drifts twice as fast; the zoom shows the board at 0.8; the tornado, aimed with a click, lifts the gems
// around the cell into a funnel and takes them; the morning star turns the pointer into a mace that smashes the clicked
// gem. With STONEROW_SHOTS set it writes the tornado mid-pull
// ("tornado.png") and the mace's blow ("morningstar.png") there.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Node.h"
#include "e2e/GameSession.h"
#include "match3/board/BoardMouseState.h"
#include "match3/board/Cell.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/powerups/Tornado.h"
#include "match3/board/powerups/Wind.h"
#include "match3/board/powerups/Zoom.h"
#include "media/Emitter.h"

#include <stb/stb_image_write.h>

namespace powerupstwo {
namespace {

class PowerUpsTwo : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Where the view shows a cell's centre.
glm::ivec2 CellCentre(const Match::CMatchBoard& board, int x, int y) {
    const glm::vec2 p = board.GetZoomedOffset() + glm::vec2(76.0f * x, 76.0f * y) * board.GetScale();
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// The board values and the power-up strikes (kind-0 matches) the board reports.
class Recorder : public Match::IBoardStrategy {
public:
    void OnMatch(Match::CMatchBoard&, int kind, glm::ivec2, const Match::CellList& cells) override {
        if (kind == Match::RF_None) strikes.push_back(static_cast<int>(cells.size()));
    }
    void OnBoardValue(Match::CMatchBoard&, int type, int id, float value, const glm::ivec2& pos) override {
        if (type == Match::BVT_PanSpeedFactor) factors.push_back(value);
        if (type == Match::BVT_CellStrike) cellStrikes.push_back(pos);
    }
    std::vector<int> strikes;
    std::vector<float> factors;
    std::vector<glm::ivec2> cellStrikes;
};

void SaveShot(const E2E::Frame& frame, const char* name) {
    if (const char* shots = std::getenv("STONEROW_SHOTS")) {
        const std::string path = std::string(shots) + "/" + name;
        stbi_write_png(path.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4);
    }
}

// The centre of a power-up's button in the column down the right edge.
glm::ivec2 ButtonCentre(int type) { return {1852, 300 + 95 * (type - 1)}; }

// The debug key of a power-up unlocks its button (levels above 1 would), then fills it.
void MakeReady(E2E::GameSession& game, SDL_Keycode key) {
    game.PressKey(key);
    ASSERT_TRUE(game.Run(1.0f));
    game.PressKey(key);
    ASSERT_TRUE(game.Run(0.6f));
}

void WindZoomTornadoAndMorningStarFromTheButtons() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    g_Setting().GetTestLevelName() = "level=1";
    ASSERT_TRUE(game.Start());
    g_Setting().SetTutorialShowed("StoryDialogue-1");
    g_Setting().SetTutorialShowed("Tutorial_5");  // no rune stone bubble over the gems
    ASSERT_TRUE(game.Run(4.0f));
    auto layer = Core::GetLayer("match3_layer");
    auto object = layer ? layer->GetChildAs<Match::MatchLayerObject>("match3_object") : nullptr;
    ASSERT_NE(object, nullptr);
    const auto board = object->GetBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 10.0f));
    ASSERT_TRUE(game.Run(0.5f));
    auto recorder = std::make_shared<Recorder>();
    board->AddStrategy(recorder);

    // The wind: streaks over the screen, the camera's drift doubled; a second press is refused.
    MakeReady(game, SDLK_4);
    game.MoveTo({60, 60});
    ASSERT_TRUE(game.Step());
    const E2E::Frame calm = game.ReadFrame();
    game.Click(ButtonCentre(4));
    game.MoveTo({60, 60});
    ASSERT_TRUE(game.Run(0.6f));
    EXPECT_TRUE(Match::CWind::Active);
    EXPECT_EQ(recorder->factors, std::vector<float>{2.0f});
    auto wind = board->GetEffectsNode()->GetChild("Wind");
    ASSERT_NE(wind, nullptr);
    EXPECT_GE(wind->GetOpacity(), 0.3f);
    const E2E::Frame windy = game.ReadFrame();
    EXPECT_GT(windy.MeanDifference(calm, 0, 0, 1920, 1080), 2.0) << "no streaks";
    MakeReady(game, SDLK_4);
    game.Click(ButtonCentre(4));
    ASSERT_TRUE(game.Step());
    EXPECT_EQ(recorder->factors, std::vector<float>{2.0f});

    // The zoom: the board shown at 0.8 within half a second.
    MakeReady(game, SDLK_5);
    game.Click(ButtonCentre(5));
    ASSERT_TRUE(game.Run(0.7f));
    EXPECT_TRUE(Match::CZoom::Active);
    EXPECT_FLOAT_EQ(board->GetScale().x, 0.8f);
    // The wind's and the zoom's count-downs show, and cover none of the buttons: the
    // column looks the same with the icons hidden.
    auto notifier = Core::GetLayer("match3_ui")->GetControl("PowerUpNotifier");
    ASSERT_NE(notifier, nullptr);
    EXPECT_EQ(notifier->GetChildren().size(), 2u);
    game.MoveTo({60, 60});
    ASSERT_TRUE(game.Step());
    const E2E::Frame withIcons = game.ReadFrame();
    notifier->SetVisible(false);
    ASSERT_TRUE(game.Step());
    const E2E::Frame withoutIcons = game.ReadFrame();
    notifier->SetVisible(true);
    EXPECT_GT(withIcons.MeanDifference(withoutIcons, 0, 0, 1920, 1080), 0.1) << "no count-down drawn";
    for (int type = 1; type <= 7; ++type) {
        const glm::ivec2 c = ButtonCentre(type);
        EXPECT_LT(withIcons.MeanDifference(withoutIcons, c.x - 40, c.y - 40, 80, 80), 3.0) << "button " << type;
    }

    // The tornado: armed by its button, aimed by a click; the gems around rise into a funnel.
    MakeReady(game, SDLK_6);
    game.Click(ButtonCentre(6));
    const glm::ivec2 cell{7, 5};
    game.MoveTo(CellCentre(*board, cell.x, cell.y));
    ASSERT_TRUE(game.Run(0.1f));
    ASSERT_EQ(board->GetActivePowerUp(), 6);
    const E2E::Frame before = game.ReadFrame();
    game.Click(CellCentre(*board, cell.x, cell.y));
    ASSERT_TRUE(game.Run(2.5f));
    EXPECT_EQ(board->GetActivePowerUp(), 0);
    std::shared_ptr<Match::CTornado> tornado;
    for (const auto& action : board->GetPanelWorker().GetRunningActions())
        if (auto t = std::dynamic_pointer_cast<Match::CTornado>(action)) tornado = t;
    ASSERT_NE(tornado, nullptr);
    EXPECT_GE(tornado->GetPulledCells().size(), 15u);
    EXPECT_LT(board->GetCell(cell.x, cell.y)->chipOffset.y, -100.0f);
    const E2E::Frame pulling = game.ReadFrame();
    SaveShot(pulling, "tornado.png");
    // Above the cell, where the funnel and the lifted gems are.
    const glm::ivec2 above = CellCentre(*board, cell.x, cell.y) - glm::ivec2(100, 300);
    EXPECT_GT(pulling.MeanDifference(before, above.x, above.y, 200, 250), 15.0) << "no funnel";
    const int pulled = static_cast<int>(tornado->GetPulledCells().size());
    recorder->strikes.clear();
    ASSERT_TRUE(game.Run(3.0f));
    // Its report (cascades report kind 0 as well), then the rings and the smog are gone.
    EXPECT_NE(std::find(recorder->strikes.begin(), recorder->strikes.end(), pulled), recorder->strikes.end());
    EXPECT_TRUE(tornado->GetRings().empty());
    EXPECT_EQ(tornado->GetSmog()->GetParent(), nullptr);
    EXPECT_TRUE(tornado->IsFinished());

    // The morning star: the pointer becomes a mace and a click smashes the gem under it.
    MakeReady(game, SDLK_7);
    game.Click(ButtonCentre(7));
    const glm::ivec2 target{4, 3};
    game.MoveTo(CellCentre(*board, target.x, target.y));
    ASSERT_TRUE(game.Run(0.1f));
    EXPECT_EQ(board->GetActivePowerUp(), 7);
    ASSERT_NE(GetCursorRoot()->GetChild("powerup_sunburst"), nullptr);
    game.Click(CellCentre(*board, target.x, target.y));
    ASSERT_TRUE(game.Run(0.1f));
    SaveShot(game.ReadFrame(), "morningstar.png");
    ASSERT_TRUE(game.Run(0.2f));
    EXPECT_EQ(recorder->cellStrikes.back(), target);
    EXPECT_EQ(object->GetMouseState()->GetKind(), Match::CBoardMouseStateBase::PowerUpKind);
    game.Shutdown();
}

TEST_F(PowerUpsTwo, TheWindZoomTornadoAndMorningStarWorkFromTheirButtons) {
    E2E_RUN_ISOLATED(WindZoomTornadoAndMorningStarFromTheButtons);
}

}  // namespace

}  // namespace powerupstwo
