// The board camera: match impulses, the drift's friction and rest, the clamp and the edge
// damping, the view window, flights with their zoom dip and pause, the published view and
// the tutorial hints. A 40 by 30 board whose cells 2..37 by 2..27 hold gems (chip area;
// the pan bounds lie 3 cells inside it), its view centred on cell (20, 15).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Node.h"
#include "match3/CellActionTestSupport.h"
#include "match3/board/GameField.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/board/TreasureChest.h"
#include "match3/strategies/BoardMoveStrategy.h"

namespace {

using Match::BoardPauseType;
using Match::CBoardMoveStrategy;

constexpr float kFrame = 1.0f / 60.0f;

// The offset that puts cell (x, y) under the layout's centre.
glm::vec2 CentreOn(int x, int y) { return {960.0f - 76.0f * x, 540.0f - 76.0f * y}; }

class CountingRule : public boardtest::RuleDouble {
public:
    void ResetIdleTimer() override { ++resets; }
    int resets = 0;
};

class BoardMoveTest : public boardtest::CellActionFixture {
protected:
    void SetUp() override {
        CellActionFixture::SetUp();
        g_Setting().User().ShownIds.clear();
        g_Setting().User().GetCurrentLevel() = 7;
        for (int y = 2; y <= 27; ++y)
            for (int x = 2; x <= 37; ++x) Chip(x, y, 1 + (x + y) % 5);
        rule = std::make_shared<CountingRule>();
        board->SetMatchStrategy(rule);
        camera = Match::MakeBoardMoveStrategy();
        board->AddStrategy(camera);
        const glm::vec2 o = CentreOn(20, 15);
        board->SetOffset(o.x, o.y);
    }
    void Init() { camera->Init(*board, nullptr); }
    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) camera->Update(*board, dt);
    }
    std::vector<std::string> Hints() const {
        std::vector<std::string> out;
        for (const auto& m : TutorialMessages())
            if (m.rfind("Set", 0) == 0 || m.rfind("ShowTutorial", 0) == 0) out.push_back(m);
        return out;
    }

    std::shared_ptr<CountingRule> rule;
    std::shared_ptr<CBoardMoveStrategy> camera;
};

TEST_F(BoardMoveTest, InitFindsThePanBoundsAndPublishesTheView) {
    Init();
    const int* b = camera->GetPanBounds();
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3]}), (std::vector<int>{5, 5, 34, 24}));
    EXPECT_EQ(camera->GetCentreCell(), glm::ivec2(20, 15));
    EXPECT_EQ(camera->GetVelocity(), glm::vec2(0.0f, 0.0f));
    // The start's push of dt 0 comes to rest without BVT_CameraStopped.
    EXPECT_EQ(CountValues(Match::BVT_CameraStopped), 0);
    ASSERT_GE(CountValues(Match::BVT_ViewCenter), 1);
    EXPECT_EQ(recorder->values.back().pos, glm::ivec2(20, 15));

    board->SetScale(0.9f, 0.9f);
    Frames(1);
    const glm::vec2 z = board->GetZoomedOffset();
    const auto& view = g_Setting().BoardView;
    EXPECT_EQ((std::vector<float>{view[0], view[1], view[2], view[3]}), (std::vector<float>{z.x, z.y, 0.9f, 0.9f}));
    // A moved view restarts the rule's idle time; a still one does not.
    const int resets = rule->resets;
    Frames(3);
    EXPECT_EQ(rule->resets, resets);
    board->SetOffset(board->GetOffset().x - 10.0f, board->GetOffset().y);
    Frames(1);
    EXPECT_EQ(rule->resets, resets + 1);
}

struct ImpulseCase {
    int x, y, count;
    float speed;
    float vx, vy;
};

