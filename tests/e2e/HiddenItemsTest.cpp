// Hidden items in the running game: level 1's amber comes out of the ground under the debug
// key W and lands in the drawer; on level 7 the journal page's item opens the journal layer
// at the level's page, and its "Close" returns to the board.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/Cell.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/panels/MatchInventoryPanel.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"

namespace hiddenitems {
namespace {

class HiddenItems : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<Match::CMatchBoard> Board() {
    auto object = Core::GetLayer("match3_layer")->GetChildAs<Match::MatchLayerObject>("match3_object");
    return object ? object->GetBoard() : nullptr;
}

// The layout point over the centre of cell (x, y) as the board stands now.
glm::ivec2 CellCentre(int x, int y) {
    const auto board = Board();
    const glm::vec2 p = board->GetZoomedOffset() + board->GetScale() * glm::vec2(76.0f * x, 76.0f * y);
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

void LevelOneItemReachesTheDrawer() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    E2E::StartLevelSeeded(game, 1);
    auto inventory = Core::GetLayer("match3_ui")->GetChildAs<CMatchInventoryPanel>("Inventory");
    ASSERT_NE(inventory, nullptr);
    // The map's one amber (its layer names it) lies under some ground of the field, beside the
    // instant charge named with its cell.
    const int amber = g_GameDatabase().GetItemNumber("Amber");
    ASSERT_GE(amber, 0);
    std::vector<glm::ivec2> ambers;
    for (int x = 0; x < Board()->GetMapSize().x; ++x)
        for (int y = 0; y < Board()->GetMapSize().y; ++y)
            if (Board()->GetCell(x, y)->hiddenItem == amber) ambers.emplace_back(x, y);
    ASSERT_EQ(ambers.size(), 1u);
    // W digs out the item nearest the pointer: the amber under it.
    game.MoveTo(CellCentre(ambers[0].x, ambers[0].y));
    ASSERT_TRUE(game.Run(0.1f));
    game.PressKey(SDLK_w);
    ASSERT_TRUE(game.Run(1.2f));
    EXPECT_EQ(Board()->GetCell(ambers[0].x, ambers[0].y)->hiddenItem, -1);
    auto item = Board()->GetTopNode()->GetChild("Amber");
    ASSERT_NE(item, nullptr) << "risen over its cell";
    EXPECT_NE(item->GetChild("HiddenItemName"), nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return inventory->FindSlotWithItem("Amber") != nullptr; }, 6.0f));
}

void JournalOpensAtTheLevelsPage() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    E2E::StartLevelSeeded(game, 7);
    // The page waits in list 9 from the level's start; W uncovers one item after another.
    EXPECT_EQ(g_Setting().User().ListEntry(IdList::HiddenItems, 0, -1), 7);
    game.MoveTo({960, 540});
    ASSERT_TRUE(game.RunUntil(
        [&] {
            game.PressKey(SDLK_w);
            return game.TopLayer() == "Journal";
        },
        40.0f, 300));
    auto text = Core::GetLayer("Journal")->GetChildAs<Core::CText>("text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), Core::GetTextById(L"Journal.Page_7"));
    EXPECT_EQ(g_Setting().User().ListEntry(IdList::JournalShown, 0, -1), 7);
    EXPECT_FALSE(Core::GetLayer("match3_layer")->GetEnable());
    // "Close" fades back to the board, which takes clicks again.
    ASSERT_TRUE(game.Run(0.6f));
    game.Click({960, 630});
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_NE(game.TopLayer(), "Journal");
    EXPECT_TRUE(Core::GetLayer("match3_layer")->GetEnable());
}

TEST_F(HiddenItems, LevelOnesItemRisesAndReachesTheDrawer) { E2E_RUN_ISOLATED(LevelOneItemReachesTheDrawer); }
TEST_F(HiddenItems, LevelSevensJournalPageOpensTheJournal) { E2E_RUN_ISOLATED(JournalOpensAtTheLevelsPage); }

}  // namespace

}  // namespace hiddenitems
