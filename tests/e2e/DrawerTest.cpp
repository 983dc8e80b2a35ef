// The match screen's item drawer and rune row in the running game, driven by the debug keys
// on level 1: items fly in from the cell under the pointer and the drawer opens, then closes
// after the last landing; a slot's tip shows under the pointer; an eighth item lengthens the
// list and the arrows page through it; the key flies out and reaches the board as
// BVT_KeyLeftInventory; runes settle beside the blocked slots.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/BoardStrategy.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/panels/MatchInventoryPanel.h"
#include "match3/panels/RunesPanel.h"
#include "ui/Layout1D.h"
#include "ui/ToolTip.h"

#include <stb/stb_image_write.h>

namespace {

class Drawer : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

class ValueRecorder : public Match::IBoardStrategy {
public:
    void OnBoardValue(Match::CMatchBoard&, int type, int, float, const glm::ivec2&) override { types.push_back(type); }
    std::vector<int> types;
};

std::shared_ptr<Core::CLayer> Ui() { return Core::GetLayer("match3_ui"); }

void SaveShot(const E2E::Frame& frame, const char* name) {
    if (const char* shots = std::getenv("STONEROW_SHOTS")) {
        const std::string path = std::string(shots) + "/" + name;
        stbi_write_png(path.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4);
    }
}

void DrawerAndRunesOnLevelOne() {
    // A player who has seen level 1's first dialog opens the level from the title.
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::UsePlayerProfile(false, false);
    g_Setting().SetTutorialShowed("StoryDialogue-1");
    g_Setting().SetTutorialShowed("Tutorial_5");  // no rune stone bubble over the gems
    ASSERT_TRUE(game.ToMainMenu());
    E2E::PlayThroughTheVillage(game);
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_EQ(game.TopLayer(), "match3_ui");
    auto inventory = Ui()->GetChildAs<CMatchInventoryPanel>("Inventory");
    auto runes = Ui()->GetChildAs<CRunesPanel>("Runes");
    auto object = Core::GetLayer("match3_layer")->GetChildAs<Match::MatchLayerObject>("match3_object");
    ASSERT_NE(inventory, nullptr);
    ASSERT_NE(runes, nullptr);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->GetBoard(), nullptr);
    // The level's intro ends in play.
    ASSERT_TRUE(game.RunUntil([&] { return object->GetBoard()->GetState() == Match::GBS_Normal; }, 10.0f));
    auto values = std::make_shared<ValueRecorder>();
    object->GetBoard()->AddStrategy(values);

    // The pointer, left where the village's last click was, may stand on the drawer, which
    // the screen then shows open: it goes to the board's middle first.
    game.MoveTo({960, 540});
    ASSERT_TRUE(game.Run(1.5f));
    // The level start emptied the drawer: seven closed slots, five blocked rune slots.
    ASSERT_EQ(inventory->GetSlots().size(), 7u);
    EXPECT_FALSE(inventory->IsOpen());
    const glm::vec2 closed = inventory->GetPosition();
    const E2E::Frame before = game.ReadFrame();

