// The move-water puzzle with fixed frame steps and a seeded shuffle: the board build, the
// shuffle's rules, the five situations of a side, picking up, dragging and click-carrying
// around the 0.255 s click time, the drop and hover radii, the slot light's exclusions, the
// swap and fly-back timings, the win check on put-down, the win with its bars, nodes and
// sound, the falls per level and the overlay's drawing order.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MoveWaterTestSupport.h"
#include "minigames/MinigameType.h"

namespace movewatercore {
namespace {

using movewatertest::Board;
using movewatertest::ItemLine;
using movewatertest::kClosed;
using Strings = std::vector<std::string>;

class MoveWater : public movewatertest::MoveWaterFolder {};

constexpr ItemLine kFixedClosed{1, kClosed};
// A fixed pipe whose open side faces the board's edge: the board is never solved.
constexpr ItemLine kNeverSolved{1, {-1, 0, -1, -1, -1, -1}};

std::vector<int> SidesOf(const MoveWaterPipePtr& pipe) {
    std::vector<int> sides;
    for (int e = 0; e < 6; ++e) sides.push_back(pipe->GetSideValue(e));
    return sides;
}

// Every inner cell fixed and closed, (5, 5) never satisfied, then the given cells.
std::vector<ItemLine> FixedBoard(const std::vector<movewatertest::CellItem>& cells) {
    std::vector<movewatertest::CellItem> all;
    for (int x = 1; x <= 5; ++x)
        for (int y = 1; y <= 5; ++y) all.push_back({x, y, x == 5 && y == 5 ? kNeverSolved : kFixedClosed});
    for (const auto& c : cells) all.push_back(c);
    return Board(all);
}

int Count(const Strings& sounds, const std::string& name) {
    return int(std::count(sounds.begin(), sounds.end(), name));
}

}  // namespace

TEST_F(MoveWater, TheBoardStandsOnSevenBySevenCellsAndTakesTheFirst25Items) {
    // As many items as the file may list: the puzzle maps the first 25 with five rows per
    // column and leaves the others unused.
    std::vector<ItemLine> items(size_t(kMoveWaterMaxItems), ItemLine{1, kClosed});
    items[0] = {-1, kClosed};                 // cell (1, 1): no cell
    items[7] = {1, {2, -1, -1, -1, -1, -1}};  // cell (2, 3)
    WriteLevel(4, items);
    auto core = Open(4);
    EXPECT_EQ(core->GetType(), MGT_MoveWater);
    EXPECT_FALSE(core->GetLevelData()->builtIn);
    ASSERT_NE(core->GetSlot(6, 6), nullptr);
    EXPECT_EQ(core->GetSlot(7, 0), nullptr);
    EXPECT_EQ(At(*core, 0, 0), glm::vec2(175.0f, 91.0f));
    EXPECT_EQ(At(*core, 1, 1).x, 340.0f);
    EXPECT_NEAR(At(*core, 1, 1).y, 186.26f, 0.01f);
    EXPECT_NEAR(At(*core, 5, 5).x, 1000.0f, 0.01f);
    EXPECT_EQ(core->GetPipes().size(), 24u);
    EXPECT_EQ(core->GetSlot(1, 1)->GetPipe(), nullptr);
    EXPECT_FALSE(core->GetSlot(1, 1)->IsVisible());
    EXPECT_EQ(SidesOf(core->GetSlot(2, 3)->GetPipe()), (std::vector<int>{2, -1, -1, -1, -1, -1}));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(core->GetSlot(i, 0)->GetType(), -1);
        EXPECT_EQ(core->GetSlot(0, i)->GetPipe(), nullptr);
        EXPECT_FALSE(core->GetSlot(6, i)->IsVisible());
    }
}