TEST_F(BoardMoveTest, MatchImpulseTable) {
    Init();
    const ImpulseCase cases[] = {
        {20, 15, 3, 1.0f, 0.36f, 0.72f},   // the centre still pushes right and down (+ 1)
        {22, 15, 4, 1.0f, -0.48f, 0.96f},  // two columns right: dx -1
        {21, 16, 3, 1.0f, 0.0f, 0.0f},     // distance 0 after the + 1
        {17, 15, 3, 1.0f, 1.8f, 0.72f},    // 4 -> 5
        {13, 15, 3, 1.0f, 3.6f, 0.72f},    // 8 -> 10
        {13, 15, 7, 1.0f, 5.0f, 1.2f},     // count 7 as 5, x capped at 5
        {20, 12, 3, 1.0f, 0.36f, 3.6f},    // dy 4 -> 5
        {20, 18, 3, 1.0f, 0.36f, -1.44f},  // dy -2 -> -2
        {20, 15, 3, 2.0f, 0.72f, 1.44f},   // the wind's speed factor
    };
    for (const ImpulseCase& c : cases) {
        camera->SetVelocity({0.0f, 0.0f});
        board->SetBoardValue(Match::BVT_PanSpeedFactor, 4, c.speed, {0, 0});
        camera->AddMatchImpulse(*board, c.x, c.y, c.count);
        EXPECT_NEAR(camera->GetVelocity().x, c.vx, 1e-4f) << c.x << "," << c.y << " n" << c.count;
        EXPECT_NEAR(camera->GetVelocity().y, c.vy, 1e-4f) << c.x << "," << c.y << " n" << c.count;
    }
    // Impulses add up, but never past 5 in either direction.
    camera->SetVelocity({4.5f, -4.9f});
    board->SetBoardValue(Match::BVT_PanSpeedFactor, 4, 1.0f, {0, 0});
    camera->AddMatchImpulse(*board, 13, 25, 5);
    EXPECT_EQ(camera->GetVelocity(), glm::vec2(5.0f, -5.0f));
    // BVT_MoveField has no cap.
    board->SetBoardValue(Match::BVT_MoveField, 0, 0.0f, {1, 0});
    EXPECT_FLOAT_EQ(camera->GetVelocity().x, 9.0f);
}

TEST_F(BoardMoveTest, AMapThatFitsTheScreenStaysPutAfterAMatch) {
    // 18 by 12 cells (1368 by 912 pixels) lie on the 1920 by 1080 screen whole.
    board->SetMapSize(18, 12);
    board->SetOffset(276.0f, 84.0f);
    Init();
    Match::CellList cells{board->GetCell(2, 2), board->GetCell(3, 2), board->GetCell(4, 2)};
    for (int i = 0; i < 3; ++i) board->OnMatch(Match::RF_Swap, {2, 2}, cells);
    Frames(120);
    EXPECT_EQ(board->GetOffset(), glm::vec2(276.0f, 84.0f));
    // Only the side that does not fit moves: 18 by 20 cells are 1520 pixels high.
    board->SetMapSize(18, 20);
    board->OnMatch(Match::RF_Swap, {2, 2}, cells);
    EXPECT_EQ(camera->GetVelocity().x, 0.0f);
    EXPECT_GT(camera->GetVelocity().y, 0.0f);
}

TEST_F(BoardMoveTest, OnlyASwapsMatchPushesCountingTheFirstCellsType) {
    Init();
    Match::CellList cells{board->GetCell(20, 15), board->GetCell(20, 16), board->GetCell(20, 17)};
    board->GetCell(20, 16)->chipType = board->GetCell(20, 15)->chipType;
    board->GetCell(20, 17)->chipType = board->GetCell(20, 15)->chipType % 5 + 1;
    board->OnMatch(Match::RF_Settle, {20, 15}, cells);
    EXPECT_EQ(camera->GetVelocity(), glm::vec2(0.0f, 0.0f));
    board->OnMatch(Match::RF_Swap, {20, 15}, cells);
    // Two cells of the first one's type: 1 / 5 x 0.4 x 2 x 1.5.
    EXPECT_NEAR(camera->GetVelocity().x, 0.24f, 1e-5f);
}

