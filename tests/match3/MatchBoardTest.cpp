// The board: its states and pauses, the refresh latch and the end of a cascade, the view
// windows, cell lookups by pixel, selection and swaps, exploring, the debug counter, hover
// tracking and the teardown.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Globals.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Node.h"
#include "match3/BoardTestSupport.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundTestSupport.h"
#include "ui/Text.h"

namespace {

using boardtest::BoardFixture;
using boardtest::Log;
using Match::BPT_Input;
using Match::BPT_None;
using Match::CMatchBoard;
using Match::GameBoardState;

// Counts the reports of one type that the recording strategy has received since it was made or
// since its list was last emptied. Order is ignored, so use ValueTypes where the sequence matters.
int CountValues(const boardtest::RecordingStrategy& s, int type) {
    return static_cast<int>(
        std::count_if(s.values.begin(), s.values.end(), [type](const auto& v) { return v.type == type; }));
}

// Reduces the recorded values to their types in the order they arrived, so a whole sequence,
// including an empty one, can be compared in a single expectation.
std::vector<int> ValueTypes(const boardtest::RecordingStrategy& s) {
    std::vector<int> types;
    for (const auto& v : s.values) types.push_back(v.type);
    return types;
}

// ---- states -------------------------------------------------------------------------------

class BoardStates : public BoardFixture {
protected:
    // The base SetUp has to run first: it provides the board and the match3_ui layer that the
    // probes are hung on. The probes stand in for interface controls by name, so that a test can
    // read the opacity the board gives them.
    void SetUp() override {
        BoardFixture::SetUp();
        auto ui = Core::GetLayer("match3_ui");
        resources = std::make_shared<layertest::Probe>("Resources");
        topEffects = std::make_shared<layertest::Probe>("TopEffectsNode");
        ui->AttachNode(resources);
        ui->AttachNode(topEffects);
        recorder = AddRecorder("s");
    }
    bool UiEnabled() { return Core::GetLayer("match3_ui")->GetEnable(); }
    // Advances the board in fixed steps of 0.05 s, as separate frames, so that an action ending in
    // one frame can start the next state in a later one. The time run is rounded up to whole steps
    // and float rounding may add one, so expectations should keep away from the exact end of a
    // fade.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.05f) board->Update(0.05f);
    }

    std::shared_ptr<layertest::Probe> resources, topEffects;
    std::shared_ptr<boardtest::RecordingStrategy> recorder;
};

// Each row gives what one state does when entered from Normal. All six hold the input back. The
// four interface and intro states also disable the layer, while Win and Failed leave it enabled,
// report the end of the level and hide the tutorial.
TEST_F(BoardStates, EnteringAStateFromNormal) {
    struct Case {
        GameBoardState state;
        Match::BoardPauseType pause;
        bool uiEnabled;
        std::vector<int> values;
        std::vector<std::string> tutorial;
    };
    const Case cases[] = {
        {Match::GBS_HidingUI, BPT_Input, false, {Match::BVT_EyeBallPressed}, {}},
        {Match::GBS_Invisible, BPT_Input, false, {}, {}},
        {Match::GBS_ShowingUI, BPT_Input, false, {}, {}},
        {Match::GBS_LevelIntro, BPT_Input, false, {}, {}},
        {Match::GBS_Win, BPT_Input, true, {Match::BVT_LevelEnded}, {"HideTutorial:"}},
        {Match::GBS_Failed, BPT_Input, true, {Match::BVT_LevelEnded}, {"HideTutorial:"}},
    };
    for (const Case& c : cases) {
        // A fresh board per case puts the state back to Normal. The recorder has to be added again
        // because it belongs to the board it was added to, and the layer is enabled by hand
        // because an earlier case may have disabled it.
        NewBoard();
        recorder = AddRecorder("s");
        Core::GetLayer("match3_ui")->SetEnable(true);
        tutorials->messages.clear();
        board->SetState(c.state);
        EXPECT_EQ(board->GetState(), c.state);
        EXPECT_EQ(board->GetPause(), c.pause) << c.state;
        EXPECT_EQ(UiEnabled(), c.uiEnabled) << c.state;
        EXPECT_EQ(ValueTypes(*recorder), c.values) << c.state;
        EXPECT_EQ(TutorialMessages(), c.tutorial) << c.state;
        // Entering the same state again changes nothing.
        const auto actions = board->GetActionCount();
        // The pause is cleared by hand so that a second run of the entry code would show: it would
        // set BPT_Input again, repeat the reported values or add new fade actions.
        board->SetPause(BPT_None);
        board->SetState(c.state);
        EXPECT_EQ(board->GetPause(), BPT_None) << c.state;
        EXPECT_EQ(ValueTypes(*recorder), c.values) << c.state;
        EXPECT_EQ(board->GetActionCount(), actions) << c.state;
    }
}

// Going back to Normal restores the layer and lifts the pause after ShowingUI and LevelIntro. From
// the other four states the pause stays at BPT_Input and the layer gets no message.
TEST_F(BoardStates, OnlyShowingUIOrTheIntroHandTheInterfaceBackOnNormal) {
    struct Case {
        GameBoardState from;
        bool back;
    };
    const Case cases[] = {{Match::GBS_ShowingUI, true},  {Match::GBS_LevelIntro, true}, {Match::GBS_HidingUI, false},
                          {Match::GBS_Invisible, false}, {Match::GBS_Win, false},       {Match::GBS_Failed, false}};
    for (const Case& c : cases) {
        NewBoard();
        board->SetState(c.from);
        // Win and Failed leave the layer enabled, so it is disabled here for every case. An
        // enabled layer afterwards can then come only from the change to Normal. The messages are
        // emptied for the same reason, since entering the first state may have left some.
        Core::GetLayer("match3_ui")->SetEnable(false);
        uiProbe->messages.clear();
        board->SetState(Match::GBS_Normal);
        EXPECT_EQ(board->GetState(), Match::GBS_Normal);
        EXPECT_EQ(UiEnabled(), c.back) << c.from;
        EXPECT_EQ(board->GetPause(), c.back ? BPT_None : BPT_Input) << c.from;
        EXPECT_EQ(uiProbe->messages,
                  c.back ? std::vector<std::string>{"layer_enabled:match3_ui"} : std::vector<std::string>{})
            << c.from;
    }
}

