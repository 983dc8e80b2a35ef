// The resources strategy with recording panels on "match3_ui": what matches pay and when,
// payments asked for by board values, the power-up charge split over the game's eight
// power-up records, the jump points, the resurrect's price, the level timer, and payments
// made while the resources panel is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "match3/BoardTestSupport.h"
#include "match3/PowerUpTestSupport.h"
#include "match3/strategies/ResourcesStrategy.h"

namespace resourcesstrategy {
namespace {

using Match::CResourcesStrategy;

// Both a control, so that it can hang on the layer, and the panel interface through which the
// strategy pays. It only writes down the calls and leaves the profile alone, so with this panel
// present the profile's counts do not move.
class RecordingResources : public Core::CControl, public IResourcesPanel {
public:
    RecordingResources() : CControl("Resources") {}
    void AddResource(KX::ResourceType type, int amount) override {
        log.push_back("add " + std::to_string(type) + " " + std::to_string(amount));
    }
    std::vector<std::string> log;
};

class RecordingJumpMeter : public Core::CControl, public IJumpMeterPanel {
public:
    RecordingJumpMeter() : CControl("JumpMeterPanel") {}
    void AddJumpPoints(float points) override { added.push_back(points); }
    std::vector<float> added;
};

class RecordingTimer : public Core::CControl, public ITimerPanel {
public:
    RecordingTimer() : CControl("TimerPanel") {}
    // The length of time is ignored; the tests ask only whether and how often the timer was
    // started.
    void Start(float) override { log.push_back("start"); }
    void RestoreLastMinute() override { log.push_back("last minute"); }
    std::vector<std::string> log;
};

class ResourcesStrategyTest : public boardtest::BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // The user and the records are global, so both are copied before anything is overwritten
        // and put back in TearDown.
        oldUser_ = g_Setting().User();
        oldPowerUps_ = g_GameDatabase().PowerUps;
        g_GameDatabase().PowerUps = poweruptest::PowerUpRecords();
        UserSetting& user = g_Setting().User();
        // Indexed by resource type: gold 0, wood 1, rock 2.
        user.Resources = {100, 50, 20};
        user.Lists[IdList::UpgradeValues] = {1, 1, 1, 1, 1};
        // One entry for each of the eight records, the first of them for type 0, which gains
        // nothing in these tests.
        user.Lists[IdList::PowerUpCharges] = {0, 0, 0, 0, 0, 0, 0, 0};
        user.RelaxedMode = false;

        auto ui = Core::GetLayer("match3_ui");
        resources = std::make_shared<RecordingResources>();
        jumpMeter = std::make_shared<RecordingJumpMeter>();
        timer = std::make_shared<RecordingTimer>();
        ui->AttachNode(resources);
        ui->AttachNode(jumpMeter);
        ui->AttachNode(timer);
        // The argument says whether the level is begun for the first time, and IsFirstStart gives
        // it back.
        strategy = Match::MakeResourcesStrategy(true);
        board->AddStrategy(strategy);
        recorder = AddRecorder("r");
    }
    void TearDown() override {
        strategy.reset();
        g_GameDatabase().PowerUps = oldPowerUps_;
        g_Setting().User() = oldUser_;
        BoardFixture::TearDown();
    }

    // Steps the strategy in frames of 1/100 s.
    void Seconds(float s) {
        // The half rounds to the nearest frame. The strategy is updated directly and not through
        // the board, so a board pause has no effect here; the pause test steps the board instead.
        for (int i = 0; i < static_cast<int>(s * 100.0f + 0.5f); ++i) strategy->Update(*board, 0.01f);
    }
    // A match of cells carrying these chip types (0: a cell without a chip).
    void Match(const std::vector<int>& chips) {
        // Match:: still names the namespace inside this method of the same name, because a name in
        // front of :: is looked up without regard to functions. The cells are laid in row 5 from x
        // = 0 and reported directly, so even a list that would never match on a board can be
        // tried.
        Match::CellList cells;
        int x = 0;
        for (int chip : chips) {
            Match::Cell* cell = Match::GetGridCell(x++, 5);
            cell->cellType = Match::CT_Normal;
            cell->enabled = true;
            cell->chipType = chip;
            cells.push_back(cell);
        }
        board->OnMatch(Match::RF_Swap, {0, 5}, cells);
    }
    // The BVT_ResourcesChanged values the board reported, "kind amount".
    std::vector<std::string> Changes() const {
        // With %g whole amounts print without decimals, and very large ones are shortened to six
        // digits.
        std::vector<std::string> out;
        for (const auto& v : recorder->values)
            if (v.type == Match::BVT_ResourcesChanged) {
                char text[64];
                std::snprintf(text, sizeof text, "%d %g", v.id, v.value);
                out.push_back(text);
            }
        return out;
    }
    // Returns a copy, so a result kept by a test does not follow later charging.
    std::vector<int16_t> Charges() const { return g_Setting().User().Lists[IdList::PowerUpCharges]; }

