// What opens over the board or the village (an obstacle's card, a dialog and the pictures its
// phrases bring) has its pictures made ahead on worker threads: while it opens and shows, no
// picture is decoded on the main thread, where one stalls its frame for a tenth of a second or
// more. And the level's build warms up every drawing state what opens over the board draws
// with (pipeline warm-up): the driver compiles none in play, where one costs the frame tens of
// milliseconds. Every pass is drawn, as a player's frames come, so every picture a screen shows
// is made, and every state drawn, when it first shows.

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Font.h"
#include "core/FontList.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "e2e/solvers/OpenPuzzle.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "minigames/lightcave/LightCaveCore.h"
#include "platform/gpu/Gpu.h"
#include "story/dialogs/DialogsLayerObject.h"
#include "story/dialogs/DialogsViewer.h"
#include "story/dialogs/PhraseCursor.h"

namespace {

class PicturesAhead : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A player's frames: the pointer rests this long between moves and presses.
constexpr std::uint32_t kRest = 200;

std::string NoDecodesMessage() {
    return std::to_string(Core::MainThreadDecodes()) + " pictures decoded on the main thread, the last " +
           Core::LastMainThreadDecode();
}

// A new game on level `level`, every pass drawn, waiting at the level's mode question.
bool StartAtTheModeQuestion(E2E::GameSession& game, int level) {
    game.SetEveryPassDrawn(true);
    g_Setting().GetTestLevelName() = "level=" + std::to_string(level);
    return game.Start() && game.Run(2.0f) && game.TopLayer() == "ModeSelector";
}

// From the mode question into play: the question answered, the level's entrance clicked away,
// the board at rest. Null when the board did not come to rest.
std::shared_ptr<Match::CMatchBoard> IntoPlay(E2E::GameSession& game) {
    game.Click({960, 620});
    if (!game.Run(3.0f)) return nullptr;
    game.Click({1700, 900});
    auto board = E2E::LevelBoard();
    if (!board || !game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 6.0f, kRest)) return nullptr;
    return board;
}

// Level 3 in play (its mode question answered, its entrance clicked away): the pointer rests
// on the rock pile until the pile's card comes, and stays there while the card shows.
void ACardOverTheBoard() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(StartAtTheModeQuestion(game, 3));
    const auto board = IntoPlay(game);
    ASSERT_NE(board, nullptr);
    const ObstacleUnlockingData* pile = nullptr;
    for (const auto& [id, record] : Match::GetGameField().obstacles)
        if (record && record->type == "rockpile") pile = record.get();
    ASSERT_NE(pile, nullptr);
    const glm::ivec2 onPile(board->GetZoomedOffset() +
                            board->GetScale() * glm::vec2(pile->centreX * 76 + 38, pile->centreY * 76 + 38));
    // What else opens over the board has its pictures on their way since the level's build:
    // the summary's tray, and the page of every loaded font (a dialog's text over the board,
    // a puzzle's labels, the summary's figures).
    std::vector<std::string> notAhead;
    const auto ahead = [&](Core::TextureSlot* slot, const std::string& what) {
        if (slot && slot->texture && !Core::IsTextureMade(slot->texture) && !Core::IsTextureBeingMade(slot->texture))
            notAhead.push_back(what);
    };
    ahead(Core::GetTextureByPath("art/ui/level_items_tray.png", false), "the summary's tray");
    Core::ForEachLoadedFont([&](Core::Font& font) { ahead(font.GetTexture(), "the page of font " + font.GetName()); });
    EXPECT_TRUE(notAhead.empty()) << "not made ahead: " << ::testing::PrintToString(notAhead);
    const int inPlay = Core::MainThreadDecodes();
    const E2E::Frame before = game.ReadFrame();
    game.MoveTo(onPile);
    ASSERT_TRUE(game.StepWithoutDrawing(kRest));
    ASSERT_TRUE(game.RunUntil([] { return LayersController::HasLayer("ObstaclePopupLayer"); }, 3.0f, kRest));
    ASSERT_TRUE(game.Run(1.0f));
    // The card stands on screen.
    auto card = Core::GetLayer("ObstaclePopupLayer")->GetChild("ObstaclePopup");
    const Core::BoundsRect bounds = card->GetBounds();
    EXPECT_GT(game.ReadFrame().MeanDifference(before, int(bounds.minX) + 20, int(bounds.minY) + 20, 200, 100), 20.0)
        << "the card is not on screen";
    EXPECT_EQ(Core::MainThreadDecodes(), inPlay) << "with the card open: " << NoDecodesMessage();
    game.Shutdown();
}