// Follows the two fades across their state changes. The resources fade faster than the top
// effects: after 0.2 s they are already at 0 while the effects are still partly visible and the
// state is still HidingUI. By 0.5 s everything is at 0 and the state has moved on by itself.
TEST_F(BoardStates, HidingFadesOutToInvisibleAndShowingFadesBackToNormal) {
    board->SetState(Match::GBS_HidingUI);
    Run(0.2f);
    EXPECT_EQ(board->GetState(), Match::GBS_HidingUI);
    EXPECT_EQ(resources->GetOpacity(), 0.0f);
    EXPECT_GT(topEffects->GetOpacity(), 0.0f);
    Run(0.3f);
    EXPECT_EQ(board->GetState(), Match::GBS_Invisible);
    EXPECT_EQ(board->GetAlpha(), 0.0f);
    EXPECT_EQ(topEffects->GetOpacity(), 0.0f);
    // Entering Invisible through the fade starts no fades of its own.
    EXPECT_EQ(board->GetActionCount(), 0u);
    EXPECT_FALSE(UiEnabled());

    // The way back has the same shape: after 0.3 s the resources are fully shown but the state is
    // still ShowingUI. After about 0.6 s Normal is reached, and with it the layer is enabled and
    // the pause lifted.
    board->SetState(Match::GBS_ShowingUI);
    Run(0.3f);
    EXPECT_EQ(board->GetState(), Match::GBS_ShowingUI);
    EXPECT_EQ(resources->GetOpacity(), 1.0f);
    Run(0.3f);
    EXPECT_EQ(board->GetState(), Match::GBS_Normal);
    EXPECT_EQ(board->GetAlpha(), 1.0f);
    EXPECT_EQ(topEffects->GetOpacity(), 1.0f);
    EXPECT_TRUE(UiEnabled());
    EXPECT_EQ(board->GetPause(), BPT_None);
}

// With the layer registry emptied, neither the layer nor its controls can be found. The state
// changes must not depend on them: the hide still runs through to Invisible, and Win still reports
// the level's end to the strategies exactly once.
TEST_F(BoardStates, MissingInterfaceControlsAndLayersAreSkipped) {
    Core::ClearLayerRegistry();
    board->SetState(Match::GBS_HidingUI);
    Run(0.5f);
    EXPECT_EQ(board->GetState(), Match::GBS_Invisible);
    board->SetState(Match::GBS_Win);
    EXPECT_EQ(CountValues(*recorder, Match::BVT_LevelEnded), 1);
}

// The skip flag replaces the fade by a wait, so the board stays at full alpha but Normal still
// comes only after the wait has run. The flag is used up by that one entry.
TEST_F(BoardStates, ASkippedFadeWaitsInsteadOnce) {
    board->SetSkipFade(true);
    board->SetState(Match::GBS_ShowingUI);
    EXPECT_EQ(board->GetAlpha(), 1.0f);  // not faded from 0
    Run(0.55f);
    EXPECT_EQ(board->GetState(), Match::GBS_Normal);
    // The second entry fades from 0 again: 0.1 s gives an alpha of 0.2, which is the rate of a
    // fade lasting half a second.
    board->SetState(Match::GBS_ShowingUI);
    board->Update(0.1f);
    EXPECT_NEAR(board->GetAlpha(), 0.2f, 1e-5f);
}

// ---- pauses -------------------------------------------------------------------------------