TEST_F(MoveWater, TheShuffleMovesOnlyMovablePipesBetweenMovableCells) {
    // Distinct movable pipes everywhere (sides 0 and 1 name the cell, less one) except a fixed
    // column and two cells without a place.
    std::vector<movewatertest::CellItem> cells;
    for (int x = 1; x <= 5; ++x)
        for (int y = 1; y <= 5; ++y) cells.push_back({x, y, {0, {x - 1, y - 1, -1, -1, -1, -1}}});
    for (int y = 1; y <= 5; ++y) cells.push_back({3, y, {1, {2, y - 1, 0, 0, 0, 0}}});
    cells.push_back({1, 5, {-1, kClosed}});
    cells.push_back({5, 1, {-1, kClosed}});
    WriteLevel(1, Board(cells));
    bool anyMoved = false;
    for (uint32_t seed : {1u, 2u, 3u, 77u, 1234u}) {
        SCOPED_TRACE(seed);
        auto core = Open(1, seed);
        std::set<std::vector<int>> movable;
        for (int x = 1; x <= 5; ++x) {
            for (int y = 1; y <= 5; ++y) {
                const auto& slot = core->GetSlot(x, y);
                if (x == 3) {
                    EXPECT_EQ(SidesOf(slot->GetPipe()), (std::vector<int>{2, y - 1, 0, 0, 0, 0}))
                        << "a fixed pipe moved";
                } else if ((x == 1 && y == 5) || (x == 5 && y == 1)) {
                    EXPECT_EQ(slot->GetPipe(), nullptr);
                } else {
                    ASSERT_NE(slot->GetPipe(), nullptr);
                    EXPECT_FALSE(slot->GetPipe()->IsFixed());
                    movable.insert(SidesOf(slot->GetPipe()));
                    anyMoved = anyMoved || SidesOf(slot->GetPipe())[0] != x - 1 || SidesOf(slot->GetPipe())[1] != y - 1;
                }
            }
        }
        EXPECT_EQ(movable.size(), 18u) << "a movable pipe was lost or doubled";
    }
    EXPECT_TRUE(anyMoved);

    // A single movable pipe has no partner: it starts where the file puts it.
    WriteLevel(2, FixedBoard({{2, 2, {0, {1, 1, 1, 1, 1, 1}}}}));
    for (uint32_t seed = 1; seed <= 20; ++seed)
        EXPECT_EQ(SidesOf(Open(2, seed)->GetSlot(2, 2)->GetPipe()), (std::vector<int>(6, 1))) << seed;
}

TEST_F(MoveWater, TheShuffleDrawsARowThenAColumn) {
    // Movable pipes A on (1, 1) and B on (2, 1) only. A's draw (row 0, column 1) looks at
    // (2, 1) and exchanges; drawn the other way round it would look at (1, 2), which is fixed.
    WriteLevel(3, FixedBoard({{1, 1, {0, {2, -1, -1, -1, -1, -1}}}, {2, 1, {0, {3, -1, -1, -1, -1, -1}}}}));
    uint32_t seed = 0;
    for (uint32_t s = 1; s < 5000 && seed == 0; ++s) {
        Core::SeedRand(s);
        const int row = Core::Rand() % 6, column = Core::Rand() % 6;
        const int row2 = Core::Rand() % 6, column2 = Core::Rand() % 6;
        // B's later draw must not be the one that swaps back (row 0, column 0).
        if (row == 0 && column == 1 && !(row2 == 0 && column2 == 0)) seed = s;
    }
    ASSERT_NE(seed, 0u);
    auto core = Open(3, seed);
    EXPECT_EQ(core->GetSlot(1, 1)->GetPipe()->GetSideValue(0), 3);
    EXPECT_EQ(core->GetSlot(2, 1)->GetPipe()->GetSideValue(0), 2);
}

