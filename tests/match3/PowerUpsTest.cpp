// The power-ups in fixed steps: the factory's refusals and its message, the count-down of a
// timed power-up and its icon, the notifier's queue, the bomb and the lightning on a board
// with the cell actions and effects of the game, and the power-up mouse state with its
// messages and the button click.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "core/Node.h"
#include "core/ObjectTemplates.h"
#include "match3/CellActionTestSupport.h"
#include "match3/LevelObjectTestSupport.h"
#include "match3/MatchFactories.h"
#include "match3/PowerUpTestSupport.h"
#include "match3/board/BoardMouseState.h"
#include "match3/board/CellActions.h"
#include "match3/board/DefaultMatchStrategy.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/powerups/Bomb.h"
#include "match3/board/powerups/Lightning.h"
#include "match3/board/powerups/PowerUpButtonClick.h"
#include "match3/board/powerups/PowerUpNotifier.h"
#include "match3/board/powerups/PowerUpsBase.h"
#include "media/Emitter.h"
#include "media/TiledTestSupport.h"
#include "ui/ControlFactory.h"
#include "ui/Text.h"
#include "ui/UiTestSupport.h"

namespace powerups {
namespace {

using Match::Cell;
using Match::CellList;
using Match::CPowerUpsBase;

// The order of the list is kept, so a comparison with an expected vector checks the order the
// cells were gathered in as well as which cells they are.
std::vector<glm::ivec2> Positions(const CellList& cells) {
    std::vector<glm::ivec2> out;
    for (const Cell* c : cells) out.push_back(c->boardPos);
    return out;
}

// A timed power-up of a given type, as the wind, zoom and morning star are.
class TimedDouble : public CPowerUpsBase {
public:
    // The type is written straight into m_Type because the tests build this double directly and
    // hand it to the worker themselves, without going through Create.
    explicit TimedDouble(int type, float seconds) : seconds(seconds) { m_Type = type; }
    // The worker calls this as soon as the action is added, so the icon and the remaining time can
    // be checked right after AddParallelAction, before any update.
    void Start() override {
        CPowerUpsBase::Start();
        StartTimer(seconds);
    }
    // The tests also call this directly, to step a power-up without running the board's worker.
    void Update(const float& dt) override { CPowerUpsBase::Update(dt); }
    bool IsListed() const override { return true; }
    float seconds;
};

class PowerUpFixture : public boardtest::CellActionFixture {
protected:
    // The whole database is copied before its records are replaced, because it is global and would
    // carry the test records into the tests that run next.
    void SetUp() override {
        CellActionFixture::SetUp();
        saved_ = g_GameDatabase();
        g_GameDatabase().PowerUps = poweruptest::PowerUpRecords();
        poweruptest::RegisterMatch3UiAtlas();
        // The icon of a timed power-up is built from the "PowerUpTimer" template. The child names
        // matter: the tests look up "Icon" for the picture and "Timer" for the text.
        Core::LoadObjectTemplates(Write("rtm_anims.xml", R"(<Objects><EmptyNode name="PowerUpTimer"><Objects>)"
                                                         R"(<EmptyNode name="Icon"/><Label name="Timer"/>)"
                                                         R"(</Objects></EmptyNode></Objects>)"));
        // The double writes into panelLog of this fixture, so the log has to outlive it. That is
        // why panelLog is declared before panel.
        panel = std::make_shared<poweruptest::PanelDouble>(panelLog);
        Core::GetLayer("match3_ui")->AttachNode(panel);
    }
    void TearDown() override {
        // The board goes while the test's power-up records are still in place. The cursor root is
        // global, so a "powerup" cursor left there by one test would be found by the next. The
        // base class is torn down last.
        board.reset();
        GetCursorRoot()->RemoveAllChildren();
        g_GameDatabase() = saved_;
        CellActionFixture::TearDown();
    }

    // Goes through the factory and hands the result to the panel worker, which starts it within
    // the same call. When the factory refuses, nothing is added and the caller gets null, so tests
    // assert on the result before using it.
    std::shared_ptr<CPowerUpsBase> Fire(int type, int x, int y) {
        auto powerUp = CPowerUpsBase::Create(type, x, y, board.get());
        if (powerUp) board->GetPanelWorker().AddParallelAction(powerUp);
        return powerUp;
    }
    // A chip cell on a floor tile.
    Cell* Gem(int x, int y, int type) {
        // Chip alone does not settle the floor. The tile type is set here because a chip on
        // TT_Normal_1 is refused by both the bomb and the lightning.
        Cell* cell = Chip(x, y, type);
        cell->tileType = Match::TT_Normal_2;
        return cell;
    }
    // A timed power-up gets its icon through this node on "match3_ui", so it has to be attached
    // before the power-up starts; otherwise TimerIcon stays null.
    std::shared_ptr<CPowerUpNotifier> AddNotifier() {
        uitest::Xml xml(R"(<PowerUpNotifier name="PowerUpNotifier"/>)");
        auto notifier = std::make_shared<CPowerUpNotifier>("PowerUpNotifier", xml.root());
        Core::GetLayer("match3_ui")->AttachNode(notifier);
        return notifier;
    }