TEST_F(BoardMoveTest, TheDriftMovesInPixelsPerFrameAndDecaysToRest) {
    Init();
    camera->SetVelocity({5.0f, 0.0f});
    const float x0 = board->GetOffset().x;
    Frames(1);
    // Moved by the whole velocity, whatever dt; slowed by 2 dt.
    EXPECT_FLOAT_EQ(board->GetOffset().x, x0 + 5.0f);
    EXPECT_NEAR(camera->GetVelocity().x, 5.0f - 2.0f * kFrame, 1e-5f);
    int frames = 1;
    while (camera->GetVelocity() != glm::vec2(0.0f) && frames < 1000) {
        Frames(1);
        ++frames;
    }
    EXPECT_GE(frames, 148);
    EXPECT_LE(frames, 152);
    EXPECT_EQ(CountValues(Match::BVT_CameraStopped), 1);
    // At rest the offset lies on whole pixels.
    EXPECT_EQ(board->GetOffset().x, std::round(board->GetOffset().x));

    // The larger component loses 2 dt, the smaller in proportion: the direction is kept.
    camera->SetVelocity({4.0f, -2.0f});
    Frames(1, 0.1f);
    EXPECT_NEAR(camera->GetVelocity().x, 3.8f, 1e-5f);
    EXPECT_NEAR(camera->GetVelocity().y, -1.9f, 1e-5f);
}

struct RestCase {
    glm::vec2 offset, velocity;
    float dt;
    glm::vec2 rested;  // the offset at rest
    int stops;         // BVT_CameraStopped
};

TEST_F(BoardMoveTest, RestRoundsHalvesAwayFromZeroAndStopsOnlyWithTime) {
    Init();
    const RestCase cases[] = {
        {{-560.75f, -600.0f}, {0.25f, 0.0f}, 0.2f, {-561.0f, -600.0f}, 1},   // -560.5 -> -561
        {{100.25f, -600.0f}, {0.25f, 0.0f}, 0.2f, {101.0f, -600.0f}, 1},     // 100.5 -> 101
        {{-560.0f, -600.0f}, {0.05f, 0.0f}, kFrame, {-560.0f, -600.0f}, 1},  // 0.05 -> 0.017
        {{-560.0f, -600.0f}, {0.0f, 0.07f}, kFrame, {-560.0f, -600.0f}, 1},  // under 0.08
        {{-560.0f, -600.0f}, {0.0f, 0.07f}, 0.0f, {-560.0f, -600.0f}, 0},    // dt 0: no stop
    };
    for (const RestCase& c : cases) {
        recorder->values.clear();
        board->SetOffset(c.offset.x, c.offset.y);
        camera->SetVelocity(c.velocity);
        Frames(1, c.dt);
        EXPECT_EQ(camera->GetVelocity(), glm::vec2(0.0f)) << c.offset.x;
        EXPECT_EQ(board->GetOffset(), c.rested) << c.offset.x;
        EXPECT_EQ(CountValues(Match::BVT_CameraStopped), c.stops) << c.offset.x;
    }
}

TEST_F(BoardMoveTest, ASlowFrameNeverTurnsTheDriftAround) {
    Init();
    // At 5 frames a second the friction step (0.4) is larger than the velocity.
    camera->SetVelocity({0.0f, 0.09f});
    Frames(1, 0.2f);
    EXPECT_EQ(camera->GetVelocity(), glm::vec2(0.0f));
}

TEST_F(BoardMoveTest, TheOffsetIsClampedSoTheCentreStaysOverTheMap) {
    Init();
    board->SetOffset(2000.0f, 1500.0f);
    Frames(1);
    EXPECT_EQ(board->GetOffset(), glm::vec2(960.0f, 540.0f));
    board->SetOffset(-5000.0f, -5000.0f);
    Frames(1);
    EXPECT_EQ(board->GetOffset(), glm::vec2(960.0f - 40 * 76, 540.0f - 30 * 76));

    // Not during a flight: a flight beyond the map goes there, the next drift frame snaps.
    board->SetBoardValue(Match::BVT_FlyStartWithoutScale, 0, 0.0f, {45, 15});
    Frames(91);
    EXPECT_FALSE(camera->IsFlying());
    EXPECT_FLOAT_EQ(board->GetOffset().x, 960.0f - 45 * 76);
    Frames(1);
    EXPECT_FLOAT_EQ(board->GetOffset().x, 960.0f - 40 * 76);
}

struct DampingCase {
    int centreColumn, centreRow;
    glm::vec2 velocity;
    glm::vec2 damped;
};

