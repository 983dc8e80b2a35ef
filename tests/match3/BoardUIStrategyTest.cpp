// The level's start and interface: the hidden Init, the entry animation from the second
// update, the mode selector's conditions and reward, the intro caption with its skip window,
// the music, the mini-map tips, level 5's glow-cursor tutorial; during play the sequences
// panel's chip types and the power-up unlocks. Panels are doubles on "match3_ui"; the object
// templates and texts are small files of the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/ObjectTemplates.h"
#include "match3/CellActionTestSupport.h"
#include "match3/strategies/BoardUIStrategy.h"
#include "media/Emitter.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"
#include "ui/ToolTip.h"

namespace {

using Match::CBoardUIStrategy;

// Adds the "LevelNumber" label as a child and also keeps it as a member, so a test can read the
// text that Init put there without searching the tree.
class MiniMapPanel : public Core::CControl, public IMiniMap {
public:
    MiniMapPanel() : CControl("MiniMap") {
        label = std::make_shared<Core::CText>();
        label->SetName("LevelNumber");
        attach_node(label);
    }
    std::shared_ptr<Core::CText> label;
};

// Logs each call as text, so that both the arguments and the order of calls can be compared at
// once.
class SequencesPanel : public Core::CControl, public ISequencesPanel {
public:
    SequencesPanel() : CControl("Sequences") {}
    void CreateSequences(bool reset) override { log.push_back(std::string("create ") + (reset ? "reset" : "keep")); }
    void OnChipsMatched(Match::CMatchBoard&, int primary, int secondary) override {
        log.push_back("matched " + std::to_string(primary) + " " + std::to_string(secondary));
    }
    // The cast cuts off the fraction: a board frame of 0.01 would read "update 0", whereas the
    // large steps made during Init read "update 10".
    void Update(float dt) override { log.push_back("update " + std::to_string(static_cast<int>(dt))); }
    std::vector<std::string> log;
};

class InventoryPanel : public Core::CControl, public IMatchInventoryPanel {
public:
    InventoryPanel() : CControl("Inventory") {}
    void ResetSlots() override { ++resets; }
    int resets = 0;
};

class PowerUpButton : public IPowerUpButton {
public:
    void Refresh() override { ++refreshes; }
    int refreshes = 0;
};

// Hands out the same button for every type, so refreshes is a total over all types, and asked
// tells which types were requested.
class PowerUpPanel : public Core::CControl, public IPowerUpPanel {
public:
    PowerUpPanel() : CControl("PowerUpPanel") {}
    std::shared_ptr<IPowerUpButton> GetButton(int type) override {
        asked.push_back(type);
        return button;
    }
    std::shared_ptr<PowerUpButton> button = std::make_shared<PowerUpButton>();
    std::vector<int> asked;
};

// Only the big tip has a BonusGoal label. The caption's level_text starts at y 400, which is the
// reference for the tests that check whether the name was lowered.
constexpr const char* kTemplates = R"(<Objects>
  <EmptyNode name="StartLevelText"><Objects>
    <Label name="level_text"><position x="960" y="400"/></Label>
    <EmptyNode name="GoalLine"/>
    <Label name="bonusgoal_text"><position x="960" y="505"/></Label>
  </Objects></EmptyNode>
  <ToolTip name="MinimapTip"><states anchorX="0" anchorY="-60"/><Objects><Label name="Label"/><Label name="BonusGoal"/></Objects></ToolTip>
  <ToolTip name="MinimapTipSmall"><states anchorX="0" anchorY="-46"/><Objects><Label name="Label"/></Objects></ToolTip>
</Objects>)";

