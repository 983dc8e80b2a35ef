// A villager on fixture grids: the parts it builds from its records, where it is placed, how
// fast and how exactly it walks, how it waits for and steps around another villager, which
// cells it keeps occupied, and which animation it picks and mirrors.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "PersTestSupport.h"
#include "core/ActionRandom.h"
#include "core/Atlas.h"
#include "ui/FramedAnim.h"
#include "village/characters/PersGridField.h"
#include "village/characters/PersStates.h"

namespace pers {

using perstest::CellsOffTheMap;
using perstest::GridMap;
using perstest::H;
using perstest::PlayingPart;
using perstest::W;

namespace {

class PersTest : public perstest::VillagerTest {};

size_t Frames(const CPers& pers, const std::string& part) {
    const Core::FramePart* p = pers.GetAnimation()->FindPart(part);
    return p ? p->frames.size() : 0u;
}

// Every cell of the 2 by 2 footprint at `cell` holds `value`.
bool FootprintHolds(const CGrid& grid, glm::ivec2 cell, int32_t value) {
    for (int dx = -1; dx <= 0; ++dx)
        for (int dy = -1; dy <= 0; ++dy)
            if (grid.GetValue(cell + glm::ivec2(dx, dy)) != value) return false;
    return true;
}

}  // namespace

TEST_F(PersTest, ConstructionBuildsThePartsOfEverySetFromTheRecords) {
    GridMap map;
    auto pers = MakePers("d", map.Build());
    // Walks in five directions, four frames each; activities in two; set 0 looks around.
    for (const char* part : {"1_a", "1_b", "1_c", "1_d", "1_e"}) EXPECT_EQ(Frames(*pers, part), 4u) << part;
    EXPECT_EQ(Frames(*pers, "0_e"), 8u);
    EXPECT_EQ(Frames(*pers, "2_a"), 12u);
    EXPECT_EQ(Frames(*pers, "4_e"), 12u);
    // A split frame makes "_start" (frames before it) and "_end" (from it on), no whole part.
    EXPECT_EQ(Frames(*pers, "5_e_start"), 4u);
    EXPECT_EQ(Frames(*pers, "5_e_end"), 4u);
    EXPECT_EQ(pers->GetAnimation()->FindPart("5_e"), nullptr);
    EXPECT_EQ(Frames(*pers, "7_d_start"), 3u);
    EXPECT_EQ(Frames(*pers, "7_d_end"), 3u);
    EXPECT_EQ(pers->GetAnimation()->FindPart("5_e_start")->frames.front()->name, "d_5_e_0.png");
    EXPECT_EQ(pers->GetAnimation()->FindPart("5_e_end")->frames.front()->name, "d_5_e_4.png");
    EXPECT_EQ(pers->GetAnimation()->FindPart("3_b"), nullptr);
    // At 15 frames per second, the base scale 1.2, speed = record speed x 370, 2 by 2 cells.
    EXPECT_FLOAT_EQ(pers->GetAnimation()->FindPart("1_a")->duration, 4.0f / 15.0f);
    EXPECT_EQ(pers->GetAnimation()->GetBaseScale(), glm::vec2(1.2f, 1.2f));
    EXPECT_EQ(pers->GetAnimation()->GetScale(), glm::vec2(1.2f, 1.2f));
    EXPECT_FLOAT_EQ(pers->GetSpeed(), g_GameDatabase().ClickRecords.at("d_1").Speed * 370.0f);
    EXPECT_EQ(pers->GetFootprintWidth(), 2);
    EXPECT_EQ(pers->GetFootprintHeight(), 2);
    EXPECT_EQ(PlayingPart(*pers), "1_a");
    EXPECT_FALSE(pers->GetAnimation()->IsReverse());
    EXPECT_NE(Core::GetSurface("persShadow").texture, nullptr);

    // The record's reverse flag runs the frames backwards.
    g_GameDatabase().ClickRecords.at("p_1").Reverse = true;
    EXPECT_TRUE(MakePers("p", map.Build())->GetAnimation()->IsReverse());
}

TEST_F(PersTest, ShadowAndFigureStandAtTheirOffsetsFromTheSpot) {
    GridMap map;
    auto grid = map.Build();
    auto pers = MakePers("p", grid);
    pers->PlaceAt({30, 40});
    const glm::vec2 spot = grid->CellToScene({30, 40});
    EXPECT_EQ(pers->GetPosition(), spot);
    EXPECT_EQ(pers->GetShadow()->GetPosition(), spot + glm::vec2(-11.0f, -12.0f));
    EXPECT_EQ(pers->GetAnimation()->GetPosition(), spot + glm::vec2(16.0f, 30.0f));
    EXPECT_EQ(pers->GetCell(), glm::ivec2(30, 40));
    EXPECT_EQ(pers->GetLayer(), 1);
}

TEST_F(PersTest, FirstPlacementByNameAndLevel) {
    struct Case {
        const char* name;
        int level;
        bool exits;
        bool ringTaken;     // another villager stands on the ring's only free cell
        const char* where;  // "ring", "exit", "open", "none"
    } cases[] = {
        {"d", 1, true, false, "ring"},  {"p", 1, true, false, "exit"}, {"d", 2, true, false, "exit"},
        {"w", 3, false, false, "open"}, {"d", 1, true, true, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(c.level) + " " + c.where);
        GridMap map;
        map.Fill(0, 0, W - 1, H - 1, kGridBlocked);
        map.Fill(2, 2, 60, 60, kGridOpen);
        if (c.exits) {
            map.Set(40, 50, kGridExit);
            map.Set(41, 50, kGridExit);
        }
        // (9, 23) itself is blocked: the nearest ring with free cells is searched.
        if (!c.ringTaken) map.Set(9, 23, kGridBlocked);
        g_Setting().User().CurrentLevel = c.level;
        auto grid = map.Build();
        auto other = MakePers("p", grid);
        // The centre is free of blocked cells but another villager stands on it.
        if (c.ringTaken) other->PlaceAt({9, 23});
        CPersGridField field;
        field.UseGrid(grid);
        field.AddPers(c.name);
        ASSERT_EQ(field.GetCharacters().size(), 1u);
        const CPers& pers = *field.GetCharacters().front();
        const std::string where = c.where;
        if (where == "ring") {
            EXPECT_LE(std::max(std::abs(pers.GetCell().x - 9), std::abs(pers.GetCell().y - 23)), 1);
            EXPECT_NE(pers.GetCell(), glm::ivec2(9, 23));
        } else if (where == "exit") {
            EXPECT_TRUE(pers.GetCell() == glm::ivec2(40, 50) || pers.GetCell() == glm::ivec2(41, 50));
        } else if (where == "open") {
            EXPECT_EQ(map.ids[static_cast<size_t>(pers.GetCell().y * W + pers.GetCell().x)], 0u);
        } else {
            // Nothing else is tried for "d" at level 1, though the exits are free: it keeps cell
            // (0, 0) and position (0, 0).
            EXPECT_EQ(pers.GetCell(), glm::ivec2(0, 0));
            EXPECT_EQ(pers.GetPosition(), glm::vec2(0.0f, 0.0f));
        }
        // Placed, it starts wandering (and has had one update of a second).
        EXPECT_EQ(pers.GetStateId(), CPersBroneMoveState::kId);
    }
}

TEST_F(PersTest, WalkTakesItsDistanceOverTheSpeedAndEndsExactlyOnTheCell) {
    const float straight = std::sqrt(16.0f * 16.0f + 8.0f * 8.0f);  // scene pixels of steps 1 to 4
    // Step 5 crosses 32 pixels along x at the unit step's x (0.894427), 1.4 times faster.
    const float diagonal = 32.0f / (0.894427f * 1.4f);
    const struct {
        glm::ivec2 target;
        std::vector<int> route;
        float pixels;  // at the plain speed
    } cases[] = {
        {{32, 40}, {2}, straight},
        {{32, 38}, {2, 5}, straight + diagonal},
    };
    for (const auto& c : cases) {
        GridMap map;
        auto grid = map.Build();
        auto pers = MakePers("d", grid);
        pers->PlaceAt({30, 40});
        ASSERT_TRUE(pers->WalkTo(c.target, 0));
        ASSERT_EQ(pers->GetRoute(), c.route);
        glm::ivec2 last = pers->GetCell();
        for (const int code : c.route) CGrid::StepCell(code, last);
        const glm::vec2 end = grid->CellToScene(last);
        const float expected = c.pixels / (pers->GetSpeed() / 1000.0f);
        const float taken = WalkUntil(
            *pers, 5.0f, [&] { return pers->GetPosition() == end; }, 0.001f);
        EXPECT_NEAR(taken, expected, 0.005f) << "route of " << c.route.size();
        EXPECT_EQ(pers->GetPosition(), end);     // snapped, not a hair short or past
        EXPECT_TRUE(pers->UpdateWalk(0.001f));   // enters the last cell
        EXPECT_FALSE(pers->UpdateWalk(0.001f));  // done
        EXPECT_EQ(pers->GetCell(), last);
        EXPECT_EQ(pers->GetLastStep(), c.route.back());
    }
    // A diagonal 5 moves along the screen's x only; once an update would carry it past the
    // target on every axis, it lands on the target.
    GridMap map;
    auto grid = map.Build();
    auto pers = MakePers("d", grid);
    pers->PlaceAt({31, 40});
    ASSERT_TRUE(pers->WalkTo({33, 38}, 0));
    ASSERT_EQ(pers->GetRoute(), (std::vector<int>{2, 5}));
    WalkUntil(
        *pers, 5.0f, [&] { return pers->GetStepIndex() == 1; }, 0.001f);
    const glm::vec2 from = pers->GetPosition();
    pers->UpdateWalk(0.1f);
    EXPECT_EQ(pers->GetPosition().y, from.y);
    EXPECT_GT(pers->GetPosition().x, from.x);
    pers->UpdateWalk(10.0f);
    EXPECT_EQ(pers->GetPosition(), grid->CellToScene({33, 39}));
}

TEST_F(PersTest, ABlockedStepWaitsThenStepsAsideNeverByTheBlockedStep) {
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Core::SeedRand(seed);
        GridMap map;
        auto grid = map.Build();
        auto walker = MakePers("d", grid);
        auto other = MakePers("p", grid);
        walker->PlaceAt({30, 40});
        other->PlaceAt({33, 40});  // its footprint (32..33, 39..40) is in the way of the second step
        ASSERT_TRUE(walker->WalkTo({36, 40}, 0));
        ASSERT_GE(walker->GetRoute().size(), 2u);
        ASSERT_EQ(walker->GetRoute()[1], 2);
        // The first step is free; the second would enter the other's footprint.
        WalkUntil(*walker, 3.0f, [&] { return walker->GetWait() > 0.0f; });
        ASSERT_GT(walker->GetWait(), 0.0f);
        EXPECT_TRUE(walker->GetWait() == 1.0f || walker->GetWait() == 2.0f);
        EXPECT_EQ(walker->GetCell(), glm::ivec2(31, 40));
        EXPECT_EQ(walker->GetStepIndex(), 0);
        EXPECT_EQ(walker->GetAnimation()->GetLoops(), 1);  // the walk stops at its loop end
        const glm::vec2 waitingAt = walker->GetPosition();
        const float wait = walker->GetWait();
        // Standing still while it waits.
        WalkUntil(*walker, wait - 0.05f, [] { return false; });
        EXPECT_EQ(walker->GetPosition(), waitingAt);
        EXPECT_EQ(walker->GetStepIndex(), 0);
        // Then a new route that does not start with the blocked step 2.
        WalkUntil(*walker, 0.1f, [&] { return walker->GetStepIndex() != 0; });
        ASSERT_FALSE(walker->GetRoute().empty());
        EXPECT_NE(walker->GetRoute().front(), 2);
        EXPECT_EQ(walker->GetStepIndex(), -1);
        // Every cell it enters from now on is outside the other's footprint.
        for (int i = 0; i < 400; ++i) {
            walker->UpdateWalk(0.01f);
            const glm::ivec2 c = walker->GetStepTarget();
            EXPECT_FALSE(c.x >= 32 && c.x <= 34 && c.y >= 39 && c.y <= 41) << c.x << "," << c.y;
        }
    }
}

