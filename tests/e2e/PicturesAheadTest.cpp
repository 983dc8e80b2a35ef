// What opens over the board or the village (an obstacle's card, a dialog and the pictures its
// phrases bring) has its pictures made ahead on worker threads: while it opens and shows, no
// picture is decoded on the main thread, where one stalls its frame for a tenth of a second or
// more. Every pass is drawn, as a player's frames come, so every picture a screen shows is
// made when it first shows.

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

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
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/ObstacleUnlockingData.h"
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

// Level 3 in play (its mode question answered, its entrance clicked away): the pointer rests
// on the rock pile until the pile's card comes, and stays there while the card shows.
void ACardOverTheBoard() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    game.SetEveryPassDrawn(true);
    g_Setting().GetTestLevelName() = "level=3";
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.Run(2.0f));
    ASSERT_EQ(game.TopLayer(), "ModeSelector");
    game.Click({960, 620});
    ASSERT_TRUE(game.Run(3.0f));
    game.Click({1700, 900});
    const auto board = E2E::LevelBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 6.0f, kRest));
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

}  // namespace

TEST_F(PicturesAhead, ACardOverTheBoard) { E2E_RUN_ISOLATED(ACardOverTheBoard); }
TEST_F(PicturesAhead, TheIntroDialogInTheVillage) { E2E_RUN_ISOLATED(TheIntroDialogInTheVillage); }