TEST_F(BoardFixture, EachPauseHoldsBackItsPart) {
    // For each pause, the two flags tell whether the strategies' part and the actions' part still
    // run. Only BPT_Strategys stops the first and only BPT_Actions the second; the other values,
    // BPT_All among them, stop neither and differ from BPT_None here just in refusing selection
    // and swaps.
    struct Case {
        Match::BoardPauseType pause;
        bool strategies;
        bool actions;
    };
    const Case cases[] = {{Match::BPT_None, true, true},
                          {Match::BPT_Actions, true, false},
                          {Match::BPT_Strategys, false, true},
                          {Match::BPT_Input, true, true},
                          {Match::BPT_Interface, true, true},
                          {Match::BPT_Match, true, true},
                          {Match::BPT_StrategysInterface, true, true},
                          {Match::BPT_All, true, true}};
    for (const Case& c : cases) {
        NewBoard();
        board->SetViewWindow(0, 0, 10, 10);
        // The rule is set anew for every board. A new board starts with a refresh due, which is
        // why two updates are expected to give two rule updates but a single settle.
        auto rule = SetRule();
        auto recorder = AddRecorder("s");
        Match::Cell* fading = Match::GetGridCell(3, 3);
        // A fade from 1 to 0 over one second. The two updates of 0.1 s below must lower the alpha
        // unless the strategies' pause is on, which shows that the cell pass is held back together
        // with the strategies.
        fading->fade = std::make_unique<Match::CellFade>(Match::CellFade{1.0f, 0.0f, 1.0f, 0.0f, 1.0f, false});
        fading->fadeAlpha = 1.0f;
        // One wait goes on the board and one on the panel worker, to show that the actions' pause
        // covers both lists. At 0.05 s each would end within the first update of 0.1 s.
        auto wait = board->AddParallelAction(DoWait(0.05f));
        auto power = board->GetPanelWorker().AddParallelAction(DoWait(0.05f));
        board->SetPause(c.pause);
        // Cells are 76 pixels apart with their centres on multiples of 76, so pixel (380, 380) is
        // the centre of cell (5, 5). The mouse stays there for both updates, hence a single hover
        // report.
        board->SetMousePosition(76 * 5, 76 * 5);
        board->Update(0.1f);
        board->Update(0.1f);

        SCOPED_TRACE(c.pause);
        EXPECT_EQ(rule->updates, c.strategies ? 2 : 0);
        EXPECT_EQ(rule->settles, c.strategies ? 1 : 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), "s update"), c.strategies ? 2 : 0);
        EXPECT_EQ(fading->fadeAlpha < 1.0f, c.strategies);
        EXPECT_EQ(wait->IsFinished(), c.actions);
        EXPECT_EQ(board->GetActionCount() == 0, c.actions);
        EXPECT_EQ(board->GetPanelWorker().GetActionCount() == 0, c.actions);
        // The mouse is tracked whatever the pause.
        EXPECT_EQ(board->GetHoveredCell(), Match::GetGridCell(5, 5));
        EXPECT_EQ(CountValues(*recorder, Match::BVT_HoverCellChanged), 1);
        // Every pause but none refuses selection and swaps.
        rule->selectable = true;
        const bool open = c.pause == BPT_None;
        EXPECT_EQ(board->SelectCell(Match::GetGridCell(1, 1)), open);
        EXPECT_EQ(board->TrySwap(Match::GetGridCell(1, 1), Match::GetGridCell(2, 1)), open);
        // The log is shared by all cases, so the updates counted for this pause must not be
        // carried into the next count.
        log.clear();
    }
}

// ---- refresh and cascades ----------------------------------------------------------------

TEST_F(BoardFixture, ASwapsRefreshIsNotReplacedUntilTheStepHasRun) {
    // A refresh is already due before anyone asks for one, so the first update settles the board
    // and the second, with no request and no moving chips, does not.
    auto rule = SetRule();
    EXPECT_TRUE(board->IsRefreshPending());
    board->Update(0.016f);
    EXPECT_FALSE(board->IsRefreshPending());
    EXPECT_EQ(rule->settles, 1);
    board->Update(0.016f);
    EXPECT_EQ(rule->settles, 1);  // nothing due, nothing moving

    // The first request wins while it is pending: the later RF_Settle must not overwrite RF_Swap,
    // or the match made by the player's swap would be reported as one of a cascade. Once an update
    // has consumed the request, a new one of any type is accepted.
    board->Refresh(Match::RF_Swap);
    board->Refresh(Match::RF_Settle);
    EXPECT_EQ(board->GetRefreshType(), Match::RF_Swap);
    board->Update(0.016f);
    EXPECT_EQ(board->GetRefreshType(), Match::RF_None);
    board->Refresh(Match::RF_Settle);
    EXPECT_EQ(board->GetRefreshType(), Match::RF_Settle);

    // While cell actions move chips, the board settles every frame.
    board->Update(0.016f);
    // Read after the pending settle has been used up, so the three further settles can come only
    // from the count of running cell actions being above zero.
    const int before = rule->settles;
    Match::RunningCellActionCount = 2;
    for (int i = 0; i < 3; ++i) board->Update(0.016f);
    EXPECT_EQ(rule->settles, before + 3);
}

// The log line of a match holds the strategy's name, the kind of the match and the number of its
// cells. Three cells found after a swap therefore read "s match 2 3", and one cell found in a
// cascade reads "s match 1 1".
TEST_F(BoardFixture, SettleMatchesAreReportedWithTheRefreshTypeAndTheLastSwap) {
    auto rule = SetRule();
    auto recorder = AddRecorder("s");
    // Uses up the refresh a new board starts with. The results given to the rule below are then
    // found by the RF_Swap step and not by this first one.
    board->Update(0.016f);
    ASSERT_TRUE(board->TrySwap(Match::GetGridCell(4, 6), Match::GetGridCell(5, 6)));
    rule->settleResults = {{Match::GetGridCell(4, 6), Match::GetGridCell(4, 7), Match::GetGridCell(4, 8)}};
    log.clear();
    board->Refresh(Match::RF_Swap);
    board->Update(0.016f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "s match 2 3"), 1);
    EXPECT_EQ(board->GetMatchCounter(), 1);
    EXPECT_EQ(TutorialMessages(), std::vector<std::string>{"OnMatch:"});

    // A cascade's match is of kind 1 and tells the tutorial nothing.
    rule->settleResults = {{Match::GetGridCell(1, 1)}};
    board->Refresh(Match::RF_Settle);
    board->Update(0.016f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "s match 1 1"), 1);
    EXPECT_EQ(TutorialMessages().size(), 1u);
}