TEST_F(PersTest, OccupancyFollowsTheVillagerAndLeavesWithIt) {
    GridMap map;
    map.Set(31, 40, kGridExit);  // never overwritten
    auto grid = map.Build();
    {
        auto pers = MakePers("d", grid);
        pers->PlaceAt({31, 41});
        EXPECT_EQ(grid->GetValue({30, 40}), kGridOccupied);
        EXPECT_EQ(grid->GetValue({31, 41}), kGridOccupied);
        EXPECT_EQ(grid->GetValue({31, 40}), kGridExit);
        // A footprint both released and kept stays occupied.
        pers->MoveOccupancy({31, 41}, {35, 41}, {35, 41}, {31, 41});
        EXPECT_TRUE(FootprintHolds(*grid, {35, 41}, kGridOccupied));
        EXPECT_EQ(grid->GetValue({30, 41}), kGridOccupied);
        pers->MoveOccupancy({35, 41}, {31, 41}, {31, 41}, {31, 41});
        EXPECT_TRUE(FootprintHolds(*grid, {35, 41}, kGridOpen));

        // While stepping, the own cell and the step target are held; the cell left is freed.
        ASSERT_TRUE(pers->WalkTo({35, 41}, 0));
        pers->UpdateWalk(0.01f);
        EXPECT_EQ(pers->GetStepTarget(), glm::ivec2(32, 41));
        EXPECT_EQ(grid->GetValue({32, 40}), kGridOccupied);
        EXPECT_EQ(grid->GetValue({32, 41}), kGridOccupied);
        EXPECT_EQ(grid->GetValue({30, 41}), kGridOccupied);
        WalkUntil(*pers, 5.0f, [&] { return pers->GetCell() == glm::ivec2(32, 41); });
        EXPECT_EQ(grid->GetValue({30, 41}), kGridOpen);
        EXPECT_EQ(grid->GetValue({30, 40}), kGridOpen);
    }
    // Removed, it leaves the grid as the map has it.
    EXPECT_EQ(CellsOffTheMap(*grid, map.ids), 0);

    // Removing by name and re-adding only the missing ones.
    CPersGridField field;
    field.UseGrid(grid);
    field.AddMissingPers();
    ASSERT_EQ(field.GetCharacters().size(), 3u);
    field.RemovePers("nobody");
    EXPECT_EQ(field.GetCharacters().size(), 3u);
    field.ReceiveMessage({"RemovePersFromVillage", "d"});
    ASSERT_EQ(field.GetCharacters().size(), 2u);
    EXPECT_EQ(field.GetCharacters()[0]->GetName(), "p");
    field.ReceiveMessage({"ResetPersOnVillage", ""});
    ASSERT_EQ(field.GetCharacters().size(), 3u);
    EXPECT_EQ(field.GetCharacters()[2]->GetName(), "d");  // appended at the end
    field.RemovePers("d");
    field.RemovePers("p");
    field.RemovePers("w");
    EXPECT_EQ(CellsOffTheMap(*grid, map.ids), 0);
}

