// The bonus goal: how a map's value names a goal, its description, what reaches each goal
// and after how long, completing once, the hidden area's announcement, and the tick on the
// mini-map's tip.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/LayerList.h"
#include "core/ObjectTemplates.h"
#include "match3/BoardTestSupport.h"
#include "match3/PanelTestSupport.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/strategies/BonusGoalStrategy.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"
#include "ui/ToolTip.h"

namespace {

using Match::CBonusGoalStrategy;

// Being a control lets it hold the tip as a child, and being an IMiniMap lets code that looks for
// the mini-map's interface accept it. It overrides nothing.
class MiniMapWithTip : public Core::CControl, public IMiniMap {
public:
    MiniMapWithTip() : CControl("MiniMap") {}
};

// These tests change state that belongs to the whole process: the working directory, the user's
// settings, the game database, the object templates and the shared game field. SetUp keeps copies
// of the first three and TearDown puts them back, so a new test that alters other shared state has
// to restore it itself.
class BonusGoalTest : public boardtest::BoardFixture {
public:  // the cases' functions take the fixture
    void SetUp() override {
        BoardFixture::SetUp();
        oldDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        std::filesystem::create_directories(dir_ / "data" / "text");
        // The stream is a temporary, so the file is closed and complete at the end of the
        // statement, before LoadTextList reads it below.
        std::ofstream(dir_ / "data" / "textlist.xml")
            << "<FilesToLoadList><TextList><File>data/text/en.xml</File></TextList></FilesToLoadList>";
        // "BonusGoal.Sand" fills the {0} of "BonusGoal.Clear", while the {0} of "BonusGoal.Jump"
        // takes the target number. There is no text for "BonusGoal.Sand_3"; the description test
        // relies on that gap.
        std::ofstream(dir_ / "data" / "text" / "en.xml")
            << R"(<TextDocument><texts>)"
               R"(<Text ID="BonusGoal.Clear" Text="Clear the {0}"/><Text ID="BonusGoal.Sand" Text="sand"/>)"
               R"(<Text ID="BonusGoal.Jump" Text="Jump {0} times"/><Text ID="BonusGoal.ExploreMap" Text="Explore"/>)"
               R"(<Text ID="BonusGoal.Cascade5" Text="Cascade"/>)"
               R"(</texts></TextDocument>)";
        Core::LoadTextList(dir_.string() + "/");
        paneltest::MakeAtlas(dir_, "art/match3/ui/match3_ui_atlas.xml",
                             R"(<sprite n="CheckMark.png" x="0" y="0" w="40" h="40"/>
)");
        // The tip's "BonusGoal" label is the line that completion dims, and "HiddenAreaFound" is
        // an empty node, enough for the banner to be counted among the board's effects.
        Core::LoadObjectTemplates(Write("anims.xml", R"(<Objects>
  <EmptyNode name="HiddenAreaFound"/><EmptyNode name="BonusGoalComplete"/>
  <ToolTip name="MinimapTip"><states anchorX="0" anchorY="-60"/><Objects><Label name="Label"/><Label name="BonusGoal"/></Objects></ToolTip>
</Objects>)"));
        miniMap = std::make_shared<MiniMapWithTip>();
        Core::GetLayer("match3_ui")->AttachNode(miniMap);
        // The cast gives null if the template did not build a tool tip, hence the assertion before
        // the tip is used.
        tip = std::dynamic_pointer_cast<Core::CToolTip>(CreateXmlAnim("MinimapTip"));
        ASSERT_NE(tip, nullptr);
        tip->SetName("MinimapTip");
        miniMap->attach_node(tip);
        // Taken by value, before a test body can lock power-ups or refill the database.
        oldUser_ = g_Setting().User();
        oldDatabase_ = g_GameDatabase();
        // The game field is shared between tests. The leftover text shows whether a goal really
        // writes its own, and the flag must start false because Completed() reads nothing else.
        Match::GetGameField().bonusGoalText = L"old";
        Match::GetGameField().bonusGoalCompleted = false;
    }
    // The strategy is released and the working directory restored before the base fixture takes
    // down what it set up.
    void TearDown() override {
        goal.reset();
        g_Setting().User() = oldUser_;
        g_GameDatabase() = oldDatabase_;
        Core::LoadObjectTemplates("");
        std::filesystem::current_path(oldDir_);
        BoardFixture::TearDown();
    }
    // A fresh strategy with the value (as the map's "BonusGoal"); sand on the first cells.
    void Start(const std::string& value, int sandCells = 0) {
        // The sand lies along row 0 from x = 0 and must be there before CountTiles runs, or it
        // would be missing from the goal's count.
        for (int x = 0; x < sandCells; ++x) board->GetCell(x, 0)->tileType = Match::TT_Sand;
        goal = Match::MakeBonusGoalStrategy();
        board->AddStrategy(goal);
        goal->SetGoal(*board, value);
        goal->CountTiles(*board);
    }
    // Drives the strategy alone, without updating the board. The small tolerance absorbs rounding
    // in the summed time: 0.2 s at 0.05 s a step gives four updates, not a fifth when the sum
    // lands just under 0.2.
    void Step(float seconds, float dt = 0.05f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) goal->Update(*board, dt);
    }
    // Goes through the board, not straight to the strategy, so the tests also cover delivery to a
    // strategy added with AddStrategy.
    void Send(int type, int id = 0, float value = 0.0f, glm::ivec2 pos = {0, 0}) {
        board->SetBoardValue(type, id, value, pos);
    }
    bool Completed() const { return Match::GetGameField().bonusGoalCompleted; }
    // Completes exactly after the delay: not 0.1 s before, yes 0.1 s after.
    void ExpectCompletionAfter(float delay) {
        // Being reached and being completed are separate: the first holds as soon as the last
        // value arrives, the second after the delay. For a delay of 1.0, the flag must still be
        // false after 0.9 s and true after 1.1 s.
        EXPECT_TRUE(goal->IsReached());
        if (delay > 0.1f) Step(delay - 0.1f);
        EXPECT_FALSE(Completed()) << "too early";
        Step(0.2f);
        EXPECT_TRUE(Completed()) << "not after " << delay;
    }

