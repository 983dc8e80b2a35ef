// The rune stones: the ring that seals a stone (tile types and arc pieces), the trimming of
// the pieces as the ring breaks, the freeing of a stone and the messages of the last one, the
// level's end 2 s later, and the compass (its search, its angle and its spin).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/GameDatabase.h"
#include "app/Items.h"
#include "app/Setting.h"
#include "core/LayerList.h"
#include "core/ObjectTemplates.h"
#include "core/Random.h"
#include "match3/BoardTestSupport.h"
#include "match3/PanelTestSupport.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/strategies/BoardRunesStrategy.h"

namespace {

using Match::CBoardRunesStrategy;
using Match::Cell;

// A mini-map that records its markers.
class MarkerMap : public Core::CControl, public IMiniMap {
public:
    MarkerMap() : CControl("MiniMap") { SetPosition({12.0f, 800.0f}); }
    void AddMarker(int key, const std::shared_ptr<Core::CNode>& marker, const glm::ivec2& cell) override {
        if (!markers.count(key)) markers[key] = cell;
    }
    void RemoveMarker(int key, bool check) override {
        markers.erase(key);
        removed.push_back(key);
    }
    std::map<int, glm::ivec2> markers;
    std::vector<int> removed;
};

class RunesPanelDouble : public Core::CControl, public IRunesPanel {
public:
    RunesPanelDouble() : CControl("Runes") {}
    void ClearRunes() override { ++clears; }
    int clears = 0;
};

class RunesTest : public boardtest::BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        oldDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        // Piece p - 1 of the ring; ring position 2 has two pieces ("runeborder_1" and
        // "runeborder_1b"), and "runeborder_10" must not count for position 2.
        std::string pieces;
        for (int n = 0; n < 9; ++n)
            pieces += "<sprite n=\"runeborder_" + std::to_string(n) + "\" x=\"" + std::to_string(90 * n) +
                      "\" y=\"0\" w=\"84\" h=\"84\"/>\n";
        pieces += "<sprite n=\"runeborder_1b\" x=\"0\" y=\"100\" w=\"84\" h=\"84\"/>\n";
        paneltest::MakeAtlas(dir_, "art/match3/board/cells_sheet.xml", pieces);
        // Chronicle rune 5 is 152 by 100 (fits at 0.5); rune 3 is stored rotated.
        paneltest::MakeAtlas(dir_, "art/ui/items/items_atlas.xml",
                             R"(<sprite n="CR-5.png" x="0" y="0" w="152" h="100"/>
<sprite n="CR-3.png" x="200" y="0" w="38" h="152" r="1"/>
)");
        paneltest::MakeAtlas(dir_, "art/match3/ui/match3_ui_atlas.xml",
                             R"(<sprite n="MiniMapRune.png" x="0" y="0" w="20" h="20"/>
<sprite n="CompassArrow.png" x="0" y="100" w="20" h="60"/>
)");
        Core::LoadObjectTemplates(Write("anims.xml", R"(<Objects>
  <EmptyNode name="Compass"><position x="300" y="-100"/><Objects><EmptyNode name="ArrowPlace"/></Objects></EmptyNode>
</Objects>)"));
        oldItems_ = g_GameDatabase().Items;
        g_GameDatabase().Items = {{"CR-3", "rune", 93}, {"CR-5", "rune", 95}};
        oldUser_ = g_Setting().User();
        UserSetting& user = g_Setting().User();
        user.CurrentLevel = 1;
        user.RelaxedMode = false;
        user.Lists[IdList::BoughtUpgrades].clear();
        user.Lists[IdList::LevelRunes] = {7};
        Match::GetGameField().levelRewardResource = 1;
        Match::GetGameField().levelRewardAmount = 40;
        LoadLayers(R"(<Layer name="match3_layer" group="match3"/>)");
        object = std::make_shared<layertest::Probe>("match3_object");
        Core::GetLayer("match3_layer")->AttachNode(object);
        miniMap = std::make_shared<MarkerMap>();
        runesPanel = std::make_shared<RunesPanelDouble>();
        Core::GetLayer("match3_ui")->AttachNode(miniMap);
        Core::GetLayer("match3_ui")->AttachNode(runesPanel);
        values = AddRecorder("values");
        Core::SeedRand(11);
    }
    void TearDown() override {
        runes.reset();
        g_GameDatabase().Items = oldItems_;
        g_Setting().User() = oldUser_;
        Core::LoadObjectTemplates("");
        std::filesystem::current_path(oldDir_);
        BoardFixture::TearDown();
    }