TEST_F(BoardMoveTest, TheDriftOutwardsIsDampedNearTheEdges) {
    Init();  // pan bounds 5, 5, 34, 24
    const float d = 1.0f / 1.2f;
    const DampingCase cases[] = {
        {0, 15, {1.0f, 0.0f}, {d, 0.0f}},     // left of column 1, moving further left
        {1, 15, {1.0f, 0.0f}, {1.0f, 0.0f}},  // column 1: not yet
        {0, 15, {-1.0f, 0.0f}, {-1.0f, 0.0f}},  {37, 15, {-1.0f, 0.0f}, {-d, 0.0f}},  // right of column 36
        {36, 15, {-1.0f, 0.0f}, {-1.0f, 0.0f}}, {20, 1, {0.0f, 1.0f}, {0.0f, d}},     // above row 2
        {20, 2, {0.0f, 1.0f}, {0.0f, 1.0f}},    {20, 27, {0.0f, -1.0f}, {0.0f, -d}},  // below row 26
        {20, 26, {0.0f, -1.0f}, {0.0f, -1.0f}},
    };
    for (const DampingCase& c : cases) {
        const glm::vec2 o = CentreOn(c.centreColumn, c.centreRow);
        board->SetOffset(o.x, o.y);
        camera->SetVelocity(c.velocity);
        camera->UpdateViewCentre(*board);
        EXPECT_NEAR(camera->GetVelocity().x, c.damped.x, 1e-6f) << c.centreColumn << "," << c.centreRow;
        EXPECT_NEAR(camera->GetVelocity().y, c.damped.y, 1e-6f) << c.centreColumn << "," << c.centreRow;
    }
}

TEST_F(BoardMoveTest, TheViewWindowFollowsTheScale) {
    Init();
    auto window = [&] {
        const Match::CellWindow& w = board->GetViewWindow();
        return std::vector<int>{w.x0, w.y0, w.x1, w.y1};
    };
    camera->UpdateViewWindow(*board);
    EXPECT_EQ(window(), (std::vector<int>{7, 8, 34, 23}));  // 28 by 16
    board->SetScale(0.8f, 0.8f);
    board->SetBoardValue(Match::BVT_RefreshBoardPos, 0, 0.0f, {0, 0});
    EXPECT_EQ(window(), (std::vector<int>{4, 7, 37, 24}));  // 34 by 18
    // Clamped to the map.
    board->SetScale(1.0f, 1.0f);
    const glm::vec2 o = CentreOn(2, 28);
    board->SetOffset(o.x, o.y);
    camera->UpdateViewCentre(*board);
    EXPECT_EQ(window(), (std::vector<int>{0, 21, 16, 29}));
}

TEST_F(BoardMoveTest, AFlightGlidesWithAZoomDipAndRestoresScaleAndPause) {
    UseSounds({"zoom"});
    Init();
    board->SetBoardValue(Match::BVT_FlyStart, 1, 0.0f, {30, 20});
    EXPECT_TRUE(camera->IsFlying());
    EXPECT_EQ(board->GetPause(), Match::BPT_Input);
    EXPECT_EQ(Playing("zoom"), 1);
    const glm::vec2 from = CentreOn(20, 15), to = CentreOn(30, 20);
    Frames(45);  // 0.75 s: half-way, fully zoomed out
    EXPECT_NEAR(board->GetScale().x, 0.8f, 1e-4f);
    EXPECT_NEAR(board->GetOffset().x, (from.x + to.x) / 2.0f, 0.5f);
    EXPECT_EQ(CountValues(Match::BVT_FlyFinished), 0);
    Frames(46);
    EXPECT_FALSE(camera->IsFlying());
    EXPECT_EQ(board->GetOffset(), to);
    EXPECT_FLOAT_EQ(board->GetScale().x, 1.0f);
    EXPECT_EQ(board->GetPause(), Match::BPT_None);
    EXPECT_EQ(CountValues(Match::BVT_FlyFinished), 1);
    EXPECT_EQ(CountValues(Match::BVT_FlyFinishedNotify), 1);
    EXPECT_EQ(board->GetRefreshType(), Match::RF_Settle);
    EXPECT_EQ(camera->GetCentreCell(), glm::ivec2(30, 20));
    // The next flight without id 1 does not notify.
    board->SetBoardValue(Match::BVT_FlyStart, 0, 0.0f, {20, 15});
    Frames(91);
    EXPECT_EQ(CountValues(Match::BVT_FlyFinishedNotify), 1);
}