    std::shared_ptr<CBonusGoalStrategy> goal;
    std::shared_ptr<MiniMapWithTip> miniMap;
    std::shared_ptr<Core::CToolTip> tip;
    std::filesystem::path oldDir_;
    UserSetting oldUser_;
    GameDatabase oldDatabase_;
};

// A valid "_number" suffix becomes the target and is cut from the base name: "Jump_3" gives goal
// 5, target 3 and "Jump". ClearSand may come without a number and then has target 0; Jump,
// Sequences and Resources may not. The largest int, 2147483647, is accepted and one more is
// refused.
TEST_F(BonusGoalTest, TheValueNamesTheGoalAndItsTarget) {
    struct Case {
        const char* value;
        int goal, target;
        const char* base;
    };
    for (const Case& c : std::vector<Case>{{"ClearSand", 1, 0, "ClearSand"},
                                           {"ClearSand_3", 1, 3, "ClearSand"},
                                           {"ClearGrass", 2, 0, "ClearGrass"},
                                           {"ClearDirt", 3, 0, "ClearDirt"},
                                           {"ExploreMap", 4, 0, "ExploreMap"},
                                           {"Jump_3", 5, 3, "Jump"},
                                           {"Sequences_2", 6, 2, "Sequences"},
                                           {"Resources_100", 7, 100, "Resources"},
                                           {"FindHiddenArea", 8, 0, "FindHiddenArea"},
                                           {"UseEveryPowerup", 9, 0, "UseEveryPowerup"},
                                           {"Cascade5", 10, 0, "Cascade5"},
                                           {"3SequencesInRow", 11, 0, "3SequencesInRow"},
                                           {"FindAllHiddenItems", 12, 0, "FindAllHiddenItems"},
                                           // Goals that need a target without one, text after
                                           // the name without "_", and unknown names: none.
                                           {"Jump", 0, 0, "Jump"},
                                           {"Resources_", 0, 0, "Resources_"},
                                           {"Sequences_x", 0, 0, "Sequences_x"},
                                           {"ExploreMapNow", 0, 0, "ExploreMapNow"},
                                           {"Bogus", 0, 0, "Bogus"},
                                           // Targets that an int cannot hold, or 0: none.
                                           {"Resources_99999999999999999999", 0, 0, ""},
                                           {"Jump_2147483648", 0, 0, ""},
                                           {"Jump_0", 0, 0, ""},
                                           {"Jump_2147483647", 5, 2147483647, "Jump"},
                                           {"", 0, 0, ""}}) {
        const Match::ParsedBonusGoal parsed = CBonusGoalStrategy::Parse(c.value);
        EXPECT_EQ(parsed.goal, c.goal) << c.value;
        EXPECT_EQ(parsed.target, c.target) << c.value;
        // The base name matters for a recognized goal only, so the names in the refused rows are
        // not compared.
        if (c.goal) {
            EXPECT_EQ(parsed.baseName, c.base) << c.value;
        }
    }
}

TEST_F(BonusGoalTest, TheDescriptionComesFromTheGoalsTexts) {
    struct Case {
        const char* value;
        const wchar_t* text;
        int goal;
    };
    // The -1 at index 3 locks that type. With a power-up locked, "UseEveryPowerup" cannot be asked
    // of the player, and the table below expects it to turn into goal 4, ExploreMap, with that
    // goal's text.
    g_Setting().User().Lists[IdList::PowerUpCharges] = {0, 0, 0, -1, 0, 0, 0, 0};  // one locked
    g_GameDatabase().PowerUps.clear();
    for (int type = 0; type <= 7; ++type) {
        PowerUpInfo info;
        info.Type = type;
        g_GameDatabase().PowerUps.push_back(info);
    }
    // "ClearSand_3" shows what a missing text looks like: the lookup yields the key itself in
    // capitals, which then lands in the {0}.
    for (const Case& c : std::vector<Case>{{"ClearSand", L"Clear the sand", 1},
                                           {"ClearSand_3", L"Clear the BONUSGOAL.SAND_3", 1},
                                           {"Jump_2", L"Jump 2 times", 5},
                                           {"UseEveryPowerup", L"Explore", 4},
                                           {"Cascade5", L"Cascade", 10}}) {
        Start(c.value);
        EXPECT_EQ(Match::GetGameField().bonusGoalText, c.text) << c.value;
        EXPECT_EQ(goal->GetGoal(), c.goal) << c.value;
    }
    EXPECT_TRUE(board->levelDesignErrorText.empty());
    // The last case left "Cascade" here. Emptying it first means the check below proves that a
    // refused value writes no description.
    Match::GetGameField().bonusGoalText.clear();
    Start("Jumpy");
    EXPECT_EQ(goal->GetGoal(), 0);
    EXPECT_TRUE(Match::GetGameField().bonusGoalText.empty());
    EXPECT_EQ(board->levelDesignErrorText, L"Bonus goal is not recognized:\nJumpy\n");
    // Cleared so that the next exact comparison sees the second message alone. A number out of
    // range has its own wording, apart from an unknown name.
    board->levelDesignErrorText.clear();
    Start("Resources_99999999999999999999");
    EXPECT_EQ(goal->GetGoal(), 0);
    EXPECT_TRUE(Match::GetGameField().bonusGoalText.empty());
    EXPECT_EQ(board->levelDesignErrorText,
              L"Bonus goal number is out of range (1 to 2147483647):\nResources_99999999999999999999\n");
}

TEST_F(BonusGoalTest, EachGoalIsReachedByItsValuesAndCompletesAfterItsDelay) {
    struct Case {
        const char* value;
        std::function<void(BonusGoalTest&)> play;
        float delay;
    };
    using T = BonusGoalTest;
    const std::vector<Case> cases = {
        {"ClearSand",
         [](T& t) {
             // One value for each of the three sand cells that Start lays; the 4.0 names the tile
             // kind, sand.
             for (int i = 0; i < 3; ++i) t.Send(Match::BVT_TileGet, 1, 4.0f);
         },
         1.0f},
        {"Jump_2",
         [](T& t) {
             t.Send(Match::BVT_FlyStart);
             t.Send(Match::BVT_FlyStart);
         },
         2.0f},
        {"ExploreMap", [](T& t) { t.Send(Match::BVT_WholeMapSeen); }, 0.5f},
        {"FindAllHiddenItems", [](T& t) { t.Send(Match::BVT_AllItemsFound); }, 5.0f},
        {"Sequences_2",
         [](T& t) {
             // The broken sequence in between does not undo the first: this goal counts completed
             // sequences in total.
             t.Send(Match::BVT_SequenceComplete);
             t.Send(Match::BVT_SequenceBroken);
             t.Send(Match::BVT_SequenceComplete);
         },
         3.0f},
        {"3SequencesInRow",
         [](T& t) {
             // Here a break starts the count again: two, a break, then two more make a run of two,
             // so the goal waits for one more.
             t.Send(Match::BVT_SequenceComplete);
             t.Send(Match::BVT_SequenceComplete);
             t.Send(Match::BVT_SequenceBroken);
             t.Send(Match::BVT_SequenceComplete);
             t.Send(Match::BVT_SequenceComplete);
             EXPECT_FALSE(t.goal->IsReached());
             t.Send(Match::BVT_SequenceComplete);
         },
         3.0f},
        {"UseEveryPowerup",
         [](T& t) {
             // Type 2 comes twice but counts once, leaving 7 unused. Type 0 is never sent, and the
             // goal is reached without it.
             for (int type : {1, 2, 2, 3, 4, 5, 6}) t.Send(Match::BVT_PowerUpUsed, type);
             EXPECT_FALSE(t.goal->IsReached());
             t.Send(Match::BVT_PowerUpUsed, 7);
         },
         2.0f},
        {"Cascade5", [](T& t) { t.Send(Match::BVT_BigCascade); }, 0.2f},
    };
    // A locked power-up would turn "UseEveryPowerup" into ExploreMap, as the description test
    // shows, and its case here would fail.
    g_GameDatabase().PowerUps.clear();  // every power-up unlocked
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        NewBoard();
        // Otherwise the completion of the previous case could pass for this one's and trip the
        // "too early" check.
        Match::GetGameField().bonusGoalCompleted = false;
        Start(c.value, 3);
        c.play(*this);
        ExpectCompletionAfter(c.delay);
    }
}

