// The cell actions that carry out the match rule's and the power-ups' decisions: ground
// layers breaking, chips taken with their vanishing copies, glowing groups flying together,
// falls, landing squashes, new chips and the board wave; and that every mix of them leaves
// the running count at 0 and no cell locked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Node.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "match3/CellActionTestSupport.h"
#include "match3/board/CellActions.h"
#include "media/Emitter.h"

namespace {

using boardtest::CellActionFixture;
using Match::Cell;

// Starts cell actions on a board, steps its action worker by hand, and checks cells, reported
// values, sounds and the nodes on the top layer between steps. An action does part of its work
// while it is being added, such as locking cells or starting sounds, and the rest in later steps,
// so checks made before the first step and after it test different things. Cells are 76 units
// wide, which is where the positions and the half width of 38 come from. The running count and the
// settings are shared by all actions, so tests reset or compare them around each round.
constexpr float kPi = 3.14159265f;

// ---- ground layers ------------------------------------------------------------------------------

TEST_F(CellActionFixture, ATileActionRemovesTheLayerAtItsFirstStepAndReportsBothTypes) {
    // idAfter is checked twice, as the tile type left in the cell and as the id in the report. The
    // rows without a breakable layer keep their tile and report 0 as the removed type.
    struct Case {
        int tile;
        const char* sound;  // nullptr: none may play
        bool effect;
        int idAfter;
        float removed;
    };
    const Case cases[] = {
        {Match::TT_Normal_1, nullptr, false, 0, 0.0f},     {Match::TT_Normal_2, nullptr, false, 1, 0.0f},
        {Match::TT_Ground, "dirt_destroy", true, 1, 2.0f}, {Match::TT_Grass, "grass_destroy", true, 1, 3.0f},
        {Match::TT_Sand, "sand_destroy", true, 1, 4.0f},   {13, "rune_rock_destroy", true, 1, 13.0f},
    };
    const char* all[] = {"dirt_destroy", "grass_destroy", "sand_destroy", "rune_rock_destroy"};
    UseSounds({"dirt_destroy", "grass_destroy", "sand_destroy", "rune_rock_destroy"});
    for (const Case& c : cases) {
        // The generated sounds last three seconds, so one started by the previous row would still
        // be counted as playing here.
        ShutdownGameSound();
        recorder->values.clear();
        Cell* cell = Match::GetGridCell(2, 2);
        cell->tileType = c.tile;
        // Every row gets transform data, so its absence after the first step shows that the layer
        // really went, and its presence shows that a plain tile was left alone.
        cell->setTileTransformData(10.0f, {1.0f, 1.0f});
        board->AddParallelAction(Match::MakeGetTileAction(*board, cell));
        for (const char* name : all) {
            // The sound has to start while the action is being added, since no step has run yet.
            // The null check comes first because building a string from a null pointer is
            // undefined.
            EXPECT_EQ(Playing(name), c.sound && std::string(c.sound) == name ? 1 : 0) << c.tile << " " << name;
        }
        ASSERT_EQ(cell->cellEffect != nullptr, c.effect) << c.tile;
        if (c.effect) {
            EXPECT_NE(cell->cellEffect->GetEmitter(), nullptr) << "the game's effect file holds the burst";
            EXPECT_FALSE(cell->cellEffect->IsLooped()) << "a burst that loops never ends";
            EXPECT_EQ(cell->cellEffect->GetPosition(), glm::vec2(2 * 76.0f, 2 * 76.0f));
        }

        // Adding the action starts the sound and the effect but reports nothing; the report waits
        // for the worker.
        EXPECT_TRUE(recorder->values.empty());
        board->UpdateActions(0.01f);
        EXPECT_EQ(cell->tileType, c.idAfter);
        EXPECT_EQ(cell->tileTransform == nullptr, c.effect);
        // A layer is reported at the Finish after the step that removed it; a cell without one
        // finishes at once.
        EXPECT_EQ(recorder->values.size(), c.effect ? 0u : 1u) << c.tile;
        board->UpdateActions(0.01f);
        ASSERT_EQ(recorder->values.size(), 1u) << c.tile;
        const auto& v = recorder->values[0];
        EXPECT_EQ(v.type, Match::BVT_TileGet);
        EXPECT_EQ(v.id, c.idAfter) << c.tile;
        EXPECT_EQ(v.value, c.removed) << c.tile;
        EXPECT_EQ(v.pos, glm::ivec2(2, 2));
        // All rows use the same cell. An effect left behind would let the next row pass without
        // creating its own.
        cell->cellEffect.reset();
    }
}

TEST_F(CellActionFixture, ABrokenCrateLeavesANormalEnabledCell) {
    Cell* cell = Match::GetGridCell(3, 1);
    cell->cellType = Match::CT_Crate;
    // A crate differs from other ground in that its cell is disabled and has its own cell type, so
    // breaking it has to restore both as well as change the tile.
    cell->enabled = false;
    cell->tileType = Match::TT_Crate;
    board->AddParallelAction(Match::MakeGetTileAction(*board, cell));
    EXPECT_FALSE(cell->cellEffect->IsLooped());
    Run(0.05f);
    EXPECT_EQ(cell->cellType, Match::CT_Normal);
    EXPECT_TRUE(cell->enabled);
    EXPECT_EQ(cell->tileType, Match::TT_Normal_2);
}

TEST_F(CellActionFixture, GroundSoundsPlayOnceAtATimeCratesAndRuneRocksThreeAtATime) {
    struct Case {
        int tile;
        const char* sound;
        int most;
    };
    UseSounds({"sand_destroy", "crate_destroy", "rune_rock_destroy"});
    for (const Case& c : {Case{Match::TT_Sand, "sand_destroy", 1}, Case{Match::TT_Crate, "crate_destroy", 3},
                          Case{15, "rune_rock_destroy", 3}}) {
        for (int x = 0; x < 5; ++x) {
            // The tile type doubles as the row number, so the three kinds of ground use separate
            // cells; tile 15 lies in row 15.
            Cell* cell = Match::GetGridCell(x, c.tile);
            cell->tileType = c.tile;
            board->AddParallelAction(Match::MakeGetTileAction(*board, cell));
            // No step runs between the starts, so the sounds overlap. With a limit of 3 the five
            // starts count 1, 2, 3, 3, 3; with a limit of 1 the count stays at 1.
            EXPECT_EQ(Playing(c.sound), std::min(x + 1, c.most)) << c.sound;
        }
    }
}

// ---- taking chips -------------------------------------------------------------------------------------

TEST_F(CellActionFixture, TakingChipsReportsThemLeavesFadingCopiesAndEmptiesTheCells) {
    Cell* a = Chip(1, 1, 3);
    Cell* b = Chip(2, 1, 9);  // no copy for chip types beyond 5
    Cell* empty = Match::GetGridCell(3, 1);
    a->chipAttributes = {Match::CA_Key};
    a->chipEffect = CEmitter::Create("GlowingPiece5");
    a->chipScale = {1.3f, 0.8f};
    // The squash lasts 0.2 seconds and is stepped for only 0.05, so it is still running when the
    // chip is taken.
    auto squeeze = board->AddParallelAction(Match::MakeSqueezeChipAction(*board, a));
    Run(0.05f);

    auto take = Match::MakeGetCellsAction(*board, {a, b, empty}, true);
    board->AddParallelAction(take);
    EXPECT_TRUE(squeeze->IsFinished()) << "taking the chip stops its squash";
    EXPECT_TRUE(a->locked && b->locked && empty->locked);
    // Three cells are locked but only two held a chip, so the empty one adds no report.
    EXPECT_EQ(CountValues(Match::BVT_ChipGet), 2);
    // Only the chip of type 3 leaves a copy: type 9 has none and the third cell was empty. The
    // copy sits at cell (1, 1), that is at (76, 76), with its pivot in the middle so that it grows
    // about its centre.
    ASSERT_EQ(board->GetTopNode()->GetChildren().size(), 1u);
    auto copy = board->GetTopNode()->GetChildren()[0];
    EXPECT_EQ(copy->GetPosition(), glm::vec2(76.0f, 76.0f));
    EXPECT_EQ(copy->GetPivot(), glm::vec2(38.0f, 38.0f));

    Run(0.02f);
    EXPECT_FALSE(a->locked || b->locked || empty->locked);
    EXPECT_EQ(a->chipType, 0);
    EXPECT_EQ(b->chipType, 0);
    EXPECT_TRUE(a->chipAttributes.empty());
    EXPECT_EQ(a->chipEffect, nullptr);
    // The squash was cut short, so the take itself must put the scale back, or the next chip in
    // this cell would be drawn distorted.
    EXPECT_EQ(a->chipScale, glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(board->GetRefreshType(), Match::RF_Settle);
    EXPECT_EQ(Match::RunningCellActionCount, 0);

    Run(0.13f);  // the copy half way: 1.1 large and half faded
    EXPECT_NEAR(copy->GetScale().x, 1.1f, 0.01f);
    EXPECT_NEAR(copy->GetOpacity(), 0.5f, 0.04f);
    // This brings the total to 0.35 seconds. The copy was half way at 0.15, so it ends at 0.3 and
    // must have left the top node by now.
    Run(0.2f);
    EXPECT_TRUE(board->GetTopNode()->GetChildren().empty());
}

TEST_F(CellActionFixture, ATakenGlowingPieceSplashesAboutOneTimeInFiveWithTheUpgrade) {
    auto splashes = [&](bool upgrade, int attribute) {
        g_Setting().SetUpgradeBought(9, upgrade);
        // A fixed seed repeats the same rolls on every run, so the count cannot drift across the
        // limits by chance.
        Core::SeedRand(1234);
        recorder->values.clear();
        for (int i = 0; i < 1000; ++i) {
            // Each take empties the cell, so the chip and its attribute are put back for every one
            // of the thousand rounds.
            Cell* cell = Chip(4, 4, 2);
            cell->chipAttributes = {attribute};
            board->AddParallelAction(Match::MakeGetCellAction(*board, cell, false));
            // Two steps finish the take and unlock the cell before the next round uses it again.
            Run(0.02f);
        }
        return CountValues(Match::BVT_SplashChance);
    };
    // One in five of 1000 takes is 200, and the limits allow 40 either way.
    const int withUpgrade = splashes(true, Match::CA_GlowingAny);
    EXPECT_GT(withUpgrade, 160);
    EXPECT_LT(withUpgrade, 240);
    EXPECT_EQ(splashes(true, Match::CA_GlowingPiece5), 0) << "only a glowing piece splashes";
    EXPECT_EQ(splashes(false, Match::CA_GlowingAny), 0);
    g_Setting().SetUpgradeBought(9, false);
}

// ---- glowing groups -----------------------------------------------------------------------------------

class FlyTogether : public CellActionFixture {
protected:
    void SetUp() override {
        CellActionFixture::SetUp();
        // Supplies a fixed three-point path from (0, 0) to (1, 0) for the flight's names and
        // refuses other names, so the tests do not depend on path files.
        SetFlyPathSource([](const std::string& name, std::vector<glm::vec2>& points) {
            if (name.rfind("ChipGlowingMove", 0) != 0) return false;
            points = {{0, 0}, {0.5f, 0.3f}, {1, 0}};
            return true;
        });
        rule = SetRule();
        // The rule finds no matches of its own, so the group handed to the action is the only one
        // in play.
        rule->findMatches = [](Match::CellList&) {};
        g_Setting().LastGlowingPieceCell = -666;
    }
    void TearDown() override {
        // The source is installed outside the fixture object, so it has to be removed here or
        // later tests would go on using it.
        SetFlyPathSource(nullptr);
        CellActionFixture::TearDown();
    }
    // A row of `size` chips of type 4 from (1, 6), the swap made onto (2, 6) from (2, 7).
    Match::CellList Group(int size) {
        Match::CellList group;
        for (int x = 1; x <= size; ++x) group.push_back(Chip(x, 6, 4));
        Chip(2, 7, 1);
        // The swap tells the board which pair of cells was moved last; the action looks in that
        // pair for a cell of the group's colour to fly to.
        board->TrySwap(Match::GetGridCell(2, 7), Match::GetGridCell(2, 6));
        board->ClearActions();  // the swap's own animation is not under test here
        board->ResolveRefresh();
        return group;
    }
    std::shared_ptr<boardtest::RuleDouble> rule;
};

TEST_F(FlyTogether, TheGroupFliesToTheSwappedCellOfItsColourAndBecomesItsGlowingPiece) {
    Match::CellList group = Group(6);
    Cell* target = Match::GetGridCell(2, 6);
    // Drops what the swap logged, so that the one match counted below is the action's own.
    log.clear();
    auto fly = Match::MakeFlyCellToCenterAction(*board, group);
    board->AddParallelAction(fly);

    EXPECT_EQ(fly->GetTarget(), target) << "the first of the pair has another colour";
    EXPECT_EQ(std::count(log.begin(), log.end(), "s match 2 6"), 1);
    EXPECT_EQ(CountValues(Match::BVT_ChipGet), 6);
    EXPECT_EQ(fly->GetFlyingNodes().size(), 6u);
    EXPECT_EQ(board->GetTopNode()->GetChildren().size(), 6u);
    for (Cell* cell : group) {
        // The other five cells are emptied and free at once, so chips can fall into them during
        // the flight. The target keeps its chip and stays locked until the group arrives.
        EXPECT_EQ(cell->chipType, cell == target ? 4 : 0);
        EXPECT_EQ(cell->locked, cell == target);
    }
    EXPECT_EQ(board->GetRefreshType(), Match::RF_Settle);

    // After 79 steps the nodes have reached the target at (152, 456), yet it has no attributes.
    // Three more steps end the flight, which unlocks the cell, removes the nodes and makes the
    // glowing piece.
    Run(0.79f);
    for (const auto& node : fly->GetFlyingNodes()) {
        EXPECT_NEAR(node->GetPosition().x, 2 * 76.0f, 1e-3);
        EXPECT_NEAR(node->GetPosition().y, 6 * 76.0f, 1e-3);
    }
    EXPECT_TRUE(target->chipAttributes.empty());
    Run(0.03f);
    EXPECT_FALSE(target->locked);
    EXPECT_TRUE(board->GetTopNode()->GetChildren().empty());
    EXPECT_EQ(target->chipAttributes, (std::set<int>{Match::CA_GlowingAny, Match::CA_GlowingPiece6}));
    ASSERT_NE(target->chipEffect, nullptr);
    EXPECT_TRUE(target->chipEffect->IsLooped());
    EXPECT_EQ(g_Setting().LastGlowingPieceCell, target->GetKey());
}

TEST_F(FlyTogether, WithoutASwappedCellOfItsColourNothingHappens) {
    Match::CellList group = Group(5);
    Match::GetGridCell(2, 6)->chipType = 3;  // neither cell of the pair holds type 4 now
    // The group's first chip remains of type 4, the colour that neither cell of the pair has now.
    group.front()->chipType = 4;
    auto fly = Match::MakeFlyCellToCenterAction(*board, group);
    board->AddParallelAction(fly);
    Run(0.02f);
    // With no target the action must finish by itself without locking, taking or reporting
    // anything; the last chip of the group is checked to be still there.
    EXPECT_EQ(fly->GetTarget(), nullptr);
    EXPECT_EQ(board->GetActionCount(), 0u);
    EXPECT_TRUE(recorder->values.empty());
    for (Cell* cell : group) EXPECT_FALSE(cell->locked);
    EXPECT_EQ(group.back()->chipType, 4);
}

TEST_F(CellActionFixture, AGlowingPieceTakesTheAttributeAndGlowOfItsSize) {
    struct Case {
        int size;
        int attribute;  // -1: none beside CA_GlowingAny
    };
    // Sizes 3 and 4 get only the general attribute, 5 to 7 have one each, and from 8 up the tested
    // sizes share one, which is why both 8 and 12 are listed.
    const Case cases[] = {{3, -1},
                          {4, -1},
                          {5, Match::CA_GlowingPiece5},
                          {6, Match::CA_GlowingPiece6},
                          {7, Match::CA_GlowingPiece7},
                          {8, Match::CA_GlowingPieceX},
                          {12, Match::CA_GlowingPieceX}};
    UseSounds({"create_glowing_gem"});
    for (const Case& c : cases) {
        ShutdownGameSound();
        // Reset for each size, so that a small piece can be seen to leave the value alone and a
        // larger one to store its cell's key.
        g_Setting().LastGlowingPieceCell = -666;
        Cell* cell = Chip(5, 5, 2);
        cell->chipAttributes.clear();
        cell->chipEffect.reset();
        Match::createGlowingPiece(cell, c.size);
        EXPECT_EQ(Playing("create_glowing_gem"), 1) << c.size;
        std::set<int> expected{Match::CA_GlowingAny};
        if (c.attribute >= 0) expected.insert(c.attribute);
        EXPECT_EQ(cell->chipAttributes, expected) << c.size;
        ASSERT_EQ(cell->chipEffect != nullptr, c.attribute >= 0) << c.size;
        if (cell->chipEffect) {
            EXPECT_NE(cell->chipEffect->GetEmitter(), nullptr) << "the game's effect file holds the glow";
            EXPECT_TRUE(cell->chipEffect->IsLooped());
        }
        EXPECT_EQ(g_Setting().LastGlowingPieceCell, c.attribute >= 0 ? cell->GetKey() : -666) << c.size;
    }
    Match::createGlowingPiece(nullptr, 5);  // a script's null cell
}

// ---- falls, squashes and new chips ------------------------------------------------------------------

TEST_F(CellActionFixture, AFallTakesAFixedTimeWhateverItsLengthAndEndsInASquash) {
    struct Case {
        glm::ivec2 from, to;
    };
    // A fall of one cell, one of three cells and a diagonal one, all held to the same times below.
    for (const Case& c : {Case{{4, 2}, {4, 3}}, Case{{4, 0}, {4, 3}}, Case{{3, 2}, {4, 3}}}) {
        // Each round ends with a squash still running, so it takes a new board for the count to
        // start from 0 again.
        NewBoard();
        Cell* from = Chip(c.from.x, c.from.y, 5);
        from->chipAttributes = {Match::CA_Key};
        Cell* to = Match::GetGridCell(c.to.x, c.to.y);
        board->AddParallelAction(Match::MakeFallCellAction(*board, from, to));
        // The chip belongs to the lower cell from the start and is only drawn displaced. From (4,
        // 0) to (4, 3) the offset is (0, -228); the diagonal fall starts at (-76, -76).
        const glm::vec2 start = glm::vec2(c.from - c.to) * 76.0f;
        EXPECT_EQ(to->chipType, 5);
        EXPECT_TRUE(to->chipAttributes.contains(Match::CA_Key));
        EXPECT_EQ(from->chipType, 0);
        EXPECT_EQ(to->chipOffset, start) << "drawn where it was";
        EXPECT_TRUE(to->locked);
        EXPECT_EQ(Match::RunningCellActionCount, 1);

        Run(0.15f);
        // The offset follows the cosine of a quarter turn over 0.3 seconds. Half way, the
        // three-cell fall is still about 161 units above its cell, so it starts slowly and lands
        // fast.
        EXPECT_NEAR(to->chipOffset.x, start.x * std::cos(kPi / 4), 1e-3);
        EXPECT_NEAR(to->chipOffset.y, start.y * std::cos(kPi / 4), 1e-3);
        Run(0.16f);
        EXPECT_NEAR(glm::length(to->chipOffset), 0.0f, 1e-3);
        // A step of no length gives the finished fall its turn to unlock the cell and start the
        // squash without moving the squash on.
        board->UpdateActions(0.0f);
        EXPECT_FALSE(to->locked);
        EXPECT_FALSE(to->squeezeAction.expired()) << "the landing squash runs";
        EXPECT_EQ(board->GetActionCount(), 1u);
        // The fall has given up its place in the count and the squash has taken one, so the total
        // is 1 again.
        EXPECT_EQ(Match::RunningCellActionCount, 1);
    }
}

TEST_F(CellActionFixture, AStoppedFallEndsWithoutASquashButANewChipAlwaysSquashes) {
    Cell* from = Chip(1, 1, 2);
    Cell* to = Match::GetGridCell(1, 2);
    auto fall = board->AddParallelAction(Match::MakeFallCellAction(*board, from, to));
    Cell* fresh = Match::GetGridCell(3, 2);
    auto drop = board->AddParallelAction(Match::MakeNewCellAction(*board, 4, fresh));
    EXPECT_EQ(fresh->chipType, 4);
    EXPECT_EQ(fresh->chipAlpha, 0.0f);
    EXPECT_TRUE(fresh->locked);
    Run(0.1f);
    // A third of the 0.3 seconds has passed. The opacity grows evenly to 1/3, while the offset
    // follows the cosine: 150 times cos 30 degrees leaves the chip about 130 units above its cell.
    EXPECT_NEAR(fresh->chipAlpha, 1.0f / 3.0f, 1e-3);
    EXPECT_NEAR(fresh->chipOffset.y, -150.0f * std::cos(kPi / 6), 1e-2);

    fall->Stop();
    drop->Stop();
    // Stopping only marks the actions; this empty step lets the worker finish them and unlock both
    // cells.
    board->UpdateActions(0.0f);
    EXPECT_FALSE(to->locked || fresh->locked);
    EXPECT_TRUE(to->squeezeAction.expired());
    EXPECT_FALSE(fresh->squeezeAction.expired());
    // The drop was stopped at a third of its opacity, so its finish has to make the chip fully
    // visible.
    EXPECT_EQ(fresh->chipAlpha, 1.0f);
    EXPECT_EQ(board->GetActionCount(), 1u);

    auto landed = board->AddParallelAction(Match::MakeNewCellAction(*board, 1, Match::GetGridCell(5, 5)));
    // An unstopped drop as well: 0.32 seconds is just past its end and well within the 0.2 seconds
    // of the squash that follows.
    Run(0.32f);
    EXPECT_FALSE(Match::GetGridCell(5, 5)->squeezeAction.expired());
}

TEST_F(CellActionFixture, TheSquashDipsToItsExtremesWithTheFootOnTheBottomEdge) {
    Cell* cell = Chip(6, 6, 3);
    board->Refresh(Match::RF_None);
    board->AddParallelAction(Match::MakeSqueezeChipAction(*board, cell));
    float lowest = 1.0f, widest = 1.0f, lowestAt = 0.0f;
    // Steps of a millisecond over the full 0.2 seconds, fine enough to catch the extremes and when
    // they occur.
    for (int i = 1; i <= 200; ++i) {
        board->UpdateActions(0.001f);
        if (cell->chipScale.y < lowest) {
            lowest = cell->chipScale.y;
            lowestAt = i * 0.001f;
        }
        widest = std::max(widest, cell->chipScale.x);
        // The width gains half of what the height loses: at a height of 0.84 the chip is 1.08
        // wide.
        EXPECT_NEAR(cell->chipScale.x - 1.0f, (1.0f - cell->chipScale.y) / 2.0f, 1e-5);
        // Scaling about the centre would lift the bottom edge by half a cell times the lost
        // height. The offset moves the chip down by as much, about 6 units at the lowest point.
        EXPECT_NEAR(cell->chipOffset.y, 38.0f * (1.0f - cell->chipScale.y), 1e-3);
    }
    // The fraction (pi - 1) / (pi + 1) is about 0.517. A third of the remaining 0.483 is the depth
    // of the dip, 0.161, which gives a height of 0.839 and a width of 1.08.
    const float dip = 1.0f - (1.0f - (kPi - 1.0f) / (kPi + 1.0f)) / 3.0f;
    EXPECT_NEAR(lowest, dip, 1e-3);  // about 0.84
    EXPECT_NEAR(widest, 1.0f + (1.0f - dip) / 2.0f, 1e-3);
    EXPECT_NEAR(lowestAt / 0.2f, 0.23f, 0.02f);
    EXPECT_NEAR(cell->chipScale.y, 1.0f, 1e-4);
    // One step past the end finishes the squash, after which scale and offset must be exactly at
    // rest and not just close to it.
    board->UpdateActions(0.001f);
    EXPECT_EQ(cell->chipScale, glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(cell->chipOffset, glm::vec2(0.0f, 0.0f));
    EXPECT_TRUE(cell->squeezeAction.expired());
    EXPECT_EQ(board->GetRefreshType(), Match::RF_Settle);
    EXPECT_EQ(Match::RunningCellActionCount, 0);
}

// ---- the wave ---------------------------------------------------------------------------------------------

TEST_F(CellActionFixture, TheWaveBumpsEachFreeNormalChipOnceAsItsFrontPasses) {
    board->SetScale(2.0f, 2.0f);
    for (int y = 0; y <= 14; ++y)
        for (int x = 0; x <= 26; ++x) Chip(x, y, 1);
    // Four cells inside the window that the wave must pass over, each for a different reason:
    // locked, not a normal cell, already in a wave, and without a chip.
    Match::GetGridCell(3, 3)->locked = true;
    Match::GetGridCell(4, 3)->cellType = Match::CT_Rune;
    Match::GetGridCell(5, 3)->inWave = true;
    Match::GetGridCell(6, 3)->chipType = 0;
    Chip(27, 3, 1);  // outside the view window

    auto wave = Match::MakeBoardWaveAction(*board, Match::GetGridCell(0, 0));
    board->AddParallelAction(wave);
    EXPECT_FLOAT_EQ(wave->GetReach(), 10.0f);
    // The window includes both its edges, so it holds 27 by 15 or 405 cells; less the four above,
    // 401 remain. The chip in column 27 is not among them.
    EXPECT_EQ(wave->GetCells().size(), 27u * 15u - 4u);
    Match::GetGridCell(5, 3)->inWave = false;

    // Chips 3 and 7 cells from the origin, and 12 cells (beyond the reach of 10).
    std::map<int, int> bumps;
    std::map<int, float> previous;
    std::map<int, bool> rising;
    const std::map<int, Cell*> watched = {
        {3, Match::GetGridCell(3, 0)}, {7, Match::GetGridCell(7, 0)}, {12, Match::GetGridCell(12, 0)}};
    for (int i = 0; i < 1500; ++i) {
        board->UpdateActions(0.001f);
        for (const auto& [d, cell] : watched) {
            const float s = cell->chipScale.x;
            // A bump is counted at the moment the scale turns from rising to falling, and only
            // above 1.2, so that slight ripples do not count. The maps start at 0 and false, so
            // the first sample is just a rise.
            if (s < previous[d] && rising[d] && previous[d] > 1.2f) ++bumps[d];
            rising[d] = s > previous[d];
            previous[d] = s;
        }
    }
    EXPECT_EQ(bumps[3], 1);
    EXPECT_EQ(bumps[7], 1);
    // The wave collects cells across the whole window, but a chip beyond its reach must not be
    // bumped.
    EXPECT_EQ(bumps[12], 0);
    board->UpdateActions(0.01f);
    board->UpdateActions(0.0f);
    for (Cell* cell : {watched.at(3), watched.at(7)}) EXPECT_EQ(cell->chipScale, glm::vec2(1.0f, 1.0f));
    EXPECT_FALSE(Match::GetGridCell(3, 0)->inWave);
    EXPECT_EQ(Match::GetGridCell(3, 3)->chipScale, glm::vec2(1.0f, 1.0f));
}

// ---- the running count -------------------------------------------------------------------------------------

TEST_F(CellActionFixture, EveryMixOfActionsEndsWithTheCountAtZeroAndNoCellLocked) {
    using Start = std::function<void(Match::CMatchBoard&)>;
    // These helpers return a start that takes the board as an argument and looks up its cells only
    // when called, because the table is built once and each case then gets a new board.
    // Coordinates are captured by value since they are gone by then.
    auto get = [](int x, int y) -> Start {
        return [=](Match::CMatchBoard& b) {
            b.AddParallelAction(Match::MakeGetCellAction(b, Match::GetGridCell(x, y), true));
        };
    };
    auto fall = [](int x, int y, int tx, int ty, bool stop) -> Start {
        return [=](Match::CMatchBoard& b) {
            auto a =
                b.AddParallelAction(Match::MakeFallCellAction(b, Match::GetGridCell(x, y), Match::GetGridCell(tx, ty)));
            // Stopped before its first step, the action must still give back its lock and its
            // place in the count.
            if (stop) a->Stop();
        };
    };
    auto drop = [](int x, int y, bool stop) -> Start {
        return [=](Match::CMatchBoard& b) {
            auto a = b.AddParallelAction(Match::MakeNewCellAction(b, 2, Match::GetGridCell(x, y)));
            if (stop) a->Stop();
        };
    };
    auto squeeze = [](int x, int y) -> Start {
        return [=](Match::CMatchBoard& b) {
            b.AddParallelAction(Match::MakeSqueezeChipAction(b, Match::GetGridCell(x, y)));
        };
    };
    struct Case {
        const char* what;
        std::vector<Start> starts;
        float midway;  // seconds after which the board is torn down; 0: run to the end
    };
    // The starts run in the order given with no step between them. In the cascade, (1, 3) is taken
    // first, then the chips above move down one by one, so each lands in a cell just vacated.
    const Case cases[] = {
        {"a cascade", {get(1, 3), fall(1, 2, 1, 3, false), fall(1, 1, 1, 2, false), drop(1, 1, false)}, 0.0f},
        {"stopped ones", {fall(2, 1, 2, 4, true), drop(3, 0, true), squeeze(4, 4)}, 0.0f},
        {"a squash cut by a take", {squeeze(5, 5), get(5, 5), drop(5, 5, false)}, 0.0f},
        {"two falls onto one cell", {fall(6, 1, 6, 3, false), fall(6, 2, 6, 3, false)}, 0.0f},
        {"the level ends mid-fall", {fall(7, 1, 7, 4, false), drop(7, 1, false), get(8, 8)}, 0.15f},
    };
    for (const Case& c : cases) {
        NewBoard();
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) Chip(x, y, 1 + (x + y) % 5);
        // The board is filled beforehand with types 1 to 5, so the takes, falls and squashes have
        // chips to work on.
        for (const Start& start : c.starts) start(*board);
        // Makes sure that something was running, since a count that never left 0 would pass the
        // final check too.
        EXPECT_GT(Match::RunningCellActionCount, 0) << c.what;
        if (c.midway > 0.0f) {
            // At 0.15 seconds a fall of 0.3 is half way, so the teardown has to cancel live
            // actions and settle the count itself.
            Run(c.midway);
            board->TearDown();
        } else {
            // Long enough for a fall of 0.3 seconds and its squash of 0.2 to end.
            Run(1.5f);
        }
        EXPECT_EQ(Match::RunningCellActionCount, 0) << c.what;
        EXPECT_FALSE(board->HasActions()) << c.what;
        // The locks are checked only where the actions ran to their end on a board that still
        // stands.
        if (c.midway > 0.0f) continue;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_FALSE(Match::GetGridCell(x, y)->locked) << c.what << " " << x << "," << y;
    }
}

}  // namespace