TEST_F(MoveWater, CheckCellJudgesEachSideByWhatFacesIt) {
    // The pipe P on (3, 3), fixed like everything here (nothing shuffles), its sides by
    // neighbour i of the visiting order (own side kHexOwnSides[i]).
    //   i  own  P's value  neighbour                          verdict
    //   0  4    1          (2, 3) facing side 1 = 1           equal: holds
    //   1  5    2          (3, 2) facing side 2 = 3           differ: fails
    //   2  0    -1         (4, 2) facing side 3 = 0           closed: holds
    //   3  1    4          (4, 3) without a pipe              outlet: holds
    //   4  2    0          (3, 4) without a pipe              open: fails
    //   5  3    4          (2, 4) facing side 0 = 4           equal: holds
    WriteLevel(5, FixedBoard({{3, 3, {1, {-1, 4, 0, 4, 1, 2}}},
                              {2, 3, {1, {-1, 1, -1, -1, -1, -1}}},
                              {3, 2, {1, {-1, -1, 3, -1, -1, -1}}},
                              {4, 2, {1, {-1, -1, -1, 0, -1, -1}}},
                              {4, 3, {-1, kClosed}},
                              {3, 4, {-1, kClosed}},
                              {2, 4, {1, {4, -1, -1, -1, -1, -1}}}}));
    auto core = Open(5);
    const MoveWaterPipePtr p = core->GetSlot(3, 3)->GetPipe();
    for (int side = 0; side < 6; ++side) p->ShowStick(side);
    EXPECT_FALSE(core->CheckCell(core->GetSlot(3, 3), core->Neighbours(3, 3), true));
    struct Expect {
        int side;
        bool linked;
        float stick;  // shown towards neighbours 0 to 2; a failing side hidden; else as it was
    };
    const Expect expected[] = {{4, true, 1.0f}, {5, false, 0.0f}, {0, true, 1.0f},
                               {1, true, 1.0f}, {2, false, 0.0f}, {3, true, 1.0f}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.side);
        EXPECT_EQ(p->IsLinked(e.side), e.linked);
        EXPECT_FLOAT_EQ(p->GetStick(e.side)->GetOpacity(), e.stick);
    }
    // Without bars nothing is shown or hidden.
    for (int side = 0; side < 6; ++side) p->HideStick(side);
    core->CheckCell(core->GetSlot(3, 3), core->Neighbours(3, 3), false);
    for (int side = 0; side < 6; ++side) EXPECT_FLOAT_EQ(p->GetStick(side)->GetOpacity(), 0.0f) << side;
    // The open side facing P's closed side fails on its own pipe.
    EXPECT_FALSE(core->CheckCell(core->GetSlot(4, 2), core->Neighbours(4, 2), false));
    EXPECT_FALSE(core->GetSlot(4, 2)->GetPipe()->IsLinked(3));
    // A cell without a pipe holds.
    EXPECT_TRUE(core->CheckCell(core->GetSlot(4, 3), core->Neighbours(4, 3), false));
    // IsSolved visits every cell: the flags of cells after a failing one are brought up too.
    const MoveWaterPipePtr last = core->GetSlot(5, 5)->GetPipe();
    last->SetLinked(1);
    EXPECT_FALSE(core->IsSolved());
    EXPECT_FALSE(last->IsLinked(1));
}

// Three movable closed pipes on (2, 2), (3, 2), (2, 3); the rest fixed; never solved.
class MoveWaterPointer : public MoveWater {
protected:
    void SetUp() override {
        MoveWater::SetUp();
        WriteLevel(6, FixedBoard({{2, 2, {0, kClosed}}, {3, 2, {0, kClosed}}, {2, 3, {0, kClosed}}}));
        core = Open(6);
    }
    std::shared_ptr<movewatertest::ListeningMoveWater> core;
};

