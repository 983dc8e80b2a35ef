// The castle puzzle with fixed frame steps: the built-in level solved by its one swap (also
// through the host, which takes the win only after the moves), the slot kinds, picking up,
// putting down, clicks on the background and during a swap, the clue evaluation and its
// sounds, levels won as they open, hovering the cards, and the drawing order after swaps.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CastleTestSupport.h"
#include "app/Setting.h"
#include "minigames/MiniGameLayerObject.h"
#include "minigames/MinigameFactories.h"
#include "minigames/MinigameType.h"
#include "ui/Text.h"

namespace castlecore {
namespace {

using castletest::ItemLine;
using castletest::RuleLine;
using Strings = std::vector<std::string>;

class Castle : public castletest::CastleFolder {};

// The numbers of the items in drawing order.
std::vector<int> DrawingOrder(const CCastleCore& core) {
    std::vector<int> numbers;
    for (const auto& item : core.GetItems()) numbers.push_back(item->number);
    return numbers;
}

CastleItemPtr ItemNumbered(const CCastleCore& core, int number) {
    for (const auto& item : core.GetItems())
        if (item->number == number) return item;
    return nullptr;
}

}  // namespace

TEST_F(Castle, TheBuiltInLevelIsSolvedByItsOneSwap) {
    // Level 7 has no file: items 0..11 in reading order, one clue "9 directly above 8".
    auto core = Open(7);
    ASSERT_EQ(core->GetRules().size(), 1u);
    EXPECT_FALSE(core->GetRules()[0]->IsSatisfied());
    EXPECT_TRUE(core->sounds.empty());
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
    EXPECT_EQ(CCastleCore::FindItemCell(core->GetSlots(), 9), glm::ivec2(2, 3));

    Click(*core, 2, 3);  // item 9
    ASSERT_EQ(core->GetPickedSlot(), core->GetSlot(2, 3));
    EXPECT_FLOAT_EQ(ItemNumbered(*core, 9)->GetPicture()->GetOpacity(), 0.7f);
    const glm::vec2 from = At(*core, 2, 3);
    Click(*core, 1, 2);  // item 5
    EXPECT_EQ(core->sounds, (Strings{"move_water_pickup", "move_water_putdown", "swipe"}));
    EXPECT_TRUE(core->IsFinished());
    EXPECT_FLOAT_EQ(ItemNumbered(*core, 9)->GetPicture()->GetOpacity(), 1.0f);
    // The cells change at once; the pictures glide.
    EXPECT_EQ(CCastleCore::FindItemCell(core->GetSlots(), 9), glm::ivec2(1, 2));
    EXPECT_EQ(CCastleCore::FindItemCell(core->GetSlots(), 5), glm::ivec2(2, 3));
    core->Update(0.1f);
    const glm::vec2 halfway = ItemNumbered(*core, 9)->GetPosition();
    EXPECT_NEAR(halfway.x, (from.x + At(*core, 1, 2).x) / 2.0f, 1.0f);
    EXPECT_FALSE(core->GetRules()[0]->IsSatisfied()) << "evaluated before the moves ended";

    core->Update(0.1f);
    core->Update(0.01f);
    EXPECT_EQ(ItemNumbered(*core, 9)->GetPosition(), At(*core, 1, 2));
    EXPECT_TRUE(core->GetRules()[0]->IsSatisfied());
    EXPECT_EQ(core->sounds.back(), "castle_complete_clue");
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Won);
    EXPECT_EQ(core->GetPickedSlot(), nullptr);
    EXPECT_TRUE(core->GetRules()[0]->GetTick()->IsVisible());
}

