// The board's actions under the mouse: the hover rise and fall, the selection pulse and the
// swap with its swing, its sounds and what it hands the board at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "match3/CellActionTestSupport.h"
#include "match3/board/CellMouseActions.h"

namespace {

using boardtest::CellActionFixture;
using Match::Cell;

class Hover : public CellActionFixture {
protected:
    void PointAt(int x, int y) { board->SetMousePosition(x * 76, y * 76); }
    // One board frame: hover tracking first, then the actions.
    void Frame(float dt = 0.02f) { board->Update(dt); }
};

TEST_F(Hover, TheChipRisesSevenPixelsInEightHundredthsAndStaysThere) {
    Cell* cell = Chip(5, 5, 1);
    PointAt(5, 5);
    Frame();
    EXPECT_FLOAT_EQ(cell->chipOffset.y, -1.75f);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FLOAT_EQ(cell->chipOffset.y, -7.0f);
    EXPECT_FLOAT_EQ(cell->chipOffset.x, 0.0f);
    EXPECT_TRUE(cell->hoverAction.expired());
    EXPECT_FLOAT_EQ(cell->chipMatrix[3][1], 5 * 76 - 7.0f - 38.0f);  // the transform follows
}

TEST_F(Hover, AnEarlyLeaveFallsFromWhereTheChipIsAndAQuickReturnEndsTheFall) {
    Cell* cell = Chip(5, 5, 1);
    PointAt(5, 5);
    Frame();
    Frame();
    ASSERT_FLOAT_EQ(cell->chipOffset.y, -3.5f);

    PointAt(6, 5);  // a cell without chip: no pulse there
    Frame();
    EXPECT_NEAR(cell->chipOffset.y, -3.5f * 0.75f, 1e-5);
    // The rise has finished by now; the fall it was replaced by stays bound to the cell.
    ASSERT_FALSE(cell->hoverAction.expired());
    EXPECT_EQ(board->GetActionCount(), 1u);

    // Back on the chip: the board must find the fall to end it, or two pulses would fight.
    PointAt(5, 5);
    Frame();
    Frame();
    EXPECT_EQ(board->GetActionCount(), 1u);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_FLOAT_EQ(cell->chipOffset.y, -7.0f);
    EXPECT_EQ(board->GetActionCount(), 0u);
}

TEST_F(Hover, OnlyAFreeEnabledChipPulsesWhileThePulsesAreOn) {
    struct Case {
        const char* what;
        void (*change)(Cell&, Match::CMatchBoard&);
    };
    const Case cases[] = {
        {"locked", [](Cell& c, Match::CMatchBoard&) { c.locked = true; }},
        {"disabled", [](Cell& c, Match::CMatchBoard&) { c.enabled = false; }},
        {"no chip", [](Cell& c, Match::CMatchBoard&) { c.chipType = 0; }},
        {"pulses off", [](Cell&, Match::CMatchBoard& b) { b.SetHoverEffectsOff(true); }},
    };
    for (const Case& c : cases) {
        NewBoard();
        Cell* cell = Chip(5, 5, 1);
        c.change(*cell, *board);
        PointAt(5, 5);
        Frame();
        PointAt(9, 9);
        Frame();
        EXPECT_EQ(board->GetActionCount(), 0u) << c.what;
        EXPECT_FLOAT_EQ(cell->chipOffset.y, 0.0f) << c.what;
    }
}

TEST_F(CellActionFixture, TheSelectedChipPulsesUntilAnotherIsSelected) {
    SetRule();
    Cell* a = Chip(2, 2, 1);
    Cell* b = Chip(7, 2, 2);
    ASSERT_TRUE(board->SelectCell(a));
    Run(0.785f, 0.005f);  // a quarter turn of the phase: the widest point
    EXPECT_NEAR(a->chipScale.x, 1.1f, 1e-3);
    EXPECT_NEAR(a->chipScale.y, 1.1f, 1e-3);
    Run(1.571f, 0.005f);
    EXPECT_NEAR(a->chipScale.y, 0.9f, 1e-3);

    ASSERT_TRUE(board->SelectCell(b));
    Run(0.1f);
    EXPECT_EQ(a->chipScale, glm::vec2(1.0f, 1.0f));
    EXPECT_GT(b->chipScale.x, 1.0f);
    EXPECT_EQ(board->GetActionCount(), 1u);
}

class Swap : public CellActionFixture {
protected:
    void SetUp() override {
        CellActionFixture::SetUp();
        UseSounds({"swipe"});
        Prepare(false);
    }
    // A fresh board whose rule finds a match holding a (or none) whenever asked; chip 1 with
    // a key on a at (4, 3), chip 2 on b at (3, 3).
    void Prepare(bool match) {
        NewBoard();
        rule = SetRule();
        if (match) rule->findMatches = [this](Match::CellList& m) { m.push_back(a); };
        a = Chip(4, 3, 1);
        b = Chip(3, 3, 2);
        a->chipAttributes = {Match::CA_Key};
    }

