// The lockpicking puzzle with a seeded generator and fixed frame steps: the board built in
// place and dropped in, the kind bag, the neighbour and press rules, the chain of a match
// with its timeline and sounds (the pointer stays locked until the next pair is tested), a
// tumbler tripping, two rows at once, the win, the loss after a test without a move, the
// level file's rows, and the host's core table.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LockRaftTestSupport.h"
#include "core/Random.h"
#include "minigames/MiniGameLayerObject.h"
#include "minigames/MinigameType.h"
#include "minigames/lockpicking/LockpickingData.h"

namespace {

using lockrafttest::ListeningLockpicking;
using Strings = std::vector<std::string>;

class Lockpicking : public lockrafttest::PuzzleFolder {
protected:
    // Opens a level, arranges the board and lets the opening draw (a, b) and test it.
    std::shared_ptr<ListeningLockpicking> OpenWith(int level, const std::vector<std::vector<int>>& kinds, int a,
                                                   int b) {
        auto core = Open<ListeningLockpicking>(level);
        core->SetKinds(kinds);
        core->StackBag(a, b);
        Run(*core, 0.45f);
        EXPECT_EQ(core->GetWantedKindA(), a);
        EXPECT_EQ(core->GetWantedKindB(), b);
        return core;
    }
    static void Click(CLockpickingCore& core, int column, int row) {
        core.MouseDown(core.CellCentre(column, row));
        core.MouseUp(core.CellCentre(column, row));
    }
    // Empties a piece as a match would.
    static void EmptyCell(CLockpickingCore& core, int column, int row) {
        core.GetSlot(column, row)->Empty();
        core.RemoveChild(core.GetSlot(column, row));
    }
};

// Every piece kind 0 but for the ones given.
std::vector<std::vector<int>> Zeros() { return std::vector<std::vector<int>>(7, std::vector<int>(5, 0)); }

TEST_F(Lockpicking, OpeningBuildsSevenRowsInPlaceAndBagsEveryKind) {
    auto core = Open<ListeningLockpicking>(9);
    std::vector<int> kinds;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c) {
            const auto piece = core->GetSlot(c, r);
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(piece->column, c);
            EXPECT_EQ(piece->row, r);
            EXPECT_EQ(piece->GetPosition(), glm::vec2(480.0f + 84.0f * c, 140.0f + 84.0f * r));
            ASSERT_EQ(piece->GetChildren().size(), 3u);
            EXPECT_EQ(piece->GetChildren()[0], piece->cross);
            EXPECT_EQ(piece->GetChildren()[1], piece->pipe);
            EXPECT_EQ(piece->GetChildren()[2], piece->selection);
            EXPECT_EQ(piece->selection->GetOpacity(), 0.0f);
            kinds.push_back(piece->kind);
        }
    // The bag holds every kind made, shuffled (the seed gives another order than the board's).
    std::vector<int> bag = core->Bag();
    EXPECT_NE(bag, kinds);
    std::sort(bag.begin(), bag.end());
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(bag, kinds);
    EXPECT_GT(std::count(kinds.begin(), kinds.end(), 0), 0);
    EXPECT_GT(std::count(kinds.begin(), kinds.end(), 2), 0);

    // The level has no file: one tumbler, on the bottom row.
    EXPECT_EQ(core->GetTumblerRows(), (std::array<int, 7>{0, 0, 0, 0, 0, 0, 1}));
    ASSERT_NE(core->GetSpring(6), nullptr);
    EXPECT_EQ(core->GetSpring(6)->GetPosition(), glm::vec2(895.0f, 632.0f));
    EXPECT_EQ(core->GetSlider(0)->GetPosition(), glm::vec2(946.0f, 327.0f));
    EXPECT_EQ(core->GetSlider(1)->GetPosition(), glm::vec2(946.0f, 473.0f));
    EXPECT_EQ(core->GetSliderPipe(0)->GetPosition(), glm::vec2(74.0f, 78.0f));

    // The first pair comes from the bag's end, the last entry for the top slider.
    const std::vector<int> before = core->Bag();
    EXPECT_TRUE(core->IsFinished()) << "the pointer waits for the first test";
    Run(*core, 0.25f);
    EXPECT_EQ(core->GetWantedKindA(), before[34]);
    EXPECT_EQ(core->GetWantedKindB(), before[33]);
    EXPECT_EQ(core->Bag(), std::vector<int>(before.begin(), before.begin() + 33));
    EXPECT_NE(core->GetSliderPipe(0)->GetGeometry(), nullptr) << "the top slider shows no pipe";
}