TEST_F(Castle, TheHostTakesTheWinOnlyAfterTheMoves) {
    RegisterMinigameControlFactories();
    LoadLayers(
        "<Layer name=\"minigame_layer\" group=\"minigame_group\" renderOrder=\"20\"><Objects>"
        "<MiniGameLayerObject name=\"minigame\"/></Objects></Layer>");
    auto layer = Core::GetLayer("minigame_layer");
    auto host = layer->GetChildAs<MiniGameLayerObject>("minigame");
    ASSERT_NE(host, nullptr);
    g_Setting().User().MinigamesSeen = {"MGT_Castle"};
    testing::internal::CaptureStdout();
    for (const auto& [command, argument] : std::vector<std::pair<std::string, std::string>>{
             {"SetParentGroup", "puzzles_group"}, {"SetLevel", "9"}, {"InitMinigame", "MGT_Castle"}})
        layer->PostMessage(Message(command, argument));
    testing::internal::GetCapturedStdout();
    auto core = std::dynamic_pointer_cast<CCastleCore>(host->GetCore());
    ASSERT_NE(core, nullptr) << "the host has no castle core";
    EXPECT_EQ(core->GetType(), MGT_Castle);

    host->MouseDown(glm::ivec2(At(*core, 2, 3)), 1);
    host->MouseDown(glm::ivec2(At(*core, 1, 2)), 1);
    ASSERT_TRUE(core->IsFinished());
    int frames = 0;
    while (!host->IsBusy() && frames < 60) {
        layer->Update(1.0f / 60.0f);
        ++frames;
        if (core->GetOutcomeState() == CMiniGameCore::Won) {
            EXPECT_TRUE(core->HasActions()) << "won while the host could take it at once";
        }
    }
    EXPECT_TRUE(host->IsWon());
    EXPECT_FALSE(core->HasActions());
    // 0.2 s of moves, then one frame for the finished moves to leave the runner.
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 15);
}

TEST_F(Castle, SlotKindsRefuseCharactersOrObjects) {
    // (1, 0) takes characters only (item 0), (0, 1) objects only (item 8), the rest both.
    const std::vector<ItemLine> items = {{1, 0, 1, 0}, {0, 8, 0, 1}, {2, 9, 1, 1},  {2, 1, 2, 1},
                                         {2, 2, 0, 2}, {2, 3, 1, 2}, {2, 4, 2, 2},  {2, 5, 0, 3},
                                         {2, 6, 1, 3}, {2, 7, 2, 3}, {2, 10, 1, 4}, {2, 11, 2, 4}};
    WriteLevel(1, items, {{0, 0, 11, 10, -1, 1100, 100}});
    struct Case {
        glm::ivec2 picked, target;
        bool allowed;
    };
    const Case cases[] = {
        {{1, 0}, {2, 1}, true},   // character 0 and character 1: both welcome
        {{2, 1}, {1, 0}, true},   // the same the other way round
        {{1, 0}, {1, 1}, false},  // object 9 cannot enter the characters' slot
        {{0, 1}, {1, 1}, true},   // object 8 and object 9
        {{0, 1}, {2, 1}, false},  // character 1 cannot enter the objects' slot
        {{1, 1}, {2, 1}, true},   // object and character in slots open to both
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.picked.x << ", " << c.picked.y << ") -> (" << c.target.x << ", "
                                        << c.target.y << ")");
        auto core = Open(1);
        const int picked = core->GetSlot(c.picked.x, c.picked.y)->item->number;
        Click(*core, c.picked.x, c.picked.y);
        Click(*core, c.target.x, c.target.y);
        EXPECT_EQ(core->sounds, (c.allowed ? Strings{"move_water_pickup", "move_water_putdown", "swipe"}
                                           : Strings{"move_water_pickup", "move_water_putdown"}));
        EXPECT_EQ(CCastleCore::FindItemCell(core->GetSlots(), picked), c.allowed ? c.target : c.picked);
        if (!c.allowed) {
            // Refused: the first item is still picked, half see-through.
            EXPECT_EQ(core->GetPickedSlot(), core->GetSlot(c.picked.x, c.picked.y));
            EXPECT_FLOAT_EQ(ItemNumbered(*core, picked)->GetPicture()->GetOpacity(), 0.7f);
            EXPECT_FALSE(core->IsFinished());
        }
        // The kinds stay with the slots.
        EXPECT_EQ(core->GetSlot(1, 0)->kind, CastleCharactersOnly);
        EXPECT_EQ(core->GetSlot(0, 1)->kind, CastleObjectsOnly);
    }
}

