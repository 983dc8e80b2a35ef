// The resource veins on boards built from maps written here: where a vein lies and what it
// holds, when it shows, what a match mines and when it is paid, the crumbling of an empty
// vein, the shake, the mini-map markers and the map errors reported to the designer.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Random.h"
#include "core/WideString.h"
#include "match3/board/DefaultMatchStrategy.h"
#include "match3/strategies/VeinsChestsTestSupport.h"
#include "ui/Text.h"

namespace boardveinsstrategy {
namespace {

using namespace veinstest;
using Match::Cell;
using Match::ResourceVein;

constexpr int kW = 24, kH = 14;

class VeinsTest : public VeinsChestsFixture {
protected:
    // One gold vein with its marked tile at (x, y) on an open field.
    void BuildVein(int x, int y, bool mirrored = false, std::uint32_t corner = kGoldCorner) {
        Grid veinLayer(kW, kH);
        veinLayer.Vein(x, y, corner, mirrored);
        BuildOnField(veinLayer.Layer("Veins-0", {{"LayerName", "Resource veins"}}), kW, kH);
    }
    const ResourceVein& Vein(std::size_t i = 0) { return *veins->GetVeins().at(i); }
    // A match of the cells, as the board reports it.
    void Match(const std::vector<glm::ivec2>& cells) { veins->OnMatch(*board, 2, {0, 0}, Cells(cells)); }
    std::vector<std::shared_ptr<Core::CNode>> TopChildren(const std::string& name) {
        std::vector<std::shared_ptr<Core::CNode>> found;
        for (const auto& child : board->GetTopNode()->GetChildren())
            if (child->GetName() == name) found.push_back(child);
        return found;
    }
};

TEST_F(VeinsTest, AVeinCoversSixByFourCellsColumnByColumnPlainOrMirrored) {
    struct Case {
        bool mirrored;
        int left;
        glm::ivec2 anchor;
    };
    for (const Case& c : {Case{false, 10, {12, 6}}, Case{true, 5, {7, 6}}}) {
        SCOPED_TRACE(c.mirrored);
        NewBoard();
        BuildVein(10, 5, c.mirrored);
        ASSERT_EQ(veins->GetVeins().size(), 1u);
        const ResourceVein& vein = Vein();
        EXPECT_EQ(glm::ivec2(vein.x, vein.y), glm::ivec2(c.left, 5));
        EXPECT_EQ(vein.kind, KX::RT_Gold);
        EXPECT_EQ(vein.amount, 50);
        ASSERT_EQ(vein.cells.size(), 24u);
        EXPECT_EQ(vein.cells[1]->boardPos, glm::ivec2(c.left, 6));
        EXPECT_EQ(vein.cells[4]->boardPos, glm::ivec2(c.left + 1, 5));
        EXPECT_EQ(vein.cells[23]->boardPos, glm::ivec2(c.left + 5, 8));
        EXPECT_EQ(Match::GetGameField().resourceVeins, std::vector<glm::ivec2>{c.anchor});
        // The exhausted picture is the tile six ids on, made at the start.
        const std::size_t marked = c.mirrored ? 20u : 0u;  // (10, 5) in the block
        EXPECT_EQ(vein.depletedGeometries[marked], map->GetTileGeometry(kGoldCorner + 6));
        EXPECT_EQ(vein.depletedGeometries[1], map->GetTileGeometry(kVeinBody + 6));
        ASSERT_NE(vein.depletedGeometries[1], nullptr);
        // The level script made the vein's cells: no gem, no play, its picture.
        const Cell* cell = board->GetCell(c.anchor.x, c.anchor.y);
        EXPECT_EQ(cell->cellType, Match::CT_ResourceVein);
        EXPECT_EQ(cell->chipType, 0);
        EXPECT_FALSE(cell->enabled);
        ASSERT_TRUE(cell->ownLayer);
        EXPECT_EQ(cell->ownLayer->scale.x, c.mirrored ? -1.0f : 1.0f);
    }
}

TEST_F(VeinsTest, UpgradeSevenFillsAVeinWithSixtyTwoUnits) {
    g_Setting().SetUpgradeBought(7, true);
    BuildVein(10, 5);
    EXPECT_EQ(Vein().amount, 62);
}

TEST_F(VeinsTest, AVeinShowsWithTheAreaOfItsAnchorOrOfItsFirstCellThatHasOne) {
    // Anchor (12, 6) on the ground of the closed area 3.
    Grid main(kW, kH, kOpen), hidden(kW, kH), veinLayer(kW, kH);
    main.Fill(10, 5, 6, 4, 0);
    hidden.Fill(10, 5, 6, 4, kOpen);
    veinLayer.Vein(10, 5, kGoldCorner);
    Build(main.Layer("Main-0") + hidden.Layer("New-3") + veinLayer.Layer("Veins-0", {{"LayerName", "Resource veins"}}),
          kW, kH);
    for (const Cell* cell : Vein().cells) {
        EXPECT_FALSE(cell->visible);
        EXPECT_FALSE(cell->ownLayer->shown);
        EXPECT_EQ(cell->ownLayer->areaIndex, 3);
    }
    // An anchor in no area takes the area of the first cell that has one: area 0 shows.
    NewBoard();
    BuildVein(10, 5);
    for (Cell* cell : Vein().cells) {
        cell->areaIndex = -1;
        cell->visible = false;
    }
    board->GetCell(11, 7)->areaIndex = 0;
    veins->Init(*board, map);  // read again over the same cells
    ASSERT_EQ(veins->GetVeins().size(), 1u);
    for (const Cell* cell : Vein().cells) {
        EXPECT_TRUE(cell->visible);
        EXPECT_TRUE(cell->ownLayer->shown);
        EXPECT_EQ(cell->ownLayer->areaIndex, 0);
    }
}

TEST_F(VeinsTest, EveryMatchedGemBesideAChiplessVeinCellMinesThreeUnitsPaidAfterAYield) {
    BuildVein(10, 5);
    // (9, 5) and (9, 6) touch the vein's left column; (8, 5) does not.
    Match({{9, 5}, {9, 6}, {8, 5}});
    EXPECT_EQ(Vein().amount, 44);
    Step(0.39f);
    EXPECT_TRUE(Values(Match::BVT_AddResource).empty());
    EXPECT_TRUE(TopChildren("ResourceVeinPopup").empty());
    Step(0.03f);  // a chain's next step runs in the frame after the wait ends
    const auto paid = Values(Match::BVT_AddResource);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].id, KX::RT_Gold);
    EXPECT_EQ(paid[0].value, 6.0f);
    EXPECT_EQ(paid[0].pos, glm::ivec2(10, 5));
    // The popup over the anchor reads +6; the vein shakes 2 px.
    const auto popups = TopChildren("ResourceVeinPopup");
    ASSERT_EQ(popups.size(), 1u);
    auto count = std::dynamic_pointer_cast<Core::CText>(popups[0]->GetChild("count"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->GetText(), L"+6");
    EXPECT_NEAR(Vein().shakeAmplitude, 2.0f, 1e-5f);
    // It rises for 1.2 s, fades from 1.0 s and is gone after 1.2 s.
    Step(1.17f);
    EXPECT_EQ(TopChildren("ResourceVeinPopup").size(), 1u);
    Step(0.08f);
    EXPECT_TRUE(TopChildren("ResourceVeinPopup").empty());
}

TEST_F(VeinsTest, WhatAMatchMinesDependsOnContactNotOnTheGems) {
    struct Case {
        const char* name;
        std::vector<glm::ivec2> matched;
        bool chipOnVein;
        std::vector<int> yields;  // per vein
    };
    // Two veins: gold at columns 2-7, wood at 9-14, rows 3-6; column 8 lies between them.
    const std::vector<Case> cases = {
        {"a gem below two vein cells counts once", {{4, 7}}, false, {3, 0}},
        {"a gem between two veins mines both", {{8, 4}}, false, {3, 3}},
        {"a gem touching a chip-covered vein cell only mines nothing", {{1, 3}}, true, {0, 0}},
        {"a diagonal neighbour mines nothing", {{1, 2}}, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewBoard();
        Grid veinLayer(kW, kH);
        veinLayer.Vein(2, 3, kGoldCorner);
        veinLayer.Vein(9, 3, kWoodCorner);
        BuildOnField(veinLayer.Layer("Veins-0", {{"LayerName", "Resource veins"}}), kW, kH);
        ASSERT_EQ(veins->GetVeins().size(), 2u);
        if (c.chipOnVein) board->GetCell(2, 3)->chipType = 1;
        Match(c.matched);
        Step(0.43f);
        std::vector<int> yields(2, 0);
        for (const auto& v : Values(Match::BVT_AddResource)) yields[v.id == KX::RT_Gold ? 0 : 1] += int(v.value);
        EXPECT_EQ(yields, c.yields);
    }
}

TEST_F(VeinsTest, AnEmptiedVeinCrumblesOneAndAHalfSecondsAfterItsLastMatch) {
    BuildVein(10, 5);
    veins->OnBoardValue(*board, Match::BVT_CellExplored, 0, 0.0f, {12, 6});
    const Cell* anchor = board->GetCell(12, 6);
    Core::Geometry* closed = anchor->ownLayer->geometry;
    for (int i = 0; i < 16; ++i) Match({{9, 5}});
    EXPECT_EQ(Vein().amount, 2);
    Match({{9, 5}});  // the seventeenth match takes the last 2
    EXPECT_EQ(Vein().amount, 0);
    Step(0.43f);
    ASSERT_FALSE(Values(Match::BVT_AddResource).empty());
    EXPECT_EQ(Values(Match::BVT_AddResource).back().value, 2.0f);
    Step(1.05f);
    EXPECT_EQ(anchor->ownLayer->geometry, closed);
    EXPECT_TRUE(TopChildren("ResourceDepletedPopup").empty());
    miniMap->log.clear();
    Step(0.05f);
    // Exhausted pictures, the anchor's marker gone, the popup risen, a last shake of 3 px.
    for (std::size_t i = 0; i < Vein().cells.size(); ++i)
        EXPECT_EQ(Vein().cells[i]->ownLayer->geometry, Vein().depletedGeometries[i]);
    EXPECT_EQ(miniMap->log, std::vector<std::string>{"remove " + std::to_string(anchor->GetKey())});
    EXPECT_EQ(TopChildren("ResourceDepletedPopup").size(), 1u);
    EXPECT_FLOAT_EQ(Vein().shakeAmplitude, 3.0f);
    // An exhausted vein yields nothing more.
    const std::size_t payments = Values(Match::BVT_AddResource).size();
    Match({{9, 5}});
    Step(0.5f);
    EXPECT_EQ(Values(Match::BVT_AddResource).size(), payments);
    // The popup goes after its fade (1.5 s, then 0.2 s).
    Step(1.35f);
    EXPECT_TRUE(TopChildren("ResourceDepletedPopup").empty());
}

TEST_F(VeinsTest, TheShakeJittersWithinItsAmplitudeAndEndsAtRest) {
    Core::SeedRand(7);
    BuildVein(10, 5);
    Cell* cell = board->GetCell(11, 6);
    const glm::mat4 rest = cell->ownLayer->transform;
    Match({{9, 5}, {9, 6}, {9, 7}});  // 9 units: 3 px
    Step(0.43f);
    int moved = 0;
    for (int i = 0; i < 25; ++i) {
        board->Update(0.01f);
        EXPECT_LE(std::abs(cell->cellOffset.x), 3.0f);
        EXPECT_LE(std::abs(cell->cellOffset.y), 3.0f);
        if (cell->cellOffset != glm::vec2(0.0f)) ++moved;
    }
    EXPECT_GT(moved, 10);
    EXPECT_NE(cell->ownLayer->transform, rest);
    Step(0.1f);
    EXPECT_EQ(Vein().shakeTime, 0.0f);
    EXPECT_EQ(cell->cellOffset, glm::vec2(0.0f));
    EXPECT_EQ(cell->ownLayer->transform, rest);
}

TEST_F(VeinsTest, MarkersComeWithTheExploredAnchorAndForVeinsWithUnitsWhenTheMapIsRevealed) {
    Grid veinLayer(kW, kH);
    veinLayer.Vein(2, 3, kGoldCorner);
    veinLayer.Vein(9, 3, kWoodCorner);
    BuildOnField(veinLayer.Layer("Veins-0", {{"LayerName", "Resource veins"}}), kW, kH);
    const int gold = Match::CellKey(4, 4);
    veins->OnBoardValue(*board, Match::BVT_CellExplored, 0, 0.0f, {3, 4});  // not an anchor
    EXPECT_TRUE(miniMap->log.empty());
    veins->OnBoardValue(*board, Match::BVT_CellExplored, 0, 0.0f, {4, 4});
    EXPECT_EQ(miniMap->log, std::vector<std::string>{"add " + std::to_string(gold) + " MiniMap_RT_Gold at 5,5"});
    // Empty the wood vein; the revealed map marks only the gold one.
    for (int i = 0; i < 17; ++i) Match({{15, 3}});
    miniMap->log.clear();
    veins->OnBoardValue(*board, Match::BVT_MapRevealed, 0, 0.0f, {0, 0});
    EXPECT_EQ(miniMap->log, std::vector<std::string>{"add " + std::to_string(gold) + " MiniMap_RT_Gold at 5,5"});
}

TEST_F(VeinsTest, AVeinTheMapGetsWrongIsLeftOutWithALineForTheDesigner) {
    struct Case {
        const char* name;
        int x;
        bool mirrored;
        std::uint32_t corner;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"an unknown kind", 4, false, kUnknownCorner, "Unknown resource vein type \"RT_Nothing\" at (4, 2)"},
        {"a block past the right edge", 20, false, kGoldCorner, "Resource vein outside the map at (20, 2)"},
        {"a mirrored block past the left edge", 3, true, kGoldCorner, "Resource vein outside the map at (3, 2)"},
        {"a marked tile without a picture", 4, false, kBareCorner, "Resource vein tile without a picture at (4, 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewBoard();
        BuildVein(c.x, 2, c.mirrored, c.corner);
        EXPECT_TRUE(veins->GetVeins().empty());
        EXPECT_TRUE(Match::GetGameField().resourceVeins.empty());
        EXPECT_NE(Core::WideToUtf8(board->levelDesignErrorText).find(c.line + "\n"), std::string::npos)
            << Core::WideToUtf8(board->levelDesignErrorText);
    }
}

// The worked-out vein is board again: once its rubble has shown, its picture goes and its
// cells take gems from the field above; matches go on there. The gems that fall in are drawn
// from a fixed sequence, so the cascades they set off end within the steps below.
TEST_F(VeinsTest, AnExhaustedVeinLeavesCellsThatTakeGems) {
    Core::SeedRand(7);
    board->SetMatchStrategy(Match::MakeDefaultMatchStrategy());
    BuildVein(10, 5);
    board->SetViewWindow(0, 0, kW - 1, kH - 1);
    board->SetState(Match::GBS_Normal);
    for (int i = 0; i < 17; ++i) Match({{9, 5}});
    ASSERT_EQ(Vein().amount, 0);
    Step(3.0f);
    ASSERT_EQ(Vein().cells.front()->ownLayer->geometry, Vein().depletedGeometries.front());
    Step(3.0f);
    for (const Cell* cell : Vein().cells) {
        SCOPED_TRACE(std::to_string(cell->boardPos.x) + "," + std::to_string(cell->boardPos.y));
        EXPECT_EQ(cell->cellType, Match::CT_Normal);
        EXPECT_TRUE(cell->enabled);
        EXPECT_FALSE(cell->locked);
        EXPECT_TRUE(cell->HasChip());
        EXPECT_FALSE(cell->ownLayer && cell->ownLayer->shown) << "the rubble lies over the gems";
    }
}

}  // namespace

}  // namespace boardveinsstrategy