    std::shared_ptr<boardtest::RuleDouble> rule;
    Cell* a = nullptr;
    Cell* b = nullptr;
};

TEST_F(Swap, ARealSwapAgainstASwapBack) {
    struct Case {
        bool match;
        float theta;
        float seconds;  // the action's length
        int swipes;
        int chipA, chipB;
        int counter;  // the board's match counter afterwards (1 before)
    };
    const Case cases[] = {
        {true, 2.2f, 0.3f, 1, 2, 1, 0},
        {false, 1.9f, 0.6f, 2, 1, 2, 1},
    };
    for (const Case& c : cases) {
        ShutdownGameSound();
        Prepare(c.match);
        board->OnMatch(Match::RF_Settle, {0, 0}, {});
        ASSERT_TRUE(board->TrySwap(a, b));
        ASSERT_EQ(board->GetActionCount(), 1u);
        EXPECT_TRUE(a->locked && b->locked);

        float widest = 0.0f;
        float seconds = 0.0f;
        while (board->HasActions() && seconds < 1.0f) {
            EXPECT_EQ(board->GetRefreshType(), Match::RF_None) << "nothing asked before the end";
            board->UpdateActions(0.001f);
            seconds += 0.001f;
            widest = std::max(widest, -a->chipOffset.x / 76.0f - 1.0f);  // a moves left
            EXPECT_NEAR(a->chipOffset.x, -b->chipOffset.x, 1e-3);
        }
        EXPECT_NEAR(seconds, c.seconds, 0.003) << c.match;
        EXPECT_NEAR(widest, 1.0f / std::sin(c.theta) - 1.0f, 1e-3) << c.match;
        EXPECT_EQ(Playing("swipe"), c.swipes) << c.match;

        EXPECT_FALSE(a->locked || b->locked);
        EXPECT_EQ(a->chipType, c.chipA) << c.match;
        EXPECT_EQ(b->chipType, c.chipB) << c.match;
        EXPECT_EQ(b->chipAttributes.contains(Match::CA_Key), c.match);
        EXPECT_EQ(a->chipOffset, glm::vec2(0.0f, 0.0f));
        EXPECT_EQ(b->chipOffset, glm::vec2(0.0f, 0.0f));
        EXPECT_EQ(board->GetMatchCounter(), c.counter) << c.match;
        EXPECT_EQ(board->GetRefreshType(), Match::RF_Swap) << c.match;
    }
}

TEST_F(Swap, ASwapFromAHoveredChipStartsWhereTheChipSits) {
    a->chipOffset = {0.0f, -7.0f};
    auto swap = std::make_shared<Match::CCellSwapAction>(*board, a, b, false);
    board->AddParallelAction(swap);
    EXPECT_NEAR(swap->GetElapsed(), 0.3f * std::asin(7.0f / 76.0f * std::sin(2.2f)) / 2.2f, 1e-6);
    EXPECT_NEAR(swap->GetElapsed(), 0.0102f, 1e-4);
    board->UpdateActions(0.0f);
    EXPECT_NEAR(-a->chipOffset.x / 76.0f, 0.092f, 0.002);  // already 9 % of the way
}

TEST_F(Swap, AChipOffsetLongerThanTheSwapStartsAtTheWidestSwingWithoutNaN) {
    a->chipOffset = {0.0f, -200.0f};
    auto swap = std::make_shared<Match::CCellSwapAction>(*board, a, b, true);
    board->AddParallelAction(swap);
    EXPECT_NEAR(swap->GetElapsed(), 0.3f * (3.14159265f / 2.0f) / 1.9f, 1e-5);
    board->UpdateActions(0.01f);
    EXPECT_FALSE(std::isnan(a->chipOffset.x) || std::isnan(b->chipOffset.x));
}

}  // namespace
