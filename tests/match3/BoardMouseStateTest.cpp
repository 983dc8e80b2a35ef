// Play by mouse through the match layer object: the matching state's clicks and drags, the
// routing of layout points into board pixels (offset, scale, points off the map) and the
// input pause.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "match3/CellActionTestSupport.h"
#include "match3/LevelObjectTestSupport.h"
#include "match3/MatchFactories.h"
#include "match3/board/BoardMouseState.h"
#include "match3/board/MatchLayerObject.h"
#include "media/TiledTestSupport.h"
#include "ui/ControlFactory.h"
#include "ui/UiTestSupport.h"

namespace {

using Match::Cell;

class MouseTest : public boardtest::CellActionFixture {
protected:
    void SetUp() override {
        CellActionFixture::SetUp();
        board.reset();
        RegisterMatchControlFactories();
        object = leveltest::BuildSquareLevel("mouse.tmx", 8);
        ASSERT_NE(object, nullptr);
        b = object->GetBoard().get();
        ASSERT_NE(b, nullptr);
        b->AddStrategy(recorder);
        // Gems that never line up, except where a test puts 1s.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                Cell* cell = Chip(x, y, 3 + (x + 2 * y) % 3);
                cell->visible = true;
            }
        b->SetMousePosition(-10000, -10000);
    }
    void TearDown() override {
        object.reset();
        CellActionFixture::TearDown();
    }
    // The layout point of a cell's centre (offset 0, scale 1).
    static glm::ivec2 Centre(int x, int y) { return {76 * x, 76 * y}; }
    void Click(glm::ivec2 p) {
        object->MouseDown(p, 1);
        object->MouseUp(p, 1);
    }
    Cell* At(int x, int y) { return Match::GetGridCell(x, y); }

    std::shared_ptr<Match::MatchLayerObject> object;
    Match::CMatchBoard* b = nullptr;
};

TEST_F(MouseTest, ClicksSelectSwapReselectAndClear) {
    Click(Centre(2, 2));
    EXPECT_EQ(b->GetSelectedCell(), At(2, 2));
    EXPECT_EQ(CountValues(Match::BVT_CellClick), 1);
    // A neighbour swaps (the pair is the new cell, then the selected one).
    Click(Centre(3, 2));
    EXPECT_EQ(b->GetSwapPair(), (std::vector<Cell*>{At(3, 2), At(2, 2)}));
    EXPECT_EQ(b->GetSelectedCell(), nullptr);
    b->ClearActions();
    for (int y = 0; y < 8; ++y) At(2, y)->locked = At(3, y)->locked = false;
    // A cell further away takes the selection.
    Click(Centre(5, 5));
    Click(Centre(1, 1));
    EXPECT_EQ(b->GetSelectedCell(), At(1, 1));
    // A cell that may not be selected clears it; so does a press beside the map.
    Click(Centre(4, 4));
    At(6, 6)->chipType = 0;
    Click(Centre(6, 6));
    EXPECT_EQ(b->GetSelectedCell(), nullptr);
    Click(Centre(1, 1));
    object->MouseDown({-100, -100}, 1);
    EXPECT_EQ(b->GetSelectedCell(), nullptr);
    const auto& last = recorder->values.back();
    EXPECT_EQ(last.type, Match::BVT_ClickOutside);
    EXPECT_EQ(last.pos, glm::ivec2(-100, -100));
}

