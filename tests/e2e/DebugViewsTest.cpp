// The debug views in the running game: F9 shows the walk grid, two clicks plan a route that
// is drawn; F10 plays the dialogs through the dialogs layer with a header naming them; both
// keys do nothing once the debug mode is off.

#include <gtest/gtest.h>

#include <SDL.h>

#include "app/DebugMode.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/WideString.h"
#include "e2e/GameSession.h"
#include "story/dialogs/DialogsOnScreen.h"
#include "village/characters/Grid.h"
#include "village/characters/Pers.h"
#include "village/characters/PersGridField.h"
#include "village/characters/PersStates.h"
#include "village/characters/WalkGridView.h"

#include <stb/stb_image_write.h>

#include <cstdlib>

namespace {

class DebugViews : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<Core::CLayer> ViewsLayer() { return Core::GetLayer("debug_views_layer"); }

void WalkGridRouteIsDrawn() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    auto view = ViewsLayer() ? ViewsLayer()->GetChildAs<CWalkGridView>("walk_grid_view") : nullptr;
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsVisible());

    game.PressKey(SDLK_F9);
    ASSERT_TRUE(game.Run(0.2f));
    ASSERT_TRUE(view->IsVisible());
    const CGrid* grid = view->GetGrid();
    ASSERT_NE(grid, nullptr);
    // The villagers go, so none stands over the cells read below.
    ASSERT_NE(view->GetField(), nullptr);
    for (const char* name : {"d", "p", "w"}) view->GetField()->RemovePers(name);
    // From beside the west exit to beside the east exit, across the green.
    const glm::ivec2 from =
        grid->FindFreeCellsAround(grid->CellsWithValue(kGridExit).back(), 0, kGridBlocked, 2, 2).front();
    const glm::ivec2 to = grid->FindFreeCellsAround({70, 15}, 0, kGridBlocked, 2, 2).front();
    game.Click(glm::ivec2(view->CellCentre(from)));
    game.Click(glm::ivec2(view->CellCentre(to)));
    ASSERT_TRUE(game.Run(0.2f));
    ASSERT_TRUE(view->RouteFound()) << Core::WideToUtf8(view->GetStatus());
    const E2E::Frame frame = game.ReadFrame();
    // Open ground is green, the start cyan, the route's cells white.
    const glm::ivec3 ground = frame.Pixel(glm::ivec2(view->CellCentre({40, 45})));
    EXPECT_GT(ground.y, ground.x + 30) << ground.x << "," << ground.y << "," << ground.z;
    const glm::ivec3 start = frame.Pixel(glm::ivec2(view->CellCentre(from)));
    EXPECT_TRUE(start.y > 200 && start.z > 200 && start.x < 100) << start.x << "," << start.y << "," << start.z;
    glm::ivec2 cell = from;
    int white = 0;
    for (size_t i = 0; i + 1 < view->GetRoute().size(); ++i) {
        CGrid::StepCell(view->GetRoute()[i], cell);
        const glm::ivec3 p = frame.Pixel(glm::ivec2(view->CellCentre(cell)));
        white += p.x > 200 && p.y > 200 && p.z > 200;
    }
    EXPECT_GE(white, static_cast<int>(view->GetRoute().size()) / 2);

    game.PressKey(SDLK_F9);
    ASSERT_TRUE(game.Run(0.1f));
    EXPECT_FALSE(view->IsVisible());
    EXPECT_EQ(game.TopLayer(), "mainmenu_layer");
}

void DialogsPlayOnScreenOnlyInDebugMode() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    auto stage = ViewsLayer() ? ViewsLayer()->GetChildAs<CDialogsOnScreen>("dialogs_on_screen") : nullptr;
    ASSERT_NE(stage, nullptr);
    game.PressKey(SDLK_F10);
    ASSERT_TRUE(game.Run(0.8f));
    ASSERT_TRUE(stage->IsVisible());
    EXPECT_TRUE(stage->GetHeader().starts_with(L"Dialogs on screen: IntroDialogue, phrase 1 of 7"));
    const E2E::Frame before = game.ReadFrame();
    game.Click({960, 500});
    ASSERT_TRUE(game.Run(0.8f));
    EXPECT_TRUE(stage->GetHeader().starts_with(L"Dialogs on screen: IntroDialogue, phrase 2 of 7"))
        << Core::WideToUtf8(stage->GetHeader());
    // Qoren's portrait now stands in the outer left slot.
    EXPECT_GT(game.ReadFrame().MeanDifference(before, 250, 300, 300, 300), 10.0);

    // With the debug mode off the views close and the keys do nothing.
    for (const wchar_t c : std::wstring(DebugMode::kAccessCode)) game.PressKey(SDLK_a + (c - L'A'));
    ASSERT_TRUE(game.Run(0.2f));
    ASSERT_FALSE(GetDebugMode().IsEnabled());
    EXPECT_FALSE(stage->IsVisible());
    game.PressKey(SDLK_F10);
    game.PressKey(SDLK_F9);
    ASSERT_TRUE(game.Run(0.2f));
    EXPECT_FALSE(stage->IsVisible());
    EXPECT_FALSE(ViewsLayer()->GetChildAs<CWalkGridView>("walk_grid_view")->IsVisible());
}