// The match counter chooses the sound, and from the eighth match on the eighth sound is repeated.
// Ten matches thus play sounds 1 to 7 once each and sound 8 three times, for matches 8, 9 and 10.
TEST_F(BoardFixture, EachMatchOfAMovePlaysTheSoundOfItsCountUpToEight) {
    // The sound system is shut down before the working folder changes, so that the next
    // g_GameSound() call starts it afresh in the test's folder, where the relative audio paths
    // lead to the files written here.
    ShutdownGameSound();
    const auto oldDir = std::filesystem::current_path();
    std::filesystem::create_directories(dir_ / "audio");
    std::filesystem::current_path(dir_);
    // Each file lasts three seconds, long enough for all the sounds to be still playing when they
    // are counted at the end.
    for (int n = 1; n <= 8; ++n)
        ASSERT_TRUE(soundtest::WriteOgg("audio/match_create_" + std::to_string(n) + ".ogg", 3.0f));
    ASSERT_TRUE(g_GameSound().IsAudioAvailable());

    for (int n = 1; n <= 10; ++n) {
        board->OnMatch(Match::RF_Settle, {0, 0}, {Match::GetGridCell(0, 0)});
        EXPECT_TRUE(g_GameSound().IsSoundPlaying("match_create_" + std::to_string(std::min(n, 8)))) << n;
    }
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(g_GameSound().CountPlayingSound("match_create_" + std::to_string(n)), 1);
    EXPECT_EQ(g_GameSound().CountPlayingSound("match_create_8"), 3);

    // The next move starts from the first sound again.
    board->ResetMatchCounter();
    board->OnMatch(Match::RF_Swap, {0, 0}, {Match::GetGridCell(0, 0)});
    // Two, because the first sound of the previous move is still playing beside the new one.
    EXPECT_EQ(g_GameSound().CountPlayingSound("match_create_1"), 2);

    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow, after the sound system that was using files from it has been shut down.
    ShutdownGameSound();
    std::filesystem::current_path(oldDir);
}

// A move ends when the refresh is resolved, at least one match was counted and no chip is moving.
// Eight matches add the big cascade to the settled report, seven do not, and with none nothing is
// reported.
TEST_F(BoardFixture, AMoveEndsWithSettledAndBigCascadeFromEightMatches) {
    struct Case {
        int matches;
        int moving;
        std::vector<int> values;
    };
    const Case cases[] = {{8, 0, {Match::BVT_BoardSettled, Match::BVT_BigCascade}},
                          {7, 0, {Match::BVT_BoardSettled}},
                          {0, 0, {}},
                          {3, 1, {}}};  // chips still moving: the move has not ended
    for (const Case& c : cases) {
        NewBoard();
        SetRule();
        auto recorder = AddRecorder("s");
        for (int i = 0; i < c.matches; ++i) board->OnMatch(Match::RF_Settle, {0, 0}, {Match::GetGridCell(0, 0)});
        // This count is global and outlives the board, so each case sets it before resolving and
        // clears it afterwards. In the last case it is 1, so the three matches stay counted for
        // the steps still to come instead of being reset to 0.
        Match::RunningCellActionCount = c.moving;
        board->ResolveRefresh();
        EXPECT_EQ(ValueTypes(*recorder), c.values) << c.matches;
        EXPECT_EQ(board->GetMatchCounter(), c.moving ? c.matches : 0) << c.matches;
        Match::RunningCellActionCount = 0;
    }
}

// The tip is placed at the centre of the cell in board pixels: cell (5, 4) gives 5 x 76 = 380 and
// 4 x 76 = 304. The four other cases each change one condition and must send nothing at all.
TEST_F(BoardFixture, TheEndOfAMovePointsTheTipAtTheLastGlowingPieceInView) {
    SetRule();
    board->SetViewWindow(0, 0, 26, 14);
    Match::Cell* piece = Match::GetGridCell(5, 4);
    piece->chipAttributes = {Match::CA_GlowingPiece5, Match::CA_GlowingAny};
    struct Case {
        int key;
        bool glowing;
        bool shown;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {piece->GetKey(), true, false, {"SetX:380", "SetY:304", "ShowTutorial:Tutorial_4"}},
        {piece->GetKey(), true, true, {}},                      // the tip was seen
        {piece->GetKey(), false, false, {}},                    // no longer a glowing piece
        {Match::GetGridCell(1, 4)->GetKey(), true, false, {}},  // too near the window's edge
        {-666, true, false, {}},                                // no piece made
    };
    for (const Case& c : cases) {
        // Whether the tip was seen is kept in the user's settings and not on the board, so it is
        // reset for every case and once more after the loop.
        g_Setting().User().ShownIds.erase("Tutorial_4");
        if (c.shown) g_Setting().SetTutorialShowed("Tutorial_4");
        if (c.glowing)
            piece->chipAttributes.insert(Match::CA_GlowingAny);
        else
            piece->chipAttributes.erase(Match::CA_GlowingAny);
        // The cell near the edge gets the same attributes as the piece, so its place in the window
        // is the only thing that can refuse it.
        Match::GetGridCell(1, 4)->chipAttributes = piece->chipAttributes;
        g_Setting().LastGlowingPieceCell = c.key;
        tutorials->messages.clear();
        // One match has to be counted first, because resolving a refresh without any match does
        // not end a move and the tip would not be considered.
        board->OnMatch(Match::RF_Settle, {0, 0}, {piece});
        board->ResolveRefresh();
        EXPECT_EQ(TutorialMessages(), c.messages) << c.key << c.glowing << c.shown;
    }
    g_Setting().User().ShownIds.erase("Tutorial_4");
}

// ---- view windows and lookups ---------------------------------------------------------------

TEST_F(BoardFixture, TheUpdateWindowIsTheViewGrownByTwoWithinTheMap) {
    struct Case {
        int x0, y0, x1, y1;
        Match::CellWindow update;
    };
    // The first view lies well inside the map and grows on all four sides. The second is cut at 0
    // on the left and top, and the third stays at 39 and 29 instead of growing to 41 and 31.
    const Case cases[] = {
        {10, 5, 36, 19, {8, 3, 38, 21}}, {0, 0, 26, 14, {0, 0, 28, 16}}, {20, 20, 39, 29, {18, 18, 39, 29}}};
    for (const Case& c : cases) {
        board->SetViewWindow(c.x0, c.y0, c.x1, c.y1);
        const Match::CellWindow& u = board->GetUpdateWindow();
        EXPECT_EQ(std::tie(u.x0, u.y0, u.x1, u.y1), std::tie(c.update.x0, c.update.y0, c.update.x1, c.update.y1))
            << c.x0 << "," << c.y0;
    }
}