TEST_F(MouseTest, ADragBeyondThirtyPixelsSwapsOnceAlongItsLargerAxis) {
    struct Case {
        glm::ivec2 move;
        Cell* expected;  // the neighbour swapped with (2, 2); null: none
    };
    const Case cases[] = {
        {{30, 0}, nullptr},                                                   // 900: not beyond
        {{31, 0}, At(3, 2)},    {{-5, -40}, At(2, 1)}, {{22, 22}, At(2, 3)},  // a tie goes down
        {{-22, -22}, At(2, 1)},
    };
    for (const Case& c : cases) {
        b->ClearActions();
        for (const auto& cell : Match::GetGameField().cells) cell->locked = false;
        b->SetPause(Match::BPT_None);
        const glm::ivec2 press = Centre(2, 2);
        object->MouseDown(press, 1);
        ASSERT_EQ(b->GetSelectedCell(), At(2, 2));
        object->MouseMove(press + c.move);
        if (c.expected) {
            EXPECT_EQ(b->GetSwapPair(), (std::vector<Cell*>{c.expected, At(2, 2)})) << c.move.x << "," << c.move.y;
            // One attempt per press: with the gem selected again, a further move tries nothing.
            b->ClearActions();
            for (const auto& cell : Match::GetGameField().cells) cell->locked = false;
            ASSERT_TRUE(b->SelectCell(At(2, 2)));
            const auto pair = b->GetSwapPair();
            object->MouseMove(press + c.move * 2);
            EXPECT_EQ(b->GetSwapPair(), pair);
            EXPECT_EQ(b->GetSelectedCell(), At(2, 2));
        } else {
            EXPECT_EQ(b->GetSelectedCell(), At(2, 2));
        }
        object->MouseUp(press + c.move, 1);
        b->SelectCell(nullptr);
    }
}

TEST_F(MouseTest, ABoardSlidingUnderAStillPressedPointerIsNoDrag) {
    const glm::ivec2 press = Centre(2, 2);
    object->MouseDown(press, 1);
    ASSERT_EQ(b->GetSelectedCell(), At(2, 2));
    // The pan after a match moves the view 50 pixels left while the pointer stays.
    b->SetOffset(-50.0f, 0.0f);
    object->MouseMove(press + glm::ivec2(1, 0));
    EXPECT_TRUE(b->GetSwapPair().empty());
    EXPECT_EQ(b->GetSelectedCell(), At(2, 2));
    // The hand's own drag still swaps, measured from where it pressed on the screen.
    object->MouseMove(press + glm::ivec2(35, 0));
    EXPECT_EQ(b->GetSwapPair(), (std::vector<Cell*>{At(3, 2), At(2, 2)}));
    object->MouseUp(press + glm::ivec2(35, 0), 1);
}

TEST_F(MouseTest, PointsBecomeBoardPixelsUnderOffsetAndScaleAndNoPressIsTaken) {
    b->SetOffset(100.0f, 50.0f);
    b->SetScale(2.0f, 2.0f);
    // Zoomed offset: offset x 2 - 1 x (960, 540) = (-760, -440).
    EXPECT_EQ(object->ToBoardPixel({-760 + 152, -440 + 304}), glm::ivec2(76, 152));
    EXPECT_EQ(object->ToBoardPixel({-761, -441}), glm::ivec2(-1, -1));  // rounded down, not toward 0
    EXPECT_FALSE(object->MouseDown({-760 + 152, -440 + 304}, 1));
    EXPECT_EQ(recorder->values.front().type, Match::BVT_BoardMouseDown);
    EXPECT_EQ(recorder->values.front().pos, glm::ivec2(76, 152));
    EXPECT_EQ(b->GetSelectedCell(), At(1, 2));
    EXPECT_FALSE(object->MouseMove({-760, -440}));
}

TEST_F(MouseTest, WhileInputIsPausedTheBoardStillHearsThePressButNothingMoves) {
    b->SetPause(Match::BPT_Input);
    recorder->values.clear();
    object->MouseDown(Centre(2, 2), 1);
    ASSERT_EQ(recorder->values.size(), 1u);
    EXPECT_EQ(recorder->values[0].type, Match::BVT_BoardMouseDown);
    EXPECT_EQ(b->GetSelectedCell(), nullptr);
    b->SetMousePosition(5, 5);
    object->MouseMove(Centre(4, 4));
    EXPECT_EQ(b->GetMousePosition(), glm::ivec2(5, 5));
}

TEST_F(MouseTest, ADeactivatedPowerUpLeavesAFreshMatchingStateThatStillPlays) {
    const Match::CBoardMouseStateBase* old = object->GetMouseState();
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetKind(), Match::CBoardMouseStateBase::MatchingKind);
    object->ReceiveMessage(Message("mouse_powerup_deactivated", ""));
    ASSERT_NE(object->GetMouseState(), nullptr);
    EXPECT_EQ(object->GetMouseState()->GetKind(), Match::CBoardMouseStateBase::MatchingKind);
    Click(Centre(2, 2));
    EXPECT_EQ(b->GetSelectedCell(), At(2, 2));
}

}  // namespace