TEST_F(MoveWaterPointer, APressPicksUpAMovablePipeAndADragPutsItDown) {
    const MoveWaterPipePtr a = core->GetSlot(2, 2)->GetPipe();
    const MoveWaterPipePtr b = core->GetSlot(3, 2)->GetPipe();
    a->ShowStick(0);
    // A fixed pipe is not taken, nor is a press beside the pipes.
    core->MouseDown(At(*core, 4, 4));
    core->MouseDown(glm::vec2(30.0f, 30.0f));
    EXPECT_EQ(core->GetHeldPipe(), nullptr);
    EXPECT_TRUE(core->sounds.empty());

    core->SetOrigin(glm::vec2(10.0f, 20.0f));
    const glm::vec2 press = At(*core, 2, 2) + glm::vec2(5.0f, 3.0f);
    core->MouseDown(press);
    ASSERT_EQ(core->GetHeldPipe(), a);
    EXPECT_EQ(core->GetOriginCell(), glm::ivec2(2, 2));
    EXPECT_EQ(core->GetSlot(2, 2)->GetPipe(), nullptr);
    EXPECT_EQ(a->GetPosition(), press - glm::vec2(10.0f, 20.0f)) << "the pointer minus the origin";
    EXPECT_EQ(core->GetDrawOrder().back(), a);
    EXPECT_FLOAT_EQ(a->GetStick(0)->GetOpacity(), 0.0f);
    EXPECT_EQ(core->sounds, Strings{"move_water_pickup"});
    EXPECT_TRUE(core->IsDragPending());
    ASSERT_EQ(core->GetDelayedFunctions().size(), 1u);
    EXPECT_EQ(core->GetDelayedFunctions()[0]->name, "DisableClickAndDrag");
    // A second press while holding does nothing.
    core->MouseDown(At(*core, 3, 2));
    EXPECT_EQ(core->GetHeldPipe(), a);

    // Held past 0.255 s, then released on (3, 2) (within 30 of its centre): the two swap.
    core->Update(0.25f);
    EXPECT_TRUE(core->IsDragPending());
    core->Update(0.01f);
    EXPECT_FALSE(core->IsDragPending());
    EXPECT_TRUE(core->GetDelayedFunctions().empty());
    core->SetOrigin(glm::vec2(0.0f, 0.0f));
    const glm::vec2 drop = At(*core, 3, 2) + glm::vec2(20.0f, 20.0f);  // 28.3 away
    core->MouseMove(drop);
    core->MouseUp(drop);
    EXPECT_FALSE(core->IsClickCarry());
    EXPECT_EQ(core->GetHeldPipe(), nullptr);
    EXPECT_EQ(core->sounds, (Strings{"move_water_pickup", "move_water_putdown"}));
    // The cells change at once; the pictures glide: 0.1 s for the dropped pipe, 0.25 s for
    // the one it displaced.
    EXPECT_EQ(core->GetSlot(3, 2)->GetPipe(), a);
    EXPECT_EQ(core->GetSlot(2, 2)->GetPipe(), b);
    EXPECT_EQ(a->GetPosition(), drop);
    EXPECT_EQ(b->GetPosition(), At(*core, 3, 2));
    Run(*core, 0.12f);
    EXPECT_EQ(a->GetPosition(), At(*core, 3, 2));
    EXPECT_NE(b->GetPosition(), At(*core, 2, 2));
    Run(*core, 0.15f);
    EXPECT_EQ(b->GetPosition(), At(*core, 2, 2));
    EXPECT_FALSE(core->HasActions());
}

TEST_F(MoveWaterPointer, AQuickClickCarriesThePipeUntilTheNextPress) {
    const MoveWaterPipePtr a = core->GetSlot(2, 2)->GetPipe();
    const MoveWaterPipePtr c = core->GetSlot(2, 3)->GetPipe();
    core->MouseDown(At(*core, 2, 2));
    core->Update(0.25f);  // still within the click time
    core->MouseUp(At(*core, 2, 2));
    EXPECT_TRUE(core->IsClickCarry());
    EXPECT_EQ(core->GetHeldPipe(), a);
    EXPECT_EQ(core->sounds, Strings{"move_water_pickup"});
    // It follows the pointer without the button, well after the click time.
    Run(*core, 1.0f);
    core->MouseMove(At(*core, 2, 3) + glm::vec2(0.0f, 40.0f));
    EXPECT_EQ(a->GetPosition(), At(*core, 2, 3) + glm::vec2(0.0f, 40.0f));
    EXPECT_EQ(core->GetHoverCell(), glm::ivec2(2, 3));
    core->MouseMove(At(*core, 2, 3));
    // The next press puts it down where it is; its release does nothing more.
    core->MouseDown(At(*core, 2, 3));
    EXPECT_FALSE(core->IsClickCarry());
    EXPECT_EQ(core->GetHeldPipe(), nullptr);
    EXPECT_EQ(core->GetSlot(2, 3)->GetPipe(), a);
    EXPECT_EQ(core->GetSlot(2, 2)->GetPipe(), c);
    core->MouseUp(At(*core, 2, 3));
    EXPECT_EQ(core->sounds, (Strings{"move_water_pickup", "move_water_putdown"}));
}