TEST_F(Castle, PickingPuttingDownAndClicksThatDoNothing) {
    auto core = Open(7);
    // A click on the backdrop with nothing picked, then on the flag of a character.
    core->MouseDown(glm::vec2(60.0f, 720.0f));
    EXPECT_EQ(core->GetPickedSlot(), nullptr);
    Click(*core, 0, 1);
    ASSERT_EQ(core->GetPickedSlot(), core->GetSlot(0, 1));
    // With an item picked, the backdrop changes nothing.
    core->MouseDown(glm::vec2(60.0f, 720.0f));
    EXPECT_EQ(core->GetPickedSlot(), core->GetSlot(0, 1));
    EXPECT_EQ(core->sounds, Strings{"move_water_pickup"});
    // The picked item again: put down.
    Click(*core, 0, 1);
    EXPECT_EQ(core->GetPickedSlot(), nullptr);
    EXPECT_FLOAT_EQ(core->GetSlot(0, 1)->item->GetPicture()->GetOpacity(), 1.0f);
    EXPECT_EQ(core->sounds, (Strings{"move_water_pickup", "move_water_putdown"}));

    // The name flag picks its character too.
    const auto& flag = core->GetSlot(0, 2)->item->GetFlag();
    ASSERT_NE(flag, nullptr);
    core->MouseDown(At(*core, 0, 2) + glm::vec2(-60.0f, 0.9f * 50.0f));
    EXPECT_EQ(core->GetPickedSlot(), core->GetSlot(0, 2));
    core->MouseDown(At(*core, 0, 2));
    core->sounds.clear();

    // During a swap the pointer is ignored: no pick, no hover.
    Click(*core, 1, 1);
    Click(*core, 2, 1);
    ASSERT_TRUE(core->IsFinished());
    core->sounds.clear();
    Click(*core, 1, 3);
    core->MouseMove(At(*core, 1, 3));
    EXPECT_TRUE(core->sounds.empty());
    EXPECT_EQ(core->GetHoveredItem(), nullptr);
    Run(*core, 0.25f);
    EXPECT_FALSE(core->IsFinished());
    Click(*core, 1, 3);
    EXPECT_EQ(core->GetPickedSlot(), core->GetSlot(1, 3));
}

TEST_F(Castle, TheMovedItemsAreDrawnOnTopTheTargetTopmost) {
    auto core = Open(7);
    EXPECT_EQ(DrawingOrder(*core), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    Click(*core, 0, 1);  // 1
    Click(*core, 2, 4);  // 11
    Run(*core, 0.25f);
    EXPECT_EQ(DrawingOrder(*core), (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 11}));
    Click(*core, 1, 0);  // 0
    Click(*core, 0, 1);  // now 11
    Run(*core, 0.25f);
    EXPECT_EQ(DrawingOrder(*core), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 0, 11}));
    core->Draw();
}

TEST_F(Castle, CluesWeighTheSecondRelationOnlyAfterTheFirstAndSoundOnlyOnAChange) {
    auto core = Open(7);  // 1 (0,1), 2 (1,1), 5 (1,2), 6 (2,2), 0 (1,0)
    struct Case {
        int ab, bc, a, b, c;
        bool holds;
    };
    const Case cases[] = {
        {0, 4, 1, 2, 5, true},    // 1 left of 2, 2 above 5
        {0, 4, 1, 2, 6, false},   // 2 is not above 6
        {0, 9, 1, 2, 6, true},    // no such second relation: the first alone
        {0, -1, 1, 2, 6, true},   //
        {1, 4, 1, 2, 5, false},   // the first fails
        {3, 0, 0, 20, -1, true},  // item 20 stands nowhere, at (-1, -1): not in row 0
        {8, 0, 2, 5, -1, true},   //
        {9, 0, 1, 2, -1, false},  // no such first relation
        {-1, 0, 1, 2, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ab << "/" << c.bc << " " << c.a << " " << c.b << " " << c.c);
        CCastleRule rule;
        rule.Init(c.ab, c.bc, c.a, c.b, c.c, false);
        core->sounds.clear();
        core->EvaluateRule(rule);
        EXPECT_EQ(rule.IsSatisfied(), c.holds);
        EXPECT_EQ(core->sounds, c.holds ? Strings{"castle_complete_clue"} : Strings{});
        // Again: no change, no sound.
        core->EvaluateRule(rule);
        EXPECT_EQ(core->sounds.size(), c.holds ? 1u : 0u);
        // From satisfied to not: the other sound.
        if (!c.holds) {
            rule.SetSatisfied(true);
            core->EvaluateRule(rule);
            EXPECT_EQ(core->sounds, Strings{"castle_uncomplete_clue"});
        }
    }
}