TEST_F(BonusGoalTest, OnlyTheGoalsOwnTileKindCountsAndTheGoalCompletesOnce) {
    Start("ClearSand", 2);
    board->GetCell(5, 0)->tileType = Match::TT_Grass;
    // Counting adds to the earlier result instead of replacing it: two sand cells counted twice
    // make 4, so four sand values are needed below.
    goal->CountTiles(*board);  // counted again: 4 sand, 1 grass
    EXPECT_EQ(goal->GetTilesLeft(Match::TT_Sand), 4);
    Send(Match::BVT_TileGet, 1, 3.0f);  // grass
    for (int i = 0; i < 3; ++i) Send(Match::BVT_TileGet, 1, 4.0f);
    EXPECT_FALSE(goal->IsReached());
    Send(Match::BVT_TileGet, 1, 4.0f);
    ExpectCompletionAfter(1.0f);
    // The check mark on the mini-map's tip, the goal line dimmed; the banner needs a board on
    // the match layer, which this test has not.
    const auto& panel = tip->GetPanel();
    ASSERT_NE(panel->GetChild("CheckMark"), nullptr);
    EXPECT_EQ(panel->GetChild("CheckMark")->GetPosition(), glm::vec2(250.0f, -50.0f));
    EXPECT_FLOAT_EQ(panel->GetChild("BonusGoal")->GetOpacity(), 0.5f);
    // Another sand tile after completion, with more than the 1 s delay to follow, must not add a
    // second check mark.
    Send(Match::BVT_TileGet, 1, 4.0f);
    Step(2.0f);
    int checks = 0;
    for (const auto& child : panel->GetChildren()) checks += child->GetName() == "CheckMark";
    EXPECT_EQ(checks, 1);
}

