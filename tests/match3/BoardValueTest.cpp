// Board values and matches reach every strategy, in registration order, synchronously; a
// value reported from inside a handler reaches everyone before the outer value goes on, and
// nobody consumes one.
#include <gtest/gtest.h>

#include <algorithm>

#include "match3/BoardTestSupport.h"

namespace {

using boardtest::BoardFixture;
using boardtest::Log;

// Drives a board with recording strategies that all write to one shared log, then compares the
// whole log with an expected one. AddSixteen registers s1 to s16, Expect spells out one walk over
// a range of them, and Join strings walks together. Comparing complete logs means that a missing,
// extra or misplaced call fails the test.
class BoardValues : public BoardFixture {
protected:
    void AddSixteen() {
        for (int i = 1; i <= 16; ++i) strategies.push_back(AddRecorder("s" + std::to_string(i)));
    }
    static Log Expect(const std::string& what, int first, int last) {
        Log out;
        for (int i = first; i <= last; ++i) out.push_back("s" + std::to_string(i) + " " + what);
        return out;
    }
    static Log Join(std::initializer_list<Log> parts) {
        Log out;
        for (const Log& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    std::vector<std::shared_ptr<boardtest::RecordingStrategy>> strategies;
};

TEST_F(BoardValues, EveryStrategySeesEveryValueInOrder) {
    AddSixteen();
    board->SetBoardValue(Match::BVT_AddResource, 2, -5.0f, {3, 4});
    board->SetBoardValue(Match::BVT_TimerRunOut, 0, 0.0f, {0, 0});
    EXPECT_EQ(log, Join({Expect("value 24", 1, 16), Expect("value 34", 1, 16)}));
    for (const auto& s : strategies) EXPECT_EQ(s->values.front().pos, glm::ivec2(3, 4));
}

TEST_F(BoardValues, AValueReportedInsideAHandlerReachesEveryoneBeforeTheOuterGoesOn) {
    AddSixteen();
    strategies[4]->onValue = [](Match::CMatchBoard& b, int type) {
        // Index 4 is s5, which logs before its handler runs, so five outer entries precede the
        // nested walk. The type check ends the recursion: s5 receives the nested value too and
        // would otherwise report it again without end.
        if (type == Match::BVT_ItemFound) b.SetBoardValue(Match::BVT_ItemGet, 7, 1.0f, {1, 1});
    };
    // Two levels deep: the nested value makes the ninth report a third.
    strategies[8]->onValue = [](Match::CMatchBoard& b, int type) {
        if (type == Match::BVT_ItemGet) b.SetBoardValue(Match::BVT_BoardSettled, 0, 0.0f, {0, 0});
    };
    board->SetBoardValue(Match::BVT_ItemFound, 7, 1.0f, {1, 1});
    EXPECT_EQ(log, Join({Expect("value 21", 1, 5), Expect("value 22", 1, 9), Expect("value 53", 1, 16),
                         Expect("value 22", 10, 16), Expect("value 21", 6, 16)}));
}

TEST_F(BoardValues, MatchesAndFramesReachEveryStrategyInOrderAfterTheRule) {
    AddSixteen();
    auto rule = SetRule();
    rule->log = &log;
    board->Update(0.016f);
    // A frame may also report board values; those entries are dropped so that only the update
    // order is compared.
    log.erase(std::remove_if(log.begin(), log.end(),
                             [](const std::string& e) { return e.find(" value ") != std::string::npos; }),
              log.end());
    EXPECT_EQ(log, Join({{"rule update"}, Expect("update", 1, 16)}));

    log.clear();
    Match::CellList cells{Match::GetGridCell(1, 1), Match::GetGridCell(2, 1), Match::GetGridCell(3, 1)};
    board->OnMatch(Match::RF_Swap, {1, 1}, cells);
    EXPECT_EQ(log, Expect("match 2 3", 1, 16));
}

TEST_F(BoardValues, AStrategyAddedDuringADispatchIsCalledInTheSameWalk) {
    auto first = AddRecorder("s1");
    std::shared_ptr<boardtest::RecordingStrategy> late;
    first->onValue = [&](Match::CMatchBoard& b, int) {
        // The handler runs inside the walk, so the list grows while it is being read. The check
        // keeps a second call from adding another strategy.
        if (!late) {
            late = std::make_shared<boardtest::RecordingStrategy>("late", log);
            b.AddStrategy(late);
        }
    };
    board->SetBoardValue(Match::BVT_BoardReady, 0, 0.0f, {0, 0});
    // The parentheses keep the preprocessor from splitting the macro's arguments at the comma
    // inside the braces.
    EXPECT_EQ(log, (Log{"s1 value 36", "late value 36"}));
}

}  // namespace
