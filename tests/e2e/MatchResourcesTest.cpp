// Level 1 in the real game, from the title's "Play": its set lines of gold and rock clear at
// once and pay the player 0.7 s later; the glowing gold in the gold line bursts with its
// effect and a wave through the board; the level's picture lies behind the board, still
// through the entrance and the intro, and follows the view once play begins.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/BoardStrategy.h"
#include "match3/board/Cell.h"
#include "match3/board/CellActions.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/strategies/BoardBackStrategy.h"
#include "media/Emitter.h"
#include "platform/particles/ParticleEmitter.h"

namespace matchresources {
namespace {

class MatchResources : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<Match::CMatchBoard> Board() {
    auto layer = Core::GetLayer("match3_layer");
    auto object = layer ? layer->GetChildAs<Match::MatchLayerObject>("match3_object") : nullptr;
    return object ? object->GetBoard() : nullptr;
}

bool Bursting(Match::CMatchBoard& board) {
    for (const auto& effect : board.GetBoardEffects())
        if (effect->GetEmitter() && effect->GetEmitter()->Desc().name == "GlowBoom3") return true;
    return false;
}

bool Waving(Match::CMatchBoard& board) {
    const auto& running = board.GetRunningActions();
    return std::any_of(running.begin(), running.end(), [](const ActionPtr& a) {
        return std::dynamic_pointer_cast<Match::CBoardWaveAction>(a) != nullptr;
    });
}

std::shared_ptr<Match::CBoardBackStrategy> BackStrategy(Match::CMatchBoard& board) {
    for (const auto& strategy : board.GetStrategies())
        if (auto back = std::dynamic_pointer_cast<Match::CBoardBackStrategy>(strategy)) return back;
    return nullptr;
}

// Notes the time of the first match of gold gems that the board reports.
class FirstGoldMatch : public Match::IBoardStrategy {
public:
    void OnMatch(Match::CMatchBoard&, int, glm::ivec2, const Match::CellList& cells) override {
        if (seen) return;
        seen = std::count_if(cells.begin(), cells.end(), [](const Match::Cell* c) { return c->chipType == 1; }) >= 3;
    }
    bool seen = false;
};

void LevelOnePaysBurstsAndDrifts() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    g_Setting().SetTutorialShowed("StoryDialogue-1");
    const int gold = g_Setting().User().Resources[KX::RT_Gold];
    const int rock = g_Setting().User().Resources[KX::RT_Rock];
    E2E::PlayThroughTheVillage(game);
    ASSERT_TRUE(game.RunUntil([] { return Board() != nullptr; }, 3.0f, 16));
    const auto board = Board();
    auto goldMatch = std::make_shared<FirstGoldMatch>();
    board->AddStrategy(goldMatch);

    // The set lines clear on the board's first settling; the glowing gold goes off with them.
    ASSERT_TRUE(game.RunUntil([&] { return goldMatch->seen; }, 2.0f, 10));
    EXPECT_TRUE(Bursting(*board));
    EXPECT_TRUE(Waving(*board));
    ASSERT_TRUE(game.Run(0.6f));
    EXPECT_EQ(g_Setting().User().Resources[KX::RT_Gold], gold) << "paid before 0.7 s";
    ASSERT_TRUE(game.Run(0.2f));
    EXPECT_GT(g_Setting().User().Resources[KX::RT_Gold], gold);
    EXPECT_GT(g_Setting().User().Resources[KX::RT_Rock], rock);

    // The picture lies under the back node, still until play begins.
    auto background = board->GetBackNode()->GetChild("background");
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(background->GetChildren().size(), 1u) << "the level's picture is missing";
    auto back = BackStrategy(*board);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsFrozen());
    ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_LevelIntro; }, 3.0f, 16));
    EXPECT_TRUE(back->IsFrozen());
    ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 10.0f, 16));
    ASSERT_TRUE(game.Run(0.1f));
    EXPECT_FALSE(back->IsFrozen());

    // Pushing the view moves the picture along.
    const glm::vec2 before = background->GetPosition();
    const glm::vec2 offset = board->GetOffset();
    for (int i = 0; i < 4; ++i) {
        game.PressKey(SDLK_LEFT);
        ASSERT_TRUE(game.Run(0.1f));
    }
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_NE(board->GetOffset(), offset) << "the view did not move";
    EXPECT_NE(background->GetPosition(), before);
    game.Shutdown();
}

TEST_F(MatchResources, LevelOnePaysItsLinesBurstsItsGlowingGemAndItsPictureFollowsThePlay) {
    E2E_RUN_ISOLATED(LevelOnePaysBurstsAndDrifts);
}

}  // namespace

}  // namespace matchresources