// With the view at (10, 5) to (36, 19), cells along the edges are refused where a panel lies over
// them, although they are inside the window. Most rows pair a covered cell with the nearest
// uncovered one, so a strip whose limits move by one cell makes a row fail.
TEST_F(BoardFixture, TheOpenViewLeavesOutThePanelsAtTheEdges) {
    board->SetViewWindow(10, 5, 36, 19);
    struct Case {
        int x, y, margin;
        bool open;
    };
    const Case cases[] = {
        {20, 10, 0, true},  {20, 10, 1, true},  {10, 10, 1, false}, {9, 10, 0, false},
        {37, 10, 0, false}, {11, 18, 0, false}, {13, 18, 0, true},                     // bottom left
        {16, 19, 0, false}, {15, 19, 0, true},  {26, 19, 0, true},                     // bottom middle
        {30, 19, 0, false}, {29, 19, 0, true},                                         // bottom right
        {36, 12, 0, false}, {36, 11, 0, true},  {36, 18, 0, true},                     // right side
        {11, 5, 0, false},  {35, 5, 0, false},  {10, 5, 0, true},   {36, 5, 0, true},  // top
        {10, 6, 0, false},  {10, 15, 0, false}, {10, 16, 0, true},                     // left side
    };
    for (const Case& c : cases)
        EXPECT_EQ(board->IsCellInOpenView(Match::GetGridCell(c.x, c.y), c.margin), c.open) << c.x << "," << c.y;
    // The window includes its last row and column. A margin of 2 moves the first accepted cell
    // from (10, 5) to (12, 7). The plain window test knows nothing of the panels, and a null cell
    // is answered with false.
    EXPECT_TRUE(board->IsCellInWindow(Match::GetGridCell(36, 19)));
    EXPECT_FALSE(board->IsCellInWindow(Match::GetGridCell(36, 20)));
    EXPECT_TRUE(board->IsCellInView(Match::GetGridCell(12, 7), 2));
    EXPECT_FALSE(board->IsCellInView(Match::GetGridCell(11, 7), 2));
    EXPECT_FALSE(board->IsCellInOpenView(nullptr, 0));
}

// A cell's square reaches from 38 pixels before its centre to 37 after it: pixel 37 is still cell
// 0 and 38 is cell 1, while 113 = 76 + 37 is cell 1 and 114 is cell 2. Expected coordinates of -1
// stand for no cell.
TEST_F(BoardFixture, APixelHitsTheCellWhoseSquareHoldsItAndNothingOffTheMap) {
    struct Case {
        int x, y;
        int cx, cy;
    };
    // The negative pixels guard the rounding. A plain (x + 38) / 76 in integers would turn -39
    // into -1 / 76 = 0 and hit the first column, so the division has to round down. The last two
    // rows do the same for the far edge, after column 199.
    const Case cases[] = {
        {37, 37, 0, 0},   {38, 0, 1, 0},     {-38, -38, 0, 0}, {113, 113, 1, 1},           {114, 0, 2, 0},
        {-39, 0, -1, -1}, {-113, 0, -1, -1}, {0, -39, -1, -1}, {199 * 76 + 37, 0, 199, 0}, {199 * 76 + 38, 0, -1, -1}};
    for (const Case& c : cases) {
        Match::Cell* cell = board->GetCellAtPixel(c.x, c.y);
        Match::Cell* expected = c.cx < 0 ? nullptr : Match::GetGridCell(c.cx, c.cy);
        EXPECT_EQ(cell, expected) << c.x << "," << c.y;
    }
    board->SetMousePosition(-100, 10);
    EXPECT_EQ(board->GetCellOnMouse(), nullptr);
}

// A ring is the square of cells at the same distance from the start, counted in steps along the
// longer axis. A start cell that holds the chip itself is the answer, but an invisible cell is
// passed over even when its chip matches.
TEST_F(BoardFixture, TheNearestType5ChipIsFoundRingByRing) {
    auto put = [](int x, int y) { Match::GetGridCell(x, y)->chipType = 5; };
    EXPECT_EQ(board->FindNearestType5Chip(10, 10), nullptr);
    put(10, 10);
    EXPECT_EQ(board->FindNearestType5Chip(10, 10), Match::GetGridCell(10, 10));
    Match::GetGridCell(10, 10)->visible = false;
    // Ring 2: the bottom row comes before the left column, the left before the right.
    put(12, 10);
    put(8, 11);
    EXPECT_EQ(board->FindNearestType5Chip(10, 10), Match::GetGridCell(8, 11));
    put(11, 12);
    EXPECT_EQ(board->FindNearestType5Chip(10, 10), Match::GetGridCell(11, 12));
    // Each chip added here comes earlier in the search than those before it, so the answer has to
    // change every time. This corner belongs to the top row as well as to the left column; as it
    // beats the bottom row, the top row is searched first.
    put(8, 8);
    EXPECT_EQ(board->FindNearestType5Chip(10, 10), Match::GetGridCell(8, 8));
    // Beyond 12 rings nothing is found; the table's edge is no obstacle.
    EXPECT_EQ(board->FindNearestType5Chip(40, 40), nullptr);
    put(0, 0);
    EXPECT_EQ(board->FindNearestType5Chip(1, 1), Match::GetGridCell(0, 0));
    // An empty cell and a place off the table both give -1, so a caller cannot tell the two apart
    // by this value.
    EXPECT_EQ(board->GetChipTypeAt(0, 0), 5);
    EXPECT_EQ(board->GetChipTypeAt(1, 0), -1);
    EXPECT_EQ(board->GetChipTypeAt(-1, 0), -1);
}