    // Open cells (enabled, a gem on sand) over the rectangle.
    void Open(int x0, int y0, int w, int h) {
        for (int x = x0; x < x0 + w; ++x)
            for (int y = y0; y < y0 + h; ++y) {
                Cell* cell = board->GetCell(x, y);
                cell->cellType = Match::CT_Normal;
                cell->enabled = true;
                cell->chipType = 1;
                cell->tileType = Match::TT_Sand;
            }
    }
    Cell* Stone(int x, int y) {
        Cell* cell = board->GetCell(x, y);
        cell->cellType = Match::CT_Rune;
        cell->enabled = false;
        cell->chipType = 0;
        cell->tileType = Match::TT_Normal_2;
        return cell;
    }
    void Init() {
        runes = Match::MakeBoardRunesStrategy();
        board->AddStrategy(runes);
        runes->Init(*board, nullptr);
    }
    // The ring tile of the cell breaks, as the tile action reports it.
    void Break(int x, int y) {
        Cell* cell = board->GetCell(x, y);
        const int removed = cell->tileType;
        cell->tileType = Match::TT_Normal_2;
        board->SetBoardValue(Match::BVT_TileGet, Match::TT_Normal_2, static_cast<float>(removed), {x, y});
    }
    void BreakRing(int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx || dy) && board->GetCell(x + dx, y + dy)->tileType >= 10) Break(x + dx, y + dy);
    }
    void Step(float seconds, float dt = 0.05f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) runes->Update(*board, dt);
    }
    std::vector<boardtest::RecordingStrategy::Value> Heard(int type) const {
        std::vector<boardtest::RecordingStrategy::Value> heard;
        for (const auto& v : values->values)
            if (v.type == type) heard.push_back(v);
        return heard;
    }
    int Count(const std::vector<std::string>& messages, const std::string& what) const {
        return static_cast<int>(std::count(messages.begin(), messages.end(), what));
    }

    std::shared_ptr<CBoardRunesStrategy> runes;
    std::shared_ptr<boardtest::RecordingStrategy> values;
    std::shared_ptr<layertest::Probe> object;
    std::shared_ptr<MarkerMap> miniMap;
    std::shared_ptr<RunesPanelDouble> runesPanel;
    std::filesystem::path oldDir_;
    std::vector<ItemInfo> oldItems_;
    UserSetting oldUser_;
};

TEST_F(RunesTest, TheRingSealsTheStoneWithItsTileTypesAndArcPieces) {
    Open(0, 0, 10, 10);
    Stone(5, 5);
    board->GetCell(6, 6)->enabled = false;  // outside the play area: no ring
    board->GetCell(6, 6)->cellType = Match::CT_Border;
    Init();
    struct Case {
        int x, y, tileType;
        std::size_t pieces;
    };
    for (const Case& c : std::vector<Case>{{4, 4, 11, 1},
                                           {5, 4, 12, 2},
                                           {6, 4, 13, 1},
                                           {4, 5, 14, 1},
                                           {5, 5, 15, 1},
                                           {6, 5, 16, 1},
                                           {4, 6, 17, 1},
                                           {5, 6, 18, 1},
                                           {6, 6, 4, 0},
                                           {7, 5, 4, 0}}) {
        const Cell* cell = board->GetCell(c.x, c.y);
        EXPECT_EQ(cell->tileType, c.tileType) << c.x << "," << c.y;
        EXPECT_EQ(cell->overlayGeometries.size(), c.pieces) << c.x << "," << c.y;
    }
    // The piece of the upper-left neighbour lies centred on that cell.
    const auto& piece = board->GetCell(4, 4)->overlayGeometries.front()->GetBatchVertices();
    ASSERT_FALSE(piece.empty());
    float minX = piece[0].x, maxX = piece[0].x;
    for (const auto& v : piece) minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
    EXPECT_FLOAT_EQ((minX + maxX) / 2.0f, 4 * 76.0f);

    const Cell* stone = board->GetCell(5, 5);
    EXPECT_EQ(stone->chipType, 5);  // level 1
    EXPECT_FALSE(stone->enabled);
    EXPECT_FLOAT_EQ(stone->chipScale.x, 0.5f);
    // The chip matrix centres the 152 x 100 picture, halved, on the cell.
    const glm::vec4 corner = stone->chipMatrix * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(corner.x, 5 * 76.0f - 38.0f);
    EXPECT_FLOAT_EQ(corner.y, 5 * 76.0f - 25.0f);
    EXPECT_EQ(Match::GetGameField().runeStonesInLevel, 1);
    EXPECT_EQ(runesPanel->clears, 1);
    EXPECT_TRUE(g_Setting().User().Lists[IdList::LevelRunes].empty());
}