// The values are changes that add up per kind: kind 2 gets 99 and then 1, which makes 100. The
// surplus of kind 0, at 120, does not make up for the missing unit. No Step is needed, since the
// goal completes while the last value is handled.
TEST_F(BonusGoalTest, ResourcesCompleteAtOnceWhenEveryKindReachesTheTarget) {
    Start("Resources_100");
    Send(Match::BVT_ResourcesChanged, 0, 120.0f);
    Send(Match::BVT_ResourcesChanged, 1, 100.0f);
    Send(Match::BVT_ResourcesChanged, 2, 99.0f);
    EXPECT_FALSE(goal->IsReached());
    EXPECT_FALSE(Completed());
    Send(Match::BVT_ResourcesChanged, 2, 1.0f);
    EXPECT_TRUE(Completed());
}

TEST_F(BonusGoalTest, AHiddenAreaIsAnnouncedOnceByTheCameraOrAFlight) {
    // 99 hidden cells in view: nothing; the hundredth: announced, and the goal follows 3 s on.
    board->SetViewWindow(0, 0, 19, 9);
    // Fills rows 0 to 3 and the first 19 cells of row 4, all inside the 20 by 10 view.
    for (int i = 0; i < 99; ++i) board->GetCell(i % 20, i / 20)->areaIndex = -2;
    Start("FindHiddenArea");
    Send(Match::BVT_CameraStopped);
    EXPECT_FALSE(goal->IsHiddenAreaAnnounced());
    // The far corner of the view makes the hundredth cell, so this also checks that the window's
    // last column and row are included.
    board->GetCell(19, 9)->areaIndex = -2;
    Send(Match::BVT_CameraStopped);
    EXPECT_TRUE(goal->IsHiddenAreaAnnounced());
    ASSERT_EQ(board->GetEffectsNode()->GetChildren().size(), 1u);
    ExpectCompletionAfter(3.0f);
    // The area is already announced, so this must not bring up a second banner; the effects node
    // has to be empty afterwards.
    Send(Match::BVT_HiddenAreaReached);
    Step(2.0f);
    EXPECT_TRUE(board->GetEffectsNode()->GetChildren().empty());  // the banner has gone
    // A flight to a hidden area announces it at once, whatever the goal.
    NewBoard();
    Start("Cascade5");
    Send(Match::BVT_HiddenAreaReached);
    EXPECT_TRUE(goal->IsHiddenAreaAnnounced());
    // Announcing the area counts towards FindHiddenArea, not towards the Cascade5 goal running
    // here.
    EXPECT_FALSE(goal->IsReached());
}