// ---- selection and swaps ------------------------------------------------------------------

TEST_F(BoardFixture, SelectionAndSwapsAreRefusedWithoutRuleOrWhenTheRuleSaysNo) {
    Match::Cell* a = Match::GetGridCell(3, 3);
    Match::Cell* b = Match::GetGridCell(4, 3);
    // Without a match strategy there is nobody to ask, so both calls refuse instead of failing.
    EXPECT_FALSE(board->SelectCell(a));
    EXPECT_FALSE(board->TrySwap(a, b));

    auto rule = SetRule();
    ASSERT_TRUE(board->SelectCell(a));
    EXPECT_EQ(board->GetSelectedCell(), a);
    rule->selectable = false;
    EXPECT_FALSE(board->SelectCell(b));
    EXPECT_EQ(board->GetSelectedCell(), nullptr);  // a refused cell clears the selection

    rule->selectable = true;
    board->SelectCell(a);
    // A swap refused by the rule leaves things as they were: the first cell stays selected and no
    // swap pair is recorded. An accepted one clears the selection, keeps the pair in the order
    // given and remembers the place of the first cell.
    rule->canSwap = false;
    EXPECT_FALSE(board->TrySwap(a, b));
    EXPECT_EQ(board->GetSelectedCell(), a);
    EXPECT_TRUE(board->GetSwapPair().empty());

    rule->canSwap = true;
    EXPECT_TRUE(board->TrySwap(a, b));
    EXPECT_EQ(board->GetSelectedCell(), nullptr);
    EXPECT_EQ(board->GetSwapPair(), (std::vector<Match::Cell*>{a, b}));
    EXPECT_EQ(board->GetLastSwapPosition(), glm::ivec2(3, 3));
}

// The test of a swap exchanges the two chip types, asks the rule for matches and exchanges them
// back whatever the answer. Without that last step merely asking about a swap would alter the
// board.
TEST_F(BoardFixture, TheSwapTestLooksAtTheExchangedGemsAndPutsThemBack) {
    auto rule = SetRule();
    Match::Cell* a = Match::GetGridCell(3, 3);
    Match::Cell* b = Match::GetGridCell(4, 3);
    Match::Cell* other = Match::GetGridCell(9, 9);
    a->chipType = 1;
    b->chipType = 2;
    // The rule "matches" a when a holds gem 2, i.e. only while the two are exchanged.
    rule->findMatches = [&](Match::CellList& out) {
        if (a->chipType == 2) out.push_back(a);
        // This cell is reported at every call, so the list is never empty. The answer must
        // therefore depend on one of the two swapped cells being in it: with gems 1 and 4 only
        // this cell is listed, and the swap is refused.
        out.push_back(other);
    };
    EXPECT_TRUE(board->SwapMakesMatch(a, b));
    EXPECT_EQ(a->chipType, 1);
    EXPECT_EQ(b->chipType, 2);
    b->chipType = 4;
    EXPECT_FALSE(board->SwapMakesMatch(a, b));  // a match elsewhere does not count
    EXPECT_EQ(a->chipType, 1);
    EXPECT_EQ(b->chipType, 4);
}

// ---- cell pass ------------------------------------------------------------------------------

TEST_F(BoardFixture, CellsStrictlyInsideTheUpdateWindowAreExploredWithOneRedrawPerPass) {
    auto miniMap = std::make_shared<boardtest::MiniMapDouble>();
    Core::GetLayer("match3_ui")->AttachNode(miniMap);
    auto recorder = AddRecorder("s");
    board->SetMapSize(10, 10);
    board->SetViewWindow(0, 0, 4, 3);  // update window (0, 0, 6, 5)
    Match::GetGridCell(2, 2)->locked = true;
    Match::GetGridCell(3, 3)->visible = false;
    board->Update(0.016f);

    // Strictly inside (0, 0, 6, 5) lie columns 1 to 5 and rows 1 to 4, 20 cells in all. The locked
    // and the invisible one are left out, which makes 18.
    EXPECT_EQ(CountValues(*recorder, Match::BVT_CellExplored), 5 * 4 - 2);
    EXPECT_EQ(miniMap->redraws, 1);
    EXPECT_TRUE(Match::GetGridCell(1, 1)->explored);
    EXPECT_TRUE(Match::GetGridCell(5, 4)->explored);
    // The first four cells are on the window's border, the next two are the locked and the
    // invisible one, and the last is outside the window.
    for (auto [x, y] : {std::pair{0, 0}, {6, 1}, {3, 5}, {0, 3}, {2, 2}, {3, 3}, {7, 2}})
        EXPECT_FALSE(Match::GetGridCell(x, y)->explored) << x << "," << y;

    board->Update(0.016f);
    EXPECT_EQ(miniMap->redraws, 1);  // nothing new
    // A cell skipped while locked is not lost: the next pass after it is unlocked explores it and
    // causes one more redraw.
    Match::GetGridCell(2, 2)->locked = false;
    board->Update(0.016f);
    EXPECT_EQ(miniMap->redraws, 2);
    EXPECT_EQ(recorder->values.back().type, Match::BVT_CellExplored);
    EXPECT_EQ(recorder->values.back().pos, glm::ivec2(2, 2));

    // The cell pass updates cells on the window's border too, and leaves those outside.
    for (auto [x, y] : {std::pair{6, 5}, {7, 5}}) {
        Match::GetGridCell(x, y)->fade =
            std::make_unique<Match::CellFade>(Match::CellFade{1.0f, 0.0f, 1.0f, 0.0f, 1.0f, false});
    }
    // Half of a one-second fade from 1 to 0 leaves 0.5 at (6, 5), the corner of the window. At (7,
    // 5), one column outside, the fade stands still until the window reaches it.
    board->Update(0.5f);
    EXPECT_FLOAT_EQ(Match::GetGridCell(6, 5)->fadeAlpha, 0.5f);
    EXPECT_EQ(Match::GetGridCell(7, 5)->fadeAlpha, 1.0f);
}