TEST_F(Castle, ALevelThatWouldOpenSolvedIsRefusedAndTheBuiltInLevelPlayed) {
    // Every clue holds from the start, or there is none: the level would be won as it opens.
    // It is refused with a line, and the built-in level (whose one clue does not hold) plays.
    struct Case {
        const char* what;
        std::vector<castletest::RuleLine> cards;
    };
    const Case cases[] = {
        {"two clues that hold", {{3, 0, 1, 4, -1, 1100, 100}, {0, 0, 2, 3, -1, 1100, 250}}},
        {"no clue", {}},
    };
    int level = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLevel(level, castletest::ReadingOrder(), c.cards);
        testing::internal::CaptureStdout();
        const CCastleData data(level);
        const std::string log = testing::internal::GetCapturedStdout();
        auto core = Open(level);
        EXPECT_NE(log.find("[fault] Castle level Data//MinigameLevels//Castle_" + std::to_string(level)),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("would open solved; the built-in level is used"), std::string::npos) << log;
        EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
        ASSERT_EQ(core->GetRules().size(), 1u);
        EXPECT_EQ(core->GetRules()[0]->GetA(), 9);
        ++level;
    }

    // One that holds and one that does not: the level plays, its holding clue shown so.
    WriteLevel(4, castletest::ReadingOrder(), {{3, 0, 1, 4, -1, 1100, 100}, {0, 0, 3, 2, -1, 1100, 250}});
    auto open = Open(4);
    EXPECT_EQ(open->GetOutcomeState(), CMiniGameCore::Running);
    EXPECT_EQ(open->sounds, Strings{"castle_complete_clue"});
}