TEST_F(BoardMoveTest, KeptScaleAndASecondFlightFromMidFlight) {
    Init();
    board->SetScale(0.9f, 0.9f);
    board->SetBoardValue(Match::BVT_FlyStartWithoutScale, 0, 0.0f, {25, 15});
    for (int i = 0; i < 91; ++i) {
        Frames(1);
        ASSERT_FLOAT_EQ(board->GetScale().x, 0.9f) << "frame " << i;
    }
    EXPECT_EQ(board->GetOffset(), CentreOn(25, 15));

    board->SetScale(1.0f, 1.0f);
    board->SetBoardValue(Match::BVT_FlyStart, 0, 0.0f, {30, 20});
    Frames(45);
    const float mid = board->GetScale().x;
    EXPECT_NEAR(mid, 0.8f, 1e-4f);
    // A second flight starts from the mid-flight scale and keeps it at its end.
    board->SetBoardValue(Match::BVT_FlyStart, 0, 0.0f, {10, 10});
    Frames(91);
    EXPECT_FALSE(camera->IsFlying());
    EXPECT_EQ(board->GetOffset(), CentreOn(10, 10));
    EXPECT_FLOAT_EQ(board->GetScale().x, mid);
}

TEST_F(BoardMoveTest, AFlightsEndGivesBackThePauseThatHeldAtItsStart) {
    Init();
    struct Case {
        BoardPauseType before;
        bool changeMeanwhile;
        BoardPauseType after;
    };
    const Case cases[] = {
        {Match::BPT_None, false, Match::BPT_None},
        {Match::BPT_Input, false, Match::BPT_Input},  // no more moves: the dealing lifts it
        {Match::BPT_Input, true, Match::BPT_All},     // the level ended during the flight
    };
    for (const Case& c : cases) {
        board->SetPause(c.before);
        board->SetBoardValue(Match::BVT_FlyStart, 0, 0.0f, {30, 20});
        Frames(30);
        // A second flight does not take the first one's input pause for the old one.
        board->SetBoardValue(Match::BVT_FlyStart, 0, 0.0f, {20, 15});
        if (c.changeMeanwhile) board->SetPause(Match::BPT_All);
        Frames(91);
        EXPECT_EQ(board->GetPause(), c.after) << static_cast<int>(c.before) << " " << c.changeMeanwhile;
    }
}

