// What the game tells a player of its treasure chests. The camera's hint over a chest names
// what opens it: level 3's key chest its key, hidden under the level's ground; level 4's
// puzzle chest a lock to pick. Level 3's chest card says that its key still lies hidden, and
// once the key is dug out, that it was found; the level's summary counts the key among the
// items found and among the items the level hides.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/StringUtils.h"
#include "e2e/GameSession.h"
#include "e2e/RuneStones.h"
#include "e2e/Shots.h"
#include "e2e/VillageRoad.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/TreasureChest.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"
#include "ui/TutorialTip.h"

namespace chestwords {
namespace {

constexpr int kChestKey = 64;                  // the game database's chest key
constexpr glm::ivec2 kSummaryPanel{960, 420};  // a click there finishes the summary's counting

class ChestWords : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

glm::ivec2 CellOnScreen(const Match::CMatchBoard& board, int x, int y) {
    const glm::vec2 p = board.GetZoomedOffset() + glm::vec2(76.0f * x, 76.0f * y) * board.GetScale();
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

std::shared_ptr<Core::CTutorialTip> BoardTip() {
    return std::dynamic_pointer_cast<Core::CTutorialTip>(Core::GetLayer("tutorials_layer")->GetControl("boardTip"));
}

std::wstring LabelText(const std::shared_ptr<Core::CNode>& root, const std::string& name) {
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

// A level started straight (its mode chosen by the selector's "Start"), in play, the camera's
// other hints seen.
std::shared_ptr<Match::CMatchBoard> StartLevel(E2E::GameSession& game, int level) {
    g_Setting().GetTestLevelName() = "level=" + std::to_string(level);
    if (!game.Start()) return nullptr;
    for (const char* seen : {"Tutorial_2", "Tutorial_5", "Tutorial_17", "Tutorial_24"})
        g_Setting().SetTutorialShowed(seen);
    if (!game.RunUntil([&] { return game.TopLayer() == "ModeSelector"; }, 12.0f)) return nullptr;
    if (!game.Run(0.5f)) return nullptr;
    game.Click({960, 620});
    auto board = E2E::LevelBoard();
    if (!board || !game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 12.0f)) return nullptr;
    return board;
}

// The view moves down (the player's arrow key) until the camera points the chest out; the
// bubble's words, "<none>" when no hint came.
std::wstring ChestHint(E2E::GameSession& game) {
    auto tip = BoardTip();
    game.MoveTo({960, 1070});
    game.PressKey(SDLK_DOWN);
    if (!game.RunUntil([&] { return tip->GetId() == "Tutorial_11" && tip->GetState() == 1; }, 10.0f, 100))
        return L"<none>";
    return tip->GetLabel()->GetText();
}

void TheHintNamesThePuzzleChestsLock() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    const auto board = StartLevel(game, 4);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(Match::GetGameField().treasureChests.size(), 1u);
    ASSERT_EQ(Match::GetGameField().treasureChests.front()->puzzle, 1);
    EXPECT_EQ(ChestHint(game), Core::GetTextById(L"Tutorials.Tutorial_11_Lock"));
    E2E::KeepShot(game.ReadFrame(), "chest_hint_lock.png");
}

void TheKeyChestTellsOfItsKey() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    const auto board = StartLevel(game, 3);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(Match::GetGameField().treasureChests.size(), 1u);
    const Match::TreasureChest& chest = *Match::GetGameField().treasureChests.front();
    ASSERT_EQ(chest.puzzle, 0);
    // What the level hides, the key among it.
    int hidden = 0;
    const Match::Cell* key = nullptr;
    for (const auto& cell : Match::GetGameField().cells) {
        hidden += cell->hiddenItem >= 10 && cell->hiddenItem <= 66;
        if (cell->hiddenItem == kChestKey) key = cell.get();
    }
    ASSERT_NE(key, nullptr) << "level 3 hides its chest's key";
    EXPECT_EQ(Match::GetGameField().hiddenItemsInLevel, hidden);

    // The hint names the key.
    EXPECT_EQ(ChestHint(game), Core::GetTextById(L"Tutorials.Tutorial_11"));
    auto tip = BoardTip();
    ASSERT_TRUE(game.RunUntil([&] { return !tip->IsShowed(); }, 12.0f)) << "the hint stays";

    // The card: the key still hidden.
    game.MoveTo(CellOnScreen(*board, chest.x, chest.y));
    ASSERT_TRUE(game.RunUntil([] { return LayersController::HasLayer("TreasureChestPopup"); }, 3.0f))
        << "no card over the chest";
    ASSERT_TRUE(game.Run(0.5f));
    auto popup = Core::GetLayer("TreasureChestPopup");
    EXPECT_EQ(LabelText(popup, "Hint"), Core::GetTextById(L"UI.TreasureChestKeyHidden"));
    ASSERT_TRUE(game.Step());
    E2E::KeepShot(game.ReadFrame(), "chest_card_hidden.png");

    // The key dug out (the debug key W digs the item nearest the pointer's cell): once it is
    // usable the card says it was found.
    game.MoveTo(CellOnScreen(*board, key->boardPos.x, key->boardPos.y));
    ASSERT_TRUE(game.Run(0.3f));
    game.PressKey(SDLK_w);
    ASSERT_TRUE(game.RunUntil([] { return Match::GetGameField().treasureChestKeysAvailable > 0; }, 8.0f));
    game.MoveTo(CellOnScreen(*board, chest.x, chest.y));
    ASSERT_TRUE(game.RunUntil([] { return LayersController::HasLayer("TreasureChestPopup"); }, 3.0f));
    ASSERT_TRUE(game.Run(0.5f));
    EXPECT_EQ(LabelText(Core::GetLayer("TreasureChestPopup"), "Hint"), Core::GetTextById(L"UI.TreasureChestKeyHint"));

    // The summary counts the key among the items found and the items hidden.
    game.MoveTo({960, 1070});
    ASSERT_TRUE(game.Run(0.5f));
    E2E::BreakEveryRuneRing(*board);
    ASSERT_TRUE(
        game.RunUntil([&] { return LayersController::HasLayer("LevelSatisticPopup") && g_Transitions.empty(); }, 6.0f));
    game.Click(kSummaryPanel);
    ASSERT_TRUE(game.Run(1.5f));
    const std::wstring items = FormatWString(Core::GetTextById(L"UI.LevelSummaryItems"), 1, hidden);
    EXPECT_EQ(LabelText(Core::GetLayer("LevelSatisticPopup"), "statItems"), items);
    ASSERT_TRUE(game.Step());
    E2E::KeepShot(game.ReadFrame(), "chest_summary.png");
}

}  // namespace

TEST_F(ChestWords, TheHintOverAPuzzleChestNamesItsLock) { E2E_RUN_ISOLATED(TheHintNamesThePuzzleChestsLock); }
TEST_F(ChestWords, AKeyChestTellsWhereItsKeyIsAndTheSummaryCountsTheKey) { E2E_RUN_ISOLATED(TheKeyChestTellsOfItsKey); }

}  // namespace chestwords
