// The cell table and one cell: lookups, keys, the table's reset, swapping gems, the fade and
// shake animations, which layers show, and where each transform puts a sprite's corner.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>

#include <glm/vec4.hpp>

#include "core/ActionRandom.h"
#include "core/Random.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "media/Emitter.h"

namespace {

using Match::Cell;

class CellTable : public ::testing::Test {
protected:
    void SetUp() override { Match::ClearGameField(); }
    void TearDown() override { Match::ClearGameField(); }
};

glm::vec2 Corner(const glm::mat4& m, float x, float y) {
    const glm::vec4 p = m * glm::vec4(x, y, 0.0f, 1.0f);
    return {p.x, p.y};
}

void ExpectNear(const glm::vec2& actual, const glm::vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST_F(CellTable, LookupsFindTheCellInsideAndNothingOutsideOrBeforeTheFirstLevel) {
    for (auto [x, y] : {std::pair{0, 0}, {199, 199}, {5, 7}}) EXPECT_EQ(Match::GetGridCell(x, y), nullptr);

    Match::CreateGridCells();
    struct Case {
        int x, y;
        bool found;
    };
    const Case cases[] = {{0, 0, true},    {199, 199, true}, {12, 7, true},   {199, 0, true}, {0, 199, true},
                          {200, 0, false}, {-1, 5, false},   {0, 200, false}, {5, -1, false}};
    for (const Case& c : cases) {
        Cell* cell = Match::GetGridCell(c.x, c.y);
        EXPECT_EQ(Match::FindGridCell(c.x, c.y), cell);
        ASSERT_EQ(cell != nullptr, c.found) << c.x << "," << c.y;
        if (cell) {
            EXPECT_EQ(cell->boardPos, glm::ivec2(c.x, c.y));
        }
    }
    EXPECT_EQ(Match::GetGridCell(199, 199), Match::GetGameField().cells.back().get());

    Match::ClearGameField();
    EXPECT_EQ(Match::GetGridCell(0, 0), nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer the places a board's cells leave stay poisoned while the next
// board is made in others: a cell kept past its board's end, or across a level's restart, is
// reported when it is read, not found holding another board's live cell.
TEST_F(CellTable, ANewBoardsCellsTakeNoPlaceTheLastBoardLeft) {
    Match::CreateGridCells();
    std::set<const Cell*> first;
    for (const auto& cell : Match::GetGameField().cells) first.insert(cell.get());
    Match::CreateGridCells();
    EXPECT_EQ(Cell::PooledCellsAlive(), static_cast<std::size_t>(Match::kGridCellCount));
    for (const auto& cell : Match::GetGameField().cells) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cell.get()) % alignof(Cell), 0u);
        if (first.count(cell.get())) {
            ADD_FAILURE() << "cell " << cell->boardPos.x << "," << cell->boardPos.y
                          << " took a place of the last board";
            break;
        }
    }
}

using CellTableDeathTest = CellTable;

TEST_F(CellTableDeathTest, ACellReadAfterItsBoardIsReported) {
    const std::function<void()> ends[] = {[] { Match::ClearGameField(); }, [] { Match::CreateGridCells(); }};
    for (const auto& end : ends) {
        Match::CreateGridCells();
        Cell* kept = Match::GetGridCell(12, 7);
        end();
        EXPECT_DEATH(std::printf("%d\n", *static_cast<volatile int*>(&kept->chipType)), "use-after-poison");
    }
}
#else
// The cells of a board are handed back to their blocks at its end, and the next board is
// made in the same places: no block more, every cell in a place of its own.
TEST_F(CellTable, ANewBoardsCellsTakeThePlacesTheLastBoardLeft) {
    Match::CreateGridCells();
    const std::size_t held = Cell::PooledCellsHeld();
    EXPECT_GE(held, static_cast<std::size_t>(Match::kGridCellCount));
    EXPECT_EQ(Cell::PooledCellsAlive(), static_cast<std::size_t>(Match::kGridCellCount));
    std::set<const Cell*> first;
    for (const auto& cell : Match::GetGameField().cells) first.insert(cell.get());
    EXPECT_EQ(first.size(), static_cast<std::size_t>(Match::kGridCellCount));

    Match::ClearGameField();
    EXPECT_EQ(Cell::PooledCellsAlive(), 0u);
    Match::CreateGridCells();
    EXPECT_EQ(Cell::PooledCellsHeld(), held);
    std::set<const Cell*> second;
    for (const auto& cell : Match::GetGameField().cells) {
        second.insert(cell.get());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cell.get()) % alignof(Cell), 0u);
    }
    EXPECT_EQ(second, first);
    // A cell made alone comes from the blocks too, and goes back to them.
    auto extra = std::make_unique<Cell>(3, 4);
    EXPECT_EQ(extra->boardPos, glm::ivec2(3, 4));
    EXPECT_EQ(Cell::PooledCellsAlive(), static_cast<std::size_t>(Match::kGridCellCount) + 1);
    extra.reset();
    EXPECT_EQ(Cell::PooledCellsAlive(), static_cast<std::size_t>(Match::kGridCellCount));
}
#endif