TEST_F(RunesTest, StonesTakeTheNumbersOneToTenShuffledAndRepeatPastTen) {
    g_Setting().User().CurrentLevel = 3;
    Open(0, 0, 40, 4);
    for (int i = 0; i < 11; ++i) Stone(1 + 3 * i, 1);
    Init();
    std::vector<int> numbers;
    for (const Cell* stone : runes->GetRunes()) numbers.push_back(stone->chipType);
    ASSERT_EQ(numbers.size(), 11u);
    std::vector<int> first(numbers.begin(), numbers.begin() + 10);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_NE(std::vector<int>(numbers.begin(), numbers.begin() + 10),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(numbers[10], numbers[0]);
    EXPECT_NE(board->levelDesignErrorText.find(L"More than ten rune stones"), std::wstring::npos);
}

TEST_F(RunesTest, ABrokenRingTileTrimsItsNeighboursPieces) {
    Open(0, 0, 12, 12);
    Stone(5, 5);
    Stone(8, 5);  // its ring's upper-left piece is (7, 4), whose up-left (6, 3) is no stone
    Init();
    // (5, 4) breaks: its pieces go; its right neighbour (6, 4) loses all its pieces; its lower
    // neighbour is the stone, which keeps its own.
    Break(5, 4);
    EXPECT_TRUE(board->GetCell(5, 4)->overlayGeometries.empty());
    EXPECT_TRUE(board->GetCell(6, 4)->overlayGeometries.empty());
    EXPECT_EQ(board->GetCell(5, 5)->overlayGeometries.size(), 1u);
    // (6, 5) breaks: its lower neighbour (6, 6) has the stone up-left of it, so only its last
    // piece is emptied; its right neighbour (7, 5) has (6, 4), no stone, up-left: all go.
    Break(6, 5);
    ASSERT_EQ(board->GetCell(6, 6)->overlayGeometries.size(), 1u);
    EXPECT_TRUE(board->GetCell(6, 6)->overlayGeometries.back()->va().empty());
    EXPECT_TRUE(board->GetCell(7, 5)->overlayGeometries.empty());
    // (5, 6) breaks: its right neighbour (6, 6) has the stone up-left: its first piece is
    // emptied (it has one); the piece list stays.
    Break(5, 6);
    EXPECT_EQ(board->GetCell(6, 6)->overlayGeometries.size(), 1u);
}

TEST_F(RunesTest, TheLastStoneFreedGrantsTheRewardLocksAndEndsTheLevelTwoSecondsLater) {
    for (bool relaxed : {false, true}) {
        SCOPED_TRACE(relaxed ? "relaxed" : "timed");
        NewBoard();
        values = AddRecorder("values");
        object->messages.clear();
        tutorials->messages.clear();
        miniMap->removed.clear();
        g_Setting().User().RelaxedMode = relaxed;
        Open(0, 0, 10, 10);
        Stone(4, 4);
        Init();
        BreakRing(4, 4);
        // Freed by the last ring tile, in this order: marker, chronicle rune, reward, lock.
        Cell* stone = board->GetCell(4, 4);
        EXPECT_EQ(miniMap->removed, std::vector<int>{Match::CellKey(4, 4)});
        const auto items = Heard(Match::BVT_ItemGet);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].id, 95);
        EXPECT_FLOAT_EQ(items[0].value, -666.0f);
        EXPECT_EQ(items[0].pos, glm::ivec2(4, 4));
        const auto rewards = Heard(Match::BVT_AddResource);
        if (relaxed) {
            EXPECT_TRUE(rewards.empty());
        } else {
            ASSERT_EQ(rewards.size(), 1u);
            EXPECT_EQ(rewards[0].id, 1);
            EXPECT_FLOAT_EQ(rewards[0].value, 40.0f);
        }
        EXPECT_EQ(Count(object->messages, "lock_all_before_statistic:"), 1);
        EXPECT_EQ(Count(tutorials->messages, "SetFinished:true"), 1);
        EXPECT_EQ(stone->cellType, Match::CT_Normal);
        EXPECT_TRUE(stone->enabled);
        EXPECT_EQ(stone->chipType, 0);
        // Its chronicle rune counts once the level is won.
        EXPECT_TRUE(g_Setting().User().Lists[IdList::LevelRunes].empty());
        // The stone breaks as a tile; its own tile's report frees nothing more.
        board->UpdateActions(0.05f);
        EXPECT_EQ(stone->tileType, Match::TT_Normal_2);
        Step(1.9f);
        EXPECT_TRUE(Heard(Match::BVT_AllRunesCollected).empty());
        EXPECT_EQ(runes->GetRunes().size(), 1u);
        Step(0.2f);
        EXPECT_EQ(Heard(Match::BVT_AllRunesCollected).size(), 1u);
        EXPECT_TRUE(runes->GetRunes().empty());
        EXPECT_EQ(g_Setting().User().Lists[IdList::LevelRunes], std::vector<int16_t>{5});
        Step(3.0f);
        EXPECT_EQ(Heard(Match::BVT_AllRunesCollected).size(), 1u);
        EXPECT_EQ(Heard(Match::BVT_ItemGet).size(), 1u);
    }
}

