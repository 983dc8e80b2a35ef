// The road's pacing rule on small visits and whole roads: what is left on leaving a visit beyond
// the price of the dearest thing still on offer (a tribute waiting for its rune counts: saving
// for it is the point) stays below one level's average gathering; by the end 80 % of what the
// road gathered is spent, every upgrade built and the last tribute sent. The hoarding roads
// are the auto-player's two roads at the prices before they were raised
// (tests/data/road/hoarding_seed_*.txt): upgrades of 3 to 6, tributes of 2 to 3.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoplay/RoadPacing.h"

namespace {

road::Visit VisitOf(const std::string& line) {
    road::Visit v;
    EXPECT_TRUE(road::Parse(line, v)) << line;
    return v;
}

TEST(RoadPacing, WhatIsLeftBeyondTheDearestThingOnOfferStaysBelowALevelsGathering) {
    struct Case {
        const char* line;
        int average;
        std::vector<std::string> problems;
        bool heldBack = false;  // the first thing on offer waits for what resources do not buy
    };
    const char* const kBeyondB = ", the dearest thing on offer; one level gathers ";
    const Case cases[] = {
        // 20 gold and 10 wood beyond B, the dearest: below a level's 40.
        {"visit 3 | arrived 0/0/0 | quest-gold 0 | bought | wanting A:6/0/0 B:40/10/0 | left 60/20/0 runes 0", 40, {}},
        // 45 beyond it, and exactly a level's gathering: both hoards.
        {"visit 3 | arrived 0/0/0 | quest-gold 0 | bought | wanting A:6/0/0 B:40/10/0 | left 70/20/5 runes 0",
         40,
         {std::string("visit 3: left with 70/20/5, 45 beyond B (40/10/0)") + kBeyondB + "40 on average"}},
        {"visit 3 | arrived 0/0/0 | quest-gold 0 | bought | wanting A:6/0/0 B:40/10/0 | left 50/20/10 runes 0",
         30,
         {std::string("visit 3: left with 50/20/10, 30 beyond B (40/10/0)") + kBeyondB + "30 on average"}},
        // A tribute waiting for its rune is saved for; past its price, the heap is a hoard all the same.
        {"visit 4 | arrived 0/0/0 | quest-gold 0 | bought | wanting tribute-17:0/30/0 A:4/0/0 | left 0/50/0 runes 0",
         30,
         {},
         true},
        {"visit 4 | arrived 0/0/0 | quest-gold 0 | bought | wanting tribute-17:0/30/0 A:4/0/0 | left 10/200/10 runes 0",
         30,
         {std::string("visit 4: left with 10/200/10, 190 beyond tribute-17 (0/30/0)") + kBeyondB + "30 on average"},
         true},
        // Nothing on offer (the road's end): whatever is left is no hoard.
        {"visit 8 | arrived 0/0/0 | quest-gold 0 | bought | wanting | left 500/500/500 runes 0", 30, {}},
    };
    for (const Case& c : cases) {
        road::Visit v = VisitOf(c.line);
        if (c.heldBack) v.wanting.front().heldBack = true;
        EXPECT_EQ(road::HoardProblems(v, c.average), c.problems) << c.line;
    }
}

TEST(RoadPacing, ARoadSpendsFourFifthsOfWhatItGathersAndEndsWithEverythingHad) {
    const std::string start =
        "visit 1 | arrived 0/0/0 | quest-gold 0 | bought | wanting A:10/0/0 tribute-9:40/40/40 | left 0/0/0 runes 0";
    const std::string second =
        "visit 2 | arrived 30/30/30 | quest-gold 0 | bought A:10/0/0 | wanting tribute-9:40/40/40 | left 20/30/30 "
        "runes 0";
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int built;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"everything had, 130 of 145 spent",
         {start, second,
          "visit 3 | arrived 45/45/45 | quest-gold 0 | bought tribute-9:40/40/40 | wanting | left 5/5/5 runes 0"},
         1,
         {}},
        {"the end with 50 of 180 left",
         {start, second,
          "visit 3 | arrived 80/45/45 | quest-gold 0 | bought tribute-9:40/40/40 | wanting | left 40/5/5 runes 0"},
         1,
         {"the road gathered 180 and ends with 50 left: less than 80 % spent"}},
        {"the last tribute not sent, an upgrade not built",
         {start, second,
          "visit 3 | arrived 45/45/45 | quest-gold 0 | bought | wanting tribute-9:40/40/40 | left 45/45/45 runes 0"},
         0,
         {"visit 3: nothing bought or sent", "visit 3: the road ends with tribute-9 and 0 more still on offer",
          "the road gathered 145 and ends with 135 left: less than 80 % spent", "0 of 1 upgrades built by the end"}},
    };
    for (const Case& c : cases) {
        std::vector<road::Visit> visits;
        for (const std::string& line : c.lines) visits.push_back(VisitOf(line));
        EXPECT_EQ(road::PacingProblems(visits, c.built, 1), c.problems) << c.name;
    }
}

// The auto-player's two roads at the old prices: every upgrade built and the last tribute sent,
// yet each hoarded from the visit after level 2 or 4 on and ended with a third of its gathering.
TEST(RoadPacing, TheRoadsAtTheOldPricesHoard) {
    const char* const kDearest = ", the dearest thing on offer; one level gathers ";
    const std::vector<std::string> seed1 = {
        std::string("visit 3: left with 26/50/106, 179 beyond tribute-17 (0/3/0)") + kDearest + "142 on average",
        std::string("visit 4: left with 25/24/96, 142 beyond tribute-20 (0/3/0)") + kDearest + "142 on average",
        std::string("visit 5: left with 90/15/98, 200 beyond tribute-23 (0/3/0)") + kDearest + "142 on average",
        std::string("visit 6: left with 35/83/132, 247 beyond tribute-26 (0/3/0)") + kDearest + "142 on average",
        std::string("visit 7: left with 238/172/308, 328 beyond tribute-30 (150/120/120)") + kDearest +
            "142 on average",
        "the road gathered 998 and ends with 329 left: less than 80 % spent"};
    const std::vector<std::string> seed2 = {
        std::string("visit 5: left with 56/16/117, 186 beyond tribute-23 (0/3/0)") + kDearest + "140 on average",
        std::string("visit 6: left with 52/5/129, 183 beyond tribute-26 (0/3/0)") + kDearest + "140 on average",
        std::string("visit 7: left with 185/297/162, 254 beyond tribute-30 (150/120/120)") + kDearest +
            "140 on average",
        "the road gathered 985 and ends with 366 left: less than 80 % spent"};
    for (const auto& [seed, problems] : {std::pair{1, seed1}, std::pair{2, seed2}}) {
        const std::string path =
            std::string(STONEROW_TEST_DATA) + "/road/hoarding_seed_" + std::to_string(seed) + ".txt";
        const std::vector<road::Visit> visits = road::ReadVisits(path);
        ASSERT_EQ(visits.size(), 8u) << path;
        EXPECT_EQ(road::PacingProblems(visits, 30, 30), problems) << path;
    }
}

}  // namespace