TEST_F(CellTable, EveryCellHasItsOwnKey) {
    Match::CreateGridCells();
    EXPECT_EQ(Match::GetGridCell(12, 7)->GetKey(), 120007);
    std::set<int> keys;
    for (const auto& cell : Match::GetGameField().cells) keys.insert(cell->GetKey());
    EXPECT_EQ(keys.size(), static_cast<std::size_t>(Match::kGridCellCount));
}

TEST_F(CellTable, ANewTableResetsTheLevelCountersAndLeavesWhatOthersOwn) {
    Match::CreateGridCells();
    Match::GameField& field = Match::GetGameField();
    Match::GetGridCell(3, 4)->chipType = 4;
    field.treasureChestsInLevel = field.treasureChestsOpened = field.runeStonesInLevel = 2;
    field.treasureChestKeysAvailable = field.groundTilesInLevel = field.hiddenItemsInLevel = 3;
    field.hiddenItemsFound = 1;
    field.levelTime = 90.0f;
    field.bonusGoalCompleted = true;
    field.resourceVeins = {{1, 2}};
    field.bonusGoalText = L"goal";
    field.levelRewardResource = 2;
    field.levelRewardAmount = 50;
    field.obstacles[7] = nullptr;

    Match::CreateGridCells();
    EXPECT_EQ(Match::GetGridCell(3, 4)->chipType, 0);
    EXPECT_EQ(field.cells.size(), static_cast<std::size_t>(Match::kGridCellCount));
    EXPECT_TRUE(field.obstacles.empty());
    for (int counter :
         {field.treasureChestsInLevel, field.treasureChestsOpened, field.runeStonesInLevel,
          field.treasureChestKeysAvailable, field.groundTilesInLevel, field.hiddenItemsInLevel, field.hiddenItemsFound})
        EXPECT_EQ(counter, 0);
    EXPECT_EQ(field.levelTime, 0.0f);
    EXPECT_FALSE(field.bonusGoalCompleted);
    EXPECT_EQ(field.resourceVeins.size(), 1u);
    EXPECT_EQ(field.bonusGoalText, L"goal");
    EXPECT_EQ(field.levelRewardResource, 2);
    EXPECT_EQ(field.levelRewardAmount, 50);
}

TEST(Cell, SwapChipMovesTheGemAndLeavesThePlace) {
    Cell a(1, 1), b(2, 1);
    a.chipType = 3;
    a.chipAttributes = {5, Match::CA_GlowingAny};
    a.chipEffect = CEmitter::Create("no_such_effect");
    a.chipOffset = {10.0f, 4.0f};
    b.chipOffset = {-3.0f, 0.0f};
    a.chipAlpha = 0.5f;
    b.chipScale = {2.0f, 2.0f};
    a.tileType = Match::TT_Sand;
    a.cellType = Match::CT_Normal;
    const auto effect = a.chipEffect;

    a.SwapChip(b);

    EXPECT_EQ(a.chipType, 0);
    EXPECT_EQ(b.chipType, 3);
    EXPECT_TRUE(a.chipAttributes.empty());
    EXPECT_EQ(b.chipAttributes, (std::set<int>{5, Match::CA_GlowingAny}));
    EXPECT_EQ(a.chipEffect, nullptr);
    EXPECT_EQ(b.chipEffect, effect);
    EXPECT_EQ(a.chipOffset, glm::vec2(0.0f));
    EXPECT_EQ(b.chipOffset, glm::vec2(0.0f));
    // The effect follows its gem to the new cell's centre.
    EXPECT_EQ(effect->GetPosition(), glm::vec2(152.0f, 76.0f));
    EXPECT_EQ(a.chipAlpha, 0.5f);
    EXPECT_EQ(b.chipScale, glm::vec2(2.0f));
    EXPECT_EQ(a.tileType, Match::TT_Sand);
    EXPECT_EQ(b.tileType, Match::TT_Normal_1);
    EXPECT_EQ(a.cellType, Match::CT_Normal);
}

TEST(Cell, AFadeRunsLinearlyAndEndsExactlyOnItsTarget) {
    Cell cell(0, 0);
    cell.fade = std::make_unique<Match::CellFade>();
    cell.fade->from = 0.0f;
    cell.fade->to = 1.0f;
    cell.fade->duration = 0.5f;
    cell.Update(0.25f);
    EXPECT_FLOAT_EQ(cell.fadeAlpha, 0.5f);
    ASSERT_NE(cell.fade, nullptr);
    cell.Update(0.3f);  // past the end: held at the duration
    EXPECT_EQ(cell.fadeAlpha, 1.0f);
    EXPECT_EQ(cell.fade, nullptr);

    // A fade of no length lands on its target at once instead of dividing by zero.
    cell.fade = std::make_unique<Match::CellFade>(Match::CellFade{1.0f, 0.2f, 1.0f, 0.0f, 0.0f, false});
    cell.Update(0.016f);
    EXPECT_FLOAT_EQ(cell.fadeAlpha, 0.2f);
    EXPECT_EQ(cell.fade, nullptr);
}