TEST_F(RunesTest, StonesFreedTogetherOrWithinTwoSecondsEndTheLevelOnce) {
    Open(0, 0, 14, 10);
    Stone(3, 3);
    Stone(5, 3);  // the two rings share the cells (4, 2..4)
    Stone(10, 3);
    Init();
    // One tile frees the first two at once; the third is not touched.
    for (const glm::ivec2& at :
         {glm::ivec2(2, 2), {3, 2}, {2, 3}, {2, 4}, {3, 4}, {5, 2}, {6, 2}, {6, 3}, {5, 4}, {6, 4}, {4, 2}, {4, 3}})
        Break(at.x, at.y);
    EXPECT_EQ(Heard(Match::BVT_ItemGet).size(), 0u);
    Break(4, 4);
    EXPECT_EQ(Heard(Match::BVT_ItemGet).size(), 2u);
    EXPECT_TRUE(Heard(Match::BVT_AddResource).empty());
    EXPECT_EQ(Count(object->messages, "lock_all_before_statistic:"), 0);
    // One second later the third, the last still sealed: it alone ends the level.
    Step(1.0f);
    BreakRing(10, 3);
    EXPECT_EQ(Heard(Match::BVT_ItemGet).size(), 3u);
    EXPECT_EQ(Heard(Match::BVT_AddResource).size(), 1u);
    EXPECT_EQ(Count(object->messages, "lock_all_before_statistic:"), 1);
    EXPECT_EQ(Count(tutorials->messages, "SetFinished:true"), 1);
    Step(1.5f);  // the first two have left the list, the third has not
    EXPECT_TRUE(Heard(Match::BVT_AllRunesCollected).empty());
    Step(0.6f);
    EXPECT_EQ(Heard(Match::BVT_AllRunesCollected).size(), 1u);
}

TEST_F(RunesTest, MarkersComeWhenAStoneIsSeenOrTheMapRevealed) {
    Open(0, 0, 10, 10);
    Stone(2, 2);
    Stone(6, 7);
    Init();
    EXPECT_TRUE(miniMap->markers.empty());
    board->SetBoardValue(Match::BVT_CellExplored, 0, 0.0f, {3, 3});  // not a stone
    board->SetBoardValue(Match::BVT_CellExplored, 0, 0.0f, {2, 2});
    ASSERT_EQ(miniMap->markers.size(), 1u);
    EXPECT_EQ(miniMap->markers[Match::CellKey(2, 2)], glm::ivec2(2, 3));
    board->SetBoardValue(Match::BVT_MapRevealed, 0, 0.0f, {0, 0});
    EXPECT_EQ(miniMap->markers.size(), 2u);
    EXPECT_EQ(miniMap->markers[Match::CellKey(6, 7)], glm::ivec2(6, 8));
}

TEST_F(RunesTest, TheCompassAngleGrowsClockwiseFromUp) {
    const glm::vec2 c{100.0f, 100.0f};
    struct Case {
        glm::vec2 target;
        float degrees;
    };
    for (const Case& k : std::vector<Case>{{{100, 0}, 0.0f},
                                           {{200, 0}, 45.0f},
                                           {{200, 100}, 90.0f},
                                           {{200, 200}, 135.0f},
                                           {{100, 200}, 180.0f},
                                           {{0, 200}, 225.0f},
                                           {{0, 100}, 270.0f},
                                           {{0, 0}, 315.0f},
                                           {{100, 100}, 0.0f}})
        EXPECT_NEAR(CBoardRunesStrategy::CompassAngle(c, k.target), k.degrees, 1e-3f)
            << k.target.x << "," << k.target.y;
}