TEST_F(Castle, HoveringCardsShowsTheirSentenceAndHighlightsTheirItems) {
    WriteLevel(5, castletest::ReadingOrder(),
               {{4, 0, 2, 5, -1, 1040, 80},     // Sir Bran directly above Brother Tam (holds)
                {0, 4, 3, 2, 0, 1040, 300},     // 3 left of 2, 2 above item 0 (does not hold)
                {1, 0, 4, 6, -1, 1040, 500}});  // 4 two left of 6 (holds)
    auto core = Open(5);
    const auto& rules = core->GetRules();
    ASSERT_EQ(rules.size(), 3u);
    ASSERT_TRUE(rules[0]->IsSatisfied());
    ASSERT_FALSE(rules[1]->IsSatisfied());

    // A satisfied card keeps its look but still explains itself and lights its items.
    core->MouseMove(OnCard(*rules[0]));
    EXPECT_EQ(core->GetHoveredRule(), rules[0]);
    EXPECT_FALSE(rules[0]->IsHovered());
    EXPECT_FLOAT_EQ(rules[0]->GetHitBox()->GetOpacity(), 0.5f);
    EXPECT_EQ(core->GetRuleLabel()->GetText(), L"Directly above Brother Tam stands Sir Bran. ");
    Run(*core, 0.3f);
    EXPECT_FLOAT_EQ(ItemNumbered(*core, 2)->GetHighlightFrame()->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(ItemNumbered(*core, 2)->GetBaseFrame()->GetOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(ItemNumbered(*core, 7)->GetPicture()->GetOpacity(), 0.5f);

    // One move from that card onto the next: the first lets go, the second takes over, and
    // its third item, item 0, is lit like the others.
    core->MouseMove(OnCard(*rules[1]));
    EXPECT_EQ(core->GetHoveredRule(), rules[1]);
    EXPECT_TRUE(rules[1]->IsHovered());
    EXPECT_FLOAT_EQ(rules[1]->GetIconAB()->GetOpacity(), 0.5f);
    EXPECT_EQ(core->GetRuleLabel()->GetText(),
              L"Directly left of Sir Bran stands Master Orin. Directly above King Aldo stands Sir Bran.");
    Run(*core, 0.3f);
    for (int named : {3, 2, 0}) {
        EXPECT_FLOAT_EQ(ItemNumbered(*core, named)->GetHighlightFrame()->GetOpacity(), 1.0f) << named;
        EXPECT_FLOAT_EQ(ItemNumbered(*core, named)->GetPicture()->GetOpacity(), 1.0f) << named;
    }
    EXPECT_FLOAT_EQ(ItemNumbered(*core, 5)->GetHighlightFrame()->GetOpacity(), 0.0f) << "still lit from the first card";
    EXPECT_FLOAT_EQ(ItemNumbered(*core, 5)->GetPicture()->GetOpacity(), 0.5f);

    // Within the card nothing changes; off the cards everything returns.
    core->MouseMove(OnCard(*rules[1]) + glm::vec2(3.0f, 2.0f));
    EXPECT_EQ(core->GetHoveredRule(), rules[1]);
    core->MouseMove(glm::vec2(60.0f, 720.0f));
    EXPECT_EQ(core->GetHoveredRule(), nullptr);
    EXPECT_FALSE(rules[1]->IsHovered());
    EXPECT_FLOAT_EQ(rules[1]->GetIconAB()->GetOpacity(), 1.0f);
    EXPECT_EQ(core->GetRuleLabel()->GetText(), L"");
    Run(*core, 0.3f);
    for (const auto& item : core->GetItems()) {
        EXPECT_FLOAT_EQ(item->GetPicture()->GetOpacity(), 1.0f) << item->number;
        EXPECT_FLOAT_EQ(item->GetHighlightFrame()->GetOpacity(), 0.0f) << item->number;
    }
}

TEST_F(Castle, TheItemUnderThePointerGrows) {
    auto core = Open(7);
    const auto& king = core->GetSlot(1, 0)->item;
    const auto& queen = core->GetSlot(0, 1)->item;
    EXPECT_FLOAT_EQ(king->GetPicture()->GetScale().x, 0.9f);
    core->MouseMove(At(*core, 1, 0));
    EXPECT_EQ(core->GetHoveredItem(), king);
    Run(*core, 0.25f);
    EXPECT_FLOAT_EQ(king->GetPicture()->GetScale().x, 1.0f);
    EXPECT_FLOAT_EQ(king->GetFlag()->GetScale().x, 1.0f);
    core->MouseMove(At(*core, 0, 1));
    EXPECT_EQ(core->GetHoveredItem(), queen);
    Run(*core, 0.25f);
    EXPECT_FLOAT_EQ(king->GetPicture()->GetScale().x, 0.9f);
    EXPECT_FLOAT_EQ(queen->GetBaseFrame()->GetScale().x, 1.0f);
    core->MouseMove(glm::vec2(60.0f, 720.0f));
    EXPECT_EQ(core->GetHoveredItem(), nullptr);
}

TEST_F(Castle, ACardIsBuiltFromHalfSizeItemsWithoutFlags) {
    struct Case {
        int ab, bc;
        glm::vec2 b, c;
    };
    const Case cases[] = {
        {0, -1, {90, 0}, {}},
        {4, -1, {0, 90}, {}},
        {8, -1, {80, 60}, {}},
        {3, 6, {90, 0}, {90, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ab << "/" << c.bc);
        const int third = c.bc >= 0 ? 10 : -1;
        CCastleRule rule;
        rule.Init(c.ab, c.bc, 1, 9, third, false);
        EXPECT_EQ(rule.GetItemA()->GetPosition(), glm::vec2(0, 0));
        EXPECT_EQ(rule.GetItemB()->GetPosition(), c.b);
        EXPECT_EQ(rule.GetIconAB()->GetPosition(), c.b * 0.5f);
        EXPECT_EQ(rule.GetItemA()->Core::CNode::GetScale(), glm::vec2(0.5f, 0.5f));
        EXPECT_FALSE(rule.GetItemA()->GetFlag()->IsVisible());
        EXPECT_FALSE(rule.GetTick()->IsVisible());
        if (third >= 0) {
            EXPECT_EQ(rule.GetItemC()->GetPosition(), c.c);
            EXPECT_EQ(rule.GetIconBC()->GetPosition(), (c.b + c.c) * 0.5f);
            EXPECT_EQ(rule.GetHitBox()->GetPosition(), c.b);
        } else {
            EXPECT_EQ(rule.GetItemC(), nullptr);
            EXPECT_EQ(rule.GetHitBox()->GetPosition(), c.b * 0.5f);
        }
        // Sized to the card, the hit box takes the pointer over both items of a pair, also on
        // a faded (satisfied) card.
        rule.SetSatisfied(true);
        if (third < 0) {
            EXPECT_TRUE(rule.HitTestPoint(rule.GetItemA()->GetPosition() + glm::vec2(-20.0f, 0.0f)));
            EXPECT_TRUE(rule.HitTestPoint(rule.GetItemB()->GetPosition() + glm::vec2(20.0f, 0.0f)));
        }
        EXPECT_FALSE(rule.HitTestPoint(glm::vec2(-200.0f, -200.0f)));
        EXPECT_TRUE(rule.GetTick()->IsVisible());
        EXPECT_FLOAT_EQ(rule.GetItemB()->GetPicture()->GetOpacity(), 0.5f);
    }
}

}  // namespace castlecore