TEST_F(BoardMoveTest, AFlightToACellWithoutGemGoesToTheNearestOne) {
    Init();
    struct Case {
        glm::ivec2 asked, flown;
    };
    board->GetCell(20, 15)->chipType = 0;
    const Case cases[] = {
        {{0, 0}, {2, 2}},
        {{1, 10}, {2, 10}},
        {{20, 15}, {20, 14}},  // a tie between (20, 14), (19, 15), ...: the first in table order
        {{39, 29}, {37, 27}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(camera->FindNearestPlayableCell(*board, c.asked.x, c.asked.y), c.flown);
        board->SetBoardValue(Match::BVT_FlyStart, 0, 0.0f, c.asked);
        Frames(91);
        EXPECT_EQ(board->GetOffset(), CentreOn(c.flown.x, c.flown.y)) << c.asked.x << "," << c.asked.y;
    }
    // Without any gem the flight goes to (0, 0).
    for (const auto& cell : Match::GetGameField().cells) cell->chipType = 0;
    EXPECT_EQ(camera->FindNearestPlayableCell(*board, 20, 15), glm::ivec2(0, 0));
}

TEST_F(BoardMoveTest, TheFirstFlightToAHiddenAreaIsAnnouncedOnce) {
    Init();
    board->GetCell(30, 20)->areaIndex = -2;
    board->SetBoardValue(Match::BVT_FlyStartWithoutScale, 0, 0.0f, {30, 20});
    Frames(89);
    EXPECT_EQ(CountValues(Match::BVT_HiddenAreaReached), 0);
    Frames(4);
    EXPECT_EQ(CountValues(Match::BVT_HiddenAreaReached), 1);
    board->SetBoardValue(Match::BVT_FlyStartWithoutScale, 0, 0.0f, {20, 15});
    board->SetBoardValue(Match::BVT_FlyStartWithoutScale, 0, 0.0f, {30, 20});
    Frames(200);
    EXPECT_EQ(CountValues(Match::BVT_HiddenAreaReached), 1);
}

TEST_F(BoardMoveTest, HintsPointAtTheFirstUnseenTutorialInView) {
    // A rune in view and a vein in view.
    board->GetCell(21, 16)->cellType = Match::CT_Rune;
    Match::GetGameField().resourceVeins = {{30, 30}, {18, 14}};
    Setting& setting = g_Setting();
    const std::string runeHint[] = {"SetX:1596.000000", "SetY:1216.000000", "ShowTutorial:Tutorial_5"};
    const std::string veinHint[] = {"SetX:1368.000000", "SetY:1064.000000", "ShowTutorial:Tutorial_24"};
    auto refresh = [&] {
        tutorials->messages.clear();
        board->SetBoardValue(Match::BVT_RefreshBoardPos, 0, 0.0f, {0, 0});
        return Hints();
    };

    setting.User().GetCurrentLevel() = 1;
    Init();
    EXPECT_EQ(camera->GetRunePositions(), (std::vector<glm::ivec2>{{21, 16}}));
    // The rune's tutorial comes first and ends the pass.
    EXPECT_EQ(refresh(), std::vector<std::string>(std::begin(runeHint), std::end(runeHint)));
    setting.SetTutorialShowed("Tutorial_5");
    EXPECT_EQ(refresh(), std::vector<std::string>(std::begin(veinHint), std::end(veinHint)));
    setting.SetTutorialShowed("Tutorial_24");
    EXPECT_TRUE(refresh().empty());

    // Level 4's spot: only the tutorial, no point, once the cell is 3 inside the view (the
    // window reaches 8 rows below the centre row).
    setting.User().GetCurrentLevel() = CBoardMoveStrategy::kJumpHintLevel;
    const int column = CBoardMoveStrategy::kJumpHintColumn, row = CBoardMoveStrategy::kJumpHintRow;
    glm::vec2 o = CentreOn(column, row - 6);
    board->SetOffset(o.x, o.y);
    EXPECT_TRUE(refresh().empty());
    o = CentreOn(column, row - 5);
    board->SetOffset(o.x, o.y);
    EXPECT_EQ(refresh(), std::vector<std::string>{"ShowTutorial:Tutorial_23"});
}

TEST_F(BoardMoveTest, ObstaclesInViewThenChestsInViewComeBeforeTheRunes) {
    board->GetCell(21, 16)->cellType = Match::CT_Rune;
    Match::GameField& field = Match::GetGameField();
    // The forest's centre (20, 14) is in view, so is the cell below it; another lies far away.
    for (const auto& [id, centre] : std::vector<std::pair<int, glm::ivec2>>{{1, {20, 14}}, {2, {80, 80}}}) {
        auto record = std::make_shared<ObstacleUnlockingData>();
        record->id = id;
        record->centreX = centre.x;
        record->centreY = centre.y;
        field.obstacles[id] = record;
    }
    for (glm::ivec2 at : {glm::ivec2(90, 90), glm::ivec2(19, 14)}) {
        auto chest = std::make_shared<Match::TreasureChest>();
        chest->x = at.x;
        chest->y = at.y;
        field.treasureChests.push_back(chest);
    }
    Setting& setting = g_Setting();
    setting.User().GetCurrentLevel() = 1;
    Init();
    auto refresh = [&] {
        tutorials->messages.clear();
        board->SetBoardValue(Match::BVT_RefreshBoardPos, 0, 0.0f, {0, 0});
        return Hints();
    };
    EXPECT_EQ(refresh(),
              (std::vector<std::string>{"SetX:1520.000000", "SetY:1140.000000", "ShowTutorial:Tutorial_17"}));
    setting.SetTutorialShowed("Tutorial_17");
    EXPECT_EQ(refresh(),
              (std::vector<std::string>{"SetX:1444.000000", "SetY:1064.000000", "ShowTutorial:Tutorial_11"}));
    setting.SetTutorialShowed("Tutorial_11");
    EXPECT_EQ(refresh(), (std::vector<std::string>{"SetX:1596.000000", "SetY:1216.000000", "ShowTutorial:Tutorial_5"}));
    field.obstacles.clear();
    field.treasureChests.clear();
}

// An opened obstacle blocks nothing: the camera points at the closed ones only.
TEST_F(BoardMoveTest, AnOpenedObstacleGetsNoHint) {
    Match::GameField& field = Match::GetGameField();
    field.resourceVeins.clear();
    field.treasureChests.clear();
    for (const auto& [id, centre] : std::vector<std::pair<int, glm::ivec2>>{{1, {20, 14}}, {2, {17, 12}}}) {
        auto record = std::make_shared<ObstacleUnlockingData>();
        record->id = id;
        record->centreX = centre.x;
        record->centreY = centre.y;
        record->opened = id == 1;
        field.obstacles[id] = record;
    }
    Init();
    tutorials->messages.clear();
    board->SetBoardValue(Match::BVT_RefreshBoardPos, 0, 0.0f, {0, 0});
    EXPECT_EQ(Hints(), (std::vector<std::string>{"SetX:1292.000000", "SetY:988.000000", "ShowTutorial:Tutorial_17"}));
    field.obstacles[2]->opened = true;
    tutorials->messages.clear();
    board->SetBoardValue(Match::BVT_RefreshBoardPos, 0, 0.0f, {0, 0});
    EXPECT_TRUE(Hints().empty());
    field.obstacles.clear();
}

// The tutorial layer forgets what came before the level's start, and the chests and veins
// are read after the camera's Init: the first frame places the hints again, once, with the
// view at rest.
TEST_F(BoardMoveTest, TheFirstFrameOfALevelPlacesItsHintsWithTheViewAtRest) {
    Match::GetGameField().treasureChests.clear();
    Init();
    Match::GetGameField().resourceVeins = {{18, 14}};  // read by a later strategy's Init
    tutorials->messages.clear();
    Frames(1);
    EXPECT_EQ(Hints(), (std::vector<std::string>{"SetX:1368.000000", "SetY:1064.000000", "ShowTutorial:Tutorial_24"}));
    tutorials->messages.clear();
    Frames(30);
    EXPECT_TRUE(Hints().empty());
    Match::GetGameField().resourceVeins.clear();
}

TEST_F(BoardMoveTest, OnLevelThreeTheLastRuneGetsItsOwnHint) {
    board->GetCell(21, 16)->cellType = Match::CT_Rune;
    board->GetCell(10, 10)->cellType = Match::CT_Rune;
    g_Setting().User().GetCurrentLevel() = 3;
    g_Setting().SetTutorialShowed("Tutorial_24");
    Init();
    EXPECT_EQ(camera->GetRunesLeft(), 2);
    tutorials->messages.clear();
    board->SetBoardValue(Match::BVT_ItemGet, 0, -666.0f, {10, 10});
    board->SetBoardValue(Match::BVT_ItemGet, 0, 1.0f, {21, 16});  // another item: ignored
    EXPECT_EQ(camera->GetRunesLeft(), 1);
    EXPECT_TRUE(Hints().empty());
    EXPECT_EQ(camera->GetRunePositions(), (std::vector<glm::ivec2>{{21, 16}}));
    board->SetBoardValue(Match::BVT_RefreshBoardPos, 0, 0.0f, {0, 0});
    EXPECT_EQ(Hints(), (std::vector<std::string>{"SetX:1596.000000", "SetY:1216.000000", "ShowTutorial:Tutorial_32"}));
}

TEST_F(BoardMoveTest, TheArrowKeysPushAndTheWindFollowsTheSpeed) {
    Init();
    auto wind = Core::CreateNode();
    wind->SetName("Wind");
    board->GetEffectsNode()->attach_node(wind);
    board->SetBoardValue(Match::BVT_MoveField, 0, 0.0f, {1, -1});
    EXPECT_EQ(camera->GetVelocity(), glm::vec2(4.0f, -4.0f));
    Frames(1);
    EXPECT_NEAR(wind->GetOpacity(), (4.0f - 2.0f * kFrame) / 5.0f / 1.43f + 0.3f, 1e-4f);
}

}  // namespace