TEST_F(PersTest, AnimationFacesTheStepAndFallsBackToAListedVariant) {
    const struct {
        int code;
        const char* letter;
        float scaleX;
    } directions[] = {{0, "e", 1}, {1, "a", -1}, {2, "e", 1},  {3, "a", 1}, {4, "e", -1},
                      {5, "b", 1}, {6, "d", 1},  {7, "b", -1}, {8, "c", 1}};
    GridMap map;
    auto grid = map.Build();
    auto pers = MakePers("w", grid);
    for (const auto& d : directions) {
        EXPECT_EQ(CPers::DirectionLetter(d.code), d.letter) << d.code;
        pers->SetMirror(d.code);
        EXPECT_FLOAT_EQ(pers->GetAnimation()->GetScale().x, d.scaleX * 1.2f) << d.code;
    }
    // The last step faces the walk: after a diagonal 7 (left), the walk plays "b" mirrored.
    pers->PlaceAt({30, 40});
    ASSERT_TRUE(pers->WalkTo({28, 42}, 0));
    ASSERT_EQ(pers->GetRoute().back(), 7);
    WalkUntil(*pers, 3.0f, [&] { return !pers->UpdateWalk(0.0f); });
    pers->PlayWalk();
    EXPECT_EQ(PlayingPart(*pers), "1_b");
    EXPECT_LT(pers->GetAnimation()->GetScale().x, 0.0f);
    // Activity 2 lists only "a" and "e": the letter "b" becomes a random listed variant.
    Core::SeedRand(11);
    const std::string expected = std::string("2_") + (Core::Rand() % 2 == 0 ? "a" : "e");
    Core::SeedRand(11);
    pers->PlayAnimation("2_", 1, "");
    EXPECT_EQ(PlayingPart(*pers), expected);
    EXPECT_EQ(pers->GetAnimation()->GetLoops(), 1);
    // A listed letter plays as asked, with its "_start" piece.
    pers->PlayAnimation("5_", 1, "e_start");
    EXPECT_EQ(PlayingPart(*pers), "5_e_start");

    // Without a record for the prefix the running part stays, ending with its cycle.
    pers->PlayWalk();
    g_GameDatabase().ClickRecords.erase("w_3");
    pers->PlayAnimation("3_", 1, "");
    EXPECT_EQ(PlayingPart(*pers), "1_b");
    EXPECT_EQ(pers->GetAnimation()->GetLoops(), 1);
    pers->UpdateAnimation(1.0f);
    pers->UpdateAnimation(1.0f);
    EXPECT_TRUE(pers->GetAnimation()->IsStopped());
}

TEST_F(PersTest, AVillagerWithoutItsFirstRecordIsNotCreatedAndSaysSoOnce) {
    GridMap map;
    CPersGridField field;
    field.UseGrid(map.Build());
    g_GameDatabase().ClickRecords.erase("p_1");
    testing::internal::CaptureStdout();
    field.AddMissingPers();
    field.AddMissingPers();
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(field.GetCharacters().size(), 2u);
    EXPECT_EQ(field.FindPers("p"), nullptr);
    EXPECT_NE(log.find("Villager p has no record p_1: not created\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Villager p"), log.rfind("Villager p"));
}

}  // namespace pers
