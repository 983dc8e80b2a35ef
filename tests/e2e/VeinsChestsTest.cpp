// Resource veins and treasure chests in the real game. Level 3: matches beside its gold vein
// pop "+3" over it and pay gold, and its last units crumble it; the key found in its ground
// flies from the drawer into the key chest's lock once the popup's button is pressed, the
// chest opens and its picture turns to the open one. Level 4: the puzzle chest's popup opens
// the lockpicking puzzle over the board, where the player sees it and picks the lock by
// clicks; the board comes back with the chest drawn open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <stb/stb_image_write.h>

#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Random.h"
#include "core/TextureRegistry.h"
#include "e2e/GameSession.h"
#include "e2e/PuzzleSession.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/TreasureChest.h"
#include "match3/strategies/BoardVeinsStrategy.h"
#include "minigames/LockpickingPlay.h"
#include "minigames/lockpicking/LockpickingCore.h"
#include "ui/Text.h"

namespace veinschests {
namespace {

class VeinsChests : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// With STONEROW_SHOTS set to a folder, the frames the test looks at are kept there.
void Shot(const E2E::Frame& frame, const char* name) {
    if (const char* shots = std::getenv("STONEROW_SHOTS")) {
        const std::string path = std::string(shots) + "/" + name;
        stbi_write_png(path.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4);
    }
}

std::shared_ptr<Match::CMatchBoard> Board() {
    auto layer = Core::GetLayer("match3_layer");
    auto object = layer ? layer->GetChildAs<Match::MatchLayerObject>("match3_object") : nullptr;
    return object ? object->GetBoard() : nullptr;
}

template <class T>
std::shared_ptr<T> Strategy(const Match::CMatchBoard& board) {
    for (const auto& s : board.GetStrategies())
        if (auto found = std::dynamic_pointer_cast<T>(s)) return found;
    return nullptr;
}

// The level's board in normal play, entered as the test level.
std::shared_ptr<Match::CMatchBoard> StartLevel(E2E::GameSession& game, int level) {
    g_Setting().GetTestLevelName() = "level=" + std::to_string(level);
    if (!game.Start() || !game.Run(2.0f) || game.TopLayer() != "ModeSelector") return nullptr;
    game.Click({960, 620});
    game.Run(3.0f);
    game.Click({1700, 900});
    auto board = Board();
    if (!board || !game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 5.0f)) return nullptr;
    return board;
}

// The layout point of a cell's centre.
glm::ivec2 OnScreen(const Match::CMatchBoard& board, glm::ivec2 cell) {
    const glm::vec2 p = board.GetZoomedOffset() + board.GetScale() * glm::vec2(cell * 76);
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// The popup's one button, at (230, 190) of its layer, which is centred on its pivot.
glm::ivec2 PopupButton() {
    auto layer = Core::GetLayer("TreasureChestPopup");
    const glm::vec2 p = layer->GetPosition() - layer->GetPivot() + glm::vec2(230.0f, 190.0f);
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

void TheGoldVeinPaysAndCrumblesAndTheFoundKeyOpensTheChest() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    const auto board = StartLevel(*game, 3);
    ASSERT_NE(board, nullptr);
    auto veins = Strategy<Match::CBoardVeinsStrategy>(*board);
    ASSERT_TRUE(veins);
    ASSERT_EQ(veins->GetVeins().size(), 1u);
    const Match::ResourceVein& vein = *veins->GetVeins()[0];
    EXPECT_EQ(glm::ivec2(vein.x, vein.y), glm::ivec2(3, 1));
    EXPECT_EQ(vein.kind, KX::RT_Gold);
    EXPECT_TRUE(board->GetCell(5, 2)->ownLayer->shown);

    // A match in row 5 whose first gem lies under the vein's bottom row.
    const int gold = g_Setting().GetResourceCount(KX::RT_Gold);
    const Match::CellList row = {board->GetCell(8, 5), board->GetCell(9, 5), board->GetCell(10, 5)};
    board->OnMatch(2, {8, 5}, row);
    ASSERT_TRUE(game->Run(0.5f));
    std::shared_ptr<Core::CText> count;
    for (const auto& child : board->GetTopNode()->GetChildren())
        if (child->GetName() == "ResourceVeinPopup")
            count = std::dynamic_pointer_cast<Core::CText>(child->GetChild("count"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->GetText(), L"+3");
    ASSERT_TRUE(game->Run(1.0f));
    EXPECT_EQ(g_Setting().GetResourceCount(KX::RT_Gold), gold + 3);

    // Sixteen more such matches take the last 47 units; 1.5 s later the vein has crumbled.
    for (int i = 0; i < 16; ++i) board->OnMatch(2, {8, 5}, row);
    EXPECT_EQ(vein.amount, 0);
    ASSERT_TRUE(game->Run(2.0f));
    for (std::size_t i = 0; i < vein.cells.size(); ++i)
        EXPECT_EQ(vein.cells[i]->ownLayer->geometry, vein.depletedGeometries[i]);
    EXPECT_EQ(g_Setting().GetResourceCount(KX::RT_Gold), gold + 50);

    // The key lies in the field's ground; uncovering it puts it in the drawer, usable 5 s on.
    Match::Cell* keyCell = nullptr;
    for (int y = 0; y < 12 && !keyCell; ++y)
        for (int x = 0; x < 18 && !keyCell; ++x)
            if (Match::Cell* cell = board->GetCell(x, y); cell && cell->hiddenItem == 64) keyCell = cell;
    ASSERT_NE(keyCell, nullptr);
    board->SetBoardValue(Match::BVT_TileGet, 0, 0.0f, keyCell->boardPos);
    ASSERT_TRUE(game->Run(0.5f));
    EXPECT_EQ(Match::GetGameField().treasureChestKeysAvailable, 0);

    // Resting on the chest opens its popup before the key is usable: "Use a key" is shut,
    // and opens as the key becomes usable, the popup still up; it sends the key into the lock.
    const auto& chest = *Match::GetGameField().treasureChests.front();
    EXPECT_EQ(glm::ivec2(chest.x, chest.y), glm::ivec2(4, 9));
    EXPECT_EQ(chest.puzzle, 0);
    game->MoveTo(OnScreen(*board, {5, 9}));
    ASSERT_TRUE(game->RunUntil([] { return LayersController::HasLayer("TreasureChestPopup"); }, 2.0f));
    ASSERT_TRUE(game->Run(0.5f));
    auto keyButton = Core::GetLayer("TreasureChestPopup")->GetControl("KeyBtn");
    ASSERT_NE(keyButton, nullptr);
    EXPECT_FALSE(keyButton->GetEnable());
    ASSERT_TRUE(game->Run(5.0f));
    EXPECT_EQ(Match::GetGameField().treasureChestKeysAvailable, 1);
    ASSERT_TRUE(LayersController::HasLayer("TreasureChestPopup"));
    EXPECT_TRUE(keyButton->GetEnable());
    game->Click(PopupButton());
    ASSERT_TRUE(game->RunUntil([&] { return chest.opened; }, 5.0f));
    EXPECT_EQ(Match::GetGameField().treasureChestKeysAvailable, 0);
    ASSERT_TRUE(game->Run(1.5f));
    EXPECT_FALSE(LayersController::HasLayer("TreasureChestPopup"));
    const Match::Cell* centre = board->GetCell(4, 9);
    EXPECT_EQ(centre->ownLayer->geometry->texture(),
              Core::GetTextureByPath("art/match3/board/openchests_sheet.png", false));
    EXPECT_EQ(centre->hiddenItem, -1);
    game->Shutdown();
}

// Plays the lock by clicks with the simple player until it is won or lost (or 80 pairs).
void PickTheLock(E2E::GameSession& game) {
    constexpr glm::ivec2 kHost{277, 156};
    for (int pairs = 0; pairs < 80; ++pairs) {
        auto core = E2E::PuzzleCore<CLockpickingCore>();
        ASSERT_NE(core, nullptr);
        for (int frames = 0; frames < 200 && core->IsFinished() && core->GetOutcomeState() == CMiniGameCore::Running;
             ++frames)
            ASSERT_TRUE(game.Step());
        if (core->GetOutcomeState() != CMiniGameCore::Running) return;
        const auto pair = lockpickplay::ChoosePair(*core);
        if (!pair) {
            ASSERT_TRUE(game.Run(0.1f));
            continue;
        }
        game.Click(glm::ivec2(core->CellCentre(pair->first.x, pair->first.y)) + kHost);
        game.Click(glm::ivec2(core->CellCentre(pair->second.x, pair->second.y)) + kHost);
    }
}

void ThePuzzleChestOpensTheLockpickingPuzzle() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    const auto board = StartLevel(*game, 4);
    ASSERT_NE(board, nullptr);
    const auto& chest = *Match::GetGameField().treasureChests.front();
    EXPECT_EQ(glm::ivec2(chest.x, chest.y), glm::ivec2(4, 11));
    EXPECT_EQ(chest.puzzle, 1);
    const E2E::Frame shut = game->ReadFrame();
    game->MoveTo(OnScreen(*board, {3, 11}));
    ASSERT_TRUE(game->RunUntil([] { return LayersController::HasLayer("TreasureChestPopup"); }, 2.0f));
    ASSERT_TRUE(game->Run(0.5f));
    // The pointer goes off the chest onto the popup (pushed up from the screen's bottom edge).
    game->MoveTo(PopupButton());
    ASSERT_TRUE(game->Run(0.2f));
    EXPECT_TRUE(LayersController::HasLayer("TreasureChestPopup"));
    const E2E::Frame withPopup = game->ReadFrame();
    Core::SeedRand(4);  // a deal the simple player opens
    game->Click(PopupButton());
    ASSERT_TRUE(game->RunUntil([] { return LayersController::HasLayer("minigame_layer"); }, 3.0f));
    EXPECT_FALSE(LayersController::HasLayer("TreasureChestPopup"));
    EXPECT_FALSE(chest.opened);
    ASSERT_TRUE(game->Run(0.7f));
    ASSERT_EQ(game->TopLayer(), "minigame_layer");
    ASSERT_EQ(E2E::PuzzleHost()->GetInstructionsState(), MiniGameLayerObject::Shown);
    game->Click(E2E::kAside);
    ASSERT_TRUE(game->Run(0.7f));
    ASSERT_EQ(E2E::PuzzleHost()->GetInstructionsState(), MiniGameLayerObject::Hidden);
    auto lock = E2E::PuzzleCore<CLockpickingCore>();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->GetLevel(), g_Setting().User().GetLockPickingLevel());

    // The lock stands where the board was: its board of pieces fills the host's frame.
    const E2E::Frame puzzle = game->ReadFrame();
    Shot(shut, "chest_shut.png");
    Shot(puzzle, "chest_puzzle.png");
    EXPECT_GT(puzzle.MeanDifference(withPopup, 400, 250, 1100, 550), 20.0) << "the board still covers the puzzle";
    // A picked piece is drawn picked: the click reached the puzzle that the player sees.
    const auto pair = lockpickplay::ChoosePair(*lock);
    ASSERT_TRUE(pair.has_value());
    const glm::ivec2 piece = glm::ivec2(lock->CellCentre(pair->first.x, pair->first.y)) + glm::ivec2(277, 156);
    game->Click(piece);
    ASSERT_TRUE(game->Run(0.1f));
    EXPECT_GT(game->ReadFrame().MeanDifference(puzzle, piece.x - 25, piece.y - 25, 50, 50), 8.0)
        << "the picked piece did not change on screen";
    game->Click(glm::ivec2(lock->CellCentre(pair->second.x, pair->second.y)) + glm::ivec2(277, 156));
    PickTheLock(*game);
    ASSERT_TRUE(game->Run(0.6f));
    ASSERT_TRUE(E2E::PuzzleHost()->IsWon()) << "the lock was not picked";

    // The board again, taking the pointer, and the chest drawn open.
    ASSERT_TRUE(game->RunUntil([] { return !LayersController::HasLayer("minigame_layer"); }, 4.0f));
    EXPECT_TRUE(Core::GetLayer("match3_layer")->GetEnable());
    ASSERT_TRUE(game->RunUntil([&] { return chest.opened; }, 5.0f)) << "the chest stayed shut";
    ASSERT_TRUE(game->Run(1.5f));
    const E2E::Frame open = game->ReadFrame();
    Shot(open, "chest_open.png");
    EXPECT_GT(open.MeanDifference(puzzle, 400, 250, 1100, 550), 20.0) << "the puzzle is still drawn";
    // The board's own interface is drawn again (its menu button as before the puzzle), and
    // the chest shows the open picture.
    EXPECT_LT(open.MeanDifference(shut, 20, 20, 240, 60), 4.0) << "the board's interface is not back";
    EXPECT_EQ(board->GetCell(4, 11)->ownLayer->geometry->texture(),
              Core::GetTextureByPath("art/match3/board/openchests_sheet.png", false));
    game->Shutdown();
}

TEST_F(VeinsChests, TheGoldVeinPaysAndCrumblesAndTheFoundKeyOpensTheChest) {
    E2E_RUN_ISOLATED(TheGoldVeinPaysAndCrumblesAndTheFoundKeyOpensTheChest);
}

TEST_F(VeinsChests, ThePuzzleChestsLockIsSeenOverTheBoardPickedByClicksAndOpensTheChest) {
    E2E_RUN_ISOLATED(ThePuzzleChestOpensTheLockpickingPuzzle);
}

}  // namespace

}  // namespace veinschests
