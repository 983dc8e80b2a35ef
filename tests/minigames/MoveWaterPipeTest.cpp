// The move-water pieces: a pipe's overlays, bars, flags and node from its side values, the
// bars' angles, the node's rule, the slot's SetPipe, and the editor's side picking and
// repainting.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MoveWaterTestSupport.h"
#include "minigames/movewater/MoveWaterPipe.h"

namespace {

// The tests build single pipes from item data, with no board or level file, and look at the parts
// each pipe made: a water overlay and a bar for each side, and one node for the whole pipe. A side
// value of -1 is closed, 4 is the outlet, drawn with the colour 0 picture at half opacity, and the
// values below 4 are colours. Visibility, opacity and the link flag are separate states: a bar can
// be visible and still have opacity 0 until it is shown. Pictures are recognised by their
// rectangle in the atlas.
class MoveWaterPieces : public movewatertest::MoveWaterFolder {};

// Whether the component shows that frame of the puzzle's atlas.
bool Shows(const CMinigameComponent& piece, const std::string& frame) {
    // A component without geometry shows no picture, so the answer is false. The closed sides'
    // bars rely on this.
    if (!piece.GetGeometry()) return false;
    CMinigameComponent reference;
    reference.SetAtlasImageWithPivot(kMoveWaterAtlasPath, frame, glm::vec2(0.0f, 0.0f), Core::HTT::None);
    // Without this check a frame that yields no geometry would be dereferenced below.
    if (!reference.GetGeometry()) return false;
    glm::vec2 min, max, refMin, refMax;
    bool rotated = false, refRotated = false;
    piece.GetGeometry()->GetUvRect(min, max, rotated);
    reference.GetGeometry()->GetUvRect(refMin, refMax, refRotated);
    // The rectangles are compared exactly, with no tolerance. Pivot, position and opacity play no
    // part, so the tests check those separately.
    return min == refMin && max == refMax && rotated == refRotated;
}

// The fixed flag is passed separately from the item, so one item with t 0 can be built both ways.
// The pipe belongs to no slot and stays where it is until a test moves it.
MoveWaterPipePtr MakePipe(const CMoveWaterItemData& item, bool fixed) {
    auto pipe = std::make_shared<CMoveWaterPipe>();
    pipe->InitFromItem(item, fixed);
    return pipe;
}

}  // namespace

TEST_F(MoveWaterPieces, APipeShowsEachSideByItsValue) {
    const CMoveWaterItemData item(0, 0, -1, 4, 3, -1, 2);
    struct Side {
        const char* water;  // null: hidden
        float waterOpacity;
        bool stickPicture;
        bool linked;
    };
    // The picture name carries the value and then the side: value 2 on side 5 gives 2_5. The
    // outlet on side 2 takes 0_2 instead of 4_2. Closed sides start out linked and open ones do
    // not. The opacity in a closed row is not compared.
    const Side sides[6] = {
        {"MW_MoveWater_0_0.png", 1.0f, true, false},
        {nullptr, 1.0f, false, true},
        {"MW_MoveWater_0_2.png", 0.5f, true, false},
        {"MW_MoveWater_3_3.png", 1.0f, true, false},
        {nullptr, 1.0f, false, true},
        {"MW_MoveWater_2_5.png", 1.0f, true, false},
    };
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed" : "movable");
        const MoveWaterPipePtr pipe = MakePipe(item, fixed);
        EXPECT_TRUE(Shows(*pipe, fixed ? "MW_PipeImmuvable.png" : "MW_PipeNormal.png"));
        EXPECT_EQ(pipe->GetPivot(), glm::vec2(52.0f, 59.0f));
        for (int e = 0; e < 6; ++e) {
            SCOPED_TRACE(e);
            const Side& side = sides[e];
            const auto& water = *pipe->GetWater(e);
            const auto& stick = *pipe->GetStick(e);
            EXPECT_EQ(pipe->GetSideValue(e), item.m[e]);
            EXPECT_EQ(water.IsVisible(), side.water != nullptr);
            if (side.water) {
                EXPECT_TRUE(Shows(water, side.water));
                EXPECT_FLOAT_EQ(water.GetOpacity(), side.waterOpacity);
            }
            // The overlay is placed at the pipe's pivot, so it is centred on the pipe and not on
            // its side.
            EXPECT_EQ(water.GetPosition(), glm::vec2(52.0f, 59.0f));
            EXPECT_EQ(stick.IsVisible(), side.stickPicture);
            EXPECT_EQ(Shows(stick, "MW_longstick.png"), side.stickPicture);
            // Even a bar that has a picture starts dark; visibility only says that there is a bar
            // to light.
            EXPECT_FLOAT_EQ(stick.GetOpacity(), 0.0f);
            EXPECT_EQ(pipe->IsLinked(e), side.linked);
        }
        // The outlet's bar reaches only to the pipe's edge.
        EXPECT_FLOAT_EQ(pipe->GetStick(2)->GetScale().x, fixed ? 0.6f : 0.65f);
        // A coloured side keeps the bar's full length, whether the pipe is fixed or movable.
        EXPECT_FLOAT_EQ(pipe->GetStick(0)->GetScale().x, 1.0f);
        EXPECT_TRUE(Shows(*pipe->GetNode(), "MW_node_full.png"));
        EXPECT_FLOAT_EQ(pipe->GetNode()->GetOpacity(), 0.0f);
    }
}