// SetUp goes from what is looked up to what looks it up: texts and templates, then layers, then
// panels, then user settings, and the strategy last. Init is left to each test, so a test can
// still change the level, the selector option or the bonus goal before the strategy sees them.
class BoardUITest : public boardtest::CellActionFixture {
protected:
    void SetUp() override {
        CellActionFixture::SetUp();
        std::filesystem::create_directories(dir_ / "data" / "text");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on disk before it is loaded below.
        std::ofstream(dir_ / "data" / "textlist.xml")
            << "<FilesToLoadList><TextList><File>data/text/en.xml</File></TextList></FilesToLoadList>";
        std::ofstream(dir_ / "data" / "text" / "en.xml")
            << R"(<TextDocument><texts><Text ID="UI.LevelName" Text="Level {0}"/>)"
               R"(<Text ID="UI.BonusGoalDescription" Text="Bonus goal: {0}"/></texts></TextDocument>)";
        Core::LoadTextList(dir_.string() + "/");
        std::ofstream(dir_ / "templates.xml") << kTemplates;
        Core::LoadObjectTemplates((dir_ / "templates.xml").string());
        LoadLayers(R"(<Layer name="ModeSelector" group="ModeSelector"><Objects>)"
                   R"(<EmptyNode name="icon"/><Label name="count"/></Objects></Layer>)"
                   R"(<Layer name="GlowCursorTutorial" group="GlowCursorTutorial"><Objects>)"
                   R"(<EmptyNode name="cursor"/></Objects></Layer>)");
        auto ui = Core::GetLayer("match3_ui");
        miniMap = std::make_shared<MiniMapPanel>();
        ui->AttachNode(miniMap);
        auto resources = std::make_shared<Core::CControl>("Resources");
        sequences = std::make_shared<SequencesPanel>();
        // The sequences panel sits one level deeper than the other panels, inside "Resources".
        resources->attach_node(sequences);
        ui->AttachNode(resources);
        inventory = std::make_shared<InventoryPanel>();
        ui->AttachNode(inventory);
        powerUps = std::make_shared<PowerUpPanel>();
        ui->AttachNode(powerUps);

        UserSetting& user = g_Setting().User();
        // On level 1 the mode selector stays away even though its option is on, so by default the
        // intro follows the entry animation directly.
        user.GetCurrentLevel() = 1;
        user.GetShowModeSelector() = true;
        user.GetCustomCursorName() = "OptionsCursor1";
        Match::GetGameField().bonusGoalText.clear();
        // Neighbours in a row or column always differ, so the board starts without a ready line:
        // row 0 reads 1, 2, 3, 4, 5, 1 and row 1 reads 2, 3, 4, 5, 1, 2.
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 27; ++x) Chip(x, y, 1 + (x + y) % 5);
        strategy = Match::MakeBoardUIStrategy();
        board->AddStrategy(strategy);
    }
    void TearDown() override {
        Core::LoadObjectTemplates((dir_ / "missing.xml").string());
        CellActionFixture::TearDown();
    }

    // Init and the first update: still hidden.
    void Begin() {
        strategy->Init(*board, nullptr);
        Frames(1);
    }
    // Board frames of 10 ms covering `seconds` (the board steps its strategies and actions).
    void Frames(int n) {
        for (int i = 0; i < n; ++i) board->Update(0.01f);
    }
    // Adding 0.5 rounds to the nearest frame, since the cast alone would drop a frame whenever the
    // float product fell just below a whole number. 0.47 s gives 47 frames.
    void Seconds(float s) { Frames(static_cast<int>(s * 100.0f + 0.5f)); }
    // Null before the intro starts and again once the caption has been removed from the effects
    // node.
    std::shared_ptr<Core::CNode> Caption() const { return board->GetEffectsNode()->GetChild("StartLevelText"); }
    // Returns "-" when the caption or the label is absent, so a comparison fails with a readable
    // value instead of a null access, and a missing label is told apart from an empty one.
    std::wstring CaptionText(const std::string& name) const {
        auto caption = std::dynamic_pointer_cast<Core::CControl>(Caption());
        auto label = caption ? caption->GetChildAs<Core::CText>(name) : nullptr;
        return label ? label->GetText() : L"-";
    }
    // Entry animation up to the frame in which the intro starts (1.3 s after the entry
    // animation, one action update later).
    void RunToIntro() {
        Begin();
        Frames(1);  // the entry animation starts
        int frames = 0;
        // The limit of 300 frames, 3 s of board time, ends the loop if the intro never starts, for
        // example when the mode selector holds it back.
        while (!strategy->IsIntroStarted() && frames < 300) {
            Frames(1);
            ++frames;
        }
        // A failed ASSERT leaves just this helper and the calling test runs on, so its later
        // checks may fail as well.
        ASSERT_TRUE(strategy->IsIntroStarted());
        // 1.3 s at 10 ms is 130 frames, plus one for the action update; the tolerance absorbs
        // float rounding in the summed steps.
        EXPECT_NEAR(frames, 131, 1);
    }

    std::shared_ptr<CBoardUIStrategy> strategy;
    std::shared_ptr<MiniMapPanel> miniMap;
    std::shared_ptr<SequencesPanel> sequences;
    std::shared_ptr<InventoryPanel> inventory;
    std::shared_ptr<PowerUpPanel> powerUps;
};