void VillagersWalkLieAndSitOnTheGridView() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    auto view = ViewsLayer()->GetChildAs<CWalkGridView>("walk_grid_view");
    ASSERT_NE(view, nullptr);
    game.PressKey(SDLK_F9);
    ASSERT_TRUE(game.Run(0.2f));
    CPersGridField* field = view->GetField();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->GetCharacters().size(), 3u);
    const CGrid& grid = *field->GetGrid();

    // They walk: in three seconds each has left its spot.
    std::vector<glm::vec2> before;
    for (const auto& pers : field->GetCharacters()) before.push_back(pers->GetPosition());
    ASSERT_TRUE(game.Run(3.0f));
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NE(field->GetCharacters()[i]->GetPosition(), before[i]) << field->GetCharacters()[i]->GetName();

    // "p" goes to a bench and sits down there.
    auto p = field->FindPers("p");
    auto d = field->FindPers("d");
    auto w = field->FindPers("w");
    p->SetState(new CPersBenchState());
    for (int i = 0; i < 600 && !(p->GetStateId() == CPersBenchState::kId &&
                                 static_cast<CPersBenchState*>(p->GetState())->GetPhase() == 1);
         ++i) {
        if (p->GetStateId() != CPersBenchState::kId) p->SetState(new CPersBenchState());
        ASSERT_TRUE(game.Step(200));
    }
    ASSERT_EQ(p->GetStateId(), CPersBenchState::kId);
    ASSERT_EQ(static_cast<CPersBenchState*>(p->GetState())->GetPhase(), 1);
    // "d" arrives on a free lawn cell and lies down.
    glm::ivec2 lawn{-1, -1};
    for (const glm::ivec2& cell : grid.CellsWithValue(kGridOpen))
        if (grid.GetAttr(cell) == 5 && grid.IsFree(cell - glm::ivec2(1, 1), 2, 2, 0, kGridOccupied)) lawn = cell;
    ASSERT_NE(lawn, glm::ivec2(-1, -1));
    d->PlaceAt(lawn);
    d->SetState(new CPersRandomState());
    ASSERT_EQ(d->GetStateId(), CPersGroundState::kId);
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_EQ(d->GetStateId(), CPersGroundState::kId);
    EXPECT_EQ(p->GetStateId(), CPersBenchState::kId);
    const std::wstring status = view->GetVillagerStatus();
    EXPECT_NE(status.find(L"d lying on the lawn"), std::wstring::npos) << Core::WideToUtf8(status);
    EXPECT_NE(status.find(L"p on a bench"), std::wstring::npos) << Core::WideToUtf8(status);

    // Drawn: the figures change the picture where they stand.
    const E2E::Frame with = game.ReadFrame();
    if (const char* shots = std::getenv("STONEROW_SHOTS")) {
        const std::string path = std::string(shots) + "/villagers.png";
        stbi_write_png(path.c_str(), with.width, with.height, 4, with.rgba.data(), with.width * 4);
    }
    std::vector<glm::vec2> spots;
    for (const auto& pers : field->GetCharacters()) spots.push_back(view->PersPosition(*pers));
    for (const char* name : {"d", "p", "w"}) field->RemovePers(name);
    ASSERT_TRUE(game.Run(0.1f));
    const E2E::Frame without = game.ReadFrame();
    for (const glm::vec2& spot : spots)
        EXPECT_GT(with.MeanDifference(without, static_cast<int>(spot.x) - 15, static_cast<int>(spot.y) - 40, 30, 44),
                  8.0)
            << spot.x << "," << spot.y;

    // The debug keys reach the villager nearest the pointer: Y to the yard, L leaves.
    field->ReceiveMessage({"ResetPersOnVillage", ""});
    ASSERT_TRUE(game.Run(0.1f));
    w = field->FindPers("w");
    ASSERT_NE(w, nullptr);
    game.MoveTo(glm::ivec2(view->PersPosition(*w)));
    game.PressKey(SDLK_y);
    ASSERT_TRUE(game.Run(0.1f));
    EXPECT_EQ(w->GetStateId(), CPersYardState::kId);
    game.MoveTo(glm::ivec2(view->PersPosition(*w)));
    game.PressKey(SDLK_l);
    ASSERT_TRUE(game.Run(0.1f));
    EXPECT_EQ(w->GetStateId(), CPersIdleState::kId);
    EXPECT_TRUE(w->IsLeaving());
}

}  // namespace

TEST_F(DebugViews, VillagersWalkLieAndSitOnTheGridView) { E2E_RUN_ISOLATED(VillagersWalkLieAndSitOnTheGridView); }
TEST_F(DebugViews, WalkGridRouteIsDrawn) { E2E_RUN_ISOLATED(WalkGridRouteIsDrawn); }
TEST_F(DebugViews, DialogsPlayOnScreenOnlyInDebugMode) { E2E_RUN_ISOLATED(DialogsPlayOnScreenOnlyInDebugMode); }
