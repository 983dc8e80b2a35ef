// An obstacle as the player meets it on level 2: the forest in the first view is known at
// once (its marker on the mini-map, the axe's placeholder in the drawer, whose tip names the
// fallen trees); the collected axe's tip says to use it on them; the axe used through the
// script method opens that forest; and over the cleared forest's inner cells, which stay
// empty, the eye button shows.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/Cell.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/panels/MatchInventoryPanel.h"
#include "match3/panels/MiniMap.h"
#include "match3/strategies/BoardObstaclesStrategy.h"
#include "ui/Text.h"
#include "ui/ToolTip.h"

namespace obstacleknown {
namespace {

class ObstacleKnown : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<Match::CMatchBoard> Board() { return E2E::LevelBoard(); }

glm::ivec2 CellOnScreen(const Match::CMatchBoard& board, int x, int y) {
    const glm::vec2 p = board.GetZoomedOffset() + glm::vec2(76.0f * x, 76.0f * y) * board.GetScale();
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

std::wstring TipText(const std::shared_ptr<Core::CNode>& slot) {
    auto tip = slot ? std::dynamic_pointer_cast<Core::CToolTip>(slot->GetChild("toolTip")) : nullptr;
    return tip && tip->GetLabel() ? tip->GetLabel()->GetText() : L"<none>";
}

void TheForestIsKnownOpenedByItsAxeAndWatchedWithTheEye() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    g_Setting().GetTestLevelName() = "level=2";
    ASSERT_TRUE(game->Start());
    g_Setting().SetTutorialShowed("Tutorial_17");  // no hint bubble over the forest
    ASSERT_TRUE(game->Step());
    const auto board = Board();
    ASSERT_NE(board, nullptr);
    // The intro runs to its skippable part; a click skips the rest.
    ASSERT_TRUE(game->RunUntil([&] { return board->GetState() == Match::GBS_LevelIntro; }, 3.0f));
    ASSERT_TRUE(game->Run(2.0f));
    game->Click({1700, 900});
    ASSERT_TRUE(game->RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 8.0f, 500));
    auto ui = Core::GetLayer("match3_ui");
    auto inventory = ui->GetChildAs<CMatchInventoryPanel>("Inventory");
    auto miniMap = ui->GetChildAs<CMiniMap>("MiniMap");
    ASSERT_TRUE(inventory && miniMap);

    // The forest lies in the first view, behind locked cells: it is known all the same.
    const ObstacleUnlockingData* forest = Match::FindObstacle(1);
    ASSERT_NE(forest, nullptr);
    ASSERT_EQ(forest->type, "forest");
    ASSERT_EQ(forest->item, "OB_Axe");
    EXPECT_TRUE(forest->cells.front()->locked);
    ASSERT_NE(forest->miniMapKey, 0);
    auto marker = miniMap->GetMarker(forest->miniMapKey);
    ASSERT_NE(marker, nullptr);
    // The marker is drawn on the mini-map: hiding it changes the pixels where it lies (the
    // board beside the map moves between frames, so only the marker's own box is compared).
    const Core::BoundsRect at = marker->GetBounds();
    ASSERT_GT(at.Width(), 4.0f);
    ASSERT_GT(at.minX, 0.0f);
    ASSERT_GT(at.minY, 860.0f);
    const E2E::Frame withMarker = game->ReadFrame();
    marker->SetVisible(false);
    ASSERT_TRUE(game->Step(1));
    const E2E::Frame withoutMarker = game->ReadFrame();
    marker->SetVisible(true);
    EXPECT_GT(withMarker.MeanDifference(withoutMarker, int(at.minX), int(at.minY), int(at.Width()), int(at.Height())),
              10.0);

    // The axe's placeholder, half seen, in the closed drawer's first slot.
    auto slot = inventory->FindSlotWithItem("OB_Axe");
    ASSERT_NE(slot, nullptr);
    EXPECT_FLOAT_EQ(slot->GetChild("OB_Axe")->GetOpacity(), 0.5f);
    EXPECT_EQ(TipText(slot), L"Needed to clear the fallen trees");

    // The axe is dug out: its tip names the forest it opens.
    auto icon = createOBItemIcon("OB_Axe");
    icon->SetPosition({960.0f, 540.0f});
    ui->GetChild("TopEffectsNode")->attach_node(icon);
    inventory->CollectItem(icon, "OB_Axe");
    ASSERT_TRUE(game->Run(3.0f));
    slot = inventory->FindSlotWithItem("OB_Axe");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(icon->GetParent(), slot);
    EXPECT_EQ(TipText(slot), L"Use it on the fallen trees");

    // The script's useItem (the drawer's debug key) sends the axe to the forest, which opens;
    // its marker goes with it.
    game->MoveTo({960, 200});
    game->PressKey(SDLK_x);
    ASSERT_TRUE(game->RunUntil([&] { return forest->opened; }, 8.0f, 250));
    ASSERT_TRUE(game->Run(2.0f));
    EXPECT_EQ(inventory->FindSlotWithItem("OB_Axe"), nullptr);
    EXPECT_EQ(miniMap->GetMarker(forest->miniMapKey), nullptr);

    // The cleared forest's inner cells stay empty; the pointer resting on one shows the eye
    // over the forest's centre (28, 16).
    const Match::Cell* inner = board->GetCell(29, 16);
    ASSERT_EQ(inner->cellType, Match::CT_Obstacle);
    EXPECT_FALSE(inner->HasChip());
    auto eye = Core::GetLayer("match3_layer")->GetControl("ObstacleEyeButton");
    ASSERT_NE(eye, nullptr);
    EXPECT_FALSE(eye->GetEnable());
    const E2E::Frame before = game->ReadFrame();
    game->MoveTo(CellOnScreen(*board, 29, 16) + glm::ivec2(20, 20));
    ASSERT_TRUE(game->Run(0.6f));
    EXPECT_TRUE(eye->GetEnable());
    EXPECT_FLOAT_EQ(eye->GetOpacity(), 1.0f);
    const glm::ivec2 centre = CellOnScreen(*board, 28, 16);
    EXPECT_GT(game->ReadFrame().MeanDifference(before, centre.x - 30, centre.y - 30, 60, 60), 10.0);
    game->Shutdown();
}

TEST_F(ObstacleKnown, TheForestIsKnownOpenedByItsAxeAndWatchedWithTheEye) {
    E2E_RUN_ISOLATED(TheForestIsKnownOpenedByItsAxeAndWatchedWithTheEye);
}

}  // namespace

}  // namespace obstacleknown