// The solvers deal and play the lock by CLockpickingRule alone: with the same seed the puzzle
// must show the rule's deal, its first pair, and after a taken pair the rule's clearing,
// new row, reshuffled bag and next pair.
TEST_F(Lockpicking, TheSeededPuzzleShowsTheRulesDealAndMoves) {
    auto core = Open<ListeningLockpicking>(9);
    // The game's generator on a state of the rule's own, seeded as the puzzle's was.
    uint32_t state = seed_;
    const auto rand = [&state] { return Core::RandFrom(state); };
    CLockpickingRule rule = CLockpickingRule::FromLevel(*core->GetLevelData());
    rule.AddRows(kLockpickingRows, rand);
    auto expectSame = [&](const char* when) {
        const CLockpickingRule shown = core->BoardRule();
        for (int c = 0; c < kLockpickingColumns; ++c)
            for (int r = 0; r < kLockpickingRows; ++r) EXPECT_EQ(shown.KindAt({c, r}), rule.KindAt({c, r})) << when;
        EXPECT_EQ(shown.Bag(), rule.Bag()) << when;
        EXPECT_EQ(shown.Tumblers(), rule.Tumblers()) << when;
        EXPECT_EQ(shown.WantedA(), rule.WantedA()) << when;
        EXPECT_EQ(shown.WantedB(), rule.WantedB()) << when;
    };
    expectSame("dealt");
    // Row 6, the tumbler's row, keeps two pieces that form the next pair.
    auto kinds = Zeros();
    kinds[6] = {1, 2, 0, 0, 0};
    core->SetKinds(kinds);
    core->StackBag(1, 2);
    for (int r = 0; r < kLockpickingRows; ++r)
        for (int c = 0; c < kLockpickingColumns; ++c) rule.SetKind({c, r}, kinds[size_t(r)][size_t(c)]);
    rule.Bag() = core->Bag();
    for (int c = 2; c < kLockpickingColumns; ++c) {
        EmptyCell(*core, c, 6);
        rule.SetKind({c, 6}, kLockpickingEmpty);
    }
    Run(*core, 0.45f);
    rule.DrawPair();
    expectSame("the first pair");
    ASSERT_TRUE(rule.CanTake({0, 6}, {1, 6}));

    Click(*core, 0, 6);
    Click(*core, 1, 6);
    Run(*core, 0.5f);
    const CLockpickingRule::Cleared cleared = rule.Take({{0, 6}, {1, 6}}, rand);
    EXPECT_EQ(cleared.count, 1);
    EXPECT_EQ(cleared.tripped, 1);
    Run(*core, 1.0f);
    expectSame("a row cleared");
    EXPECT_TRUE(rule.IsOpen());
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Won);
}

TEST_F(Lockpicking, DroppedRowsFlyInFromAboveAndTheBagGrows) {
    for (const int count : {1, 2}) {
        SCOPED_TRACE(count);
        auto core = Open<ListeningLockpicking>(9);
        const size_t bag = core->Bag().size();
        core->AddRows(-count);
        EXPECT_EQ(core->Bag().size(), bag + 5u * count);
        const float rise = 84.0f * count;
        for (int r = 0; r < count; ++r)
            for (int c = 0; c < 5; ++c) {
                const auto piece = core->GetSlot(c, r);
                EXPECT_EQ(piece->GetPosition(), core->CellCentre(c, r) - glm::vec2(0.0f, rise));
                EXPECT_EQ(piece->GetOpacity(), (count == 2 && r == 0) ? 0.0f : 1.0f) << "row " << r;
            }
        Run(*core, 0.25f);
        EXPECT_EQ(core->GetSlot(0, 0)->GetOpacity(), 1.0f) << "row 0 shows 0.2 s late";
        const float y = core->GetSlot(4, count - 1)->GetPosition().y;
        EXPECT_GT(y, core->CellCentre(4, count - 1).y - rise);
        EXPECT_LT(y, core->CellCentre(4, count - 1).y);
        Run(*core, 0.3f);
        EXPECT_EQ(core->GetSlot(4, count - 1)->GetPosition(), core->CellCentre(4, count - 1));
    }
}