// Separates what Init does at once from what waits for the updates: the panels are ready and the
// board is transparent straight away, while the state and the input pause change with the second
// update.
TEST_F(BoardUITest, InitHidesTheLevelAndSetsUpThePanels) {
    strategy->Init(*board, nullptr);
    EXPECT_EQ(board->GetAlpha(), 0.0f);
    EXPECT_EQ(uiProbe->messages, std::vector<std::string>{"HideUI:"});
    EXPECT_EQ(inventory->resets, 1);
    // Init rebuilds the sequences from scratch and then advances them by two long steps, before
    // any board frame has run.
    EXPECT_EQ(sequences->log, (std::vector<std::string>{"create reset", "update 10", "update 10"}));
    EXPECT_EQ(miniMap->label->GetText(), L"Level 1");
    // The first update changes nothing; the second starts the entry animation.
    Frames(1);
    EXPECT_EQ(board->GetState(), Match::GBS_Normal);
    // The chips are still opaque here; until the entry animation starts, the board's own alpha of
    // 0 is what hides them.
    EXPECT_EQ(board->GetCell(3, 3)->chipAlpha, 1.0f);
    Frames(1);
    EXPECT_EQ(board->GetState(), Match::GBS_LevelIntro);
    EXPECT_EQ(board->GetPause(), Match::BPT_Input);
}

// Walks the timeline by checking just before and just after each event. The times in the comments
// count from the frame that started the animation: the zoom sound falls between 0.47 and 0.52 s,
// the fade begins between 0.72 and 0.82 s, the chips come between 0.82 and 0.92 s, and the caption
// appears between 1.28 and 1.33 s.
TEST_F(BoardUITest, TheEntryAnimationDropsTheChipsFadesTheBoardAndStartsTheLevel) {
    UseSounds({"swipe", "zoom", "glowing_gem_fly_together"});
    Match::Cell* locked = board->GetCell(4, 4);
    // A cell locked beforehand is the exception: its chip is not hidden for the drop and keeps
    // alpha 1.
    locked->locked = true;
    Begin();
    Frames(1);
    // The view's free chips vanish and drop in again at 0.9 s.
    EXPECT_EQ(board->GetCell(3, 3)->chipAlpha, 0.0f);
    EXPECT_EQ(locked->chipAlpha, 1.0f);
    Seconds(0.47f);
    EXPECT_EQ(Playing("zoom"), 0);
    Seconds(0.05f);  // 0.52 s
    EXPECT_EQ(Playing("zoom"), 1);
    Seconds(0.2f);  // 0.72 s
    EXPECT_EQ(board->GetAlpha(), 0.0f);
    EXPECT_EQ(Playing("swipe"), 0);
    Seconds(0.1f);  // 0.82 s: the board fades in
    EXPECT_GT(board->GetAlpha(), 0.0f);
    // The cell is free during the fade and locked once its chip is dropping, so this pair of
    // checks also dates the start of the drop.
    EXPECT_FALSE(board->GetCell(3, 3)->locked);
    Seconds(0.1f);  // 0.92 s: the chips come
    EXPECT_EQ(Playing("swipe"), 1);
    EXPECT_TRUE(board->GetCell(3, 3)->locked);
    Seconds(0.36f);  // 1.28 s
    EXPECT_EQ(Caption(), nullptr);
    Seconds(0.05f);  // 1.33 s: the level starts, no selector on level 1
    EXPECT_NE(Caption(), nullptr);
    EXPECT_EQ(CaptionText("level_text"), L"Level 1");
    EXPECT_EQ(uiProbe->messages.back(), "ShowUI:");
    EXPECT_EQ(Playing("glowing_gem_fly_together"), 1);
}

