// The raft builder: the coverage rule at and past its limits, the rope's tiles, the field's
// border, the ropes' anchors, pressing, dragging and releasing a knot with its sounds and
// lights, fixed knots and buoys that are never picked, and levels that are covered as they
// open, have no file or tie a knot to an id no knot carries.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "LockRaftTestSupport.h"
#include "minigames/MinigameType.h"

namespace {

using lockrafttest::ListeningRaft;
using Strings = std::vector<std::string>;

// Checks the raft game on two levels: points and ropes built by hand, and whole levels written to
// a file, opened and then played with pointer calls. A test that plays a level writes the file
// first, because opening the core reads it, then sends moves, presses and releases and reads
// knots, ropes, outcome and recorded sounds back. Coverage, tile counts and rope anchors follow
// from where the knots stand, so the expected numbers come from the coordinates in the level text.
// Levels that must stay open keep a buoy away from every rope, since a level with nothing left to
// cover is won at once.
class RaftBuilder : public lockrafttest::PuzzleFolder {};

// Builds a point without a level file by filling an item and handing it to SetData, so type, id
// and place all come from the item. The coordinates are whole numbers here; a test that needs a
// fraction moves the point afterwards.
WirePointPtr MakePoint(int type, int id, int x, int y) {
    auto item = std::make_shared<CWireItemData>();
    item->type = type;
    item->id = id;
    item->posX = x;
    item->posY = y;
    auto point = std::make_shared<CWirePoint>();
    point->SetData(item);
    return point;
}

// Returns the indices of the visible tiles rather than their count, so a gap in the middle of a
// rope or a missing first tile fails the comparison too.
std::vector<int> ShownTiles(const CWireLine& line) {
    std::vector<int> shown;
    for (int k = 0; k < int(line.tiles.size()); ++k)
        if (line.tiles[k]->IsVisible()) shown.push_back(k);
    return shown;
}

// Both ends are included: Range(0, 4) is five tiles, and Range(0, 0) is the first tile alone.
std::vector<int> Range(int from, int to) {
    std::vector<int> r;
    for (int k = from; k <= to; ++k) r.push_back(k);
    return r;
}

// Two movable knots (0 at (300, 300), 1 at (600, 300), tied) and a buoy far below them.
constexpr const char* kTwoKnots =
    "<Level><Item id=\"0\" type=\"1\" posX=\"300\" posY=\"300\"/>"
    "<Item id=\"1\" type=\"1\" posX=\"600\" posY=\"300\"><0/></Item>"
    "<Item id=\"0\" type=\"0\" posX=\"700\" posY=\"650\"/></Level>";

// Two conditions must hold together: the tested point is at most 34 from the rope's line, and the
// foot of its perpendicular lies strictly between the ends.
TEST_F(RaftBuilder, ABuoyIsCoveredUpTo34UnitsFromTheRopeBetweenItsEnds) {
    // The rope runs from (100, 100) to (300, 100); the tested point is the buoy's place + (10, 5).
    struct Case {
        const char* what;
        float x, y;  // the buoy's place
        bool covered;
    };
    // Worked through: a buoy at y 61 is tested at 66, exactly 34 from the rope at 100, and still
    // counts; at 60.99 the distance is 34.01 and it does not. The end cases use y 75, tested at 80
    // and so only 20 away, which leaves the foot as the sole reason to refuse: x 290 is tested at
    // 300, the end itself, while 289 is tested at 299 and passes.
    const Case cases[] = {
        {"on the rope", 190.0f, 95.0f, true},
        {"34 above it", 190.0f, 61.0f, true},
        {"34 below it", 190.0f, 129.0f, true},
        {"34.01 above it", 190.0f, 60.99f, false},
        {"its own place is 30 away, the tested point 35", 190.0f, 130.0f, false},
        {"its own place is 36 away, the tested point 31", 190.0f, 64.0f, true},
        {"the foot of the perpendicular is the far end", 290.0f, 75.0f, false},
        {"the foot of the perpendicular is the near end", 90.0f, 75.0f, false},
        {"just inside the far end", 289.0f, 75.0f, true},
        {"beyond the far end on the line", 320.0f, 95.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto buoy = MakePoint(CWirePoint::Target, 0, 0, 0);
        // The place is set here and not through MakePoint, whose whole-number coordinates could
        // not hold 60.99.
        buoy->SetPosition(glm::vec2(c.x, c.y));
        EXPECT_EQ(buoy->TestCover(100.0f, 100.0f, 300.0f, 100.0f), c.covered);
        EXPECT_EQ(buoy->covered, c.covered);
        // TestCover does more than answer: it stores the result in the point and swaps its two
        // sprites, so exactly one of them shows after each call.
        EXPECT_EQ(buoy->highlightSprite->GetOpacity(), c.covered ? 1.0f : 0.0f);
        EXPECT_EQ(buoy->baseSprite->GetOpacity(), c.covered ? 0.0f : 1.0f);
        // The ends' order does not matter.
        EXPECT_EQ(buoy->TestCover(300.0f, 100.0f, 100.0f, 100.0f), c.covered);
    }
}

// The tile count depends on the previous length as well as the new one. Growing to 100 shows the
// tiles at 0, 24, 48, 72 and 96, but shrinking back to 100 from 300 leaves only the four whole
// 24-unit steps, tiles 0 to 3.
TEST_F(RaftBuilder, ARopeShowsATileEvery24UnitsOneFewerAfterShrinking) {
    auto a = MakePoint(CWirePoint::Movable, 0, 0, 0);
    auto b = MakePoint(CWirePoint::Movable, 1, 100, 0);
    CWireLine line(a, b);
    line.BuildTiles();
    ASSERT_EQ(line.tiles.size(), 50u);
    EXPECT_EQ(line.GetName(), "line");
    EXPECT_EQ(line.tiles[3]->GetPosition(), glm::vec2(72.0f, 0.0f));
    // A built rope shows nothing until it is given a length, although all 50 tiles already exist
    // and have their places.
    EXPECT_EQ(ShownTiles(line), std::vector<int>{});
    line.SetLength(100.0f);
    EXPECT_EQ(ShownTiles(line), Range(0, 4));
    line.SetLength(300.0f);
    EXPECT_EQ(ShownTiles(line), Range(0, 12));
    line.SetLength(100.0f);
    EXPECT_EQ(ShownTiles(line), Range(0, 3));
    // 5000 units would need more than 200 tiles; the count stops at the 50 that were built instead
    // of running past the end of the list.
    line.SetLength(5000.0f);
    EXPECT_EQ(ShownTiles(line), Range(0, 49));
    line.SetLength(30.0f);
    EXPECT_EQ(ShownTiles(line), Range(0, 0));

    CWireLine shortRope(a, b);
    shortRope.BuildTiles();
    // A fresh rope is needed because the starting length matters. No whole 24 fits into 20, so
    // nothing changes from the hidden start and not even tile 0 appears.
    shortRope.SetLength(20.0f);
    EXPECT_EQ(ShownTiles(shortRope), std::vector<int>{});
    EXPECT_TRUE(shortRope.Touches(a));
    EXPECT_EQ(shortRope.GetOtherEnd(a), b);
    EXPECT_EQ(shortRope.GetOtherEnd(b), a);
    // A point that is neither end gives null, so a caller has to check the result before using it.
    EXPECT_EQ(shortRope.GetOtherEnd(MakePoint(1, 2, 0, 0)), nullptr);
}

TEST_F(RaftBuilder, AKnotDraggedOutOfTheFieldStopsWhereTheLineFromTheCentreCrossesTheBorder) {
    WriteFile("RaftBuilder_1", kTwoKnots);
    auto core = Open<ListeningRaft>(1);
    struct Case {
        glm::vec2 wanted, kept;
    };
    // The diagonal case shows why this is no plain clamp of each axis. From the centre (683, 384)
    // the wanted point is 1000 away on both axes; the lower border at 710 is met after 326, so x
    // stops at 683 + 326 = 1009 and not at the right border, 1236.
    for (const Case& c : {Case{{500.0f, 500.0f}, {500.0f, 500.0f}}, Case{{683.0f, -100.0f}, {683.0f, 38.0f}},
                          Case{{2000.0f, 384.0f}, {1236.0f, 384.0f}}, Case{{1683.0f, 1384.0f}, {1009.0f, 710.0f}},
                          Case{{-317.0f, 384.0f}, {160.0f, 384.0f}}}) {
        const glm::vec2 kept = core->ClampToField(c.wanted);
        EXPECT_NEAR(kept.x, c.kept.x, 0.01f) << c.wanted.x << ", " << c.wanted.y;
        EXPECT_NEAR(kept.y, c.kept.y, 0.01f) << c.wanted.x << ", " << c.wanted.y;
    }
    // Through the pointer: pressed 10 right of the knot, dragged far up.
    core->MouseDown(glm::vec2(310.0f, 300.0f));
    // With the press offset of 10 taken off, the wanted place is (683, -500), straight above the
    // centre. The line to the centre is then vertical, so x must stay 683 while y stops at the top
    // border.
    core->MouseMove(glm::vec2(693.0f, -500.0f));
    EXPECT_NEAR(core->GetKnots()[0]->GetPosition().x, 683.0f, 0.01f);
    EXPECT_NEAR(core->GetKnots()[0]->GetPosition().y, 38.0f, 0.01f);
}

TEST_F(RaftBuilder, ARopeStandsOnItsKnotWithTheSmallerId) {
    // Knot 5 is tied to knot 2; the second knot 7 is tied to 7, which finds the first knot 7.
    WriteFile("RaftBuilder_1",
              "<Level><Item id=\"5\" type=\"1\" posX=\"600\" posY=\"400\"><2/></Item>"
              "<Item id=\"2\" type=\"1\" posX=\"300\" posY=\"400\"/>"
              "<Item id=\"7\" type=\"1\" posX=\"300\" posY=\"600\"/>"
              "<Item id=\"7\" type=\"1\" posX=\"500\" posY=\"600\"><7/></Item>"
              "<Item id=\"0\" type=\"0\" posX=\"1100\" posY=\"100\"/></Level>");
    auto core = Open<ListeningRaft>(1);
    ASSERT_EQ(core->GetLines().size(), 2u);
    const auto& down = core->GetLines()[0];
    // end1 is the knot that holds the tie in the file and end2 the one it names. That order is
    // separate from the anchor, which here is end2.
    EXPECT_EQ(down->end1->id, 5);
    EXPECT_EQ(down->GetPosition(), glm::vec2(300.0f, 400.0f)) << "anchored on knot 2";
    EXPECT_NEAR(down->GetRotation(), 0.0f, 0.001f);
    EXPECT_EQ(ShownTiles(*down), Range(0, 12));
    // Equal ids: the rope stands on the partner it was made for...
    const auto& twins = core->GetLines()[1];
    // The tie is looked up by id and the first match wins, so the second knot 7 is joined to the
    // first one and not to itself.
    EXPECT_EQ(twins->end1, core->GetKnots()[3]);
    EXPECT_EQ(twins->end2, core->GetKnots()[2]);
    EXPECT_EQ(twins->GetPosition(), glm::vec2(300.0f, 600.0f));

    // Dragging knot 2 keeps the rope on it, turned towards knot 5.
    core->MouseDown(glm::vec2(300.0f, 400.0f));
    core->MouseMove(glm::vec2(300.0f, 100.0f));
    EXPECT_EQ(down->GetPosition(), glm::vec2(300.0f, 100.0f));
    // From (300, 100) to knot 5 at (600, 400) is 300 right and 300 down, which gives +45: angles
    // grow clockwise because y runs downwards.
    EXPECT_NEAR(down->GetRotation(), 45.0f, 0.01f);
    core->MouseUp(glm::vec2(300.0f, 100.0f));
    // Dragging knot 5 leaves the rope on knot 2.
    core->MouseDown(glm::vec2(600.0f, 400.0f));
    core->MouseMove(glm::vec2(300.0f, 400.0f));
    EXPECT_EQ(down->GetPosition(), glm::vec2(300.0f, 100.0f));
    EXPECT_NEAR(down->GetRotation(), 90.0f, 0.01f);
    // Each drag has to be released before the next press, because a press during a drag is ignored
    // and the old knot would keep moving.
    core->MouseUp(glm::vec2(300.0f, 400.0f));
    // ...and on the knot that is not held while one of them is dragged.
    core->MouseDown(glm::vec2(300.0f, 600.0f));
    core->MouseMove(glm::vec2(300.0f, 650.0f));
    // The first knot 7 is held now, so the anchor changes over to the other one at (500, 600),
    // although nothing about the ids has changed.
    EXPECT_EQ(twins->GetPosition(), glm::vec2(500.0f, 600.0f));
    // From (500, 600) to (300, 650) is 200 left and 50 down, about 166 degrees. The absolute value
    // is compared so that either sign of the turn is accepted.
    EXPECT_NEAR(std::fabs(twins->GetRotation()), 180.0f - float(std::atan2(50.0, 200.0) * 180.0 / 3.1415927), 0.01f);
}

TEST_F(RaftBuilder, PressDragAndReleaseMoveAKnotWithItsRopeSoundsAndLights) {
    WriteFile("RaftBuilder_1", kTwoKnots);
    auto core = Open<ListeningRaft>(1);
    ASSERT_EQ(core->GetKnots().size(), 2u);
    const auto knot = core->GetKnots()[0];
    const auto other = core->GetKnots()[1];
    const auto& rope = core->GetLines()[0];
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
    EXPECT_TRUE(core->IsEnabled());

    // Hovering lights the knot under the pointer only.
    core->MouseMove(glm::vec2(305.0f, 302.0f));
    EXPECT_EQ(knot->highlightSprite->GetOpacity(), 1.0f);
    EXPECT_EQ(knot->baseSprite->GetOpacity(), 0.0f);
    EXPECT_EQ(other->highlightSprite->GetOpacity(), 0.0f);
    EXPECT_EQ(knot->GetPosition(), glm::vec2(300.0f, 300.0f)) << "a move without a press drags nothing";
    core->MouseMove(glm::vec2(450.0f, 500.0f));
    EXPECT_EQ(knot->highlightSprite->GetOpacity(), 0.0f);

    // The press keeps its offset from the knot's middle.
    core->MouseMove(glm::vec2(310.0f, 305.0f));
    core->MouseDown(glm::vec2(310.0f, 305.0f));
    EXPECT_TRUE(core->IsDragging());
    EXPECT_EQ(core->GetSelectedKnot(), knot);
    EXPECT_EQ(core->GetDragOffset(), glm::vec2(10.0f, 5.0f));
    // Picking a knot up puts out the hover light that the move just before had lit.
    EXPECT_EQ(knot->highlightSprite->GetOpacity(), 0.0f);
    EXPECT_EQ(core->sounds, Strings{"move_water_pickup"});
    // This press lands exactly on the other knot, so it would change the selection if a running
    // drag did not block it.
    core->MouseDown(glm::vec2(600.0f, 300.0f));
    EXPECT_EQ(core->GetSelectedKnot(), knot) << "a second press while dragging";

    core->MouseMove(glm::vec2(410.0f, 405.0f));
    EXPECT_EQ(knot->GetPosition(), glm::vec2(400.0f, 400.0f));
    EXPECT_EQ(rope->GetPosition(), glm::vec2(400.0f, 400.0f));
    // The rope now starts at (400, 400) and ends at (600, 300), 200 right and 100 up, so the angle
    // is negative, about -26.6 degrees.
    EXPECT_NEAR(rope->GetRotation(), float(std::atan2(-100.0, 200.0) * 180.0 / 3.1415927), 0.01f);
    // 223.6 holds nine whole steps of 24, and a shrinking rope keeps just those, tiles 0 to 8; a
    // rope growing to the same length would show tile 9 as well.
    EXPECT_EQ(ShownTiles(*rope), Range(0, 8)) << "shrunk from 300 to 223.6 units";
    EXPECT_EQ(other->highlightSprite->GetOpacity(), 0.0f) << "no lights while dragging";

    // The release lights the knot under (x + 1, y + 1).
    core->MouseUp(glm::vec2(410.0f, 405.0f));
    EXPECT_FALSE(core->IsDragging());
    EXPECT_EQ(core->GetSelectedKnot(), nullptr);
    EXPECT_EQ(core->sounds, (Strings{"move_water_pickup", "move_water_putdown"}));
    EXPECT_EQ(knot->highlightSprite->GetOpacity(), 1.0f);
    EXPECT_EQ(knot->GetPosition(), glm::vec2(400.0f, 400.0f));
    core->MouseUp(glm::vec2(410.0f, 405.0f));
    EXPECT_EQ(core->sounds.size(), 2u) << "a release without a knot";
}

TEST_F(RaftBuilder, FixedKnotsAndBuoysAreNeverPicked) {
    WriteFile("RaftBuilder_1",
              "<Level><Item id=\"0\" type=\"2\" posX=\"300\" posY=\"300\"/>"
              "<Item id=\"1\" type=\"1\" posX=\"600\" posY=\"300\"><0/></Item>"
              "<Item id=\"0\" type=\"0\" posX=\"700\" posY=\"600\"/></Level>");
    auto core = Open<ListeningRaft>(1);
    const auto fixed = core->GetKnots()[0];
    EXPECT_FALSE(fixed->movable);
    // A fixed knot has no highlight sprite at all, so code that lights knots must test for null or
    // for movable first.
    EXPECT_EQ(fixed->highlightSprite, nullptr);
    // Moving over a fixed knot lights nothing and hides nothing of it.
    core->MouseMove(glm::vec2(300.0f, 300.0f));
    EXPECT_EQ(fixed->baseSprite->GetOpacity(), 1.0f);
    // The three presses hit the fixed knot, the buoy's tested point and empty water, and each must
    // leave the core without a selection.
    for (const glm::vec2& at : {glm::vec2(300.0f, 300.0f), glm::vec2(710.0f, 605.0f), glm::vec2(100.0f, 700.0f)}) {
        core->MouseDown(at);
        EXPECT_FALSE(core->IsDragging()) << at.x;
        EXPECT_EQ(core->GetSelectedKnot(), nullptr);
        core->MouseUp(at);
    }
    EXPECT_TRUE(core->sounds.empty());
    EXPECT_EQ(core->KnotAt(600.0f, 300.0f), core->GetKnots()[1]);
    EXPECT_EQ(core->KnotAt(700.0f, 600.0f), nullptr);
}

// Winning at the opening also switches the core off, so the later press on a movable knot neither
// starts a drag nor plays a sound. A missing file gives the same result, as there is no buoy left
// to cover.
TEST_F(RaftBuilder, ALevelCoveredAsItOpensIsWonOnceAndLeftAlone) {
    struct Case {
        const char* what;
        const char* file;  // null: no file
    };
    for (const Case& c : {Case{"covered",
                               "<Level><Item id=\"0\" type=\"1\" posX=\"300\" posY=\"300\"/>"
                               "<Item id=\"1\" type=\"1\" posX=\"600\" posY=\"300\"><0/></Item>"
                               "<Item id=\"0\" type=\"0\" posX=\"440\" posY=\"295\"/></Level>"},
                          Case{"no file", nullptr}}) {
        SCOPED_TRACE(c.what);
        // The file goes first because the folder is shared by both cases; otherwise the second
        // would open the level written by the first. Removing a file that does not exist is no
        // error here.
        std::filesystem::remove("Data/MinigameLevels/RaftBuilder_4");
        if (c.file) WriteFile("RaftBuilder_4", c.file);
        auto core = Open<ListeningRaft>(4);
        EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Won);
        EXPECT_TRUE(core->IsFinished());
        EXPECT_FALSE(core->IsEnabled());
        core->MouseDown(glm::vec2(300.0f, 300.0f));
        core->MouseMove(glm::vec2(300.0f, 500.0f));
        EXPECT_FALSE(core->IsDragging());
        EXPECT_TRUE(core->sounds.empty());
    }
}

TEST_F(RaftBuilder, ATieToAnIdNoKnotCarriesIsLeftOutAndReported) {
    WriteFile("RaftBuilder_1",
              "<Level><Item id=\"0\" type=\"1\" posX=\"300\" posY=\"300\"><9/><1/></Item>"
              "<Item id=\"1\" type=\"1\" posX=\"600\" posY=\"300\"/>"
              "<Item id=\"4\" type=\"0\" posX=\"700\" posY=\"600\"/>"
              "<Item id=\"2\" type=\"1\" posX=\"400\" posY=\"500\"><4/></Item>"
              "<Item type=\"1\" posX=\"400\" posY=\"500\"/></Level>");
    auto core = Open<ListeningRaft>(1);
    ASSERT_EQ(core->GetLines().size(), 1u);
    // Knot 1 comes after knot 0 in the file and is still found, so ties may point forward. The bad
    // tie to 9 ahead of it does not stop the good one.
    EXPECT_EQ(core->GetLines()[0]->end2->id, 1);
    EXPECT_EQ(core->GetKnots().size(), 3u) << "the item without an id is left out";
    EXPECT_NE(log.find("Data//MinigameLevels//RaftBuilder_1"), std::string::npos) << log;
    EXPECT_NE(log.find("tied to 9"), std::string::npos) << log;
    EXPECT_NE(log.find("tied to 4"), std::string::npos) << "a buoy's id is no knot's" << log;
    // Bad ties and a skipped item do not end the level: it opens with what is left, and the
    // uncovered buoy keeps it running.
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
}

}  // namespace