TEST_F(MoveWaterPieces, EachBarPointsAlongItsSide) {
    const MoveWaterPipePtr pipe = MakePipe(CMoveWaterItemData(0, 0, 1, 2, 3, 0, 1), false);
    // All six sides are open here, so every bar has a picture. Side 0 is at -60 degrees, side 1 at
    // 0 and side 2 at 60. As y grows downwards, positive angles turn clockwise and side 2 points
    // to the lower right.
    for (int e = 0; e < 6; ++e) EXPECT_NEAR(pipe->GetStick(e)->GetRotation(), e * 60.0f - 60.0f, 0.001f) << e;
    // Side 1's bar lies to the right: its far end is right of the centre, level with it.
    pipe->SetPosition(glm::vec2(300.0f, 200.0f));
    // The point is in the bar's own coordinates. Local x 74 lands 86 right of the pipe's position,
    // so the pipe's centre lies at local x -12 and y 7.
    const glm::vec4 end = pipe->GetStick(1)->GetWorldMatrix() * glm::vec4(86.0f - 12.0f, 7.0f, 0.0f, 1.0f);
    EXPECT_NEAR(end.x, 300.0f + 86.0f, 0.01f);
    EXPECT_NEAR(end.y, 200.0f, 0.01f);
    EXPECT_NEAR(pipe->GetStick(4)->GetRotation(), 180.0f, 0.001f);
}