// Follows an intro that nobody skips. Music and skip window open together between 0.45 and 0.55 s;
// the window closes between 4.45 and 4.55 s as the caption leaves, and by 5.1 s the board is back
// in play.
TEST_F(BoardUITest, TheIntroStartsTheMusicHalfASecondInAndEndsInPlay) {
    UseSounds({"Track_1", "Track_2", "Track_3", "Track_4", "Track_5", "Track_6", "Track_7"});
    RunToIntro();
    EXPECT_EQ(g_GameSound().GetCurrentPlaylistTrack(), "");
    Seconds(0.45f);
    EXPECT_FALSE(strategy->IsIntroSkippable());
    EXPECT_EQ(g_GameSound().GetCurrentPlaylistTrack(), "");
    Seconds(0.1f);
    EXPECT_TRUE(strategy->IsIntroSkippable());
    // A match at position 0 is a prefix test, because any of the registered tracks may be the one
    // that plays first.
    EXPECT_EQ(g_GameSound().GetCurrentPlaylistTrack().rfind("Track_", 0), 0u);
    EXPECT_EQ(Caption()->GetPosition(), glm::vec2(0.0f, 0.0f));
    Seconds(3.9f);  // 4.45 s
    EXPECT_EQ(board->GetState(), Match::GBS_LevelIntro);
    Seconds(0.1f);  // the caption leaves
    EXPECT_FALSE(strategy->IsIntroSkippable());
    // The tutorial layer hears twice at the end: it is unpaused when the caption starts to leave,
    // and asked to create a tutorial once play has begun.
    EXPECT_EQ(tutorials->messages.back(), "SetPaused:false");
    Seconds(0.55f);
    EXPECT_EQ(Caption(), nullptr);
    EXPECT_EQ(board->GetState(), Match::GBS_Normal);
    EXPECT_EQ(board->GetPause(), Match::BPT_None);
    EXPECT_EQ(tutorials->messages.back(), "TryCreate:");
}

// Sends the same press in three phases: while the caption slides in, inside the skip window, and
// during play. The second alone has an effect.
TEST_F(BoardUITest, APressSkipsTheIntroOnlyWhileTheMusicPlays) {
    RunToIntro();
    Seconds(0.2f);
    board->SetBoardValue(Match::BVT_BoardMouseDown, 0, 0.0f, {10, 10});
    EXPECT_NE(strategy->GetStartCaption(), nullptr) << "skipped while sliding in";
    Seconds(0.8f);  // 1.0 s
    board->SetBoardValue(Match::BVT_BoardMouseDown, 0, 0.0f, {10, 10});
    // The strategy lets go of its caption at the press itself; the node's removal from the effects
    // node is checked 0.55 s later.
    EXPECT_EQ(strategy->GetStartCaption(), nullptr);
    EXPECT_FALSE(strategy->IsIntroSkippable());
    Seconds(0.55f);
    EXPECT_EQ(Caption(), nullptr);
    EXPECT_EQ(board->GetState(), Match::GBS_Normal);
    // Presses in play do nothing here.
    board->SetBoardValue(Match::BVT_BoardMouseDown, 0, 0.0f, {10, 10});
    // Waits beyond the point where the unskipped intro would have ended: 1.0 + 0.55 + 5.0 s is
    // 6.55 s, against about 5.1 s. A leftover timer or a restarted intro would show up in the
    // state.
    Seconds(5.0f);
    EXPECT_EQ(board->GetState(), Match::GBS_Normal);
}

TEST_F(BoardUITest, WithoutABonusGoalTheCaptionLowersTheNameAndTheTipIsSmall) {
    RunToIntro();
    auto caption = std::dynamic_pointer_cast<Core::CControl>(Caption());
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->GetChild("GoalLine")->IsVisible());
    EXPECT_FALSE(caption->GetChild("bonusgoal_text")->IsVisible());
    // The template's y of 400 plus 60: the name moves down into the space that the hidden goal
    // line and text leave free.
    EXPECT_EQ(caption->GetChild("level_text")->GetPosition(), glm::vec2(960.0f, 460.0f));
    EXPECT_NE(miniMap->GetChild("MinimapTipSmall"), nullptr);
    EXPECT_EQ(miniMap->GetChild("MinimapTip"), nullptr);
}

TEST_F(BoardUITest, ABonusGoalShowsUnderTheNameAndInTheBigTip) {
    Match::GetGameField().bonusGoalText = L"find the three keys";
    // A restart: the tips of the run before are removed first.
    auto stale = std::make_shared<Core::CNode>("MinimapTipSmall");
    // Carries the name of the tip that this run does not create, so its absence later proves the
    // removal and not a replacement.
    miniMap->attach_node(stale);
    RunToIntro();
    auto caption = std::dynamic_pointer_cast<Core::CControl>(Caption());
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->GetChild("GoalLine")->IsVisible());
    EXPECT_EQ(CaptionText("bonusgoal_text"), L"Bonus goal: find the three keys");
    EXPECT_EQ(caption->GetChild("level_text")->GetPosition(), glm::vec2(960.0f, 400.0f));
    EXPECT_EQ(miniMap->GetChild("MinimapTipSmall"), nullptr);
    auto tip = std::dynamic_pointer_cast<Core::CToolTip>(miniMap->GetChild("MinimapTip"));
    ASSERT_NE(tip, nullptr);
    // The labels are read through the tip's panel, not as direct children of the tip.
    EXPECT_EQ(tip->GetPanel()->GetChildAs<Core::CText>("Label")->GetText(), L"Level 1");
    EXPECT_EQ(tip->GetPanel()->GetChildAs<Core::CText>("BonusGoal")->GetText(), L"Bonus goal: find the three keys");
}