TEST_F(Lockpicking, APairIsTwoOrthogonalNeighboursOfTheWantedKindsInEitherOrder) {
    struct Case {
        const char* what;
        int column, row;  // the partner; the first piece stands at (2, 3)
        int firstKind, partnerKind;
        int a, b;
        bool match;
    };
    const Case cases[] = {
        {"right", 3, 3, 0, 1, 0, 1, true},
        {"left, the other order", 1, 3, 1, 0, 0, 1, true},
        {"above", 2, 2, 0, 1, 1, 0, true},
        {"below", 2, 4, 2, 0, 0, 2, true},
        {"equal kinds", 3, 3, 2, 2, 2, 2, true},
        {"diagonal", 3, 4, 0, 1, 0, 1, false},
        {"two cells away", 4, 3, 0, 1, 0, 1, false},
        {"same kind twice for a mixed pair", 3, 3, 0, 0, 0, 1, false},
        {"one kind of the pair only", 2, 4, 1, 2, 0, 1, false},
    };
    auto core = Open<ListeningLockpicking>(9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto kinds = Zeros();
        kinds[3][2] = c.firstKind;
        kinds[c.row][c.column] = c.partnerKind;
        core->SetKinds(kinds);
        core->SetPair(c.a, c.b);
        core->SetFirst(2, 3);
        EXPECT_EQ(core->IsTwoMatch(core->GetSlot(c.column, c.row)), c.match);
    }
    // An emptied piece counts as kind -1.
    core->SetPair(0, 0);
    EmptyCell(*core, 3, 3);
    EXPECT_FALSE(core->IsTwoMatch(core->GetSlot(3, 3)));
}