TEST_F(MoveWaterPieces, TheNodeLightsOnlyForAWonPipeWhoseSidesAllHold) {
    struct Case {
        const char* what;
        CMoveWaterItemData item;
        bool unlinkSide1;
        bool won;
        float expected;  // the node starts at 0.5
    };
    // A won pipe gets 1 only if it has an open side and every side is linked, otherwise 0. Six
    // closed sides are all linked and still give 0. Without a win the node is not touched.
    const Case cases[] = {
        {"six closed sides, won", CMoveWaterItemData(0, -1, -1, -1, -1, -1, -1), false, true, 0.0f},
        {"open sides all linked, won", CMoveWaterItemData(0, -1, 2, -1, -1, 2, -1), false, true, 1.0f},
        {"open sides all linked, not won", CMoveWaterItemData(0, -1, 2, -1, -1, 2, -1), false, false, 0.5f},
        {"one side unlinked, won", CMoveWaterItemData(0, -1, 2, -1, -1, 2, -1), true, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MoveWaterPipePtr pipe = MakePipe(c.item, false);
        // Every side is linked by hand, so the only flag that can fail is side 1, which is open in
        // the row that clears it.
        for (int e = 0; e < 6; ++e) pipe->SetLinked(e);
        if (c.unlinkSide1) pipe->ClearLinked(1);
        // 0.5 is neither of the values UpdateNode sets, so a node left alone can be told from one
        // set to 0 or 1.
        pipe->GetNode()->SetOpacity(0.5f);
        pipe->UpdateNode(c.won);
        EXPECT_FLOAT_EQ(pipe->GetNode()->GetOpacity(), c.expected);
    }
}

TEST_F(MoveWaterPieces, ASlotMovesThePipeItTakesAndNothingForNone) {
    CMoveWaterSlot slot;
    slot.SetPosition(glm::vec2(340.0f, 186.0f));
    const MoveWaterPipePtr pipe = MakePipe(CMoveWaterItemData(), false);
    pipe->SetPosition(glm::vec2(5.0f, 6.0f));
    slot.SetPipe(nullptr);
    EXPECT_EQ(slot.GetPipe(), nullptr);
    EXPECT_EQ(pipe->GetPosition(), glm::vec2(5.0f, 6.0f));
    slot.SetPipe(pipe);
    EXPECT_EQ(slot.GetPipe(), pipe);
    EXPECT_EQ(pipe->GetPosition(), glm::vec2(340.0f, 186.0f));
    EXPECT_TRUE(slot.IsVisible());
    // Type -1 hides the slot itself. The pipe's visibility is not checked here.
    slot.SetType(-1);
    EXPECT_FALSE(slot.IsVisible());
}

TEST_F(MoveWaterPieces, PickSideTakesTheNearestReferencePoint) {
    const MoveWaterPipePtr pipe = MakePipe(CMoveWaterItemData(), false);
    pipe->SetPosition(glm::vec2(300.0f, 200.0f));
    // The reference points lie 40 from (54, 59) of the picture: (2, 0) right of the position.
    const glm::vec2 centre(302.0f, 200.0f);
    // Reference point i lies at i x 60 degrees and belongs to side (i + 1) % 6. For i = 1 the
    // point is about (322, 234.6), to the lower right, and gives side 2; i = 5 wraps round to side
    // 0.
    for (int i = 0; i < 6; ++i) {
        const float angle = float(i) * 1.0471976f;
        const glm::vec2 reference = centre + 40.0f * glm::vec2(std::cos(angle), std::sin(angle));
        EXPECT_EQ(pipe->PickSide(reference), (i + 1) % 6) << i;
    }
    // At 0 degrees, side 1; at 300 degrees, side 0; near the right-hand end, side 1.
    EXPECT_EQ(pipe->PickSide(glm::vec2(350.0f, 202.0f)), 1);
    // On the centre every reference point is equally far: the first, side 1, wins.
    EXPECT_EQ(pipe->PickSide(centre), 1);
}

TEST_F(MoveWaterPieces, SetSideValueRepaintsOneSide) {
    const MoveWaterPipePtr pipe = MakePipe(CMoveWaterItemData(0, 1, 1, 1, 1, 1, -1), false);
    // Side 0's bar is lit first, so its row can show that a new colour leaves the bar's opacity
    // alone; the other bars are still at 0.
    pipe->ShowStick(0);
    struct Case {
        int side, value;
        const char* water;  // null: hidden
        float waterOpacity;
        bool stickVisible;
        float stickOpacity;
    };
    // Each row changes a different side of the same pipe, so no row depends on an earlier one.
    // Side 5 gets a colour but no bar, because bars are decided when the pipe is built.
    const Case cases[] = {
        {0, 3, "MW_MoveWater_3_0.png", 1.0f, true, 1.0f},   // a colour: the bar stays as it was
        {1, -1, nullptr, 1.0f, false, 0.0f},                // closed: overlay and bar hidden
        {2, 4, "MW_MoveWater_0_2.png", 0.5f, true, 0.0f},   // outlet: half opacity, bar dark
        {5, 2, "MW_MoveWater_2_5.png", 1.0f, false, 0.0f},  // closed when built: no bar ever
        {3, 9, nullptr, 1.0f, true, 0.0f},                  // no picture for it, kept as read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        // This copy of the pointer keeps the replaced overlay alive, so its parent can still be
        // checked after the call.
        const auto old = pipe->GetWater(c.side);
        // The flag is read before the call because it must survive it: closing side 1 leaves it
        // unlinked, and opening side 5 leaves it linked.
        const bool linked = pipe->IsLinked(c.side);
        pipe->SetSideValue(c.side, c.value);
        EXPECT_EQ(pipe->GetSideValue(c.side), c.value);
        EXPECT_EQ(old->GetParent(), nullptr) << "the old overlay stays on the pipe";
        const auto& water = *pipe->GetWater(c.side);
        EXPECT_EQ(water.GetParent().get(), pipe.get());
        if (c.water) {
            EXPECT_TRUE(water.IsVisible());
            EXPECT_TRUE(Shows(water, c.water));
            EXPECT_FLOAT_EQ(water.GetOpacity(), c.waterOpacity);
        } else {
            // Both rows without a picture have no geometry, but only the closed side is hidden.
            // Value 9 is not negative, so its empty overlay stays visible.
            EXPECT_EQ(water.GetGeometry(), nullptr);
            EXPECT_EQ(water.IsVisible(), c.value >= 0);
        }
        EXPECT_EQ(pipe->GetStick(c.side)->IsVisible(), c.stickVisible);
        EXPECT_FLOAT_EQ(pipe->GetStick(c.side)->GetOpacity(), c.stickOpacity);
        EXPECT_EQ(pipe->IsLinked(c.side), linked) << "the link flag is the editor's to refresh";
    }
}