TEST(Cell, AShakeDrawsANewOffsetEveryTwoHundredthsAndRestsAtZero) {
    Core::SeedRand(1234);
    const float x1 = RandomFloat(-1.0f, 1.0f), y1 = RandomFloat(-1.0f, 1.0f);
    const float x2 = RandomFloat(-1.0f, 1.0f), y2 = RandomFloat(-1.0f, 1.0f);
    Core::SeedRand(1234);

    Cell cell(3, 2);
    cell.shake = std::make_unique<Match::CellShake>();
    cell.shake->amplitude = 1.0f;
    cell.shake->remaining = 0.05f;
    cell.Update(0.01f);
    EXPECT_EQ(cell.chipOffset, glm::vec2(0.0f));  // not yet a step
    cell.Update(0.01f);
    EXPECT_EQ(cell.chipOffset, glm::vec2(x1, y1));
    ExpectNear(Corner(cell.chipMatrix, 38.0f, 38.0f), glm::vec2(228.0f + x1, 152.0f + y1));
    cell.Update(0.01f);
    EXPECT_EQ(cell.chipOffset, glm::vec2(x1, y1));
    cell.Update(0.01f);
    EXPECT_EQ(cell.chipOffset, glm::vec2(x2, y2));
    cell.Update(0.01f);  // time is up
    EXPECT_EQ(cell.chipOffset, glm::vec2(0.0f));
    EXPECT_EQ(cell.shake, nullptr);
    ExpectNear(Corner(cell.chipMatrix, 38.0f, 38.0f), glm::vec2(228.0f, 152.0f));
}

TEST(Cell, FinishedEffectsAreDroppedOnUpdate) {
    Cell cell(0, 0);
    cell.chipEffect = CEmitter::Create("no_such_effect");
    cell.cellEffect = CEmitter::Create("no_such_effect");
    cell.Update(0.01f);
    EXPECT_NE(cell.chipEffect, nullptr);  // nothing reported yet
    cell.chipEffect->Render();            // an effect without emitter reports its end when drawn
    cell.Update(0.01f);
    EXPECT_EQ(cell.chipEffect, nullptr);
    EXPECT_NE(cell.cellEffect, nullptr);
}

TEST(Cell, PicturesOfHiddenAreasStartHidden) {
    struct Case {
        int area;
        bool shown;
    };
    for (const Case& c : {Case{2, false}, Case{1, false}, Case{0, true}, Case{-1, true}}) {
        Cell cell(0, 0);
        cell.setCellGeometry(nullptr, c.area, 0.0f, {1.0f, 1.0f});
        cell.setBorderGeometry(nullptr, c.area, 0.0f, {1.0f, 1.0f});
        cell.setBorderEmbelishmentGeometry(nullptr, c.area, 0.0f, {1.0f, 1.0f});
        EXPECT_EQ(cell.ownLayer->shown, c.shown) << c.area;
        EXPECT_EQ(cell.borderLayers.back()->shown, c.shown) << c.area;
        EXPECT_EQ(cell.borderEmbellishmentLayers.back()->shown, c.shown) << c.area;
    }
}

TEST(Cell, EachTransformPutsTheSpriteCornerWhereItsFormulaSays) {
    Cell cell(2, 3);
    cell.cellOffset = {5.0f, -4.0f};
    // Without an own layer: T(offset + 76 pos) T(-38, -38).
    cell.updateCellTransform();
    EXPECT_EQ(Corner(cell.cellMatrix, 0.0f, 0.0f), glm::vec2(119.0f, 186.0f));

    // Own layer turned 90 degrees and stretched twice in x: (0, 0) -> (-38, -38) -> (-76, -38)
    // -> (38, -76) -> + (157, 224).
    cell.setCellGeometry(nullptr, 0, 90.0f, {2.0f, 1.0f});
    ExpectNear(Corner(cell.cellMatrix, 0.0f, 0.0f), {195.0f, 148.0f});
    ExpectNear(Corner(cell.ownLayer->transform, 0.0f, 0.0f), {195.0f, 148.0f});
    cell.setBorderGeometry(nullptr, 0, 0.0f, {0.5f, 0.5f});
    EXPECT_EQ(Corner(cell.borderLayers.back()->transform, 76.0f, 76.0f), glm::vec2(176.0f, 243.0f));

    // Chip: its own offset, not the cell's; scale about its centre.
    cell.chipOffset = {1.0f, 2.0f};
    cell.chipScale = {0.5f, 0.5f};
    cell.updateChipTransform();
    EXPECT_EQ(Corner(cell.chipMatrix, 76.0f, 76.0f), glm::vec2(172.0f, 249.0f));

    // Ground tile: the 84-unit sprite centred with 42; the record's turn about the centre.
    cell.updateTileTransform();
    EXPECT_EQ(Corner(cell.tileMatrix, 0.0f, 0.0f), glm::vec2(115.0f, 182.0f));
    cell.setTileTransformData(180.0f, {1.0f, 1.0f});
    cell.updateTileTransform();
    ExpectNear(Corner(cell.tileMatrix, 0.0f, 0.0f), {199.0f, 266.0f});
}

}  // namespace