TEST_F(MoveWaterPointer, TheLightShowsMovableCellsWithin80ButAPipeLandsOnlyWithin30) {
    const MoveWaterPipePtr a = core->GetSlot(2, 2)->GetPipe();
    const MoveWaterPipePtr b = core->GetSlot(3, 2)->GetPipe();
    core->MouseDown(At(*core, 2, 2));
    Run(*core, 0.3f);
    struct Case {
        const char* what;
        glm::vec2 point;
        glm::ivec2 hover;
    };
    const Case cases[] = {
        {"a movable cell", At(*core, 3, 2) + glm::vec2(40.0f, 0.0f), {3, 2}},
        {"nearer to a fixed cell", At(*core, 4, 2) + glm::vec2(-20.0f, 0.0f), {-1, -1}},
        {"far from every cell", glm::vec2(1300.0f, 700.0f), {-1, -1}},
        {"a border cell", At(*core, 0, 3), {-1, -1}},
        {"the origin", At(*core, 2, 2), {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core->MouseMove(c.point);
        EXPECT_EQ(core->GetHoverCell(), c.hover);
        EXPECT_FLOAT_EQ(core->GetSlotLight()->GetOpacity(), c.hover.x >= 0 ? 1.0f : 0.0f);
        if (c.hover.x >= 0) {
            EXPECT_EQ(core->GetSlotLight()->GetPosition(), At(*core, c.hover.x, c.hover.y));
        }
    }
    // Lit but 31 away: the pipe flies back to its origin in 0.25 s.
    const glm::vec2 near = At(*core, 3, 2) + glm::vec2(31.0f, 0.0f);
    core->MouseMove(near);
    EXPECT_EQ(core->GetHoverCell(), glm::ivec2(3, 2));
    core->MouseUp(near);
    EXPECT_EQ(core->GetSlot(2, 2)->GetPipe(), a);
    EXPECT_EQ(core->GetSlot(3, 2)->GetPipe(), b);
    EXPECT_FLOAT_EQ(core->GetSlotLight()->GetOpacity(), 0.0f);
    EXPECT_EQ(core->GetHoverCell(), glm::ivec2(-1, -1));
    Run(*core, 0.2f);
    EXPECT_NE(a->GetPosition(), At(*core, 2, 2));
    Run(*core, 0.06f);
    EXPECT_EQ(a->GetPosition(), At(*core, 2, 2));
}

TEST_F(MoveWaterPointer, TheOverlayDrawsBodiesThenBarsThenTheLight) {
    const MoveWaterPipePtr b = core->GetSlot(3, 2)->GetPipe();
    core->MouseDown(At(*core, 3, 2));
    const auto& order = core->GetDrawOrder();
    ASSERT_EQ(order.size(), 25u);
    EXPECT_EQ(order.back(), b);
    const auto& steps = core->OverlaySteps();
    ASSERT_EQ(steps.size(), 51u);
    for (size_t i = 0; i < 25; ++i) {
        EXPECT_EQ(steps[i].kind, CMoveWaterCore::OverlayStep::Body);
        EXPECT_EQ(steps[i].piece, order[i].get());
        EXPECT_EQ(steps[25 + i].kind, CMoveWaterCore::OverlayStep::Decorations);
        EXPECT_EQ(steps[25 + i].piece, order[i].get());
    }
    EXPECT_EQ(steps[50].kind, CMoveWaterCore::OverlayStep::SlotLight);
    EXPECT_EQ(steps[50].piece, core->GetSlotLight().get());
    // Picked again later, a pipe moves to the end once.
    core->MouseUp(At(*core, 3, 2));
    core->MouseDown(At(*core, 3, 2));
    Run(*core, 0.3f);
    core->MouseUp(At(*core, 3, 2));
    const MoveWaterPipePtr a = core->GetSlot(2, 2)->GetPipe();
    core->MouseDown(At(*core, 2, 2));
    EXPECT_EQ(order.back(), a);
    EXPECT_EQ(order[order.size() - 2], b);
    EXPECT_EQ(std::count(order.begin(), order.end(), b), 1);
}

TEST_F(MoveWater, TheBuiltInLevelIsWonAtTheFirstPutDownOffTheOrigin) {
    auto core = Open(9);
    ASSERT_EQ(core->GetPipes().size(), 25u);
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running) << "won before any put-down";
    // Back on its own cell: no check.
    Drag(*core, 2, 2, At(*core, 2, 2) + glm::vec2(3.0f, 3.0f));
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
    // A quick click, then down again on the origin: no check either.
    core->MouseDown(At(*core, 2, 2));
    core->MouseUp(At(*core, 2, 2));
    core->MouseDown(At(*core, 2, 2));
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
    EXPECT_EQ(Count(core->sounds, "move_water_complete"), 0);
    // Flown back from afar: checked, and won.
    Drag(*core, 2, 2, glm::vec2(1300.0f, 700.0f));
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Won);
    EXPECT_TRUE(core->IsFinished());
    EXPECT_EQ(Count(core->sounds, "move_water_complete"), 1);
}