    std::shared_ptr<RecordingResources> resources;
    std::shared_ptr<RecordingJumpMeter> jumpMeter;
    std::shared_ptr<RecordingTimer> timer;
    std::shared_ptr<CResourcesStrategy> strategy;
    std::shared_ptr<boardtest::RecordingStrategy> recorder;

private:
    UserSetting oldUser_;
    std::vector<PowerUpInfo> oldPowerUps_;
};

TEST_F(ResourcesStrategyTest, AMatchPaysItsKindsByTheProfilesYieldsSevenTenthsOfASecondLater) {
    // A kind pays once it has three gems: its yield plus one for each gem above three. Four rock
    // with a yield of 4 pay 4 + 1 = 5, and six gold with a yield of 1 pay 1 + 3 = 4, in one line
    // or in two. The yield is added, not multiplied, and two gold pay nothing.
    const struct {
        const char* what;
        std::vector<int> chips;
        std::vector<int16_t> yields;  // list 5
        std::vector<std::string> paid;
    } cases[] = {
        {"three gold", {1, 1, 1}, {1, 1, 1, 1, 1}, {"add 0 1"}},
        {"four gold", {1, 1, 1, 1}, {1, 1, 1, 1, 1}, {"add 0 2"}},
        {"five gold", {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {"add 0 3"}},
        {"three wood, raised yield", {2, 2, 2}, {1, 3, 1, 1, 1}, {"add 1 3"}},
        {"four rock, raised yield", {3, 3, 3, 3}, {1, 1, 4, 1, 1}, {"add 2 5"}},
        {"two gold and three wood", {1, 2, 1, 2, 2}, {1, 1, 1, 1, 1}, {"add 1 1"}},
        {"two lines of three gold count together", {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {"add 0 4"}},
        {"rock and gold, gold first", {3, 3, 3, 1, 1, 1}, {2, 1, 1, 1, 1}, {"add 0 2", "add 2 1"}},
        {"gems 4 and 5 pay nothing", {4, 4, 4, 5, 5, 5}, {1, 1, 1, 1, 1}, {}},
        {"cells without chips count for none", {1, 1, 0, 0}, {1, 1, 1, 1, 1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_Setting().User().Lists[IdList::UpgradeValues] = c.yields;
        resources->log.clear();
        recorder->values.clear();
        Match(c.chips);
        // Still nothing at 0.65 s, paid by 0.75 s. The further second at the end of the loop shows
        // that a payment is not made twice and leaves nothing waiting for the next case.
        Seconds(0.65f);
        EXPECT_TRUE(resources->log.empty());
        Seconds(0.1f);
        EXPECT_EQ(resources->log, c.paid);
        EXPECT_EQ(Changes().size(), c.paid.size());
        Seconds(1.0f);
        EXPECT_EQ(resources->log, c.paid);
    }
}

TEST_F(ResourcesStrategyTest, PaymentsAskedForByBoardValuesAreTruncatedAndArriveInOrder) {
    // Fractions are cut towards zero, so 5.9 pays 5 and -2.7 takes 2. Not-a-number becomes 0 and a
    // value too large for an int becomes the largest int, as the conversion itself would be
    // undefined for both.
    board->SetBoardValue(Match::BVT_AddResource, KX::RT_Wood, 5.9f, {3, 3});
    board->SetBoardValue(Match::BVT_AddResource, KX::RT_Gold, -30.0f, {0, 0});
    Seconds(0.3f);
    board->SetBoardValue(Match::BVT_AddResource, KX::RT_Rock, -2.7f, {0, 0});
    board->SetBoardValue(Match::BVT_AddResource, KX::RT_Rock, std::numeric_limits<float>::quiet_NaN(), {0, 0});
    board->SetBoardValue(Match::BVT_AddResource, KX::RT_Gold, 1e20f, {0, 0});
    // 0.65 s after the first two requests and 0.35 s after the rest. Each keeps its own delay, so
    // the first two arrive at the next check and the others 0.3 s later.
    Seconds(0.35f);
    EXPECT_TRUE(resources->log.empty());
    Seconds(0.1f);  // 0.75 s after the first two
    EXPECT_EQ(resources->log, (std::vector<std::string>{"add 1 5", "add 0 -30"}));
    Seconds(0.3f);
    EXPECT_EQ(resources->log, (std::vector<std::string>{"add 1 5", "add 0 -30", "add 2 -2", "add 2 0",
                                                        "add 0 " + std::to_string(std::numeric_limits<int>::max())}));
    EXPECT_EQ(Changes(), (std::vector<std::string>{"1 5", "0 -30", "2 -2", "2 0", "0 2.14748e+09"}));
}

TEST_F(ResourcesStrategyTest, TheStrategyPauseHoldsPaymentsAndTheLevelsEndDropsThem) {
    board->SetViewWindow(0, 0, 26, 14);
    Match({1, 1, 1});
    board->SetPause(Match::BPT_Strategys);
    // Stepped through the board, because the board is what holds the strategies back. Two seconds
    // are far more than the delay, so only the pause can explain the empty log.
    for (int i = 0; i < 200; ++i) board->Update(0.01f);
    EXPECT_TRUE(resources->log.empty());
    board->SetPause(Match::BPT_None);
    // The payment needs its full delay from here on, for the paused time did not count.
    for (int i = 0; i < 75; ++i) board->Update(0.01f);
    EXPECT_EQ(resources->log, std::vector<std::string>{"add 0 1"});

    Match({2, 2, 2});
    Seconds(0.5f);
    // The test's own reference has to go first, so that replacing the board releases the strategy
    // while the wood is still waiting to be paid.
    strategy.reset();
    NewBoard();
    EXPECT_EQ(resources->log, std::vector<std::string>{"add 0 1"});
}

TEST_F(ResourcesStrategyTest, WithoutThePanelPaymentsStillReachTheProfileAndAreReported) {
    Core::GetLayer("match3_ui")->RemoveChild(resources);
    board->SetBoardValue(Match::BVT_AddResource, KX::RT_Rock, 7.0f, {0, 0});
    Match({1, 1, 1, 1});
    Seconds(0.75f);
    // Gold 100 + 2 for a match of four, wood untouched, rock 20 + 7. The reports come in the order
    // the payments were asked for.
    EXPECT_EQ(g_Setting().User().Resources, (std::vector<int32_t>{102, 50, 27}));
    EXPECT_EQ(Changes(), (std::vector<std::string>{"2 7", "0 2"}));
}

TEST_F(ResourcesStrategyTest, TheChargeSplitsOverThePowerUpsByTheirPlaceInTheList) {
    const struct {
        const char* what;
        // A type's gain is the whole points less a deduction that grows with its place. For 1.4
        // points that is 1 for types 1 to 6, while at type 7 the deduction reaches 1 and nothing
        // is left, so its 3 stays 3. The charge stops at 1000 and negative entries are not
        // touched.
        std::vector<int16_t> before;
        std::vector<int16_t> after;
    } cases[] = {
        // One match of three: 1.4166666 points.
        {"match of three", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 1, 1, 1, 1, 1, 0}},
        {"caps and locks", {0, 1000, 999, -1, -2, 10, 0, 3}, {0, 1000, 1000, -1, -2, 11, 1, 3}},
        // A short list: the types it has no entry for are left alone.
        {"short list", {0, 5, 5}, {0, 6, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_Setting().User().Lists[IdList::PowerUpCharges] = c.before;
        // The charge is added within the report of the match, so unlike the payments it needs no
        // frames.
        Match({2, 2, 2});
        EXPECT_EQ(Charges(), c.after);
    }
}

TEST_F(ResourcesStrategyTest, TakenGemsFourAndFiveChargeAndFillTheJumpMeter) {
    g_Setting().User().Lists[IdList::UpgradeValues] = {1, 1, 1, 1, 3};
    board->SetBoardValue(Match::BVT_ChipGet, 4, 0.0f, {2, 2});
    EXPECT_EQ(Charges(), (std::vector<int16_t>{0, 8, 7, 6, 5, 4, 3, 2}));
    // A gem 5 adds as much as a match of three: one to each of types 1 to 6 and nothing to type 7.
    board->SetBoardValue(Match::BVT_ChipGet, 5, 0.0f, {2, 2});
    EXPECT_EQ(Charges(), (std::vector<int16_t>{0, 9, 8, 7, 6, 5, 4, 2}));
    // Gems 1 and 3 are resources and must leave both the charges and the jump meter as they are.
    board->SetBoardValue(Match::BVT_ChipGet, 1, 0.0f, {2, 2});
    board->SetBoardValue(Match::BVT_ChipGet, 3, 0.0f, {2, 2});
    EXPECT_EQ(Charges(), (std::vector<int16_t>{0, 9, 8, 7, 6, 5, 4, 2}));
    // The meter gains list 5's entry 4 times the factor: a third for gem 4, one for gem 5,
    // a third for every gem above two of a match.
    Match({1, 1, 1, 1});
    // Entry 4 is 3 here, so gem 4 gives 3 / 3 = 1 and gem 5 gives 3. The four gems are two above
    // two, which gives 2 * 3 / 3 = 2.
    ASSERT_EQ(jumpMeter->added.size(), 3u);
    EXPECT_FLOAT_EQ(jumpMeter->added[0], 1.0f);
    EXPECT_FLOAT_EQ(jumpMeter->added[1], 3.0f);
    EXPECT_FLOAT_EQ(jumpMeter->added[2], 2.0f);
    EXPECT_TRUE(resources->log.empty());
}

TEST_F(ResourcesStrategyTest, TheSplitFollowsTheNumberOfRecords) {
    // Two records: the one power-up gains the whole amount; one record: nothing to charge.
    auto& records = g_GameDatabase().PowerUps;
    // One of the two records is type 0, so a single power-up shares the points. 8.5 is cut to 8,
    // and the longer charge list keeps its other entries at 0.
    records.resize(2);
    g_Setting().User().Lists[IdList::PowerUpCharges] = {0, 0, 0, 0};
    strategy->ChargePowerUps(8.5f);
    EXPECT_EQ(Charges(), (std::vector<int16_t>{0, 8, 0, 0}));
    records.resize(1);
    strategy->ChargePowerUps(8.5f);
    EXPECT_EQ(Charges(), (std::vector<int16_t>{0, 8, 0, 0}));
    // Four records: step 0.375; 10 points give 10, 7, 3 (10 - trunc(3.75), 10 - trunc(7.5)).
    records = poweruptest::PowerUpRecords();
    records.resize(4);
    // Type 1 already had 8 from the first call and so reaches 18; the other two start from 0.
    strategy->ChargePowerUps(10.0f);
    EXPECT_EQ(Charges(), (std::vector<int16_t>{0, 18, 7, 3}));
}

TEST_F(ResourcesStrategyTest, AResurrectCostsTwoHundredGoldAtOnceAndGivesTheLastMinute) {
    // No frame is stepped before the checks: the price skips the delay that other payments have.
    board->SetBoardValue(Match::BVT_Resurrect, 0, 0.0f, {0, 0});
    EXPECT_EQ(resources->log, std::vector<std::string>{"add 0 -200"});
    EXPECT_EQ(timer->log, std::vector<std::string>{"last minute"});
    EXPECT_EQ(Changes(), std::vector<std::string>{"0 -200"});

    // Without the panel the price still comes off: 150 gold leave -50.
    Core::GetLayer("match3_ui")->RemoveChild(resources);
    // Less gold than the price on purpose: the count is not held at zero and the resurrect is not
    // refused.
    g_Setting().User().Resources = {150, 0, 0};
    board->SetBoardValue(Match::BVT_Resurrect, 0, 0.0f, {0, 0});
    EXPECT_EQ(g_Setting().User().Resources[KX::RT_Gold], -50);
}

TEST_F(ResourcesStrategyTest, InitStartsTheTimerShownUnlessRelaxedAndShowsTheThreeCounts) {
    // The payments of 0 change no count. They go out at once, one for each kind, so that the panel
    // and the listeners have something to show from the start.
    strategy->Init(*board, nullptr);
    EXPECT_EQ(timer->log, std::vector<std::string>{"start"});
    EXPECT_TRUE(timer->IsVisible());
    EXPECT_EQ(resources->log, (std::vector<std::string>{"add 0 0", "add 1 0", "add 2 0"}));
    EXPECT_EQ(Changes(), (std::vector<std::string>{"0 0", "1 0", "2 0"}));

    g_Setting().User().RelaxedMode = true;
    // The board value takes the same path as Init. Relaxed mode does not keep the timer from
    // starting but hides it, and once the mode is off the next request shows it again.
    board->SetBoardValue(Match::BVT_InitTimer, 0, 0.0f, {0, 0});
    EXPECT_EQ(timer->log, (std::vector<std::string>{"start", "start"}));
    EXPECT_FALSE(timer->IsVisible());
    g_Setting().User().RelaxedMode = false;
    board->SetBoardValue(Match::BVT_InitTimer, 0, 0.0f, {0, 0});
    EXPECT_TRUE(timer->IsVisible());
    // The snapshot is the match layer's; the strategy only keeps how the level began.
    EXPECT_EQ(g_Setting().User().Resources, (std::vector<int32_t>{100, 50, 20}));
    EXPECT_TRUE(strategy->IsFirstStart());
    EXPECT_FALSE(Match::MakeResourcesStrategy(false)->IsFirstStart());
}

}  // namespace

}  // namespace resourcesstrategy