// A new player's first visit to the village: the intro cut scene, ended with Escape, opens the
// intro dialog over the village; clicked through phrase by phrase, it enters the tool shed's
// dialog, whose first phrase brings the shed's picture over the scene.
void TheIntroDialogInTheVillage() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    game.SetEveryPassDrawn(true);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    ASSERT_EQ(g_Setting().User().GetIntroState(), 0);
    // Clicks alone drive the dialog: when a voice ends depends on the sound device's clock.
    g_Setting().User().AutoAdvanceDialogues = false;
    game.Click(E2E::kTitlePlayButton);
    const auto dialogs = E2E::ReachTheIntroDialog(game);
    ASSERT_NE(dialogs, nullptr) << "the intro cut scene did not lead to the intro dialog";
    ASSERT_TRUE(game.Run(1.0f));
    const int dialogShown = Core::MainThreadDecodes();
    auto inShed = [&] {
        const auto& viewer = dialogs->GetViewer();
        return viewer && viewer->GetCursor().Active().GetDialogId() == L"TOOLSHED";
    };
    E2E::Frame beforeShed;
    for (int i = 0; i < 20 && !inShed(); ++i) {
        beforeShed = game.ReadFrame();
        game.Click({960, 400});
        ASSERT_TRUE(game.Run(1.0f));
    }
    ASSERT_TRUE(inShed()) << "the tool shed's dialog did not come";
    ASSERT_TRUE(game.Run(1.0f));
    // The shed's picture lies over the whole scene, where the valley's lay.
    EXPECT_GT(game.ReadFrame().MeanDifference(beforeShed, 300, 200, 600, 300), 10.0) << "the shed is not on screen";
    EXPECT_EQ(Core::MainThreadDecodes(), dialogShown) << "in the tool shed: " << NoDecodesMessage();
    for (int i = 0; i < 20 && !dialogs->GetCurrentDialog().empty(); ++i) {
        game.Click({960, 400});
        ASSERT_TRUE(game.Run(1.0f));
    }
    EXPECT_TRUE(dialogs->GetCurrentDialog().empty());
    EXPECT_EQ(Core::MainThreadDecodes(), dialogShown) << "after the dialog: " << NoDecodesMessage();
    game.Shutdown();
}

// The obstacle's centre on screen, the view pushed by the arrow keys until it lies well inside
// the board's open part, the pointer resting there until its card comes; then the card's
// button pressed and the puzzle's instructions put away.
void OpenObstaclePuzzle(E2E::GameSession& game, const Match::CMatchBoard& board, const std::string& type) {
    const ObstacleUnlockingData* record = nullptr;
    for (const auto& [id, obstacle] : Match::GetGameField().obstacles)
        if (obstacle && obstacle->type == type) record = obstacle.get();
    ASSERT_NE(record, nullptr) << type;
    const glm::vec2 centre(record->centreX * 76 + 38, record->centreY * 76 + 38);
    auto onScreen = [&] { return glm::ivec2(board.GetZoomedOffset() + board.GetScale() * centre); };
    for (int pushes = 0; pushes < 30; ++pushes) {
        for (int still = 0, i = 0; still < 3 && i < 50; ++i) {
            const glm::vec2 was = board.GetZoomedOffset();
            ASSERT_TRUE(game.Step(kRest));
            still = glm::length(board.GetZoomedOffset() - was) < 0.5f ? still + 1 : 0;
        }
        const glm::ivec2 p = onScreen();
        const bool inX = p.x > 450 && p.x<1470, inY = p.y> 300 && p.y < 780;
        if (inX && inY) break;
        if (!inX) game.PressKey(p.x <= 450 ? SDLK_LEFT : SDLK_RIGHT);
        if (!inY) game.PressKey(p.y <= 300 ? SDLK_UP : SDLK_DOWN);
    }
    // The pointer moved on by the cells it missed by, as the board sees it.
    glm::ivec2 p = onScreen();
    for (int tries = 0; tries < 4; ++tries) {
        game.MoveTo(p);
        ASSERT_TRUE(game.Step(kRest));
        const Match::Cell* under = board.GetCellOnMouse();
        const glm::ivec2 cell(record->centreX, record->centreY);
        if (!under || under->boardPos == cell) break;
        p += glm::ivec2(glm::vec2(cell - under->boardPos) * 76.0f * board.GetScale());
    }
    ASSERT_TRUE(game.RunUntil([] { return LayersController::HasLayer("ObstaclePopupLayer"); }, 3.0f, kRest))
        << type << ": no card came";
    ASSERT_TRUE(game.Run(1.0f));
    const auto button = Core::GetLayer("ObstaclePopupLayer")->GetChild("ObstaclePopup")->GetChild("UnlockBtn");
    const Core::BoundsRect bounds = button->GetBounds();
    game.Click({int((bounds.minX + bounds.maxX) / 2), int((bounds.minY + bounds.maxY) / 2)});
    ASSERT_TRUE(
        game.RunUntil([] { return solvers::OpenPuzzleHost() && solvers::OpenPuzzleHost()->GetCore(); }, 3.0f, kRest))
        << type << ": no puzzle opened";
    ASSERT_TRUE(solvers::ClosePuzzleInstructions(game));
}