    // Two items from the cell under the pointer: the pickaxe and the key.
    g_Setting().User().GetEnableTutorial() = true;
    game.MoveTo({960, 540});
    game.PressKey(SDLK_i);
    game.PressKey(SDLK_i);
    ASSERT_TRUE(game.Run(0.1f));
    EXPECT_TRUE(inventory->IsOpen());
    EXPECT_EQ(inventory->GetPendingFlights(), 2);
    ASSERT_TRUE(game.Run(1.2f));
    // Open and drawn: the slots show where the closed drawer left the board.
    const E2E::Frame open = game.ReadFrame();
    EXPECT_EQ(inventory->GetPosition(), closed - glm::vec2(0.0f, 112.0f));
    EXPECT_GT(open.MeanDifference(before, 650, 960, 600, 100), 10.0);
    ASSERT_TRUE(game.Run(1.2f));
    EXPECT_EQ(inventory->GetPendingFlights(), 0);
    EXPECT_NE(inventory->FindSlotWithItem("Pickaxe"), nullptr);
    EXPECT_NE(inventory->FindSlotWithItem("treasure_chest_key"), nullptr);
    // The first pickaxe and key show their tips, which hold the drawer open while they show.
    auto drawerTip = Core::GetLayer("tutorials_layer")->GetChild("drawerTip");
    ASSERT_NE(drawerTip, nullptr);
    EXPECT_TRUE(drawerTip->IsVisible());
    EXPECT_TRUE(g_Setting().IsTutorialShowed("Tutorial_12"));
    EXPECT_TRUE(g_Setting().IsTutorialShowed("Tutorial_28"));
    game.Click({960, 300});
    EXPECT_TRUE(inventory->IsOpen());
    ASSERT_TRUE(game.Run(6.5f));
    EXPECT_FALSE(drawerTip->IsVisible());
    EXPECT_FALSE(inventory->IsTutorialShown());
    // Then a press outside closes it (and still reaches the board).
    game.Click({960, 300});
    EXPECT_FALSE(inventory->IsOpen());
    ASSERT_TRUE(game.Run(0.6f));
    EXPECT_EQ(inventory->GetPosition(), closed);

    // The tab opens it; a slot's tip shows under the pointer.
    const glm::ivec2 tab = glm::ivec2(closed) + glm::ivec2(410, -20);
    game.Click(tab);
    ASSERT_TRUE(game.Run(0.7f));
    ASSERT_TRUE(inventory->IsOpen());
    auto keySlot = inventory->FindSlotWithItem("treasure_chest_key");
    const glm::vec2 slotCentre =
        keySlot->GetPosition() + inventory->GetList()->GetPosition() + inventory->GetPosition();
    game.MoveTo(glm::ivec2(slotCentre));
    ASSERT_TRUE(game.Run(0.5f));
    auto tip = std::dynamic_pointer_cast<Core::CToolTip>(keySlot->GetChild("toolTip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->IsActive());
    SaveShot(game.ReadFrame(), "drawer_tip.png");

    // Six more: the eighth lengthens the list and shows its end, the arrows page back.
    game.MoveTo({960, 540});
    for (int i = 0; i < 6; ++i) game.PressKey(SDLK_i);
    ASSERT_TRUE(game.Run(3.5f));
    ASSERT_EQ(inventory->GetSlots().size(), 8u);
    EXPECT_EQ(inventory->GetList()->GetFirstElementId(), 1);
    EXPECT_TRUE(inventory->GetChild("LeftBtn")->IsVisible());
    inventory->ReceiveMessage(Message("LeftBtn", "press"));
    EXPECT_TRUE(inventory->GetChild("RightBtn")->IsVisible());

    // The key flies out (through the script method) and reaches the board.
    game.PressKey(SDLK_k);
    ASSERT_TRUE(game.Run(2.0f));
    EXPECT_EQ(inventory->FindSlotWithItem("treasure_chest_key"), nullptr);
    EXPECT_EQ(std::count(values->types.begin(), values->types.end(), Match::BVT_KeyLeftInventory), 1);

    // A level of two rune stones: three slots blocked, two runes settle beside them.
    Match::GetGameField().runeStonesInLevel = 2;
    runes->ClearRunes();
    game.MoveTo({700, 400});
    game.PressKey(SDLK_t);
    game.PressKey(SDLK_t);
    ASSERT_TRUE(game.Run(2.0f));
    for (int i = 0; i < 5; ++i) {
        const auto& slot = runes->GetSlots()[static_cast<std::size_t>(i)];
        EXPECT_EQ(slot->GetChild("Blocker") != nullptr, i >= 2) << i;
        EXPECT_EQ(slot->GetChild(i == 0 ? "CR-1" : "CR-2") != nullptr, i < 2) << i;
    }
    inventory->Open();
    ASSERT_TRUE(game.Run(0.7f));
    SaveShot(game.ReadFrame(), "drawer.png");
    game.Shutdown();
}

TEST_F(Drawer, ItemsAndRunesReachTheirPanelsOnLevelOne) { E2E_RUN_ISOLATED(DrawerAndRunesOnLevelOne); }

}  // namespace