TEST_F(Lockpicking, PressesSelectMoveClearOrMatch) {
    struct Press {
        bool down;  // false: a move with the button as it is
        int column, row;
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;
        int selectedColumn, selectedRow;  // -1: nothing selected
        bool matched;
    };
    constexpr int kOff = -1;
    // Kinds: (1, 1) is 1, its right neighbour (2, 1) is 2, every other piece 0; pair (1, 2).
    const Case cases[] = {
        {"the selected piece again deselects it", {{true, 1, 1}, {true, 1, 1}}, kOff, kOff, false},
        {"another piece moves the selection", {{true, 1, 1}, {true, 4, 6}}, 4, 6, false},
        {"beside the board clears it", {{true, 1, 1}, {true, kOff, kOff}}, kOff, kOff, false},
        {"the partner matches", {{true, 1, 1}, {true, 2, 1}}, kOff, kOff, true},
        {"the partner matches from either side", {{true, 2, 1}, {true, 1, 1}}, kOff, kOff, true},
        {"dragging onto the partner matches", {{true, 1, 1}, {false, 2, 1}}, kOff, kOff, true},
        {"a move onto another piece selects nothing", {{true, 1, 1}, {false, 3, 1}}, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto kinds = Zeros();
        kinds[1][1] = 1;
        kinds[1][2] = 2;
        auto core = OpenWith(9, kinds, 1, 2);
        ASSERT_FALSE(core->IsFinished());
        for (const Press& p : c.presses) {
            const glm::vec2 at = p.column == kOff ? glm::vec2(100.0f, 100.0f) : core->CellCentre(p.column, p.row);
            if (p.down) {
                core->MouseUp(at);
                core->MouseDown(at);
            } else {
                core->MouseMove(at);
            }
        }
        if (c.matched) {
            EXPECT_TRUE(core->IsFinished());
            ASSERT_NE(core->GetSecondSlot(), nullptr);
            EXPECT_EQ(core->sounds, Strings{"lockpicking_match_made"});
            EXPECT_EQ(core->GetFirstSlot()->selection->GetOpacity(), 0.0f);
        } else {
            EXPECT_FALSE(core->IsFinished());
            EXPECT_TRUE(core->sounds.empty());
            if (c.selectedColumn == kOff) {
                EXPECT_EQ(core->GetFirstSlot(), nullptr);
            } else {
                ASSERT_EQ(core->GetFirstSlot(), core->GetSlot(c.selectedColumn, c.selectedRow));
                EXPECT_TRUE(core->GetFirstSlot()->selected);
                EXPECT_EQ(core->GetFirstSlot()->selection->GetOpacity(), 1.0f);
            }
            // Only the selected piece glows.
            int glowing = 0;
            for (int r = 0; r < 7; ++r)
                for (int col = 0; col < 5; ++col) glowing += core->GetSlot(col, r)->selection->GetOpacity() > 0.0f;
            EXPECT_EQ(glowing, c.selectedColumn == kOff ? 0 : 1);
        }
    }
}

TEST_F(Lockpicking, AMatchLocksThePointerUntilTheNextPairIsTested) {
    // Rows 2 and 3 keep pieces, so no row clears. A second pair (1, 2) stands at (0, 5)-(1, 5).
    auto kinds = Zeros();
    kinds[2][1] = 1;
    kinds[3][1] = 2;
    kinds[5][0] = 1;
    kinds[5][1] = 2;
    auto core = OpenWith(9, kinds, 1, 2);
    const auto first = core->GetSlot(1, 2);
    const auto second = core->GetSlot(1, 3);
    core->StackBag(2, 1);
    Click(*core, 1, 2);
    Click(*core, 1, 3);
    ASSERT_TRUE(core->IsFinished());
    EXPECT_EQ(core->sounds, Strings{"lockpicking_match_made"});

    Run(*core, 0.14f);
    EXPECT_LT(first->GetScale().x, 0.3f);
    EXPECT_FALSE(first->emptied);
    Run(*core, 0.04f);
    // "Boom": both emptied and off the core; no row cleared, so the sliders turn at once.
    EXPECT_TRUE(first->emptied);
    EXPECT_TRUE(second->emptied);
    EXPECT_EQ(first->GetKind(), -1);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(core->GetFirstSlot(), nullptr);
    EXPECT_EQ(core->GetLastClearedRow(), -1);
    EXPECT_EQ(core->sounds, Strings{"lockpicking_match_made"});

    // The old pair stays on the sliders while they turn away; a press on it is ignored.
    Click(*core, 0, 5);
    Click(*core, 1, 5);
    EXPECT_EQ(core->GetSecondSlot(), nullptr);
    EXPECT_EQ(core->GetFirstSlot(), nullptr);
    Run(*core, 0.1f);
    EXPECT_LT(core->GetSlider(0)->GetRotationRadians(), -0.5f);
    EXPECT_GT(core->GetSlider(1)->GetRotationRadians(), 0.5f);
    Run(*core, 0.12f);
    // "RotateBack": the next pair (2, 1) shows; still untested, still locked.
    EXPECT_EQ(core->GetWantedKindA(), 2);
    EXPECT_EQ(core->GetWantedKindB(), 1);
    EXPECT_TRUE(core->IsFinished());
    Click(*core, 0, 5);
    EXPECT_EQ(core->GetFirstSlot(), nullptr);
    Run(*core, 0.14f);
    EXPECT_TRUE(core->IsFinished());
    Run(*core, 0.07f);
    // "TestNext": the pair has a move, the pointer is free.
    EXPECT_FALSE(core->IsFinished());
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
    Click(*core, 0, 5);
    Click(*core, 1, 5);
    EXPECT_NE(core->GetSecondSlot(), nullptr);
}

TEST_F(Lockpicking, ClearingTheBottomRowTripsItsTumblerAndOpensTheLock) {
    // The built-in level: one tumbler on row 6. Three pieces of the row are gone already.
    auto kinds = Zeros();
    kinds[6][0] = 1;
    kinds[6][1] = 2;
    kinds[5] = {2, 2, 2, 2, 2};
    auto core = OpenWith(9, kinds, 1, 2);
    for (int c = 2; c < 5; ++c) EmptyCell(*core, c, 6);
    std::vector<LockpickingSlotPtr> rowFive;
    for (int c = 0; c < 5; ++c) rowFive.push_back(core->GetSlot(c, 5));
    const auto spring = core->GetSpring(6);

    Click(*core, 0, 6);
    Click(*core, 1, 6);
    Run(*core, 0.18f);
    EXPECT_EQ(core->GetTumblerRows()[6], 0);
    EXPECT_EQ(core->GetLastClearedRow(), 6);
    EXPECT_EQ(core->GetClearedRowCount(), 1);
    EXPECT_EQ(core->sounds, (Strings{"lockpicking_match_made", "lockpicking_tumbler_tripped"}));
    // The rows above moved one row down in the board; their pictures have not moved yet.
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(core->GetSlot(c, 6), rowFive[c]);
        EXPECT_EQ(rowFive[c]->row, 6);
        EXPECT_EQ(rowFive[c]->GetPosition(), core->CellCentre(c, 5));
    }
    Run(*core, 0.1f);
    EXPECT_GT(spring->GetPosition().x, 895.0f);
    EXPECT_LT(spring->GetPosition().x, 922.0f);
    Run(*core, 0.12f);
    EXPECT_FLOAT_EQ(spring->GetPosition().x, 922.0f);
    EXPECT_EQ(core->sounds.size(), 2u) << "the rows wait 0.3 s for the spring";
    Run(*core, 0.15f);
    EXPECT_FLOAT_EQ(spring->GetScale().x, 0.0f);
    EXPECT_EQ(core->sounds, (Strings{"lockpicking_match_made", "lockpicking_tumbler_tripped", "lockpicking_clear_row",
                                     "MG_LO_2match"}));
    // A new row 0 flies in; the old rows fall one row.
    EXPECT_LT(core->GetSlot(0, 0)->GetPosition().y, core->CellCentre(0, 0).y);
    EXPECT_EQ(core->GetSlot(0, 0)->GetOpacity(), 1.0f);
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
    Run(*core, 0.5f);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(rowFive[c]->GetPosition(), core->CellCentre(c, 6));
    EXPECT_EQ(core->GetSlot(0, 0)->GetPosition(), core->CellCentre(0, 0));
    // The next pair was drawn and tested: every tumbler is tripped.
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Won);
    EXPECT_TRUE(core->IsFinished());
}