// Each case drives its own strategy directly, without adding it to the board or calling the
// board's Update, so the fixture's strategy stays idle. The selector needs both level 3 or higher
// and the option: level 2 with the option and level 3 without it go straight to the intro.
TEST_F(BoardUITest, TheModeSelectorHoldsTheIntroFromLevelThreeWithTheOption) {
    struct Case {
        int level;
        bool option;
        bool selector;
    };
    const Case cases[] = {{1, true, false}, {2, true, false}, {3, false, false}, {3, true, true}, {9, true, true}};
    for (const Case& c : cases) {
        // Leftovers would mislead the next case: an old transition could pass for a new selector,
        // and the effects node is emptied below for the same reason.
        g_Transitions.clear();
        g_Setting().User().GetCurrentLevel() = c.level;
        g_Setting().User().GetShowModeSelector() = c.option;
        auto fresh = Match::MakeBoardUIStrategy();
        board->GetEffectsNode()->RemoveAllChildren();
        fresh->Init(*board, nullptr);
        for (int i = 0; i < 2; ++i) fresh->Update(*board, 0.01f);
        // Together with the two updates above this makes 134 frames: one hidden, one that starts
        // the entry animation, and 132 to cover the 131 expected before the intro.
        for (int i = 0; i < 132; ++i) fresh->Update(*board, 0.01f);
        // The emptiness check comes first because back() on an empty list is undefined.
        EXPECT_EQ(!g_Transitions.empty() && g_Transitions.back()->to == "ModeSelector", c.selector) << c.level;
        EXPECT_EQ(fresh->IsIntroStarted(), !c.selector) << c.level;
    }
    // The offer: one of the three resources and min(3 x 9 + 50, 300) + 0..9.
    const Match::GameField& field = Match::GetGameField();
    // The field holds the offer of the last case, level 9: 3 x 9 + 50 is 77, below the cap of 300,
    // so the random 0 to 9 gives 77 to 86.
    EXPECT_GE(field.levelRewardResource, 0);
    EXPECT_LE(field.levelRewardResource, 2);
    EXPECT_GE(field.levelRewardAmount, 77);
    EXPECT_LE(field.levelRewardAmount, 86);
    auto count = Core::GetLayer("ModeSelector")->GetChildAs<Core::CText>("count");
    EXPECT_EQ(count->GetText(), std::to_wstring(field.levelRewardAmount));
}

TEST_F(BoardUITest, TheSelectorsStartBeginsTheIntroOnce) {
    g_Setting().User().GetCurrentLevel() = 3;
    Begin();
    // Past the 1.33 s at which level 1 would show its caption; here the strategy is waiting for
    // the selector's answer.
    Seconds(1.4f);
    EXPECT_FALSE(strategy->IsIntroStarted());
    EXPECT_EQ(Caption(), nullptr);
    // Both requests arrive before the next frame, as with a double click. The second must not add
    // another caption or restart the sequence.
    board->SetBoardValue(Match::BVT_StartLevelIntroAnim, 0, 0.0f, {0, 0});
    board->SetBoardValue(Match::BVT_StartLevelIntroAnim, 0, 0.0f, {0, 0});
    Frames(1);
    EXPECT_TRUE(strategy->IsIntroStarted());
    // One caption only, and the intro still ends in play.
    EXPECT_EQ(board->GetEffectsNode()->GetChildren().size(), 1u);
    Seconds(5.1f);
    EXPECT_EQ(board->GetEffectsNode()->GetChildren().size(), 0u);
    EXPECT_EQ(board->GetState(), Match::GBS_Normal);
}