    // A full copy, not a reference, so that TearDown can put back whatever a test changed.
    GameDatabase saved_;
    std::vector<std::string> panelLog;
    std::shared_ptr<poweruptest::PanelDouble> panel;
};

// ---- the factory ---------------------------------------------------------------------------

TEST_F(PowerUpFixture, CreateRefusesSilentlyAndPostsEveryOtherRequest) {
    Gem(4, 4, 2);
    // This is the cell on which the bomb's own rule refuses, as opposed to a type out of range or
    // a paused board.
    Match::GetGridCell(6, 6)->cellType = Match::CT_Normal;  // no chip, no crate
    // Outside 1..7: nothing made, the request still posted.
    EXPECT_EQ(CPowerUpsBase::Create(0, 4, 4, board.get()), nullptr);
    EXPECT_EQ(CPowerUpsBase::Create(8, 4, 4, board.get()), nullptr);
    // The bomb's own rule and any pause refuse without a word.
    EXPECT_EQ(CPowerUpsBase::Create(1, 6, 6, board.get()), nullptr);
    // Each of the three pause kinds is tried with a bomb and a lightning on a cell that is
    // accepted below once the pause is lifted, so the pause alone explains the refusal.
    for (Match::BoardPauseType pause : {Match::BPT_Actions, Match::BPT_Input, Match::BPT_All}) {
        board->SetPause(pause);
        EXPECT_EQ(CPowerUpsBase::Create(1, 4, 4, board.get()), nullptr) << pause;
        EXPECT_EQ(CPowerUpsBase::Create(3, 4, 4, board.get()), nullptr) << pause;
    }
    board->SetPause(Match::BPT_None);
    // Nine requests were made. The two with a type out of range were posted, while the seven
    // refused by the bomb's rule or by a pause left no message.
    EXPECT_EQ(TutorialMessages(), (std::vector<std::string>{"PowerUpUsed:0", "PowerUpUsed:8"}));
    EXPECT_TRUE(CPowerUpsBase::LivingPowerUps().empty());
    EXPECT_EQ(CountValues(Match::BVT_PowerUpUsed), 0);

    {
        // The inner block limits the life of this pointer. Together with ClearActions it decides
        // when the last reference goes and the power-up leaves the list of living ones.
        auto bomb = CPowerUpsBase::Create(1, 4, 4, board.get());
        ASSERT_NE(bomb, nullptr);
        EXPECT_EQ(bomb->GetType(), 1);
        EXPECT_EQ(bomb->GetTarget(), glm::ivec2(4, 4));
        EXPECT_EQ(TutorialMessages().back(), "PowerUpUsed:1");
        EXPECT_EQ(CPowerUpsBase::LivingPowerUps(), std::vector<CPowerUpsBase*>{bomb.get()});
        // Not started yet: BVT_PowerUpUsed comes with Start.
        EXPECT_EQ(CountValues(Match::BVT_PowerUpUsed), 0);
        // Adding the action starts it at once, so the board value is there without an update.
        board->GetPanelWorker().AddParallelAction(bomb);
        ASSERT_EQ(CountValues(Match::BVT_PowerUpUsed), 1);
        EXPECT_EQ(recorder->values.front().id, 1);
        // Drops the worker's reference. The local one goes at the closing brace, so the list of
        // living power-ups must be empty right after it.
        board->GetPanelWorker().ClearActions();
    }
    EXPECT_TRUE(CPowerUpsBase::LivingPowerUps().empty());
}

TEST_F(PowerUpFixture, TheChargeablePowerUpsAreThoseWhoseButtonCanCharge) {
    // Buttons are indexed by type less one. They are marked in the order 3, 6, 1 so that a result
    // in the order of marking would fail the check below.
    panel->buttons[3 - 1]->chargeable = true;
    panel->buttons[6 - 1]->chargeable = true;
    panel->buttons[1 - 1]->chargeable = true;
    // In database order; the type-0 record never counts.
    EXPECT_EQ(ListChargeablePowerUps(), (std::vector<std::string>{"Bomb", "Lightning", "Tornado"}));
    // The list is read from the panel's buttons, so without the panel on the layer it comes back
    // empty, whatever the records hold.
    Core::GetLayer("match3_ui")->RemoveChild(panel);
    EXPECT_TRUE(ListChargeablePowerUps().empty());
}

// ---- the count-down -------------------------------------------------------------------------

std::wstring TimerText(const std::shared_ptr<Core::CNode>& icon) {
    // A missing child and a child that is not a text both give null from the cast, and so the
    // marker text. A broken template then shows up as a failed comparison instead of a crash.
    auto text = std::dynamic_pointer_cast<Core::CText>(icon->GetChild("Timer"));
    return text ? text->GetText() : L"<none>";
}

TEST_F(PowerUpFixture, TheCountDownShowsMinutesAndSecondsAndEndsTheTimedPowerUp) {
    AddNotifier();
    auto timed = std::make_shared<TimedDouble>(4, 20.0f);
    board->GetPanelWorker().AddParallelAction(timed);
    ASSERT_NE(timed->TimerIcon, nullptr);
    // The timer runs one second longer than asked. The display cuts the fraction off, so after the
    // first step 20.99 s shows as 0:20 and the count begins at the number the power-up was given.
    EXPECT_FLOAT_EQ(timed->RemainingTime, 21.0f);
    // A separate reference to the icon, so that its text can still be read after the power-up has
    // ended and let go of its own.
    const auto icon = timed->TimerIcon;
    board->GetPanelWorker().UpdateActions(0.01f);
    EXPECT_EQ(TimerText(icon), L"0:20");
    // With the step above this makes 2099 steps, or 20.99 s of 21, leaving about 0.01 s. The
    // power-up must still be running here.
    for (int i = 0; i < 2098; ++i) board->GetPanelWorker().UpdateActions(0.01f);
    EXPECT_FALSE(timed->IsFinished()) << timed->RemainingTime;
    // Subtracting 0.01 some two thousand times in float gathers rounding error, so the end is
    // allowed to fall anywhere within the next four steps.
    for (int i = 0; i < 4 && !timed->IsFinished(); ++i) board->GetPanelWorker().UpdateActions(0.01f);
    EXPECT_TRUE(timed->IsFinished());
    EXPECT_EQ(TimerText(icon), L"0:0");

    // The seconds carry no leading zero; exactly 0 left ends it in that update.
    for (auto [left, text] : {std::pair{65.5f, L"1:5"}, std::pair{600.25f, L"10:0"}, std::pair{59.99f, L"0:59"}})
        EXPECT_EQ(Match::PowerUpTimeText(left), text) << left;
    // This one is never started, so the remaining time is set by hand. 0.5 less 0.5 is exactly
    // zero in float, which separates a test for "zero or less" from one for "less than zero".
    auto exact = std::make_shared<TimedDouble>(5, 0.0f);
    exact->RemainingTime = 0.5f;
    exact->Update(0.5f);
    EXPECT_TRUE(exact->IsFinished());
    EXPECT_FLOAT_EQ(exact->RemainingTime, 0.0f);
}

TEST_F(PowerUpFixture, ACountDownWithoutItsIconStillEnds) {
    // No notifier on the screen: no icon, and the power-up still ends on time.
    auto timed = std::make_shared<TimedDouble>(4, 2.0f);
    board->GetPanelWorker().AddParallelAction(timed);
    EXPECT_EQ(timed->TimerIcon, nullptr);
    // Two seconds and the extra one make 300 steps; one more is allowed for rounding. Update is
    // called on the power-up itself, so neither the worker nor a notifier takes part.
    for (int i = 0; i < 301 && !timed->IsFinished(); ++i) timed->Update(0.01f);
    EXPECT_TRUE(timed->IsFinished());
}

TEST_F(PowerUpFixture, TwoTimedPowerUpsEachTakeOnlyTheirOwnIconAway) {
    auto notifier = AddNotifier();
    auto wind = std::make_shared<TimedDouble>(4, 1.0f);
    // With the extra second the two run for 2 s and 6 s. The 3 s stepped below end the first,
    // leave its icon time to slide out, and stop well before the second is due.
    auto zoom = std::make_shared<TimedDouble>(5, 5.0f);
    board->GetPanelWorker().AddParallelAction(wind);
    board->GetPanelWorker().AddParallelAction(zoom);
    // Taken before the run because the wind's own pointer is cleared when it ends, and the zoom's
    // must be compared with what it was.
    const auto windIcon = wind->TimerIcon, zoomIcon = zoom->TimerIcon;
    ASSERT_NE(windIcon, zoomIcon);
    for (int i = 0; i < 300; ++i) {
        // Two clocks have to be stepped: the board runs the count-downs, the notifier runs the
        // sliding of its icons. Without the second the ended icon would stay among the children.
        board->Update(0.01f);
        notifier->Update(0.01f);
    }
    EXPECT_TRUE(wind->TimerIcon == nullptr);
    EXPECT_EQ(notifier->GetChildren(), std::vector<std::shared_ptr<Core::CNode>>{zoomIcon});
    EXPECT_EQ(zoom->TimerIcon, zoomIcon);
}

// ---- the notifier ---------------------------------------------------------------------------

class NotifierTest : public PowerUpFixture {
protected:
    // The base fixture comes first, since the notifier needs the layer, the template and the
    // records that it prepares.
    void SetUp() override {
        PowerUpFixture::SetUp();
        notifier = AddNotifier();
    }
    void Step(float seconds) {
        // Adding a half before the cast rounds to the nearest count. A quotient such as 0.15 /
        // 0.01 can land just under 15 in float and would otherwise lose a step.
        const int steps = static_cast<int>(seconds / 0.01f + 0.5f);
        for (int i = 0; i < steps; ++i) notifier->Update(0.01f);
    }
    std::shared_ptr<CPowerUpNotifier> notifier;
};

TEST_F(NotifierTest, IconsShowInTurnStackedInStartOrderAndSlideIn) {
    // The three calls only fill the queue, and the slides run one after another. The steps below
    // bring the clock to 0.01, 0.11, 0.26 and 0.86 s, at which 1, 1, 2 and 3 icons are shown.
    const auto a = notifier->AddIcon(4), b = notifier->AddIcon(5), c = notifier->AddIcon(7);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(notifier->GetChildren().empty());  // queued, not shown
    // The pictures are the records' icons, centred.
    EXPECT_EQ(a->GetChild("Icon")->GetGeometry()->va().size(), 6u);
    Step(0.01f);
    EXPECT_EQ(notifier->GetChildren().size(), 1u);
    Step(0.1f);
    // Half-way in: from the right, fading in.
    EXPECT_GT(a->GetPosition().x, 0.0f);
    EXPECT_GT(a->GetOpacity(), 0.0f);
    EXPECT_LT(a->GetOpacity(), 1.0f);
    EXPECT_EQ(notifier->GetChildren().size(), 1u);
    Step(0.15f);
    EXPECT_EQ(notifier->GetChildren().size(), 2u);
    // Long enough for the second and third slides to finish, so the final positions can be
    // compared exactly.
    Step(0.6f);
    EXPECT_EQ(notifier->GetChildren(), (std::vector<std::shared_ptr<Core::CNode>>{a, b, c}));
    // Each below the ones before it, by their heights (the 50-pixel icon frame).
    EXPECT_EQ(a->GetPosition(), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(b->GetPosition(), glm::vec2(0.0f, 50.0f));
    EXPECT_EQ(c->GetPosition(), glm::vec2(0.0f, 100.0f));
    EXPECT_FLOAT_EQ(c->GetOpacity(), 1.0f);
    // A type without a record gets no icon and queues nothing.
    EXPECT_EQ(notifier->AddIcon(9), nullptr);
    // By now the three slides have left the queue, so an action found here could come only from
    // the refused type.
    EXPECT_FALSE(notifier->GetWorker().HasActions());
}

TEST_F(NotifierTest, RemovingTheMiddleIconMovesTheOneBelowUpIntoItsPlace) {
    const auto a = notifier->AddIcon(4), b = notifier->AddIcon(5), c = notifier->AddIcon(7);
    // All three icons must have settled before the removal, so that the positions checked next
    // come from the removal alone.
    Step(1.0f);
    notifier->RemoveIcon(b);
    // Caught on the way: the removed icon is sliding right and fading while the one below travels
    // from 100 up to 50. Both movements run at the same time, not one after the other.
    Step(0.11f);
    EXPECT_GT(c->GetPosition().y, 50.0f);
    EXPECT_LT(c->GetPosition().y, 100.0f);
    EXPECT_GT(b->GetPosition().x, 0.0f);
    EXPECT_LT(b->GetOpacity(), 1.0f);
    Step(0.2f);
    // The icon leaves the children only after its slide, and the order of those that stay is
    // unchanged.
    EXPECT_EQ(notifier->GetChildren(), (std::vector<std::shared_ptr<Core::CNode>>{a, c}));
    EXPECT_EQ(c->GetPosition(), glm::vec2(0.0f, 50.0f));
    EXPECT_EQ(a->GetPosition(), glm::vec2(0.0f, 0.0f));
}

TEST_F(NotifierTest, AnIconRemovedBeforeItShowedIsShownThenHidden) {
    const auto a = notifier->AddIcon(4);
    // The showing is still queued at this point, so the hiding has to line up behind it. Dropping
    // the request because the icon has no place yet would leave it on the screen for good.
    notifier->RemoveIcon(a);
    Step(0.05f);
    EXPECT_EQ(notifier->GetChildren().size(), 1u);
    Step(0.3f);
    // At 0.35 s the hiding may be running or already over, and either is accepted. The firm check
    // comes 0.3 s later.
    EXPECT_TRUE(notifier->GetChildren().empty() || a->GetOpacity() < 1.0f);
    Step(0.3f);
    EXPECT_TRUE(notifier->GetChildren().empty());
}

TEST_F(NotifierTest, ClearWhileSlidingDropsTheIconsAndTheQueue) {
    notifier->AddIcon(4);
    const auto b = notifier->AddIcon(5);
    // The first icon is half-way in and the second still waits, so Clear meets one of each.
    Step(0.1f);
    ASSERT_EQ(notifier->GetChildren().size(), 1u);
    notifier->Clear();
    EXPECT_TRUE(notifier->GetChildren().empty());
    EXPECT_FALSE(notifier->GetWorker().HasActions());
    // A full second more shows that the waiting icon does not turn up late from an entry left in
    // the queue.
    Step(1.0f);
    EXPECT_TRUE(notifier->GetChildren().empty());
    // The second icon was never attached, and Clear must not leave it with a parent.
    EXPECT_EQ(b->GetParent(), nullptr);
}

// ---- the bomb -------------------------------------------------------------------------------

TEST_F(PowerUpFixture, TheBombTakesTheBlockColumnByColumnWithCratesButNeverRunes) {
    for (int y = 0; y <= 2; ++y)
        for (int x = 0; x <= 2; ++x) Gem(x, y, 1 + (x + y) % 3);
    // A corner: only the cells that exist.
    EXPECT_EQ(Positions(Match::GetBombCells(*board, 0, 0)), (std::vector<glm::ivec2>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    // Four cells around (1, 1) now differ: a rune, a crate, a locked chip and a chip that may not
    // move. Three of them drop out and the crate stays, which leaves six of the nine. The crate
    // and the rune carry no chip, so having a chip is not what decides.
    Cell* rune = Match::GetGridCell(1, 0);
    rune->cellType = Match::CT_Rune;
    rune->chipType = 0;
    Cell* crate = Match::GetGridCell(2, 1);
    crate->cellType = Match::CT_Crate;
    crate->chipType = 0;
    crate->tileType = Match::TT_Crate;
    Match::GetGridCell(0, 2)->locked = true;
    Match::GetGridCell(2, 2)->chipAttributes.insert(Match::CA_DontMove);
    EXPECT_EQ(Positions(Match::GetBombCells(*board, 1, 1)),
              (std::vector<glm::ivec2>{{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 0}, {2, 1}}));
    // The hover test takes runes and crates, not locked or fixed chips, nothing off screen.
    EXPECT_TRUE(Match::IsBombTarget(*board, rune));
    EXPECT_TRUE(Match::IsBombTarget(*board, crate));
    EXPECT_FALSE(Match::IsBombTarget(*board, Match::GetGridCell(0, 2)));
    EXPECT_FALSE(Match::IsBombTarget(*board, Match::GetGridCell(2, 2)));
    // The window now begins at (1, 1), which puts (0, 0) off screen although its chip is otherwise
    // a fair target.
    board->SetViewWindow(1, 1, 10, 10);
    EXPECT_FALSE(Match::IsBombTarget(*board, Match::GetGridCell(0, 0)));
    EXPECT_FALSE(Match::IsBombTarget(*board, nullptr));
    // A crate is a target without a chip; a chip needs a floor tile.
    EXPECT_NE(CPowerUpsBase::Create(1, 2, 1, board.get()), nullptr);
    // The cell still holds its chip and only the floor changes, so the tile type must be the cause
    // of the refusal.
    Match::GetGridCell(1, 1)->tileType = Match::TT_Normal_1;
    EXPECT_EQ(CPowerUpsBase::Create(1, 1, 1, board.get()), nullptr);
}

TEST_F(PowerUpFixture, TheBombReportsItsBlockWithTheGlowingBlastsAsOneStrikeAndTakesTheChips) {
    // Installed because this test follows the strike through to the removal of the chips, not
    // merely to the report.
    board->SetMatchStrategy(Match::MakeDefaultMatchStrategy());
    UseSounds({"bomb"});
    // Neighbours in a row differ by 1 and in a column by 2, modulo 4, so no two touching chips
    // share a colour and no match can arise by itself and blur the counts.
    for (int y = 3; y <= 9; ++y)
        for (int x = 3; x <= 9; ++x) Gem(x, y, 1 + (x + 2 * y) % 4);
    Match::GetGridCell(5, 5)->tileType = Match::TT_Grass;
    // A glowing piece in the block's corner blasts its own square.
    Cell* piece = Match::GetGridCell(6, 6);
    Match::createGlowingPiece(piece, 5);
    // The count is shared by the whole program. It is set to zero after the piece is made, so that
    // the bomb starts from a board with no cell action pending.
    Match::RunningCellActionCount = 0;

    auto bomb = Fire(1, 5, 5);
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(Playing("bomb"), 1);
    // Cells are 76 pixels apart, so cell (5, 5) lies at (380, 380). Exactly one effect may sit
    // there.
    EXPECT_EQ(std::count_if(board->GetBoardEffects().begin(), board->GetBoardEffects().end(),
                            [](const auto& e) { return e->GetPosition() == glm::vec2(380.0f, 380.0f); }),
              1);
    // The block is held from the start: nothing falls in, nothing else takes it.
    for (int x = 4; x <= 6; ++x)
        for (int y = 4; y <= 6; ++y) EXPECT_TRUE(Match::GetGridCell(x, y)->locked) << x << "," << y;
    EXPECT_FALSE(Match::IsPowerUpTarget(*board, Match::GetGridCell(5, 5)));
    // The bomb must still be running at 0.04 s. The next two updates bring the clock to 0.07 s, by
    // which time its strike has to be in the log.
    board->GetPanelWorker().UpdateActions(0.04f);
    EXPECT_FALSE(bomb->IsFinished());
    board->GetPanelWorker().UpdateActions(0.02f);
    board->GetPanelWorker().UpdateActions(0.01f);
    // 9 cells and the piece's blast (5..7 by 5..7 adds (7,5), (7,6), (7,7), (5,7), (6,7)).
    EXPECT_NE(std::find(log.begin(), log.end(), "s match 0 14"), log.end());
    // Counted in a loop rather than with CountValues because the id of each report is checked as
    // well. The piece's blast is part of the bomb's strike and must not add a second end.
    int strikeEnds = 0;
    for (const auto& v : recorder->values)
        if (v.type == Match::BVT_PowerUpStrikeEnd) {
            ++strikeEnds;
            EXPECT_EQ(v.id, 1);
        }
    EXPECT_EQ(strikeEnds, 1);
    EXPECT_EQ(CountValues(Match::BVT_GlowingPieceExplode), 1);
    // Gives the cell actions begun by the strike time to take the chips and release the cells.
    Run(0.1f);
    EXPECT_FALSE(Match::GetGridCell(5, 5)->HasChip());
    // (7, 7) lies outside the bomb's 4..6 block and is cleared through the piece's square alone.
    // (8, 8) lies outside both and keeps its chip.
    EXPECT_FALSE(Match::GetGridCell(7, 7)->HasChip());
    EXPECT_TRUE(Match::GetGridCell(8, 8)->HasChip());
    EXPECT_FALSE(Match::GetGridCell(5, 5)->locked);
    EXPECT_NE(Match::GetGridCell(5, 5)->tileType, Match::TT_Grass);  // the grass is gone
}

// ---- the lightning --------------------------------------------------------------------------

class LightningTest : public PowerUpFixture {
protected:
    void SetUp() override {
        PowerUpFixture::SetUp();
        // The window decides what counts as on screen: the gem at (10, 10) is inside and is
        // struck, the one at (13, 5) is not.
        board->SetViewWindow(0, 0, 12, 10);
        // The filling uses colours 2 and 3, so the gems placed next are the only ones of colour 1.
        // It reaches beyond the window so that cells off screen hold chips too.
        for (int y = 0; y <= 12; ++y)
            for (int x = 0; x <= 14; ++x) Gem(x, y, 2 + (x + y) % 2);
        // Gems of colour 1: the target, three that are struck, four that are not.
        for (glm::ivec2 p : {glm::ivec2{5, 5}, {5, 6}, {7, 5}, {10, 10}, {13, 5}, {2, 2}, {3, 3}, {4, 4}})
            Gem(p.x, p.y, 1);
        // With the one off screen these are the gems that must be passed over, each for a
        // different reason: locked, disabled, or not allowed to move.
        Match::GetGridCell(2, 2)->locked = true;
        Match::GetGridCell(3, 3)->enabled = false;
        Match::GetGridCell(4, 4)->chipAttributes.insert(Match::CA_DontMove);
    }
    // Gives null when the power-up is null or of another kind.
    Match::CLightning* Lightning(const std::shared_ptr<CPowerUpsBase>& p) {
        return dynamic_cast<Match::CLightning*>(p.get());
    }
};

TEST_F(LightningTest, StrikesNearestFirstEveryTwoHundredthsFromATenthAndFinishesHalfASecondLater) {
    // The gathered cells come row by row, not by distance. The strikes are sorted afterwards: from
    // (5, 5) the distances are 1 to (5, 6), 2 to (7, 5) and about 7 to (10, 10).
    EXPECT_EQ(Positions(Match::GetLightningCells(*board, 5, 5)),
              (std::vector<glm::ivec2>{{5, 5}, {7, 5}, {5, 6}, {10, 10}}));
    auto p = Fire(3, 5, 5);
    ASSERT_NE(p, nullptr);
    Match::CLightning* lightning = Lightning(p);
    // Summed step by step to stay close to the float sum being compared: 0.1 and four times 0.02
    // give 0.18, and the half second makes 0.68.
    float d = 0.1f;
    for (int i = 0; i < 4; ++i) d += 0.02f;
    EXPECT_FLOAT_EQ(lightning->GetDuration(), d + 0.5f);
    // The times of the strikes, in steps of 0.005 s.
    std::vector<std::pair<float, glm::ivec2>> strikes;
    float t = 0.0f;
    // The limit of 2 s keeps a lightning that never finishes from hanging the test.
    while (!lightning->IsFinished() && t < 2.0f) {
        // A step of 0.005 s is a quarter of the gap between strikes, so at most one new cell is
        // expected in each step and looking at the last one is enough.
        const std::size_t before = lightning->GetStruckCells().size();
        board->GetPanelWorker().UpdateActions(0.005f);
        t += 0.005f;
        if (lightning->GetStruckCells().size() > before)
            strikes.push_back({t, lightning->GetStruckCells().back()->boardPos});
    }
    ASSERT_EQ(strikes.size(), 4u);
    const glm::ivec2 order[] = {{5, 5}, {5, 6}, {7, 5}, {10, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(strikes[i].second, order[i]);
        // Expected at 0.10, 0.12, 0.14 and 0.16 s. The tolerance covers two steps of the loop and
        // some rounding.
        EXPECT_NEAR(strikes[i].first, 0.1f + 0.02f * i, 0.011f) << i;
    }
    EXPECT_NEAR(t, 0.68f, 0.011f);
}

TEST_F(LightningTest, StruckChipsVanishButAGlowingPieceWaitsForTheFinishToGoOff) {
    board->SetMatchStrategy(Match::MakeDefaultMatchStrategy());
    UseSounds({"lightning"});
    // (7, 5) is one of the four gems about to be struck, so the piece is hit in the middle of the
    // sequence and not at its end.
    Match::createGlowingPiece(Match::GetGridCell(7, 5), 5);
    Match::RunningCellActionCount = 0;
    auto p = Fire(3, 5, 5);
    EXPECT_EQ(Playing("lightning"), 1);
    Match::CLightning* lightning = Lightning(p);
    // 0.4 s lies between the last strike at 0.16 s and the finish at 0.68 s, so the state in
    // between can be looked at.
    for (int i = 0; i < 40; ++i) board->GetPanelWorker().UpdateActions(0.01f);
    // Each struck cell is held and has lost its chip from view; the glowing piece shows.
    for (glm::ivec2 at : {glm::ivec2{5, 5}, {5, 6}, {10, 10}}) {
        const Cell* cell = Match::GetGridCell(at.x, at.y);
        EXPECT_TRUE(cell->locked);
        EXPECT_FLOAT_EQ(cell->chipAlpha, 0.0f);
        EXPECT_TRUE(cell->HasChip());  // taken only at the finish
    }
    // The piece was struck like the others but keeps its chip in view, and it is missing from the
    // reported strikes below.
    EXPECT_FLOAT_EQ(Match::GetGridCell(7, 5)->chipAlpha, 1.0f);
    std::vector<glm::ivec2> struck;
    for (const auto& v : recorder->values)
        if (v.type == Match::BVT_CellStrike) struck.push_back(v.pos);
    EXPECT_EQ(struck, (std::vector<glm::ivec2>{{5, 5}, {5, 6}, {10, 10}}));
    EXPECT_EQ(CountValues(Match::BVT_GlowingPieceExplode), 0);
    // Up to 0.4 s more passes the finish at 0.68 s, and the loop stops as soon as it is reached.
    for (int i = 0; i < 40 && !lightning->IsFinished(); ++i) board->GetPanelWorker().UpdateActions(0.01f);
    // One more pass of the worker after the finish, before the reports are counted.
    board->GetPanelWorker().UpdateActions(0.01f);
    EXPECT_EQ(CountValues(Match::BVT_GlowingPieceExplode), 1);
    EXPECT_EQ(CountValues(Match::BVT_PowerUpStrikeEnd), 1);
    // 4 struck and the piece's square around (7, 5) without those already in.
    const auto match =
        std::find_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("s match 0 ", 0) == 0; });
    ASSERT_NE(match, log.end());
    // The prefix "s match 0 " is ten characters long, so the number of cells starts at index 10.
    // More than the four struck cells proves that the piece's square was added.
    EXPECT_GT(std::stoi(match->substr(10)), 4);
    Run(0.05f);
    EXPECT_FALSE(Match::GetGridCell(5, 5)->HasChip());
    EXPECT_FALSE(Match::GetGridCell(5, 5)->locked);
    EXPECT_FALSE(Match::GetGridCell(7, 5)->HasChip());
}

TEST_F(LightningTest, TwoBoltsFallFromAboveOntoTheTargetForSixTenths) {
    // The board holds colours 1 to 3, so a gem of colour 4 has no partner and the lightning has a
    // single strike.
    Cell* alone = Gem(1, 8, 4);
    auto p = Fire(3, alone->boardPos.x, alone->boardPos.y);
    Match::CLightning* lightning = Lightning(p);
    // A chip with no other of its colour on screen: one strike, 0.62 s.
    EXPECT_FLOAT_EQ(lightning->GetDuration(), 0.1f + 0.02f + 0.5f);
    // Cell (1, 8) at 76 pixels a cell.
    const glm::vec2 c(76.0f, 608.0f);
    ASSERT_EQ(lightning->GetBolts().size(), 2u);
    // Each bolt starts this far left of the target and 1100 pixels above it, so here they begin at
    // (-124, -492) and (-174, -492), both above the screen.
    const float shifts[] = {200.0f, 250.0f};
    for (int i = 0; i < 2; ++i) {
        const auto& bolt = lightning->GetBolts()[static_cast<std::size_t>(i)];
        EXPECT_EQ(bolt->GetStart(), glm::vec2(c.x - shifts[i], c.y - 1100.0f));
        EXPECT_EQ(bolt->GetEnd(), c);
        EXPECT_EQ(bolt->GetParent(), board->GetTopNode());
        const Core::Geometry* g = bolt->GetGeometry();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetBlendMode(), 3);
        EXPECT_EQ(g->GetPrimitiveType(), 2);
        // Fifteen segments of six vertices each. Vertex 0 of a segment is on its starting side and
        // vertex 1 on its ending side, which the index sums below rely on.
        ASSERT_EQ(g->va().size(), 90u);
        // Unbroken: the first point carries no offset; each segment starts where the one
        // before ended; the last reaches the end row.
        EXPECT_EQ(g->va()[0].position, glm::vec2(c.x - shifts[i] + 0.2f * 128.0f, c.y - 1100.0f));
        for (std::size_t s = 1; s < 15; ++s) EXPECT_EQ(g->va()[6 * s].position, g->va()[6 * (s - 1) + 1].position) << s;
        // The last segment is number 14, so its ending vertex is number 85 of the 90.
        EXPECT_FLOAT_EQ(g->va()[6 * 14 + 1].position.y, c.y);
        EXPECT_FLOAT_EQ(g->va()[6 * 14 + 1].uv.x, 1.0f);
    }
    // A new zigzag every 0.05 s.
    const std::vector<Core::Vertex> before = lightning->GetBolts()[0]->GetGeometry()->va();
    // The zigzag differs from one redraw to the next, so the test asks only that some vertex moved
    // within 0.1 s, which spans at least one redraw.
    bool changed = false;
    for (int i = 0; i < 10; ++i) {
        board->GetPanelWorker().UpdateActions(0.01f);
        const auto& now = lightning->GetBolts()[0]->GetGeometry()->va();
        for (std::size_t v = 0; v < now.size(); ++v) changed = changed || now[v].position != before[v].position;
    }
    EXPECT_TRUE(changed);
    // With the ten steps above this is 0.59 s, and both bolts must still hang. Two more updates
    // reach 0.62 s, the whole duration, after which they are gone from the lightning and from the
    // top node.
    for (int i = 0; i < 49; ++i) board->GetPanelWorker().UpdateActions(0.01f);
    EXPECT_EQ(lightning->GetBolts().size(), 2u);
    board->GetPanelWorker().UpdateActions(0.02f);
    board->GetPanelWorker().UpdateActions(0.01f);
    EXPECT_TRUE(lightning->GetBolts().empty());
    EXPECT_TRUE(board->GetTopNode()->GetChildren().empty());
}

TEST_F(LightningTest, TheLightningNeedsAChipOnAFloor) {
    // Three refusals follow, each with one cause: a chip on the wrong floor, a floor without a
    // chip, and a position off the board.
    Cell* bare = Match::GetGridCell(6, 6);
    bare->tileType = Match::TT_Normal_1;
    EXPECT_EQ(CPowerUpsBase::Create(3, 6, 6, board.get()), nullptr);
    Match::GetGridCell(6, 7)->chipType = 0;
    EXPECT_EQ(CPowerUpsBase::Create(3, 6, 7, board.get()), nullptr);
    EXPECT_EQ(CPowerUpsBase::Create(3, 60, 60, board.get()), nullptr);
}

TEST_F(LightningTest, ATeardownMidStrikeLetsTheCellsGoAndReportsNothing) {
    auto p = Fire(3, 5, 5);
    // At 0.15 s the strikes due at 0.10, 0.12 and 0.14 s have fallen and the finish is still half
    // a second away.
    for (int i = 0; i < 15; ++i) board->GetPanelWorker().UpdateActions(0.01f);
    ASSERT_FALSE(Lightning(p)->GetStruckCells().empty());
    // Both logs are measured just before the teardown, because the strikes so far have already
    // written to them.
    const std::size_t values = recorder->values.size();
    const std::size_t lines = log.size();
    // The test's own reference goes first, so that the power-up does not outlive the board's
    // teardown through it.
    p.reset();
    board->TearDown();
    EXPECT_EQ(recorder->values.size(), values);
    EXPECT_EQ(log.size(), lines);
    EXPECT_TRUE(board->GetTopNode()->GetChildren().empty());
}

// ---- the power-up mouse state ---------------------------------------------------------------

class PowerUpMouseTest : public PowerUpFixture {
protected:
    void SetUp() override {
        PowerUpFixture::SetUp();
        // The fixture's board is given up because the level object below builds its own, and the
        // cells are reached through the global GetGridCell.
        board.reset();
        RegisterMatchControlFactories();
        LoadLayers(R"(<Layer name="match3_layer" group="match3"/>)");
        object = leveltest::BuildSquareLevel("powerups.tmx", 10);
        ASSERT_NE(object, nullptr);
        // A plain pointer without ownership: it is valid as long as object lives, so it must not
        // be used after TearDown releases object.
        b = object->GetBoard().get();
        ASSERT_NE(b, nullptr);
        // Colours 2 to 4, with neighbours differing both ways, so nothing matches by itself and
        // colour 1 belongs to the three gems placed afterwards.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) Gem(x, y, 2 + (x + 2 * y) % 3);
        for (glm::ivec2 at : {glm::ivec2{1, 1}, {8, 8}, {3, 7}}) Gem(at.x, at.y, 1);
    }
    // The layer holds a reference too, so the object is taken off it before the test's own is
    // dropped. The base teardown comes after the level is gone.
    void TearDown() override {
        Core::GetLayer("match3_layer")->RemoveChild(object);
        object.reset();
        PowerUpFixture::TearDown();
    }
    // The middle of a cell lies at a multiple of 76 pixels, so cell (0, 0) is centred on the
    // origin.
    static glm::ivec2 Centre(int x, int y) { return {76 * x, 76 * y}; }
    // Arms without the button: the type is set first and the message then switches the mouse
    // state. No cursor is hung and the panel is not told, so a test that needs the cursor has to
    // use PowerUpButtonClick.
    void Arm(int type) {
        b->SetActivePowerUp(type);
        object->ReceiveMessage(Message("mouse_powerup_activated", "PowerUpX"));
    }
    // The tests read 1 as the matching state and 2 as the power-up state.
    int Kind() const { return object->GetMouseState()->GetKind(); }
    // Scans row by row, so the expected lists must be written in that order whatever order the
    // power-up gathers its cells in.
    std::vector<glm::ivec2> Lit() const {
        std::vector<glm::ivec2> lit;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                if (Match::GetGridCell(x, y)->highlighted) lit.push_back({x, y});
        return lit;
    }
    // Gives null while another mouse state is active, so call it only with a power-up armed.
    Match::CBoardMousePowerUpState* State() const {
        return dynamic_cast<Match::CBoardMousePowerUpState*>(object->GetMouseState());
    }

    std::shared_ptr<Match::MatchLayerObject> object;
    Match::CMatchBoard* b = nullptr;
};

TEST_F(PowerUpMouseTest, HoverHighlightsWhatTheArmedPowerUpWouldHitAndMovingReplacesIt) {
    Arm(1);
    ASSERT_EQ(Kind(), 2);
    object->MouseMove(Centre(4, 4));
    EXPECT_EQ(Lit(), (std::vector<glm::ivec2>{{3, 3}, {4, 3}, {5, 3}, {3, 4}, {4, 4}, {5, 4}, {3, 5}, {4, 5}, {5, 5}}));
    EXPECT_EQ(State()->GetTarget(), Match::GetGridCell(4, 4));
    object->MouseMove(Centre(0, 0));  // a corner: the block is cut
    EXPECT_EQ(Lit(), (std::vector<glm::ivec2>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Off the map: nothing is lit and there is no target.
    object->MouseMove({-200, -200});
    EXPECT_TRUE(Lit().empty());
    EXPECT_EQ(State()->GetTarget(), nullptr);

    // The lightning lights the gems of the hovered colour on screen.
    object->ReceiveMessage(Message("ui_clicked", "PowerUpBomb"));
    Arm(3);
    object->MouseMove(Centre(8, 8));
    // (8, 8) is hovered but comes last here because the lit cells are listed by row, not by
    // distance.
    EXPECT_EQ(Lit(), (std::vector<glm::ivec2>{{1, 1}, {3, 7}, {8, 8}}));
    // Leaving the state takes the highlights away.
    object->ReceiveMessage(Message("ui_clicked", "PowerUpBomb"));
    EXPECT_EQ(Kind(), 1);
    EXPECT_TRUE(Lit().empty());
}

TEST_F(PowerUpMouseTest, ALeftClickFiresTheArmedPowerUpAndPlayGoesOn) {
    EXPECT_TRUE(PowerUpButtonClick(1, true));
    ASSERT_EQ(Kind(), 2);
    ASSERT_NE(GetCursorRoot()->GetChild("powerup"), nullptr);
    // The hover chooses the target and the click fires at it, so the move has to come before the
    // press.
    object->MouseMove(Centre(4, 4));
    object->MouseDown(Centre(4, 4), 1);
    EXPECT_EQ(Kind(), 1);
    EXPECT_EQ(b->GetActivePowerUp(), 0);
    EXPECT_EQ(GetCursorRoot()->GetChild("powerup"), nullptr);
    ASSERT_EQ(b->GetPanelWorker().GetActionCount(), 1u);
    EXPECT_NE(dynamic_cast<Match::CBomb*>(b->GetPanelWorker().GetRunningActions().front().get()), nullptr);
    // The button is discharged once the power-up is really fired; arming it has left nothing in
    // the panel's log.
    EXPECT_EQ(panelLog, (std::vector<std::string>{"discharge 1"}));
    EXPECT_TRUE(Lit().empty());
}

TEST_F(PowerUpMouseTest, ARefusedClickKeepsThePowerUpArmed) {
    Arm(1);
    // The hover test and the factory follow different rules, and this cell passes the first but
    // not the second. The refusal must cost nothing: the state, the type and the charge all stay.
    Match::GetGridCell(4, 4)->tileType = Match::TT_Normal_1;  // a target, but no floor to bomb
    object->MouseMove(Centre(4, 4));
    object->MouseDown(Centre(4, 4), 1);
    EXPECT_EQ(Kind(), 2);
    EXPECT_EQ(b->GetActivePowerUp(), 1);
    EXPECT_FALSE(b->GetPanelWorker().HasActions());
    EXPECT_TRUE(panelLog.empty());
    // A click without a hovered target does nothing either.
    object->MouseMove({-200, -200});
    object->MouseDown({-200, -200}, 1);
    EXPECT_EQ(Kind(), 2);
}

// Takes every click offered while it runs.
class ClickTaker : public CPowerUpsBase {
public:
    bool IsListed() const override { return true; }
    // Returning true means that the click is used up. The armed power-up is then not fired.
    bool OnCellHit(Cell* cell) override {
        hits.push_back(cell);
        return true;
    }
    std::vector<Cell*> hits;
};

TEST_F(PowerUpMouseTest, ARunningPowerUpIsOfferedTheClickFirst) {
    auto taker = std::make_shared<ClickTaker>();
    b->GetPanelWorker().AddParallelAction(taker);
    Arm(3);
    object->MouseMove(Centre(8, 8));
    object->MouseDown(Centre(8, 8), 1);
    // The taker got the very cell under the mouse. The lightning stays armed, and the taker is
    // still the only action in the worker.
    EXPECT_EQ(taker->hits, std::vector<Cell*>{Match::GetGridCell(8, 8)});
    EXPECT_EQ(Kind(), 2);
    EXPECT_EQ(b->GetPanelWorker().GetActionCount(), 1u);
}

TEST_F(PowerUpMouseTest, ARightClickOrAnInterfaceClickDisarmsAllButTheMorningStar) {
    // Armed through the button and not with Arm, so that there is a cursor whose removal can be
    // checked.
    EXPECT_TRUE(PowerUpButtonClick(3, true));
    object->MouseMove(Centre(8, 8));
    object->MouseDown(Centre(8, 8), 3);
    EXPECT_EQ(Kind(), 1);
    EXPECT_EQ(b->GetActivePowerUp(), 0);
    EXPECT_EQ(GetCursorRoot()->GetChild("powerup"), nullptr);
    EXPECT_TRUE(Lit().empty());

    Arm(3);
    object->ReceiveMessage(Message("ui_clicked", "PowerUpWind"));
    EXPECT_EQ(Kind(), 1);
    EXPECT_EQ(b->GetActivePowerUp(), 0);
    // One "ready" for each way of disarming, the right click and the interface click: the charge
    // is handed back and not spent.
    EXPECT_EQ(panelLog, (std::vector<std::string>{"ready 3", "ready 3"}));

    // The morning star gets both of the clicks that disarmed the lightning, and must stay armed
    // through them.
    Arm(7);
    object->MouseDown(Centre(8, 8), 3);
    object->ReceiveMessage(Message("ui_clicked", "PowerUpWind"));
    EXPECT_EQ(Kind(), 2);
    EXPECT_EQ(b->GetActivePowerUp(), 7);
    // In the matching state "ui_clicked" changes nothing.
    b->SetActivePowerUp(0);
    object->ReceiveMessage(Message("mouse_powerup_deactivated", ""));
    object->ReceiveMessage(Message("ui_clicked", "PowerUpWind"));
    EXPECT_EQ(Kind(), 1);
    // Still the two entries from before: neither the morning star's part nor the click in the
    // matching state told the panel anything.
    EXPECT_EQ(panelLog.size(), 2u);
}

TEST_F(PowerUpMouseTest, TheButtonClickArmsByCursorAndIsIgnoredUnderTheMorningStar) {
    // Entries are counted relative to this point, so that only what the button clicks cause is
    // measured.
    const std::size_t before = panelLog.size();
    EXPECT_TRUE(PowerUpButtonClick(3, true));
    const auto cursor = GetCursorRoot()->GetChild("powerup");
    ASSERT_NE(cursor, nullptr);
    EXPECT_FLOAT_EQ(cursor->GetZOrder(), -1.0f);
    EXPECT_EQ(cursor->GetPivot(), glm::vec2(20.0f, 25.0f));
    EXPECT_EQ(b->GetActivePowerUp(), 3);
    // Another button: the first is disarmed ("ui_clicked") and its cursor goes.
    EXPECT_TRUE(PowerUpButtonClick(1, true));
    EXPECT_EQ(b->GetActivePowerUp(), 1);
    const auto& onCursor = GetCursorRoot()->GetChildren();
    // A cursor left over from the first button would make this two, since both would carry the
    // same name.
    EXPECT_EQ(std::count_if(onCursor.begin(), onCursor.end(), [](const auto& c) { return c->GetName() == "powerup"; }),
              1);
    // One entry for the lightning being disarmed. Arming the bomb adds none.
    EXPECT_EQ(panelLog.size(), before + 1);
    // A button that is not ready only disarms.
    EXPECT_TRUE(PowerUpButtonClick(3, false));
    EXPECT_EQ(Kind(), 1);
    EXPECT_EQ(b->GetActivePowerUp(), 0);
    // Under an armed morning star the bomb, lightning and tornado are ignored.
    b->SetActivePowerUp(7);
    // These three go through the same button call that worked above, so the armed type 7 alone
    // makes it return false. The armed type must not change either.
    for (int type : {1, 3, 6}) EXPECT_FALSE(PowerUpButtonClick(type, true)) << type;
    EXPECT_EQ(b->GetActivePowerUp(), 7);
    EXPECT_FALSE(PowerUpButtonClick(9, true));
}

}  // namespace

}  // namespace powerups
