// The walk-grid debug view on the shipped grid: it reads the grid when first shown, maps
// clicks to cells, plans the 2 by 2 route between two picks and says when none exists.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/Geometry.h"
#include "ui/UiTestSupport.h"
#include "village/characters/Grid.h"
#include "village/characters/WalkGridView.h"

namespace {

class WalkGridViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(STONEROW_GAME_DIR);
    }
    void TearDown() override { std::filesystem::current_path(previous_); }
    std::filesystem::path previous_;
};

// Quads per drawn geometry in the subtree, at most the render batch's 1000.
void ExpectChunksFit(const std::shared_ptr<Core::CNode>& node, size_t& quads) {
    if (const Core::Geometry* g = node->GetGeometry()) {
        EXPECT_LE(g->ia().size(), 6000u);
        EXPECT_EQ(g->GetQuadColors().size() * 4, g->va().size());
        quads += g->va().size() / 4;
    }
    for (const auto& child : node->GetChildren()) ExpectChunksFit(child, quads);
}

}  // namespace

TEST_F(WalkGridViewTest, ShowsTheGridAndPlansRoutesBetweenTwoClicks) {
    uitest::Xml xml(R"(<WalkGridView name="walkgrid"/>)");
    auto view = std::make_shared<CWalkGridView>("walkgrid", xml.root());
    EXPECT_FALSE(view->IsVisible());
    EXPECT_FALSE(view->MouseDown({500, 500}, 1));  // hidden: the press goes on
    EXPECT_EQ(view->GetGrid(), nullptr);

    testing::internal::CaptureStdout();
    view->ReceiveMessage({"ToggleWalkGrid", ""});
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(view->IsVisible());
    const CGrid* grid = view->GetGrid();
    ASSERT_NE(grid, nullptr);
    size_t quads = 0;
    ExpectChunksFit(view, quads);
    EXPECT_GT(quads, 2000u);

    for (const glm::ivec2& cell : {glm::ivec2{0, 0}, {87, 99}, {35, 35}, {10, 60}})
        EXPECT_EQ(view->CellAt(glm::ivec2(view->CellCentre(cell))), cell);

    const std::vector<glm::ivec2> exits = grid->CellsWithValue(kGridExit);
    const std::vector<glm::ivec2> spots = grid->CellsWithValue(kGridWanderSpot);
    ASSERT_FALSE(exits.empty());
    ASSERT_FALSE(spots.empty());
    EXPECT_TRUE(view->MouseDown(glm::ivec2(view->CellCentre(exits.front() + glm::ivec2(1, 1))), 1));
    EXPECT_EQ(view->GetStatus(), L"Walk grid (F9 hides it): start (" + std::to_wstring(exits.front().x + 1) + L", " +
                                     std::to_wstring(exits.front().y + 1) + L"), click a target cell");
    view->MouseDown(glm::ivec2(view->CellCentre(spots.front())), 1);
    ASSERT_TRUE(view->RouteFound());
    EXPECT_GE(view->GetRoute().size(), 2u);
    EXPECT_NE(view->GetStatus().find(L"route of " + std::to_wstring(view->GetRoute().size()) + L" steps"),
              std::wstring::npos);

    // Planning the same route again replaces the drawn route instead of adding another.
    size_t before = 0, after = 0;
    ExpectChunksFit(view, before);
    view->Pick(exits.front() + glm::ivec2(1, 1));
    view->Pick(spots.front());
    ExpectChunksFit(view, after);
    EXPECT_EQ(after, before);

    // A start in the blocked ground outside the village finds no route.
    view->Pick({0, 0});
    view->Pick(spots.front());
    EXPECT_FALSE(view->RouteFound());
    EXPECT_NE(view->GetStatus().find(L"no route found"), std::wstring::npos);

    view->ReceiveMessage({"HideWalkGrid", ""});
    EXPECT_FALSE(view->IsVisible());
    view->ReceiveMessage({"ToggleWalkGrid", ""});
    EXPECT_EQ(view->GetGrid(), grid);  // read once
}