TEST_F(RunesTest, TheCompassPointsAtTheNearestStoneAndSpinsWhileOneIsInView) {
    g_Setting().SetUpgradeBought(CBoardRunesStrategy::kCompassUpgrade, true);
    Open(0, 0, 40, 30);
    Stone(30, 5);
    Stone(35, 25);
    board->SetViewWindow(0, 0, 20, 12);
    Init();
    ASSERT_NE(runes->GetArrow(), nullptr);
    auto compass = miniMap->GetChild("Compass");
    ASSERT_NE(compass, nullptr);
    EXPECT_EQ(compass->GetZOrder(), 10.0f);
    const glm::vec2 centre = miniMap->GetPosition() + compass->GetPosition();
    EXPECT_EQ(runes->GetCompassCentre(), centre);
    EXPECT_EQ(runes->GetCompassTarget(), board->GetCell(35, 25));  // the last found, at first
    // Without a move of more than 40 pixels there is no search.
    runes->Update(*board, 0.0f);
    EXPECT_EQ(runes->GetCompassTarget(), board->GetCell(35, 25));
    board->SetOffset(-41.0f, 0.0f);
    runes->Update(*board, 0.0f);
    EXPECT_EQ(runes->GetCompassTarget(), board->GetCell(30, 5));
    EXPECT_FALSE(runes->IsRuneInView());
    // Pointing: target point = stone pixel + offset + (-100, 300); from the centre.
    runes->Update(*board, 0.1f);
    const glm::vec2 target = glm::vec2(30 * 76.0f, 5 * 76.0f) + glm::vec2(-41.0f, 0.0f) + glm::vec2(-100.0f, 300.0f);
    EXPECT_NEAR(runes->GetArrow()->GetRotation(), CBoardRunesStrategy::CompassAngle(centre, target), 1e-3f);
    // A view holding the stone inside its inner window: the arrow spins 2000 degrees a second.
    board->SetViewWindow(25, 0, 38, 12);
    board->SetOffset(-200.0f, 0.0f);
    runes->Update(*board, 0.0f);
    EXPECT_TRUE(runes->IsRuneInView());
    const float before = runes->GetArrow()->GetRotation();
    runes->Update(*board, 0.01f);
    EXPECT_NEAR(runes->GetArrow()->GetRotation() - before, 20.0f, 1e-3f);
    // Small moves do not search again: the view moves off the stone, but the arrow still spins.
    board->SetViewWindow(0, 0, 20, 12);
    board->SetOffset(-230.0f, 0.0f);
    runes->Update(*board, 0.0f);
    EXPECT_TRUE(runes->IsRuneInView());
}

TEST_F(RunesTest, ALevelLeftBeforeItsWinCreditsNoRunesAndItsReplayCountsEachStoneOnce) {
    g_Setting().User().CurrentLevel = 3;
    g_Setting().User().ChronicleRunes = 4;
    auto play = [&](bool win) {
        NewBoard();
        Open(0, 0, 14, 8);
        Stone(3, 3);
        Stone(9, 3);
        Init();
        BreakRing(3, 3);
        if (win) BreakRing(9, 3);
        Step(2.1f);
        if (!win) board->SetBoardValue(Match::BVT_UninitMap, 0, 0.0f, {0, 0});  // "Menu"
        UpdateInventoryItems();  // the village takes in what the level gave
    };
    play(false);
    EXPECT_EQ(g_Setting().User().ChronicleRunes, 4) << "a stone freed in a level left by the menu counted";
    play(false);
    EXPECT_EQ(g_Setting().User().ChronicleRunes, 4);
    play(true);
    EXPECT_EQ(g_Setting().User().ChronicleRunes, 6);
}

TEST_F(RunesTest, TheDebugWinCreditsEveryStoneOfTheLevel) {
    g_Setting().User().CurrentLevel = 3;
    Open(0, 0, 20, 8);
    for (int x : {3, 9, 15}) Stone(x, 3);
    Init();
    std::vector<int16_t> numbers;
    for (const Cell* stone : runes->GetRunes()) numbers.push_back(static_cast<int16_t>(stone->chipType));
    BreakRing(3, 3);  // one freed in play, two still sealed
    // The debug key's road: the board locked, then the level won at once.
    board->SetBoardValue(Match::BVT_AllRunesCollected, 0, 0.0f, {0, 0});
    EXPECT_EQ(g_Setting().User().Lists[IdList::LevelRunes], numbers);
    // Heard again (the last stone's own end after the key), it credits nothing more.
    board->SetBoardValue(Match::BVT_AllRunesCollected, 0, 0.0f, {0, 0});
    EXPECT_EQ(g_Setting().User().Lists[IdList::LevelRunes], numbers);
}

}  // namespace