// Level 7 in play: the river's card and its raft puzzle, played to its win, then the cavern's
// card and its light cave. From the level's build on, the driver meets no drawing state for
// the first time: each was warmed up with the build.
void NoDrawingStateFirstMetInPlay() {
    Gpu::SetDrawingStatesCounted(true);  // from the device's first draw
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(StartAtTheModeQuestion(game, 7));
    // The level is built: the states met from here on are listed, each at its first use.
    const std::size_t built = Gpu::DrawingStatesUsed();
    Gpu::SetDriverCallTiming(1e9);
    Gpu::TakeSlowDriverCalls();
    std::vector<std::string> firstInPlay;
    const auto takeFirstUses = [&](const std::string& where) {
        for (const Gpu::DriverCall& call : Gpu::TakeSlowDriverCalls())
            if (call.first) firstInPlay.push_back(where + ": " + Gpu::DescribeDriverState(call.state));
    };
    const auto board = IntoPlay(game);
    ASSERT_NE(board, nullptr);
    takeFirstUses("play");
    OpenObstaclePuzzle(game, *board, "river");
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(solvers::PlayOpenPuzzle(game)) << "the raft was not built";
    ASSERT_TRUE(game.RunUntil([] { return !LayersController::HasLayer("minigame_layer"); }, 15.0f, kRest));
    ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 6.0f, kRest));
    takeFirstUses("the river");
    const E2E::Frame onBoard = game.ReadFrame();
    OpenObstaclePuzzle(game, *board, "cavern");
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_NE(solvers::OpenPuzzleCore<CLightCaveCore>(), nullptr);
    ASSERT_TRUE(game.Run(1.0f));
    // The cave stands where the board lay.
    EXPECT_GT(game.ReadFrame().MeanDifference(onBoard, 500, 300, 900, 500), 20.0) << "the light cave is not on screen";
    takeFirstUses("the cavern");
    EXPECT_EQ(Gpu::DrawingStatesUsed(), built) << "first met in play: " << ::testing::PrintToString(firstInPlay);
    Gpu::SetDriverCallTiming(0.0);
    Gpu::SetDrawingStatesCounted(false);
    game.Shutdown();
}

}  // namespace

TEST_F(PicturesAhead, ACardOverTheBoard) { E2E_RUN_ISOLATED(ACardOverTheBoard); }
TEST_F(PicturesAhead, TheIntroDialogInTheVillage) { E2E_RUN_ISOLATED(TheIntroDialogInTheVillage); }
TEST_F(PicturesAhead, NoDrawingStateFirstMetInPlayOnLevelSeven) { E2E_RUN_ISOLATED(NoDrawingStateFirstMetInPlay); }