// 15 is the report of a new hovered cell and 16 that of the cell left. The first cell has no 16
// before it, and an update with the mouse at rest adds nothing.
TEST_F(BoardFixture, HoverReportsTheCellLeftThenTheNewOne) {
    auto recorder = AddRecorder("s");
    board->SetMousePosition(76 * 2, 76 * 3);
    board->Update(0.016f);
    board->Update(0.016f);
    // Forty pixels past the centre of column 2 is beyond its last pixel, 37, so the mouse is now
    // over column 3.
    board->SetMousePosition(76 * 2 + 40, 76 * 3);
    board->Update(0.016f);
    // Off the map there is no cell to enter, but the change is still reported, with the position
    // (-1, -1), so that strategies can drop what they show for the hovered cell.
    board->SetMousePosition(-50, 0);
    board->Update(0.016f);
    std::vector<std::pair<int, glm::ivec2>> hover;
    for (const auto& v : recorder->values)
        if (v.type == Match::BVT_HoverCellChanged || v.type == Match::BVT_HoverCellLeft)
            hover.push_back({v.type, v.pos});
    const std::vector<std::pair<int, glm::ivec2>> expected = {
        {15, {2, 3}}, {16, {2, 3}}, {15, {3, 3}}, {16, {3, 3}}, {15, {-1, -1}}};
    EXPECT_EQ(hover, expected);
    EXPECT_EQ(board->GetHoveredCell(), nullptr);
}

TEST_F(BoardFixture, TheDebugLayerCountsTheBoardsActions) {
    board->Update(0.016f);  // without the label nothing is written, nothing fails
    auto label = std::make_shared<Core::CText>();
    label->SetName("ActionsLabel");
    Core::GetLayer("debug_layer")->AttachNode(label);
    board->AddParallelAction(DoWait(0.1f));
    board->AddParallelAction(DoWait(0.1f));
    // This action runs on the panel worker and must not be counted, which is why the label shows 2
    // and not 3. The number after the slash stays at 2 when the board's actions have ended.
    board->GetPanelWorker().AddParallelAction(DoWait(0.1f));
    board->Update(0.016f);
    EXPECT_EQ(label->GetText(), L"Actions: 2/2");
    board->Update(0.2f);
    board->Update(0.016f);
    EXPECT_EQ(label->GetText(), L"Actions: 0/2");
}

TEST_F(BoardFixture, FinishedBoardEffectsLeaveTheList) {
    auto done = CEmitter::Create("no_such_effect");
    auto running = CEmitter::Create("no_such_effect");
    board->GetBoardEffects() = {done, running};
    // Rendering is what finishes the first emitter, whose effect does not exist. The second is not
    // rendered, so it still counts as running and has to stay in the list.
    done->Render();
    board->Update(0.016f);
    EXPECT_EQ(board->GetBoardEffects(), (std::vector<std::shared_ptr<CEmitter>>{running}));
}

// ---- teardown -------------------------------------------------------------------------------

class BoardTeardown : public BoardFixture {
protected:
    // Hangs three nodes on the cursor: two that belong to an armed power-up, which the end of a
    // level must remove, and a custom cursor, which must survive it.
    void SetUp() override {
        BoardFixture::SetUp();
        cursor = GetCursorRoot();
        for (const char* name : {"powerup", "powerup_sunburst", "CustomCursorNode"}) {
            auto node = Core::CreateNode();
            node->SetName(name);
            cursor->attach_node(node);
        }
    }
    // The cursor root is shared beyond a single board, so whatever a test left on it is taken off
    // before the next one.
    void TearDown() override {
        cursor->RemoveAllChildren();
        BoardFixture::TearDown();
    }
    std::shared_ptr<Core::CNode> cursor;
};