TEST_F(MoveWater, OneSwapWinsWithBarsNodesAndOneSound) {
    // A blue pair: A (outlet to the left, blue to the right) belongs on (2, 3), B (blue to
    // the left) on (3, 3); (1, 3) has no place. Both movable; the rest fixed and closed.
    std::vector<movewatertest::CellItem> cells;
    for (int x = 1; x <= 5; ++x)
        for (int y = 1; y <= 5; ++y) cells.push_back({x, y, kFixedClosed});
    cells.push_back({1, 3, {-1, kClosed}});
    cells.push_back({2, 3, {0, {-1, 0, -1, -1, 4, -1}}});
    cells.push_back({3, 3, {0, {-1, -1, -1, -1, 0, -1}}});
    WriteLevel(7, Board(cells));
    // A seed whose shuffle exchanged the two.
    std::shared_ptr<movewatertest::ListeningMoveWater> core;
    for (uint32_t seed = 1; seed < 500; ++seed) {
        core = Open(7, seed);
        if (core->GetSlot(2, 3)->GetPipe()->GetSideValue(1) == -1) break;
    }
    ASSERT_EQ(core->GetSlot(2, 3)->GetPipe()->GetSideValue(1), -1);
    const MoveWaterPipePtr a = core->GetSlot(3, 3)->GetPipe();
    const MoveWaterPipePtr b = core->GetSlot(2, 3)->GetPipe();
    Drag(*core, 3, 3, At(*core, 2, 3));
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Won);
    EXPECT_EQ(core->sounds, (Strings{"move_water_pickup", "move_water_putdown", "move_water_complete"}));
    Run(*core, 0.3f);
    EXPECT_FALSE(core->HasActions());
    // Bars towards the earlier neighbours: A's outlet to the left (short), B's link to A.
    EXPECT_FLOAT_EQ(a->GetStick(4)->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(b->GetStick(4)->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(a->GetStick(1)->GetOpacity(), 0.0f) << "the link is drawn once, from B";
    EXPECT_FLOAT_EQ(a->GetNode()->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(b->GetNode()->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(core->GetSlot(4, 4)->GetPipe()->GetNode()->GetOpacity(), 0.0f) << "a closed pipe stays dark";
    // Solved: no more pick-ups, and the sound played once.
    core->MouseDown(At(*core, 2, 3));
    EXPECT_EQ(core->GetHeldPipe(), nullptr);
    EXPECT_EQ(Count(core->sounds, "move_water_complete"), 1);
}

TEST_F(MoveWater, EachLevelNumberShowsItsFalls) {
    const std::map<int, std::vector<int>> shown = {{0, {0, 5}}, {3, {0, 3}}, {6, {3, 4, 5}},
                                                   {8, {0, 5}}, {9, {}},     {-1, {}}};
    for (const auto& [level, streams] : shown) {
        SCOPED_TRACE(level);
        auto core = Open(level);
        EXPECT_EQ(core->GetShownStreams(), streams);
        ASSERT_EQ(core->GetStreams().size(), 6u);
        for (int i = 0; i < 6; ++i) {
            const bool on = std::find(streams.begin(), streams.end(), i) != streams.end();
            EXPECT_FLOAT_EQ(core->GetStreams()[size_t(i)]->GetOpacity(), on ? 1.0f : 0.0f) << i;
        }
    }
    auto core = Open(0);
    const float degrees[6] = {88.0f, 88.0f, 90.0f, 90.0f, 92.0f, 93.0f};
    const float xs[6] = {533.0f, 584.0f, 647.0f, 698.0f, 759.0f, 812.0f};
    for (int i = 0; i < 6; ++i) {
        const auto& stream = *core->GetStreams()[size_t(i)];
        EXPECT_EQ(stream.GetPosition(), glm::vec2(xs[i], 70.0f));
        EXPECT_FLOAT_EQ(stream.GetRotation(), degrees[i]);
        EXPECT_EQ(stream.GetScale(), glm::vec2(1.15f, 1.0f));
    }
}

}  // namespace movewatercore
