// The villagers' state machine on fixture grids with a seeded generator: arrival by the
// cell's attribute, lying on the lawn, the bench and its spot index, idling, the yard, the
// exit, and the two ways a bench could not be had.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "PersTestSupport.h"
#include "app/UserSetting.h"
#include "ui/FramedAnim.h"
#include "village/characters/PersStates.h"

namespace persstates {

using perstest::GridMap;
using perstest::H;
using perstest::PlayingPart;
using perstest::W;

namespace {

class PersStatesTest : public perstest::VillagerTest {
protected:
    // A seed whose first draw % n is `k`.
    static uint32_t SeedFor(int n, int k) {
        for (uint32_t s = 1;; ++s) {
            Core::SeedRand(s);
            if (Core::Rand() % n == k) return s;
        }
    }
    static void BuyBenchUpgrade() {
        auto& table = g_Setting().User().Lists[IdList::Upgrades];
        table.assign(30, 0);
        table[2] = 1;
    }
    // Plays out the current part.
    static void FinishAnimation(CPers& pers) {
        for (int i = 0; i < 200 && !pers.GetAnimation()->IsStopped(); ++i) pers.Update(0.05f);
    }
};

}  // namespace

TEST_F(PersStatesTest, ArrivalChoosesByTheCellsAttribute) {
    struct Case {
        const char* name;
        int attr;
        bool upgrade;
        int draw;            // forced first draw (index among the candidates), -1: none needed
        int state;           // state after arrival
        const char* prefix;  // the activity played, when the state is arrival
    } cases[] = {
        {"d", 5, false, -1, CPersGroundState::kId, "5_e_start"},  // lies down on the lawn
        {"p", 5, false, -1, CPersGroundState::kId, "5_e_start"},
        {"w", 5, false, 1, CPersRandomState::kId, "3_"},  // "w" takes a random activity
        {"d", 3, true, -1, CPersRandomState::kId, "3_"},  // attribute 3, upgrades or not
        {"d", 0, false, 0, CPersRandomState::kId, "2_"},
        {"d", 0, false, 2, CPersRandomState::kId, "4_"},
        {"d", -12, true, 3, CPersBenchState::kId, ""},  // 7 only with upgrade 2
        {"d", 7, false, -1, CPersBenchState::kId, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " attribute " + std::to_string(c.attr) + " draw " + std::to_string(c.draw));
        g_Setting().User().Lists.clear();
        if (c.upgrade) BuyBenchUpgrade();
        GridMap map;
        map.Set(20, 20, kGridBenchSpot);
        map.SetAttr(30, 40, c.attr);
        auto grid = map.Build();
        auto pers = MakePers(c.name, grid);
        pers->PlaceAt({30, 40});
        ASSERT_EQ(pers->GetAttr(), c.attr);
        Core::SeedRand(c.draw >= 0 ? SeedFor(c.upgrade ? 4 : 3, c.draw) : 5u);
        pers->SetState(new CPersRandomState());
        ASSERT_EQ(pers->GetStateId(), c.state);
        if (c.state == CPersRandomState::kId) {
            EXPECT_EQ(PlayingPart(*pers).substr(0, 2), c.prefix);
            EXPECT_EQ(pers->GetAnimation()->GetLoops(), 1);
            // Once the activity has played, the villager wanders on.
            FinishAnimation(*pers);
            pers->Update(0.01f);
            EXPECT_EQ(pers->GetStateId(), CPersBroneMoveState::kId);
        } else if (c.state == CPersGroundState::kId) {
            EXPECT_EQ(PlayingPart(*pers), c.prefix);
        }
    }
}

TEST_F(PersStatesTest, LyingOnTheLawnGetsDownLiesAndGetsUp) {
    GridMap map;
    map.SetAttr(30, 40, 5);
    auto pers = MakePers("p", map.Build());
    pers->PlaceAt({30, 40});
    pers->SetState(new CPersGroundState());
    auto* ground = static_cast<CPersGroundState*>(pers->GetState());
    EXPECT_EQ(PlayingPart(*pers), "5_e_start");
    FinishAnimation(*pers);  // the update that sees it stopped draws the time
    const float lie = ground->GetTimer();
    EXPECT_TRUE(lie >= 10.0f && lie <= 60.0f && lie == std::floor(lie)) << lie;
    // Lying: the last frame of getting down stays until the time is up.
    RunUntil(
        *pers, lie - 0.5f, [] { return false; }, 0.25f);
    EXPECT_EQ(PlayingPart(*pers), "5_e_start");
    RunUntil(
        *pers, 1.0f, [&] { return ground->IsFinished(); }, 0.05f);
    EXPECT_EQ(PlayingPart(*pers), "5_e_end");
    EXPECT_EQ(pers->GetStateId(), CPersGroundState::kId);
    FinishAnimation(*pers);
    EXPECT_EQ(pers->GetStateId(), CPersBroneMoveState::kId);
}

TEST_F(PersStatesTest, TheBenchSpotsIndexChoosesMirrorAndLetter) {
    const struct {
        int index;
        int mirror;
        const char* letter;
    } cases[] = {{0, -1, "e"}, {1, 1, "e"}, {2, 1, "e"}, {3, -1, "e"}, {4, 1, "d"}, {5, 1, "d"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("bench spot " + std::to_string(c.index));
        GridMap map;
        // Six bench spots in a column, by increasing y: the index is the order of CellsWithValue.
        for (int i = 0; i < 6; ++i) map.Set(50, 10 + 8 * i, kGridBenchSpot);
        auto grid = map.Build();
        // Seeds that choose this spot; the first whose seat leaves the bench itself outside
        // the 2 by 2 footprint (the other seats cannot be stood on).
        std::shared_ptr<CPers> pers;
        CPersBenchState* bench = nullptr;
        for (uint32_t seed = 1; !bench && seed < 5000; ++seed) {
            Core::SeedRand(seed);
            if (Core::Rand() % 6 != c.index) continue;
            Core::SeedRand(seed);
            pers = MakePers("d", grid);
            pers->PlaceAt({40, 30});
            pers->SetState(new CPersBenchState());
            ASSERT_EQ(pers->GetStateId(), CPersBenchState::kId);
            auto* b = static_cast<CPersBenchState*>(pers->GetState());
            if (grid->IsFree(b->GetSeat() - glm::ivec2(1, 1), 2, 2, 0, kGridBlocked)) bench = b;
        }
        ASSERT_NE(bench, nullptr);
        EXPECT_EQ(bench->GetMirror(), c.mirror);
        EXPECT_EQ(bench->GetLetter(), c.letter);
        const glm::ivec2 seat = bench->GetSeat();
        EXPECT_LE(std::max(std::abs(seat.x - 50), std::abs(seat.y - (10 + 8 * c.index))), 1);
        // Walks there and sits down, turned by the mirror sign.
        RunUntil(
            *pers, 60.0f, [&] { return pers->GetStateId() != CPersBenchState::kId || bench->GetPhase() == 1; }, 0.02f);
        ASSERT_EQ(pers->GetStateId(), CPersBenchState::kId)
            << "at " << pers->GetCell().x << "," << pers->GetCell().y << " seat " << seat.x << "," << seat.y;
        ASSERT_EQ(bench->GetPhase(), 1);
        EXPECT_EQ(pers->GetCell(), seat);
        EXPECT_EQ(PlayingPart(*pers), std::string("7_") + c.letter + "_start");
        EXPECT_FLOAT_EQ(pers->GetAnimation()->GetScale().x, 1.2f * static_cast<float>(c.mirror));
        // Sits 10 to 60 s, stands up, wanders on.
        FinishAnimation(*pers);
        EXPECT_GE(bench->GetTimer(), 10.0f);
        EXPECT_LE(bench->GetTimer(), 60.0f);
        RunUntil(
            *pers, 61.0f, [&] { return bench->GetPhase() == 2; }, 0.1f);
        ASSERT_EQ(bench->GetPhase(), 2);
        EXPECT_EQ(PlayingPart(*pers), std::string("7_") + c.letter + "_end");
        RunUntil(*pers, 2.0f, [&] { return pers->GetStateId() != CPersBenchState::kId; });
        EXPECT_EQ(pers->GetStateId(), CPersBroneMoveState::kId);
    }
}

TEST_F(PersStatesTest, ABenchWalkThatEndsElsewhereAbandonsTheBench) {
    GridMap map;
    map.Set(50, 10, kGridBenchSpot);
    auto grid = map.Build();
    auto pers = MakePers("d", grid);
    pers->PlaceAt({40, 30});
    pers->SetState(new CPersBenchState());
    ASSERT_EQ(pers->GetStateId(), CPersBenchState::kId);
    // As after a dodge: the route now leads somewhere else.
    ASSERT_TRUE(pers->WalkTo({36, 30}, 0));
    RunUntil(*pers, 20.0f, [&] { return pers->GetStateId() != CPersBenchState::kId; });
    EXPECT_NE(pers->GetCell(), glm::ivec2(49, 10));
    EXPECT_EQ(pers->GetStateId(), CPersRandomState::kId);
}

TEST_F(PersStatesTest, NoBenchToBeHadSendsTheVillagerWandering) {
    // A grid without bench spots; and a seat cell (attribute 7) whose bench is walled in,
    // where arrival and bench would hand over to each other for ever.
    for (const bool walled : {false, true}) {
        SCOPED_TRACE(walled ? "walled-in bench" : "no bench");
        GridMap map;
        map.Set(40, 50, kGridWanderSpot);
        if (walled) {
            map.Fill(60, 10, 66, 16, kGridBlocked);
            map.Fill(62, 12, 64, 14, kGridOpen);  // a pocket no route reaches
            map.Set(63, 13, kGridBenchSpot);
            map.SetAttr(30, 40, 7);
        }
        auto pers = MakePers("d", map.Build());
        pers->PlaceAt({30, 40});
        pers->SetState(walled ? static_cast<CPersState*>(new CPersRandomState()) : new CPersBenchState());
        EXPECT_EQ(pers->GetStateId(), CPersBroneMoveState::kId);
        EXPECT_FALSE(pers->GetRoute().empty());  // on its way to the wander spot
    }
}

TEST_F(PersStatesTest, IdlingRepeatsThenGoesToTheYardOrTheExit) {
    for (const bool leaving : {false, true}) {
        SCOPED_TRACE(leaving ? "leaving" : "staying");
        GridMap map;
        map.Set(50, 10, kGridBenchSpot);
        map.Set(20, 60, kGridBenchSpot);
        map.Set(70, 70, kGridExit);
        auto pers = MakePers("w", map.Build());
        pers->PlaceAt({40, 30});
        pers->SetLeaving(leaving);
        pers->SetState(new CPersIdleState());
        auto* idle = static_cast<CPersIdleState*>(pers->GetState());
        const int repeats = idle->GetRepeats();
        EXPECT_TRUE(repeats >= 0 && repeats <= 3);
        EXPECT_TRUE(idle->GetTimer() >= 300.0f && idle->GetTimer() <= 2000.0f);
        EXPECT_EQ(PlayingPart(*pers), "0_e");
        int looks = 1;
        for (int guard = 0; guard < 10 && pers->GetStateId() == CPersIdleState::kId; ++guard) {
            // Wait out the timer; each repeat looks around again.
            RunUntil(
                *pers, 2100.0f, [&] { return pers->GetStateId() != CPersIdleState::kId || idle->GetTimer() <= 0.0f; },
                0.5f);
            if (pers->GetStateId() != CPersIdleState::kId) break;
            ++looks;
            EXPECT_EQ(PlayingPart(*pers), "0_e");
            EXPECT_FALSE(pers->GetAnimation()->IsStopped());
            FinishAnimation(*pers);
            pers->Update(0.01f);
        }
        EXPECT_EQ(looks, repeats + 1);
        if (leaving) {
            ASSERT_EQ(pers->GetStateId(), CPersExitState::kId);
            EXPECT_FLOAT_EQ(pers->GetSpeedFactor(), 1.4f);
            // It walks to the exit and stays there.
            RunUntil(
                *pers, 120.0f, [&] { return !pers->UpdateWalk(0.0f); }, 0.05f);
            for (int i = 0; i < 10; ++i) pers->Update(0.1f);
            EXPECT_EQ(pers->GetStateId(), CPersExitState::kId);
            EXPECT_LE(std::max(std::abs(pers->GetCell().x - 70), std::abs(pers->GetCell().y - 70)), 1);
        } else {
            // The yard walks from bench spot to bench spot for ever.
            ASSERT_EQ(pers->GetStateId(), CPersYardState::kId);
            int arrivals = 0;
            glm::ivec2 last = pers->GetCell();
            for (int i = 0; i < 20000 && arrivals < 3; ++i) {
                pers->Update(0.05f);
                if (!pers->GetRoute().empty() && pers->GetStepIndex() == static_cast<int>(pers->GetRoute().size()) &&
                    pers->GetCell() != last) {
                    ++arrivals;
                    last = pers->GetCell();
                }
            }
            EXPECT_EQ(pers->GetStateId(), CPersYardState::kId);
            EXPECT_GE(arrivals, 2);
        }
    }
}

TEST_F(PersStatesTest, AnExitThatCannotBeReachedReturnsToIdlingAndNoStateMeansIdling) {
    GridMap map;
    // A small yard, and an exit in a pocket no route reaches.
    map.Fill(0, 0, W - 1, H - 1, kGridBlocked);
    map.Fill(25, 35, 35, 45, kGridOpen);
    map.Fill(62, 12, 64, 14, kGridOpen);
    map.Set(63, 13, kGridExit);
    auto pers = MakePers("p", map.Build());
    pers->PlaceAt({30, 40});
    pers->SetState(new CPersExitState());
    ASSERT_EQ(pers->GetStateId(), CPersExitState::kId);
    RunUntil(*pers, 5.0f, [&] { return pers->GetStateId() != CPersExitState::kId; });
    EXPECT_EQ(pers->GetStateId(), CPersIdleState::kId);

    auto fresh = MakePers("d", map.Build());
    EXPECT_EQ(fresh->GetStateId(), 0);
    fresh->Update(0.01f);
    EXPECT_EQ(fresh->GetStateId(), CPersIdleState::kId);
}

}  // namespace persstates