TEST_F(Lockpicking, TheLastPiecesOfTwoRowsClearBothRowsAtOnce) {
    WriteFile("Lockpicking_1", "<Level><5/><6/><2/></Level>");
    auto kinds = Zeros();
    kinds[5][2] = 1;
    kinds[6][2] = 2;
    auto core = OpenWith(1, kinds, 2, 1);
    for (int c : {0, 1, 3, 4}) {
        EmptyCell(*core, c, 5);
        EmptyCell(*core, c, 6);
    }
    std::vector<LockpickingSlotPtr> rowFour;
    for (int c = 0; c < 5; ++c) rowFour.push_back(core->GetSlot(c, 4));
    const auto rowZero = core->GetSlot(3, 0);

    // Press the top piece and drag onto the bottom one.
    core->MouseDown(core->CellCentre(2, 5));
    core->MouseMove(core->CellCentre(2, 6));
    Run(*core, 0.18f);
    EXPECT_EQ(core->GetTumblerRows(), (std::array<int, 7>{0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(core->GetLastClearedRow(), 6);
    EXPECT_EQ(core->GetClearedRowCount(), 2);
    EXPECT_EQ(std::count(core->sounds.begin(), core->sounds.end(), "lockpicking_tumbler_tripped"), 2);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(core->GetSlot(c, 6), rowFour[c]);
    EXPECT_EQ(core->GetSlot(3, 2), rowZero);

    Run(*core, 0.33f);
    // Two new rows from two rows up: row 0 waits hidden for 0.2 s, row 1 shows at once.
    EXPECT_EQ(core->GetSlot(0, 0)->GetOpacity(), 0.0f);
    EXPECT_EQ(core->GetSlot(0, 1)->GetOpacity(), 1.0f);
    EXPECT_LT(core->GetSlot(0, 1)->GetPosition().y, core->CellCentre(0, 1).y - 150.0f);
    Run(*core, 0.22f);
    EXPECT_EQ(core->GetSlot(0, 0)->GetOpacity(), 1.0f);
    Run(*core, 0.3f);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(rowFour[c]->GetPosition(), core->CellCentre(c, 6));
    EXPECT_EQ(rowZero->GetPosition(), core->CellCentre(3, 2));
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running) << "row 2 keeps its tumbler";
}

TEST_F(Lockpicking, APairWithoutAMoveLosesHalfASecondAfterItsTest) {
    // Every piece kind 0; the pair drawn at the opening is (1, 2), which stands nowhere.
    auto core = Open<ListeningLockpicking>(9);
    core->SetKinds(Zeros());
    core->StackBag(1, 2);
    Run(*core, 0.45f);
    EXPECT_FALSE(core->HasMove());
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
    EXPECT_TRUE(core->IsFinished()) << "the pointer stays locked while the loss is pending";
    Click(*core, 0, 0);
    EXPECT_EQ(core->GetFirstSlot(), nullptr);
    Run(*core, 0.4f);
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
    Run(*core, 0.15f);
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Lost);
}

TEST_F(Lockpicking, AMoveIsAPairBesideOrAboveAnotherAnywhereOnTheBoard) {
    struct Case {
        const char* what;
        int c1, r1, k1, c2, r2, k2;
        bool move;
    };
    const Case cases[] = {
        {"side by side", 3, 6, 1, 4, 6, 2, true},        {"the other order", 0, 0, 2, 1, 0, 1, true},
        {"one above the other", 4, 5, 2, 4, 6, 1, true}, {"diagonal", 0, 0, 1, 1, 1, 2, false},
        {"a row apart", 2, 0, 1, 2, 2, 2, false},
    };
    auto core = Open<ListeningLockpicking>(9);
    core->SetPair(1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto kinds = Zeros();
        kinds[c.r1][c.c1] = c.k1;
        kinds[c.r2][c.c2] = c.k2;
        core->SetKinds(kinds);
        EXPECT_EQ(core->HasMove(), c.move);
    }
}

TEST_F(Lockpicking, TheLevelFileNamesTheTumblerRows) {
    struct Case {
        const char* what;
        const char* file;  // null: no file
        std::vector<int> rows;
        int reported;  // rows reported as outside the board
    };
    const Case cases[] = {
        {"two rows", "<Level><5/><6/></Level>", {5, 6}, 0},
        {"a row named twice", "<Level><3/><6/><3/></Level>", {3, 6, 3}, 0},
        {"rows outside the board are skipped", "<Level><9/><0/><-1/><7/></Level>", {0}, 3},
        {"nothing left: the bottom row", "<Level><12/></Level>", {6}, 1},
        {"no rows", "<Level/>", {6}, 0},
        {"not XML", "<Level><6>", {6}, 0},
        {"no file", nullptr, {6}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("Data/MinigameLevels/Lockpicking_2");
        if (c.file) WriteFile("Lockpicking_2", c.file);
        testing::internal::CaptureStdout();
        const CLockpickingData data(2);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(data.rows, c.rows);
        EXPECT_EQ(data.levelNumber, 2);
        size_t reported = 0;
        for (size_t at = out.find("outside 0 to 6"); at != std::string::npos; at = out.find("outside 0 to 6", at + 1))
            ++reported;
        EXPECT_EQ(int(reported), c.reported) << out;
        if (c.reported) {
            EXPECT_NE(out.find("Data//MinigameLevels//Lockpicking_2"), std::string::npos) << out;
        }
    }
    // The core puts a spring on each row of the record.
    WriteFile("Lockpicking_3", "<Level><0/><4/><8/></Level>");
    auto core = Open<ListeningLockpicking>(3);
    EXPECT_EQ(core->GetTumblerRows(), (std::array<int, 7>{1, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(core->GetSpring(0)->GetPosition(), glm::vec2(895.0f, 137.0f));
    EXPECT_EQ(core->GetSpring(4)->GetPosition(), glm::vec2(895.0f, 465.0f));
    EXPECT_EQ(core->GetSpring(6), nullptr);
}

TEST_F(Lockpicking, TheHostMakesTheLockpickingInBothModesAndTheRaftPuzzleInPlay) {
    struct Case {
        int type;
        bool editor;
        int made;  // the core's type, -1 none
    };
    for (const Case& c : {Case{MGT_Lockpicking, false, MGT_Lockpicking}, Case{MGT_Lockpicking, true, MGT_Lockpicking},
                          Case{MGT_RaftBuilder, false, MGT_RaftBuilder}}) {
        SCOPED_TRACE(std::to_string(c.type) + (c.editor ? " editor" : " play"));
        const MiniGameCorePtr core = CreateMinigameCore(c.type, 2, c.editor);
        if (c.made < 0) {
            EXPECT_EQ(core, nullptr);
            continue;
        }
        ASSERT_NE(core, nullptr);
        EXPECT_EQ(core->GetLevel(), 2);
        if (auto lock = std::dynamic_pointer_cast<CLockpickingCore>(core))
            EXPECT_EQ(lock->GetType(), c.made);
        else if (auto raft = std::dynamic_pointer_cast<CRaftBuilderCore>(core))
            EXPECT_EQ(raft->GetType(), c.made);
        else
            ADD_FAILURE() << "another core";
    }
}

}  // namespace
