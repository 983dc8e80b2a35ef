// The mini-map strategy with a recording mini-map and jump meter on "match3_ui": set-up at
// Init, the view frame every frame, one repaint in the frame after cleared cells (one for all
// of a frame) plus one a second after the last, opened areas, finished flights and the
// revealed map.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "match3/BoardTestSupport.h"
#include "match3/strategies/BoardMiniMapStrategy.h"

namespace {

class RecordingMiniMap : public Core::CControl, public IMiniMap {
public:
    RecordingMiniMap() : CControl("MiniMap") {}
    void SetupForBoard() override { log.push_back("setup"); }
    void UpdateViewFrame() override { ++frames; }
    void RedrawMap() override { log.push_back("redraw"); }
    // Requests are held until the strategy's frame asks for them, as the game's map does.
    void RequestRedraw() override { requested = true; }
    void RedrawIfRequested() override {
        if (requested) RedrawMap();
        requested = false;
    }
    void RevealWholeMap() override { log.push_back("reveal"); }
    void SetJumpUsed(bool used) override { log.push_back(used ? "jump used" : "jump free"); }
    std::vector<std::string> log;
    int frames = 0;
    bool requested = false;
};

class RecordingJumpMeter : public Core::CControl, public IJumpMeterPanel {
public:
    RecordingJumpMeter() : CControl("JumpMeterPanel") {}
    void ResetForLevel() override { ++resets; }
    int resets = 0;
};

class MiniMapStrategyTest : public boardtest::BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        miniMap = std::make_shared<RecordingMiniMap>();
        jumpMeter = std::make_shared<RecordingJumpMeter>();
        Core::GetLayer("match3_ui")->AttachNode(miniMap);
        Core::GetLayer("match3_ui")->AttachNode(jumpMeter);
        strategy = Match::MakeBoardMiniMapStrategy();
        board->AddStrategy(strategy);
    }
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 100.0f + 0.5f); ++i) strategy->Update(*board, 0.01f);
    }
    int Redraws() const { return static_cast<int>(std::count(miniMap->log.begin(), miniMap->log.end(), "redraw")); }

    std::shared_ptr<RecordingMiniMap> miniMap;
    std::shared_ptr<RecordingJumpMeter> jumpMeter;
    std::shared_ptr<Match::CBoardMiniMapStrategy> strategy;
};

TEST_F(MiniMapStrategyTest, InitSetsUpTheMapAndTheJumpMeterAndEveryFrameMovesTheFrame) {
    strategy->Init(*board, nullptr);
    EXPECT_EQ(miniMap->log, std::vector<std::string>{"setup"});
    EXPECT_EQ(jumpMeter->resets, 1);
    Seconds(0.05f);
    EXPECT_EQ(miniMap->frames, 5);
}

TEST_F(MiniMapStrategyTest, ABurstOfClearedCellsRepaintsEachAndOnceMoreASecondAfterTheLast) {
    for (int i = 0; i < 5; ++i) {
        board->SetBoardValue(Match::BVT_TileGet, 1, 2.0f, {i, 3});
        Seconds(0.06f);
    }
    EXPECT_EQ(Redraws(), 5);
    Seconds(0.9f);  // 0.96 s after the fifth
    EXPECT_EQ(Redraws(), 5);
    Seconds(0.06f);
    EXPECT_EQ(Redraws(), 6);
    Seconds(3.0f);
    EXPECT_EQ(Redraws(), 6);
}

TEST_F(MiniMapStrategyTest, TheChangesOfAFrameCostOneRepaintInTheNextFrame) {
    for (int x = 0; x < 8; ++x) board->SetBoardValue(Match::BVT_TileGet, 1, 2.0f, {x, 3});
    board->SetBoardValue(Match::BVT_AreaOpened, 3, 0.0f, {0, 0});
    EXPECT_EQ(Redraws(), 0);
    Seconds(0.01f);
    EXPECT_EQ(Redraws(), 1);
    Seconds(0.5f);
    EXPECT_EQ(Redraws(), 1);
}

TEST_F(MiniMapStrategyTest, AreasFlightsAndTheRevealedMap) {
    const struct {
        int type;
        std::string expected;
    } cases[] = {
        {Match::BVT_AreaOpened, "redraw"},
        {Match::BVT_FlyFinished, "jump free"},
        {Match::BVT_MapRevealed, "reveal"},
    };
    for (const auto& c : cases) {
        miniMap->log.clear();
        board->SetBoardValue(c.type, 3, 0.0f, {0, 0});
        Seconds(0.01f);
        EXPECT_EQ(miniMap->log, std::vector<std::string>{c.expected}) << c.type;
    }
    // Other values leave the mini-map alone, and a repaint for an opened area sets no timer.
    miniMap->log.clear();
    board->SetBoardValue(Match::BVT_ViewCenter, 0, 0.0f, {1, 1});
    board->SetBoardValue(Match::BVT_AreaOpened, 3, 0.0f, {0, 0});
    Seconds(2.0f);
    EXPECT_EQ(miniMap->log, std::vector<std::string>{"redraw"});
}

TEST_F(MiniMapStrategyTest, WithoutAMiniMapNothingIsCalled) {
    Core::GetLayer("match3_ui")->RemoveChild(miniMap);
    auto other = Match::MakeBoardMiniMapStrategy();
    other->Init(*board, nullptr);
    other->OnBoardValue(*board, Match::BVT_TileGet, 0, 0.0f, {0, 0});
    other->Update(*board, 2.0f);
    EXPECT_TRUE(miniMap->log.empty());
    EXPECT_EQ(jumpMeter->resets, 1);
}

}  // namespace