TEST_F(BoardUITest, LevelFiveEndsInTheGlowCursorTutorial) {
    g_Setting().User().GetCurrentLevel() = 5;
    // With the option on, level 5 would wait for the selector and RunToIntro would hit its frame
    // limit.
    g_Setting().User().GetShowModeSelector() = false;
    RunToIntro();
    // Drops whatever was recorded so far, so the transition checked below stems from the end of
    // the intro.
    g_Transitions.clear();
    Seconds(5.1f);
    ASSERT_FALSE(g_Transitions.empty());
    EXPECT_EQ(g_Transitions.back()->to, "GlowCursorTutorial");
    // The board waits for the tutorial's click.
    EXPECT_EQ(board->GetState(), Match::GBS_LevelIntro);
    auto cursor = Core::GetLayer("GlowCursorTutorial")->GetChild("cursor");
    ASSERT_EQ(cursor->GetChildren().size(), 3u);
    // The two glows first, the pointer last (drawn over them).
    EXPECT_NE(std::dynamic_pointer_cast<CEmitter>(cursor->GetChildren()[0]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<CEmitter>(cursor->GetChildren()[1]), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<CEmitter>(cursor->GetChildren()[2]), nullptr);
}

// The primary type is that of the cell at the swap's position and the secondary is the other type
// in the match, or -1 if there is none. In the second case the list begins with type 2, but (3, 3)
// holds type 4, so the result is 4 and then 2.
TEST_F(BoardUITest, ASwapsMatchGivesTheSequencesItsPrimaryAndSecondaryType) {
    struct Case {
        std::vector<glm::ivec2> cells;
        std::vector<int> types;
        glm::ivec2 pos;
        std::string expected;
    };
    const Case cases[] = {
        {{{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {1, 1, 1, 1}, {2, 1}, "matched 1 -1"},            // a line of one kind
        {{{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}}, {2, 2, 4, 4, 4}, {3, 3}, "matched 4 2"},  // the swap's type first
        {{{1, 1}, {1, 2}, {1, 3}}, {5, 5, 5}, {9, 9}, "matched 5 -1"},  // pos outside: the first cell
    };
    for (const Case& c : cases) {
        sequences->log.clear();
        Match::CellList cells;
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            Match::Cell* cell = board->GetCell(c.cells[i].x, c.cells[i].y);
            cell->chipType = c.types[i];
            cells.push_back(cell);
        }
        // The same cells are sent first as a settle and then as a swap. The single expected line
        // shows that the settle was ignored.
        strategy->OnMatch(*board, Match::RF_Settle, c.pos, cells);
        strategy->OnMatch(*board, Match::RF_Swap, c.pos, cells);
        EXPECT_EQ(sequences->log, std::vector<std::string>{c.expected});
    }
}

// The cases run in order on one list, and the last builds on the first: id 1 goes from -1 to -2
// and must then stay there. Refreshes is a running total, so its constant 1 means that no later
// case rebuilt a button.
TEST_F(BoardUITest, UnlockingAPowerUp) {
    auto& charges = g_Setting().User().Lists[IdList::PowerUpCharges];
    // The position in the list is the power-up's id, so id 3 starts at 250 and id 4 at -2.
    charges = {0, -1, 0, 250, -2, -1, 0, 0};
    struct Case {
        int id;
        int charge;
        int refreshes;
    };
    const Case cases[] = {
        {1, -2, 1},                // locked: unlocked, its button rebuilt
        {3, 1000, 1},              // unlocked: filled
        {2, 1000, 1}, {4, -2, 1},  // any other negative: nothing
        {1, -2, 1},                // the one just unlocked stays so until it is bought
    };
    for (const Case& c : cases) {
        board->SetBoardValue(Match::BVT_UnlockPowerUp, c.id, 0.0f, {0, 0});
        EXPECT_EQ(charges[static_cast<std::size_t>(c.id)], c.charge) << c.id;
        EXPECT_EQ(powerUps->button->refreshes, c.refreshes) << c.id;
    }
    // Just the newly unlocked type was looked up; filling charges does not touch the panel.
    EXPECT_EQ(powerUps->asked, std::vector<int>{1});
    // A number outside the list names no power-up.
    const auto before = charges;
    // The list has eight entries, so 8 is the first number past the end and -1 the first below the
    // start. The copy taken before shows that neither changed an entry.
    board->SetBoardValue(Match::BVT_UnlockPowerUp, 8, 0.0f, {0, 0});
    board->SetBoardValue(Match::BVT_UnlockPowerUp, -1, 0.0f, {0, 0});
    EXPECT_EQ(charges, before);
}

}  // namespace