// Either half alone is not enough: the map item with one of two obstacles open, or both obstacles
// without the item, leaves the goal unreached. By this way it completes after 1 s, against 0.5 s
// when the whole map has been seen.
TEST_F(BonusGoalTest, TheMapItemAndEveryObstacleOpenReachExploreMapInEitherOrder) {
    for (bool itemFirst : {true, false}) {
        SCOPED_TRACE(itemFirst ? "item first" : "obstacles first");
        NewBoard();
        Match::GetGameField().bonusGoalCompleted = false;
        auto& obstacles = Match::GetGameField().obstacles;
        // The obstacles live in the shared game field, so those of the previous round, already
        // open, have to go first.
        obstacles.clear();
        obstacles[1] = std::make_shared<ObstacleUnlockingData>();
        obstacles[2] = std::make_shared<ObstacleUnlockingData>();
        board->GetCell(3, 3)->hiddenItem = CBonusGoalStrategy::kMapItem;
        Start("ExploreMap");
        auto item = [&] { Send(Match::BVT_ItemFound, CBonusGoalStrategy::kMapItem, 1.0f, {3, 3}); };
        auto open = [&](int id) {
            // The flag is set before the value is sent, so that a strategy handling the event
            // finds the obstacle already open.
            obstacles[id]->opened = true;
            Send(Match::BVT_AreaOpened, id);
        };
        if (itemFirst) {
            item();
            open(1);
            EXPECT_FALSE(goal->IsReached());
            open(2);
        } else {
            open(1);
            open(2);
            EXPECT_FALSE(goal->IsReached());
            item();
        }
        ExpectCompletionAfter(1.0f);
    }
}

}  // namespace