TEST_F(BoardTeardown, TheLevelEndsInOrderAndOnlyOnce) {
    Core::GetLayer("match3_ui")->AttachNode(std::make_shared<boardtest::NotifierDouble>(log));
    // Evaluated when the power-up's action is finished, not when it is added. The text in the log
    // thus shows whether the cursor had been cleared by that moment.
    auto cursorText = [this] {
        return std::string(cursor->GetChild("powerup") || cursor->GetChild("powerup_sunburst") ? "cursor armed"
                                                                                               : "cursor clear");
    };
    board->GetPanelWorker().AddParallelAction(std::make_shared<boardtest::LoggingAction>("power-up", log, cursorText));
    board->AddParallelAction(std::make_shared<boardtest::LoggingAction>("board action", log));
    auto strategy = std::make_shared<boardtest::RecordingStrategy>("s", log);
    // Runs when the strategy is destroyed and records whether the cell table still exists, which
    // is how the log proves the order of release.
    strategy->onDestroy = [this] {
        log.push_back(Match::GetGridCell(0, 0) ? "strategy released, cells there" : "strategy released, no cells");
    };
    board->AddStrategy(strategy);
    // The test gives up its own handles to the strategy, and below to the rule and the hint, so
    // that the board holds the last ones. Otherwise their destruction would not happen inside
    // TearDown and the log would miss it.
    strategy.reset();
    auto rule = std::make_shared<boardtest::RuleDouble>();
    rule->onDestroy = [this] {
        log.push_back(Match::GetGridCell(0, 0) ? "rule released, cells there" : "rule released, no cells");
    };
    board->SetMatchStrategy(rule);
    rule.reset();
    auto hint = CEmitter::Create("no_such_effect");
    std::weak_ptr<CEmitter> hintSeen = hint;
    board->SetHintParticles(hint, CEmitter::Create("no_such_effect"));
    hint.reset();
    board->GetTopNode()->attach_node(Core::CreateNode());
    board->GetBoardEffects().push_back(CEmitter::Create("no_such_effect"));
    // Pixel (76, 76) is the centre of cell (1, 1). A hovered cell is needed before the teardown,
    // because the board must let go of it when the table it points into is destroyed.
    board->SetMousePosition(76, 76);
    board->Update(0.016f);
    ASSERT_NE(board->GetHoveredCell(), nullptr);
    log.clear();

    board->TearDown();
    // The order matters: the cursor is cleared before the power-up's action finishes, the notifier
    // is cleared before the board's own actions finish, and the strategies are released while the
    // cells they may still refer to exist. The rule goes last, after the table.
    EXPECT_EQ(log, (Log{"power-up finish cursor clear", "notifier clear", "board action finish",
                        "strategy released, cells there", "rule released, no cells"}));
    EXPECT_EQ(cursor->GetChild("powerup"), nullptr);
    EXPECT_EQ(cursor->GetChild("powerup_sunburst"), nullptr);
    EXPECT_NE(cursor->GetChild("CustomCursorNode"), nullptr);
    EXPECT_TRUE(Match::GetGameField().cells.empty());
    EXPECT_EQ(board->GetHoveredCell(), nullptr);
    EXPECT_TRUE(board->GetStrategies().empty());
    EXPECT_EQ(board->GetMatchStrategy(), nullptr);
    EXPECT_TRUE(board->GetTopNode()->GetChildren().empty());
    EXPECT_TRUE(board->GetBoardEffects().empty());
    EXPECT_TRUE(hintSeen.expired());

    // The second call must find nothing to do, so no action is finished twice and nothing is
    // released again.
    log.clear();
    board->TearDown();
    EXPECT_TRUE(log.empty());
}

// The cell table and the cursor are shared between boards. A destructor that repeated the teardown
// would empty the table of the level already running and disarm its power-up, so a board has to
// remember that it has been torn down.
TEST_F(BoardTeardown, ABoardKeptAfterItsTeardownLeavesTheNextLevelAlone) {
    board->TearDown();
    // The next level: a new table, a new armed power-up on the cursor.
    Match::CreateGridCells();
    Match::GetGridCell(4, 4)->chipType = 3;
    // The node has the very name that a teardown removes from the cursor, so it would disappear if
    // the old board cleaned up a second time.
    auto armed = Core::CreateNode();
    armed->SetName("powerup");
    cursor->attach_node(armed);
    auto next = std::make_unique<CMatchBoard>();

    board.reset();  // the last handle to the old board goes
    ASSERT_NE(Match::GetGridCell(4, 4), nullptr);
    EXPECT_EQ(Match::GetGridCell(4, 4)->chipType, 3);
    EXPECT_EQ(cursor->GetChild("powerup"), armed);
}

// The counterpart of the case above: if nobody called TearDown, destroying the board does its
// work, so the table and the armed power-up do not outlive the level.
TEST_F(BoardTeardown, ABoardNeverTornDownEndsItsLevelWhenDestroyed) {
    board.reset();
    EXPECT_TRUE(Match::GetGameField().cells.empty());
    EXPECT_EQ(cursor->GetChild("powerup"), nullptr);
}

// ---- panel seam -----------------------------------------------------------------------------

TEST_F(BoardFixture, PanelGettersFindTheirControlByNameAndAnswerEmptyOtherwise) {
    EXPECT_EQ(GetMiniMap(), nullptr);
    EXPECT_EQ(GetSequencesPanel(), nullptr);
    auto ui = Core::GetLayer("match3_ui");
    // A control of the right name but another class is not the panel.
    ui->AttachNode(std::make_shared<Core::CControl>("PowerUpPanel"));
    EXPECT_EQ(GetPowerUpPanel(), nullptr);

    // Local doubles that are both a control, so that they can be found by name, and the panel's
    // interface, so that the getter accepts them.
    struct Resources : Core::CControl, IResourcesPanel {
        Resources() : CControl("Resources") {}
    };
    struct Sequences : Core::CControl, ISequencesPanel {
        Sequences() : CControl("Sequences") {}
    };
    auto miniMap = std::make_shared<boardtest::MiniMapDouble>();
    auto resources = std::make_shared<Resources>();
    auto sequences = std::make_shared<Sequences>();
    ui->AttachNode(miniMap);
    ui->AttachNode(resources);
    // At this point the control exists but hangs nowhere. As a child of the resources panel it is
    // found, so the search does not stop at the layer's direct children.
    EXPECT_EQ(GetSequencesPanel(), nullptr);
    resources->attach_node(sequences);
    // The control and its interface are different base parts of one object and may have different
    // addresses. The cast makes both sides point to the interface part before they are compared.
    EXPECT_EQ(GetMiniMap().get(), static_cast<IMiniMap*>(miniMap.get()));
    EXPECT_EQ(GetResourcesPanel("match3_ui").get(), static_cast<IResourcesPanel*>(resources.get()));
    EXPECT_EQ(GetResourcesPanel("other_layer"), nullptr);
    EXPECT_EQ(GetSequencesPanel().get(), static_cast<ISequencesPanel*>(sequences.get()));
    EXPECT_EQ(GetTimerPanel(), nullptr);
    EXPECT_EQ(GetInventoryPanel(), nullptr);

    // With the layers gone the getter must answer null again, so it cannot hand out a panel
    // remembered from an earlier call.
    Core::ClearLayerRegistry();
    EXPECT_EQ(GetMiniMap(), nullptr);
}

}  // namespace
