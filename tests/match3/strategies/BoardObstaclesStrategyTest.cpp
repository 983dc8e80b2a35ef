// The obstacles strategy on boards built from maps written here, through the game's own
// "init_cell" (data/scripts/match3.script) and "generateUnlockData"
// (data/scripts/obstaclepopup.script):
// what Init reads and where it puts the items, the areas an obstacle shows in, the hover
// rules and the popup's place, each way of paying, the unlock timeline per kind, blinking,
// the zoom and the mini-map markers.

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Atlas.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Node.h"
#include "core/TextureRegistry.h"
#include "match3/BoardTestSupport.h"
#include "match3/board/MatchScriptInterface.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/board/powerups/Zoom.h"
#include "match3/strategies/BoardObstaclesStrategy.h"
#include "media/Emitter.h"
#include "media/TMXLoader.h"
#include "media/TiledMap.h"
#include "media/TiledTestSupport.h"
#include "script/ScriptHost.h"
#include "script/ScriptInterface.h"
#include "ui/ButtonTestSupport.h"

namespace {

using boardtest::BoardFixture;
using Match::CBoardObstaclesStrategy;
using Match::Cell;
using Match::FindObstacle;
using namespace tiledtest;

constexpr std::uint32_t kFlipH = 0x80000000u;

// The game's scripts, read from the sources.
std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(STONEROW_TEST_DATA) + "/../../content/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Stands in for the popup's script type until the popup comes with its layer.
class InventoryDouble : public Core::CControl, public IMatchInventoryPanel {
public:
    InventoryDouble() : CControl("Inventory") {}
    void AddObstacleItem(const std::string& item, const std::string& type) override {
        log.push_back("placeholder " + item + " " + type);
    }
    void UseItem(const std::string& item, int obstacle) override {
        log.push_back("use " + item + " " + std::to_string(obstacle));
    }
    std::vector<std::string> log;
};

class MiniMapDouble : public Core::CControl, public IMiniMap {
public:
    MiniMapDouble() : CControl("MiniMap") {}
    void AddMarker(int key, const std::shared_ptr<Core::CNode>& marker, const glm::ivec2& cell) override {
        log.push_back("add " + std::to_string(key) + " at " + std::to_string(cell.x) + "," + std::to_string(cell.y) +
                      (marker && marker->GetChildren().size() == 1 ? " locked" : ""));
    }
    void RemoveMarker(int key, bool check) override {
        log.push_back("remove " + std::to_string(key) + (check ? " checked" : ""));
    }
    std::vector<std::string> log;
};

// A card of 400 by 300 pixels.
class PopupDouble : public Core::CControl, public IObstaclePopup {
public:
    PopupDouble() : CControl("ObstaclePopup") {
        auto* quad = new Core::Geometry();
        Core::TextureSlot* slot = Core::GetTextureByPath("popup_card.png", false);
        if (!slot->texture) slot->texture = uitest::MakeCpuTexture(400, 300);
        Core::BuildQuadFromTexture(quad, slot);
        SetGeometry(quad);
    }
    void SetData(const ObstacleUnlockingData& d) override {
        data = d;
        ++shown;
    }
    void Close() override { ++closed; }
    ObstacleUnlockingData data;
    int shown = 0;
    int closed = 0;
};

// Tiles: 1 an open cell with gem 1; 2 forest ("Forest", opens on repair); 3 cave; 4 forest
// reachable from outside ("Accessible"); 5 an obstacle tile without a type; 6 rock pile; 7 gate.
std::string ObstacleTileset() {
    auto tile = [](int id, const std::vector<std::pair<std::string, std::string>>& p) {
        return "  <tile id=\"" + std::to_string(id) + "\">\n" + Properties(p) + "  </tile>\n";
    };
    return Tileset(1, "tiles.png",
                   tile(0, {{"kind", "play"}, {"chip_type", "1"}}) +
                       tile(1, {{"kind", "obstacle"}, {"ObstacleType", "Forest"}, {"OpenOnRepair", "1"}}) +
                       tile(2, {{"kind", "obstacle"}, {"ObstacleType", "cave"}, {"OpenOnRepair", "1"}}) +
                       tile(3, {{"kind", "obstacle"}, {"ObstacleType", "forest"}, {"Accessible", "1"}}) +
                       tile(4, {{"kind", "obstacle"}}) +
                       tile(5, {{"kind", "obstacle"}, {"ObstacleType", "rockpile"}, {"OpenOnRepair", "1"}}) +
                       tile(6, {{"kind", "obstacle"}, {"ObstacleType", "gate"}}));
}

// A layer from rows of characters: '-' none, '.' open cell, 'F' forest, 'C' cave, 'A' an
// accessible forest tile, 'N' an obstacle tile without a type, 'R' rock pile, 'G' gate; 'f' a forest
// tile flipped left to right.
std::string GridLayer(const std::string& name, const std::vector<std::string>& rows,
                      const std::vector<std::pair<std::string, std::string>>& properties = {}) {
    std::vector<std::uint32_t> ids;
    for (const std::string& row : rows)
        for (char c : row) {
            const std::string legend = "-.FCANRG";
            const std::size_t at = legend.find(c);
            ids.push_back(c == 'f' ? (2 | kFlipH) : static_cast<std::uint32_t>(at == std::string::npos ? 0 : at));
        }
    return Layer(name, Zlib(ids), properties.empty() ? "" : Properties(properties));
}

constexpr int kW = 14, kH = 8;

// The usual level: area 0 left (columns 0-6), area 1 right (7-13); a forest (obstacle 1, 4 by
// 3) in between at columns 4-7, rows 2-4; a cave (obstacle 2, 3 by 3) in area 1 at 10-12, 2-4.
std::vector<std::string> MainRows() { return std::vector<std::string>(kH, ".......-------"); }
std::vector<std::string> AreaOneRows() { return std::vector<std::string>(kH, "-------......."); }
std::vector<std::string> ForestRows() {
    return {"--------------", "--------------", "----FFFF------", "----FFFF------",
            "----FFFF------", "--------------", "--------------", "--------------"};
}
std::vector<std::string> CaveRows() {
    return {"--------------", "--------------", "----------CCC-", "----------CCC-",
            "----------CCC-", "--------------", "--------------", "--------------"};
}

class ObstaclesTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        oldDir_ = std::filesystem::current_path();
        std::filesystem::create_directories(dir_ / "data" / "scripts");
        std::filesystem::current_path(dir_);
        Core::SetGameScriptRegistrar(&Match::RegisterMatchScriptInterface);
        ASSERT_TRUE(Core::RegisterScriptInterface());
        Core::TextureSlot* image = Core::GetTextureByPath("tiles.png", false);
        if (!image->texture) image->texture = uitest::MakeCpuTexture(256, 256);
        WriteFixedSheet();

        std::ofstream(dir_ / "data" / "scripts" / "match3.script") << ReadSource("data/scripts/match3.script");
        std::ofstream(dir_ / "data" / "scripts" / "obstaclepopup.script")
            << ReadSource("data/scripts/obstaclepopup.script");
        ASSERT_TRUE(Core::LoadLayers(Write("match3.xml", R"(<Layers>
            <Layer name="match3_layer" group="match3" script="match3.script"><Objects>
              <EmptyNode name="ObstacleEyeButton"><Objects><EmptyNode name="ObstacleEyeBtn"/></Objects></EmptyNode>
            </Objects></Layer>
            <Layer name="ObstaclePopupLayer" group="match3" script="obstaclepopup.script"/>
            </Layers>)")));
        popup = std::make_shared<PopupDouble>();
        Core::GetLayer("ObstaclePopupLayer")->AttachNode(popup);
        inventory = std::make_shared<InventoryDouble>();
        miniMap = std::make_shared<MiniMapDouble>();
        Core::GetLayer("match3_ui")->AttachNode(inventory);
        Core::GetLayer("match3_ui")->AttachNode(miniMap);

        UserSetting& user = g_Setting().User();
        savedLists_ = user.Lists;
        savedResources_ = g_GameDatabase().ResourceInfos;
        user.Lists[IdList::Obstacles] = std::vector<int16_t>(8, 0);
        g_GameDatabase().ResourceInfos = {{"RT_gold", 0, "Gold"}, {"RT_wood", 1, "Wood"}, {"RT_gold", 5, "Gold"}};
        Match::CZoom::Active = false;
    }
    void TearDown() override {
        strategy.reset();
        board.reset();
        g_Setting().User().Lists = savedLists_;
        g_GameDatabase().ResourceInfos = savedResources_;
        Reset();
        Core::ShutdownScriptEngine();
        Core::SetGameScriptRegistrar(nullptr);
        std::filesystem::current_path(oldDir_);
        BoardFixture::TearDown();
    }

    // The cleared pictures: a frame per type, held in memory for the whole run.
    void WriteFixedSheet() {
        const std::string xml = "art/match3/board/obstacles_sheet_1_fixed.xml";
        std::filesystem::create_directories(dir_ / "art" / "match3" / "board");
        std::ofstream(dir_ / xml) << R"(<TextureAtlas imagePath="fixed.png" width="256" height="256">)"
                                     R"(<sprite n="forest" x="0" y="0" w="128" h="96"/>)"
                                     R"(<sprite n="cave" x="128" y="0" w="96" h="96"/></TextureAtlas>)";
        Core::TextureSlot* fixed = Core::GetTextureByPath("art/match3/board/fixed.png", false);
        if (!fixed->texture) fixed->texture = uitest::MakeCpuTexture(256, 256);
    }

    // Builds the level from the layers, with the obstacles strategy first and a recorder
    // after it.
    void Build(const std::string& layers, int width = kW, int height = kH) {
        const std::string path = WriteMap("level.tmx", Map(width, height, ObstacleTileset() + layers));
        testing::internal::CaptureStdout();
        map = std::make_shared<TiledMap>(path);
        board->SetMapSize(width, height);
        strategy = Match::MakeBoardObstaclesStrategy();
        board->AddStrategy(strategy);
        recorder = AddRecorder("after");
        board->BuildLevel(map);
        printed = testing::internal::GetCapturedStdout();
    }
    void BuildUsual(const std::vector<std::pair<std::string, std::string>>& forestProperties = {}) {
        Build(GridLayer("Main-0", MainRows()) + GridLayer("New-1", AreaOneRows()) +
              GridLayer("Obstacle-1", ForestRows(), forestProperties) + GridLayer("Obstacle-2", CaveRows()));
    }
    void Step(float seconds, float dt = 0.01f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) board->Update(dt);
    }
    std::vector<int> Values(int type) {
        std::vector<int> ids;
        for (const auto& v : recorder->values)
            if (v.type == type) ids.push_back(v.id);
        return ids;
    }
    TileLayerData* MapLayer(const std::string& name) {
        for (TileLayerData& l : map->GetLoader()->GetLayers())
            if (l.name == name) return &l;
        return nullptr;
    }
    // An "OBItem" icon on the board's top node, as the item's flight leaves it.
    std::shared_ptr<Core::CNode> PutItemIcon() {
        auto icon = Core::CreateNode();
        icon->SetName("OBItem");
        icon->SetPivot({20.0f, 10.0f});
        icon->SetPosition({300.0f, 200.0f});
        board->GetTopNode()->attach_node(icon);
        return icon;
    }

    std::shared_ptr<TiledMap> map;
    std::shared_ptr<CBoardObstaclesStrategy> strategy;
    std::shared_ptr<boardtest::RecordingStrategy> recorder;
    std::shared_ptr<PopupDouble> popup;
    std::shared_ptr<InventoryDouble> inventory;
    std::shared_ptr<MiniMapDouble> miniMap;
    std::string printed;
    std::unordered_map<int32_t, std::vector<int16_t>> savedLists_;
    std::vector<ResourceInfo> savedResources_;
    std::filesystem::path oldDir_;
};

// ---- Init ------------------------------------------------------------------------------------

TEST_F(ObstaclesTest, InitReadsTypesRequirementsAndCellsFromTheMap) {
    BuildUsual();
    const auto& table = Match::GetGameField().obstacles;
    ASSERT_EQ(table.size(), 2u);
    const ObstacleUnlockingData* forest = FindObstacle(1);
    const ObstacleUnlockingData* cave = FindObstacle(2);
    ASSERT_TRUE(forest && cave);
    // The map's "Forest" is lower-cased; the hook then gave each its tool.
    EXPECT_EQ(forest->type, "forest");
    EXPECT_EQ(forest->required, "Item");
    EXPECT_EQ(forest->item, "OB_Axe");
    EXPECT_EQ(forest->unlockSound, "ob_unlock_forest");
    EXPECT_EQ(cave->item, "OB_Torch");
    EXPECT_EQ(forest->cells.size(), 12u);
    // Integer centres of the bounding boxes.
    EXPECT_EQ(glm::ivec2(forest->centreX, forest->centreY), glm::ivec2(5, 3));
    EXPECT_EQ(glm::ivec2(cave->centreX, cave->centreY), glm::ivec2(11, 3));
    // A lock marker over each centre, on the board's top node.
    ASSERT_TRUE(forest->lockMarker);
    EXPECT_EQ(forest->lockMarker->GetParent(), board->GetTopNode());
    EXPECT_EQ(forest->lockMarker->GetPosition(), glm::vec2(5 * 76, 3 * 76));
    // The cells the level script made: an obstacle cell holds no gem and keeps its ground's area.
    const Cell* inArea0 = board->GetCell(4, 3);
    const Cell* inArea1 = board->GetCell(7, 3);
    EXPECT_EQ(inArea0->cellType, Match::CT_Obstacle);
    EXPECT_EQ(inArea0->obstacleid, 1);
    EXPECT_EQ(inArea0->chipType, 0);
    EXPECT_EQ(inArea0->areaIndex, 0);
    EXPECT_EQ(inArea1->areaIndex, 1);
    EXPECT_TRUE(inArea0->tileAttributes.count(Match::CA_OB_OpenOnRepair));
}

TEST_F(ObstaclesTest, OnlyARequirementLeftOpenHidesTheItemInTheMap) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> properties;
        bool itemPlaced;
    };
    const std::vector<Case> cases = {{{}, true}, {{{"UnlockAction", "Item"}}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemPlaced);
        NewBoard();
        BuildUsual(c.properties);
        // The hook gives the forest its axe either way.
        EXPECT_EQ(FindObstacle(1)->required, "Item");
        EXPECT_EQ(FindObstacle(1)->item, "OB_Axe");
        EXPECT_EQ(MapLayer("Main-0")->properties.haveProperty("PutItem_1"), c.itemPlaced);
    }
}

TEST_F(ObstaclesTest, TheRockPileAsksWoodWhereTheMapSaysResourceAndPickAndGoldOtherwise) {
    const std::vector<std::string> pile = {"--------------", "--------------", "----RRRR------", "----RRRR------",
                                           "----RRRR------", "--------------", "--------------", "--------------"};
    Build(GridLayer("Main-0", MainRows()) + GridLayer("New-1", AreaOneRows()) +
          GridLayer("Obstacle-1", pile, {{"UnlockAction", "Resource"}}));
    EXPECT_EQ(FindObstacle(1)->required, "Resource");
    EXPECT_EQ(FindObstacle(1)->resourceType, KX::RT_Wood);
    EXPECT_EQ(FindObstacle(1)->resourceCount, 30);
    EXPECT_TRUE(FindObstacle(1)->item.empty());
    NewBoard();
    Build(GridLayer("Main-0", MainRows()) + GridLayer("New-1", AreaOneRows()) + GridLayer("Obstacle-1", pile));
    EXPECT_EQ(FindObstacle(1)->required, "Item+Resource");
    EXPECT_EQ(FindObstacle(1)->item, "OB_Pickaxe");
    EXPECT_EQ(FindObstacle(1)->resourceType, KX::RT_Gold);
    EXPECT_EQ(MapLayer("Main-0")->properties.getPropertyValue("PutItem_1"), "OB_Pickaxe");
}

TEST_F(ObstaclesTest, AGateIsAGlyphPuzzleAtTheProfilesLevelCappedAtEight) {
    std::vector<std::string> gate(kH, std::string(kW, '-'));
    for (int y = 2; y <= 4; ++y) gate[y].replace(4, 3, "GGG");
    for (int profileLevel : {3, 12}) {
        SCOPED_TRACE(profileLevel);
        NewBoard();
        g_Setting().User().Lists[IdList::Obstacles][1] = static_cast<int16_t>(profileLevel);
        Build(GridLayer("Main-0", MainRows()) + GridLayer("New-1", AreaOneRows()) + GridLayer("Obstacle-1", gate));
        EXPECT_EQ(FindObstacle(1)->required, "Minigame");
        EXPECT_EQ(FindObstacle(1)->minigame, "MGT_Glyphs");
        EXPECT_EQ(FindObstacle(1)->minigameLevel, std::to_string(std::min(profileLevel, 8)));
        EXPECT_FALSE(MapLayer("Main-0")->properties.haveProperty("PutItem_1"));
    }
}

TEST_F(ObstaclesTest, ItemsGoToTheMainLayerOrToTheAreaInFrontOfTheObstacle) {
    // Obstacles 0 to 3 (ids from the layer names), each a forest: 0 and 1 hide their axe in
    // "Main", 2 in "New-1", 3 in "New-2"; one property each, so none replaces another.
    std::string layers = GridLayer("Main-0", MainRows()) + GridLayer("New-1", AreaOneRows()) +
                         GridLayer("New-2", std::vector<std::string>(kH, std::string(kW, '-')));
    for (int id = 0; id <= 3; ++id) {
        std::vector<std::string> rows(kH, std::string(kW, '-'));
        rows[id * 2].replace(0, 3, "FFF");
        layers += GridLayer("Obstacle-" + std::to_string(id), rows);
    }
    Build(layers);
    const auto& main = MapLayer("Main-0")->properties;
    EXPECT_EQ(main.Find("PutItem_0") ? *main.Find("PutItem_0") : "", "OB_Axe");
    EXPECT_EQ(main.Find("PutItem_1") ? *main.Find("PutItem_1") : "", "OB_Axe");
    EXPECT_FALSE(main.haveProperty("PutItem"));
    EXPECT_NE(MapLayer("New-1")->properties.Find("PutItem_2"), nullptr);
    EXPECT_NE(MapLayer("New-2")->properties.Find("PutItem_3"), nullptr);
    EXPECT_EQ(MapLayer("New-1")->properties.Find("PutItem_3"), nullptr);
}

TEST_F(ObstaclesTest, DuplicateSubIndicesAndCellsWithoutALayer) {
    // Two layers for obstacle 1: the later one's record stays, both layers' cells join it. A
    // typeless layer is no obstacle, but its cells still make a record under their id.
    std::vector<std::string> second(kH, std::string(kW, '-'));
    second[6].replace(0, 3, "CCC");
    std::vector<std::string> typeless(kH, std::string(kW, '-'));
    typeless[0].replace(0, 2, "NN");
    Build(GridLayer("Main-0", MainRows()) + GridLayer("New-1", AreaOneRows()) + GridLayer("Obstacle-1", ForestRows()) +
          GridLayer("Obstacle-1", second) + GridLayer("Obstacle-5", typeless));
    ASSERT_NE(FindObstacle(1), nullptr);
    EXPECT_EQ(FindObstacle(1)->type, "cave");
    EXPECT_EQ(FindObstacle(1)->cells.size(), 15u);
    ASSERT_NE(FindObstacle(5), nullptr);
    EXPECT_EQ(FindObstacle(5)->id, -1);
    EXPECT_TRUE(FindObstacle(5)->type.empty());
    EXPECT_EQ(FindObstacle(5)->required, "Item");
}

// ---- areas -----------------------------------------------------------------------------------

TEST_F(ObstaclesTest, ObstaclesShowInTheirAreaAndASecondActivationKeepsTheEffect) {
    BuildUsual();
    const ObstacleUnlockingData* forest = FindObstacle(1);
    const ObstacleUnlockingData* cave = FindObstacle(2);
    ASSERT_TRUE(forest->ambientEffect);
    EXPECT_FALSE(cave->ambientEffect);
    EXPECT_FALSE(board->GetCell(11, 3)->ownLayer->shown);
    EXPECT_FALSE(board->GetCell(11, 3)->visible);
    // The forest's cells over area 1 show their picture but stay hidden as cells.
    EXPECT_TRUE(board->GetCell(7, 3)->ownLayer->shown);
    EXPECT_FALSE(board->GetCell(7, 3)->visible);
    const auto effects = board->GetBoardEffects().size();
    const auto first = forest->ambientEffect;
    strategy->ActivateArea(*board, 0);
    EXPECT_EQ(board->GetBoardEffects().size(), effects);
    EXPECT_EQ(forest->ambientEffect, first);
    strategy->ActivateArea(*board, 1);
    EXPECT_TRUE(cave->ambientEffect);
    EXPECT_TRUE(board->GetCell(11, 3)->ownLayer->shown);
    EXPECT_TRUE(board->GetCell(11, 3)->visible);
}

// A closed area gives nothing away: the padlock over an obstacle in it (drawn on the board's
// top node, over whatever lies there) shows only once its area opens, with the obstacle.
TEST_F(ObstaclesTest, ThePadlockOfAnObstacleInAClosedAreaShowsOnlyWhenTheAreaOpens) {
    BuildUsual();
    const ObstacleUnlockingData* forest = FindObstacle(1);
    const ObstacleUnlockingData* cave = FindObstacle(2);
    ASSERT_TRUE(forest->lockMarker && cave->lockMarker);
    EXPECT_TRUE(forest->lockMarker->IsVisible());
    EXPECT_FALSE(cave->lockMarker->IsVisible()) << "the cave's padlock shows over its closed area";
    strategy->ActivateArea(*board, 1);
    EXPECT_TRUE(cave->lockMarker->IsVisible());
    EXPECT_TRUE(forest->lockMarker->IsVisible());
}

TEST_F(ObstaclesTest, AnObstacleWhoseArea0CellsAreAllAccessibleWaitsForItsOtherArea) {
    std::vector<std::string> rows = ForestRows();
    for (int y = 2; y <= 4; ++y) rows[y].replace(4, 3, "AAA");
    Build(GridLayer("Main-0", MainRows()) + GridLayer("New-1", AreaOneRows()) + GridLayer("Obstacle-1", rows));
    EXPECT_FALSE(FindObstacle(1)->ambientEffect);
    strategy->ActivateArea(*board, 1);
    EXPECT_TRUE(FindObstacle(1)->ambientEffect);
}

TEST_F(ObstaclesTest, LookupsNeverAddRecords) {
    BuildUsual();
    EXPECT_EQ(FindObstacle(7), nullptr);
    board->SetBoardValue(Match::BVT_UnlockObstacle, 7, 0.0f, {0, 0});
    board->SetBoardValue(Match::BVT_MoveItemToUnlockOB, 7, 0.0f, {0, 0});
    board->SetBoardValue(Match::BVT_BlinkObstacle, 7, 0.0f, {0, 0});
    board->SetBoardValue(Match::BVT_ItemLeftInventory, 7, 1.0f, {0, 0});
    Step(5.0f);
    EXPECT_EQ(Match::GetGameField().obstacles.size(), 2u);
    EXPECT_EQ(strategy->FindObstacleIdOfCell(board->GetCell(0, 0)), -1);
    EXPECT_EQ(strategy->FindObstacleIdOfCell(nullptr), -1);
}

// ---- hover and the popup ---------------------------------------------------------------------

TEST_F(ObstaclesTest, OnlyInnerCellsOfAShownClosedObstacleOpenThePopupAfterARest) {
    BuildUsual();
    auto hover = [&](int x, int y) { board->SetBoardValue(Match::BVT_HoverCellChanged, 0, 0.0f, {x, y}); };
    // Edge cells have a neighbour outside the obstacle: nothing opens.
    hover(4, 2);
    EXPECT_EQ(strategy->GetPendingPopupCell(), nullptr);
    // An inner cell: 0.19 s of rest is not enough; a new cell restarts the count.
    hover(5, 3);
    EXPECT_EQ(strategy->GetPendingPopupCell(), board->GetCell(5, 3));
    Step(0.15f);
    hover(6, 3);
    Step(0.15f);
    EXPECT_EQ(popup->shown, 0);
    Step(0.06f);
    EXPECT_EQ(popup->shown, 1);
    EXPECT_EQ(popup->data.id, 1);
    ASSERT_FALSE(g_Transitions.empty());
    EXPECT_EQ(g_Transitions.back()->to, "ObstaclePopupLayer");
    // Leaving for a plain cell closes it.
    hover(1, 1);
    EXPECT_EQ(popup->closed, 1);
    EXPECT_EQ(strategy->GetPendingPopupCell(), nullptr);
    // The hidden cave counts for nothing; outside normal play the rest does not count.
    hover(11, 3);
    EXPECT_EQ(strategy->GetPendingPopupCell(), nullptr);
    hover(5, 3);
    board->SetState(Match::GBS_HidingUI);
    Step(0.5f);
    EXPECT_EQ(popup->shown, 1);
}

TEST_F(ObstaclesTest, AtTheGridBorderOnlyExistingNeighboursCount) {
    // A 3 by 3 forest in the map's top left corner: its corner cell has three neighbours on
    // the grid, all obstacle cells.
    std::vector<std::string> rows(kH, std::string(kW, '-'));
    for (int y = 0; y < 3; ++y) rows[y].replace(0, 3, "FFF");
    Build(GridLayer("Main-0", MainRows()) + GridLayer("Obstacle-1", rows));
    EXPECT_TRUE(CBoardObstaclesStrategy::IsInsideObstacle(*board, *board->GetCell(0, 0)));
    EXPECT_FALSE(CBoardObstaclesStrategy::IsInsideObstacle(*board, *board->GetCell(2, 0)));
    board->SetBoardValue(Match::BVT_HoverCellChanged, 0, 0.0f, {0, 0});
    EXPECT_EQ(strategy->GetPendingPopupCell(), board->GetCell(0, 0));
}

TEST_F(ObstaclesTest, ThePopupSitsBesideTheObstacleAndKeeps100PixelsFromTheEdges) {
    struct Case {
        glm::vec2 offset;
        glm::vec2 expected;  // the card's top left after placing
    };
    // The forest's centre cell (5, 3) at 76 px a cell; the card is 400 by 300 with its pivot in
    // the middle, so it is first centred at offset + (5 x 76 + 38, 3 x 76 + 38).
    const std::vector<Case> cases = {
        {{600.0f, 300.0f}, {600.0f + 418.0f - 200.0f, 300.0f + 266.0f - 150.0f}},
        // Too far right and down: pulled back to 1820 and 980.
        {{1500.0f, 800.0f}, {1420.0f, 680.0f}},
        // Too far left and up: pushed to 100; left and top win.
        {{-500.0f, -400.0f}, {100.0f, 100.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset.x);
        NewBoard();
        popup->SetPosition({0.0f, 0.0f});
        popup->SetPivot({0.0f, 0.0f});
        BuildUsual();
        board->SetOffset(c.offset.x, c.offset.y);
        strategy->OpenPopup(*board, board->GetCell(5, 3));
        const Core::BoundsRect bounds = popup->GetBounds();
        EXPECT_EQ(popup->GetPivot(), glm::vec2(200.0f, 150.0f));
        EXPECT_FLOAT_EQ(bounds.minX, c.expected.x);
        EXPECT_FLOAT_EQ(bounds.minY, c.expected.y);
    }
}

TEST_F(ObstaclesTest, AnOpenedObstacleOffersTheEyeButtonWhichFliesThereAndZoomsOut) {
    BuildUsual();
    board->SetBoardValue(Match::BVT_UnlockObstacle, 1, 0.0f, {0, 0});
    Step(3.0f);
    ASSERT_TRUE(FindObstacle(1)->opened);
    recorder->values.clear();
    board->SetBoardValue(Match::BVT_HoverCellChanged, 0, 0.0f, {5, 3});
    EXPECT_EQ(strategy->GetEyeButtonCell(), board->GetCell(5, 3));
    Step(0.3f);
    auto eye = Core::GetLayer("match3_layer")->GetControl("ObstacleEyeButton");
    EXPECT_TRUE(eye->GetEnable());
    EXPECT_FLOAT_EQ(eye->GetOpacity(), 1.0f);
    EXPECT_EQ(eye->GetChild("ObstacleEyeBtn")->GetPosition(), glm::vec2(5 * 76, 3 * 76) * board->GetScale());
    board->SetBoardValue(Match::BVT_ObstacleEyeButtonPress, 0, 0.0f, {0, 0});
    ASSERT_EQ(Values(Match::BVT_FlyStartWithoutScale).size(), 1u);
    for (const auto& v : recorder->values) {
        if (v.type == Match::BVT_FlyStartWithoutScale) {
            EXPECT_EQ(v.pos, glm::ivec2(5, 3));
        }
    }
    EXPECT_EQ(strategy->GetZoomMode(), CBoardObstaclesStrategy::ZM_Out);
    board->SetBoardValue(Match::BVT_EyeBallPressed, 0, 0.0f, {0, 0});
    EXPECT_FALSE(eye->GetEnable());
    EXPECT_EQ(strategy->GetEyeButtonCell(), nullptr);
}

// ---- paying ----------------------------------------------------------------------------------

TEST_F(ObstaclesTest, TheItemLeavesTheDrawerFliesToTheObstacleAndUnlocksIt) {
    BuildUsual();
    board->SetBoardValue(Match::BVT_MoveItemToUnlockOB, 1, 0.0f, {0, 0});
    EXPECT_TRUE(FindObstacle(1)->unlocking);
    EXPECT_FALSE(FindObstacle(1)->lockMarker);
    ASSERT_EQ(inventory->log, std::vector<std::string>{"use OB_Axe 1"});
    // The drawer's icon ends its flight at (900, 1000) at scale 0.5; the board is zoomed.
    board->SetScale(0.8f, 0.8f);
    board->SetBoardValue(Match::BVT_ItemLeftInventory, 1, 0.5f, {900, 1000});
    auto icon = board->GetTopNode()->GetChild("OBItem");
    ASSERT_TRUE(icon);
    const glm::vec2 flightPivot = icon->GetPivot();
    const glm::vec2 z = board->GetZoomedOffset();
    EXPECT_FLOAT_EQ(icon->GetScale().x, 0.5f / 0.8f);
    EXPECT_FLOAT_EQ(icon->GetPosition().x, (900.0f - z.x - 1.4f * 38.0f) / 0.8f);
    EXPECT_FLOAT_EQ(icon->GetPosition().y, (1000.0f - z.y - 1.4f * 38.0f) / 0.8f);
    Step(0.95f);
    EXPECT_TRUE(Values(Match::BVT_UnlockObstacle).empty());
    Step(0.08f);
    // The scale's end sends the unlock; the icon has landed on the obstacle's centre (the
    // axe's swing then moved its pivot, and its position with it).
    EXPECT_EQ(Values(Match::BVT_UnlockObstacle), std::vector<int>{1});
    const glm::vec2 landed = icon->GetPosition() - (icon->GetPivot() - flightPivot);
    EXPECT_NEAR(landed.x, 5 * 76, 0.01f);
    EXPECT_NEAR(landed.y, 3 * 76, 0.01f);
    EXPECT_EQ(icon->GetScale(), glm::vec2(1.0f, 1.0f));
}

TEST_F(ObstaclesTest, ResourcesArePaidForEveryKindOfTheNameAndAKindlessTypePaysNothing) {
    const std::vector<std::string> pile = {"--------------", "--------------", "----RRRR------", "----RRRR------",
                                           "----RRRR------", "--------------", "--------------", "--------------"};
    Build(GridLayer("Main-0", MainRows()) + GridLayer("New-1", AreaOneRows()) + GridLayer("Obstacle-1", pile));
    // Pick and gold: both gold kinds are asked for the amount.
    board->SetBoardValue(Match::BVT_UnlockObstacle, 1, 0.0f, {0, 0});
    std::vector<std::pair<int, float>> paid;
    for (const auto& v : recorder->values)
        if (v.type == Match::BVT_AddResource) paid.push_back({v.id, v.value});
    EXPECT_EQ(paid, (std::vector<std::pair<int, float>>{{0, -50.0f}, {5, -50.0f}}));
    EXPECT_TRUE(g_Setting().IsTutorialShowed("Tutorial_31"));

    NewBoard();
    Build(GridLayer("Main-0", MainRows()) + GridLayer("New-1", AreaOneRows()) + GridLayer("Obstacle-1", pile));
    FindObstacle(1)->resourceType = 3;
    testing::internal::CaptureStdout();
    board->SetBoardValue(Match::BVT_UnlockObstacle, 1, 0.0f, {0, 0});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Values(Match::BVT_AddResource).empty());
    EXPECT_NE(out.find("obstacle 1 asks for resource type 3, which has no kind"), std::string::npos) << out;
    // It still opens.
    Step(3.0f);
    EXPECT_TRUE(FindObstacle(1)->opened);
}

TEST_F(ObstaclesTest, PuzzlesStepTheLevelAndRollBackKeepsTheFirstLevelOfTheLevel) {
    BuildUsual();
    for (int id : {1, 2}) {
        FindObstacle(id)->required = "Minigame";
        FindObstacle(id)->minigame = "MGT_Glyphs";
    }
    auto& levels = g_Setting().User().Lists[IdList::Obstacles];
    levels[1] = 7;
    board->SetBoardValue(Match::BVT_UnlockObstacle, 1, 0.0f, {0, 0});
    EXPECT_EQ(levels[1], 8);
    board->SetBoardValue(Match::BVT_UnlockObstacle, 2, 0.0f, {0, 0});
    EXPECT_EQ(levels[1], 8);  // capped
    board->SetBoardValue(Match::BVT_RollBackProgress, 0, 0.0f, {0, 0});
    EXPECT_EQ(levels[1], 7);
}

TEST_F(ObstaclesTest, ARepeatedUnlockOfAPaidObstacleDoesNothing) {
    const std::vector<std::string> pile = {"--------------", "--------------", "----RRRR------", "----RRRR------",
                                           "----RRRR------", "--------------", "--------------", "--------------"};
    Build(GridLayer("Main-0", MainRows()) + GridLayer("New-1", AreaOneRows()) + GridLayer("Obstacle-1", pile));
    board->SetBoardValue(Match::BVT_UnlockObstacle, 1, 0.0f, {0, 0});
    board->SetBoardValue(Match::BVT_UnlockObstacle, -1, 0.0f, {5, 3});  // the same, by its cell
    Step(1.0f);
    board->SetBoardValue(Match::BVT_UnlockObstacle, 1, 0.0f, {0, 0});
    Step(3.0f);
    EXPECT_EQ(Values(Match::BVT_AddResource).size(), 2u);  // one payment: the two gold kinds
    EXPECT_EQ(Values(Match::BVT_AreaOpened), std::vector<int>{1});
    EXPECT_EQ(Values(Match::BVT_FlyStartWithoutScale).size(), 1u);
}

// ---- the unlock timeline ---------------------------------------------------------------------

TEST_F(ObstaclesTest, TheTimelineFollowsTheKindsAnimationLength) {
    struct Case {
        std::string type;
        bool icon;
        float length;  // the animation's part of the wait
    };
    const std::vector<Case> cases = {{"forest", true, 1.2f},   {"lians", true, 1.8f}, {"cave", true, 1.0f},
                                     {"rockpile", true, 1.2f}, {"gate", true, 1.2f},  {"lians", false, 1.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + (c.icon ? " with icon" : " without icon"));
        NewBoard();
        BuildUsual();
        FindObstacle(1)->type = c.type;
        if (c.icon) PutItemIcon();
        board->SetBoardValue(Match::BVT_UnlockObstacle, 1, 0.0f, {0, 0});
        // Each step of the chain may start a frame (10 ms) late.
        const float crossFade = 0.2f + c.length;
        Step(crossFade - 0.03f);
        EXPECT_FALSE(FindObstacle(1)->opened);
        Step(0.08f);
        EXPECT_TRUE(FindObstacle(1)->opened);
        EXPECT_FALSE(FindObstacle(1)->ambientEffect);
        Step(0.5f - 0.1f);
        EXPECT_TRUE(Values(Match::BVT_AreaOpened).empty());
        Step(0.1f);
        EXPECT_EQ(Values(Match::BVT_AreaOpened), std::vector<int>{1});
        // The area behind has opened: its cells fade in, the obstacle cells among them at once.
        const Cell* behind = board->GetCell(9, 3);
        EXPECT_TRUE(behind->visible);
        EXPECT_FALSE(behind->locked);
        ASSERT_TRUE(behind->fade);
        EXPECT_FALSE(behind->fade->keepOwnLayerOpaque);
        const Cell* caveCell = board->GetCell(11, 3);
        ASSERT_TRUE(caveCell->fade);
        EXPECT_TRUE(caveCell->fade->keepOwnLayerOpaque);
        EXPECT_TRUE(FindObstacle(2)->ambientEffect);
        // The forest's cells that open on repair are playable.
        const Cell* cleared = board->GetCell(5, 3);
        EXPECT_TRUE(cleared->enabled);
        EXPECT_FALSE(cleared->locked);
    }
}

TEST_F(ObstaclesTest, TheItemAnimationsKeepTheIconInPlaceAndEndByRemovingIt) {
    struct Case {
        std::string type;
        bool mirrored;
        glm::vec2 pivot;
        glm::vec2 positionAfter;  // 0.3 s in
        float removedBy;
    };
    // Icon pivot (20, 10) at (300, 200). Forest: 0.3 + 3 x 0.83 + 0.3; lianas: 0.2 + 3 x 0.7
    // + 0.3, sliding 150 px left in 0.2 s unless mirrored; rock pile: 0.25 + 4 x 0.58 + 0.3;
    // cave: 0.5 + 0.2 + 0.7 + 0.3. Each step of a chain may start a frame (10 ms) late.
    const std::vector<Case> cases = {
        {"forest", false, {36.0f, 20.0f}, {316.0f, 210.0f}, 3.09f},
        {"lians", false, {0.0f, 0.0f}, {130.0f, 190.0f}, 2.6f},
        {"lians", true, {0.0f, 0.0f}, {280.0f, 190.0f}, 2.6f},
        {"rockpile", false, {0.0f, 20.0f}, {280.0f, 210.0f}, 2.87f},
        {"cave", false, {20.0f, 10.0f}, {300.0f, 200.0f}, 1.7f},
        // Types compare exactly: a capitalised forest only fades its icon out.
        {"Forest", false, {20.0f, 10.0f}, {300.0f, 200.0f}, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + (c.mirrored ? " mirrored" : ""));
        NewBoard();
        std::vector<std::string> rows = ForestRows();
        if (c.mirrored)
            for (auto& row : rows)
                for (char& ch : row)
                    if (ch == 'F') ch = 'f';
        Build(GridLayer("Main-0", MainRows()) + GridLayer("New-1", AreaOneRows()) + GridLayer("Obstacle-1", rows));
        FindObstacle(1)->type = c.type;
        auto icon = PutItemIcon();
        board->SetBoardValue(Match::BVT_UnlockObstacle, 1, 0.0f, {0, 0});
        EXPECT_EQ(icon->GetPivot(), c.pivot);
        Step(0.25f);
        if (c.removedBy > 0.3f) {
            EXPECT_NEAR(icon->GetPosition().x, c.positionAfter.x, 0.01f);
            EXPECT_NEAR(icon->GetPosition().y, c.positionAfter.y, 0.01f);
        }
        Step(c.removedBy - 0.25f - 0.04f);
        EXPECT_EQ(icon->GetParent(), board->GetTopNode());
        Step(0.25f);
        EXPECT_EQ(icon->GetParent(), nullptr);
    }
}

TEST_F(ObstaclesTest, OneShotEffectsAreNotLoopedAndGoAfterThreeSeconds) {
    BuildUsual();
    auto node = Core::CreateNode();
    node->SetPosition({40.0f, 50.0f});
    const auto before = board->GetTopNode()->GetChildren().size();
    strategy->SpawnOneShotEffect(*board, node, "WoodCuter");
    ASSERT_EQ(board->GetTopNode()->GetChildren().size(), before + 1);
    auto effect = std::dynamic_pointer_cast<CEmitter>(board->GetTopNode()->GetChildren().back());
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->GetPosition(), glm::vec2(40.0f, 50.0f));
    Step(2.95f);
    EXPECT_EQ(board->GetTopNode()->GetChildren().size(), before + 1);
    Step(0.1f);
    EXPECT_EQ(board->GetTopNode()->GetChildren().size(), before);
}

TEST_F(ObstaclesTest, OverlappingUnlocksBothCrossFadeToTheEnd) {
    BuildUsual();
    strategy->ActivateArea(*board, 1);
    board->SetBoardValue(Match::BVT_UnlockObstacle, 1, 0.0f, {0, 0});
    Step(0.3f);
    board->SetBoardValue(Match::BVT_UnlockObstacle, 2, 0.0f, {0, 0});
    Step(1.5f);
    // Both obstacles are turning at once.
    EXPECT_EQ(strategy->GetTransitioning(), (std::set<int>{1, 2}));
    Step(1.5f);
    EXPECT_TRUE(strategy->GetTransitioning().empty());
    for (int id : {1, 2})
        for (const Cell* cell : FindObstacle(id)->cells) {
            EXPECT_FALSE(cell->geometryTransition) << id;
            ASSERT_TRUE(cell->ownLayer);
            // The cleared picture stays: the tile's place, on the cleared sheet.
            const Core::Geometry* tile = map->GetTileGeometry(id == 1 ? 2 : 3);
            const Core::Geometry* cleared = cell->ownLayer->geometry;
            ASSERT_NE(cleared, tile);
            EXPECT_EQ(cleared->texture(), Core::GetTextureByPath("art/match3/board/fixed.png", false));
            glm::vec2 a0, a1, b0, b1;
            bool ra = false, rb = false;
            tile->GetUvRect(a0, a1, ra);
            cleared->GetUvRect(b0, b1, rb);
            EXPECT_EQ(a0, b0);
            EXPECT_EQ(a1, b1);
        }
}

TEST_F(ObstaclesTest, ABlinkEndsAtFullOpacityBeforeTheCrossFadeTakesOver) {
    BuildUsual();
    board->SetBoardValue(Match::BVT_BlinkObstacle, 1, 0.0f, {0, 0});
    Cell* cell = board->GetCell(5, 3);
    ASSERT_TRUE(cell->geometryTransition);
    EXPECT_TRUE(cell->geometryTransition->looping);
    Step(0.7f);
    EXPECT_TRUE(cell->geometryTransition->phase);
    board->SetBoardValue(Match::BVT_UnlockObstacle, 1, 0.0f, {0, 0});
    Step(1.45f);
    ASSERT_TRUE(cell->geometryTransition);
    EXPECT_FALSE(cell->geometryTransition->looping);
    Step(1.1f);
    EXPECT_FALSE(cell->geometryTransition);
    EXPECT_TRUE(strategy->GetTransitioning().empty());
    // Stopping when nothing blinks does nothing; a blink stopped restores full opacity.
    board->SetBoardValue(Match::BVT_BlinkObstacle, -1, 0.0f, {0, 0});
    board->SetBoardValue(Match::BVT_BlinkObstacle, 2, 0.0f, {0, 0});
    Cell* caveCell = board->GetCell(11, 3);
    ASSERT_TRUE(caveCell->geometryTransition);
    board->SetBoardValue(Match::BVT_BlinkObstacle, -1, 0.0f, {0, 0});
    EXPECT_FALSE(caveCell->geometryTransition);
    EXPECT_TRUE(strategy->GetTransitioning().empty());
}

// ---- zoom ------------------------------------------------------------------------------------

TEST_F(ObstaclesTest, TheZoomSnapsAtItsEndAndComesBackOnASwapMatch) {
    BuildUsual();
    recorder->values.clear();
    strategy->ZoomOut(*board);
    Step(0.25f);
    const auto refreshes = Values(Match::BVT_RefreshBoardPos).size();
    EXPECT_EQ(refreshes, 25u);
    EXPECT_NEAR(board->GetScale().x, 0.9f, 0.01f);
    Step(0.3f);
    EXPECT_EQ(board->GetScale().x, 0.8f);
    EXPECT_FALSE(strategy->IsZooming());
    EXPECT_EQ(strategy->GetZoomMode(), CBoardObstaclesStrategy::ZM_Out);
    // A cascade does not bring it back; a swap's match does, unless the zoom power-up runs.
    Match::CellList matched = {board->GetCell(1, 1)};
    board->OnMatch(Match::RF_Settle, {1, 1}, matched);
    EXPECT_FALSE(strategy->IsZooming());
    Match::CZoom::Active = true;
    board->OnMatch(Match::RF_Swap, {1, 1}, matched);
    EXPECT_FALSE(strategy->IsZooming());
    Match::CZoom::Active = false;
    board->OnMatch(Match::RF_Swap, {1, 1}, matched);
    EXPECT_EQ(strategy->GetZoomMode(), CBoardObstaclesStrategy::ZM_Back);
    Step(0.6f);
    EXPECT_EQ(board->GetScale().x, 1.0f);
    EXPECT_EQ(strategy->GetZoomMode(), CBoardObstaclesStrategy::ZM_BackAfterMatch);
    // Only the zoom power-up ends the bookkeeping; another power-up zooms back again.
    board->SetBoardValue(Match::BVT_PowerUpClicked, 2, 0.0f, {0, 0});
    EXPECT_EQ(strategy->GetZoomMode(), CBoardObstaclesStrategy::ZM_Back);
    board->SetBoardValue(Match::BVT_PowerUpClicked, 5, 0.0f, {0, 0});
    EXPECT_EQ(strategy->GetZoomMode(), CBoardObstaclesStrategy::ZM_Idle);
    board->OnMatch(Match::RF_Swap, {1, 1}, matched);
    EXPECT_EQ(strategy->GetZoomMode(), CBoardObstaclesStrategy::ZM_Idle);
}

TEST_F(ObstaclesTest, AnInterruptedZoomStartsFromTheCurrentScale) {
    BuildUsual();
    strategy->ZoomOut(*board);
    Step(0.25f);
    const float midway = board->GetScale().x;
    board->SetBoardValue(Match::BVT_FlyFinishedNotify, 0, 0.0f, {0, 0});
    board->Update(0.001f);
    EXPECT_NEAR(board->GetScale().x, midway, 0.001f);
    Step(0.6f);
    EXPECT_EQ(board->GetScale().x, 1.0f);
}

// ---- markers ---------------------------------------------------------------------------------

TEST_F(ObstaclesTest, ASeenObstacleGetsOneMarkerAndItsPlaceholderTheOpenedOneLosesIt) {
    BuildUsual();
    // The level keeps obstacle cells locked, so only coming into view makes them known.
    for (const Cell* cell : FindObstacle(1)->cells) EXPECT_TRUE(cell->locked);
    board->SetViewWindow(0, 0, 3, 7);
    Step(0.1f);
    EXPECT_TRUE(miniMap->log.empty());
    EXPECT_TRUE(inventory->log.empty());
    // The forest's left column comes into view; the cave behind it stays hidden in area 1
    // even in view.
    board->SetViewWindow(1, 0, 13, 7);
    Step(0.1f);
    board->SetViewWindow(0, 0, 13, 7);
    Step(0.1f);
    const int key = Match::CellKey(4, 2);
    EXPECT_EQ(miniMap->log, std::vector<std::string>{"add " + std::to_string(key) + " at 6,4 locked"});
    EXPECT_EQ(inventory->log, std::vector<std::string>{"placeholder OB_Axe forest"});
    board->SetBoardValue(Match::BVT_UnlockObstacle, 1, 0.0f, {0, 0});
    Step(3.0f);
    // The opened forest's marker goes; the cave, shown now in the opened area, is known.
    EXPECT_EQ(miniMap->log, (std::vector<std::string>{
                                "add " + std::to_string(key) + " at 6,4 locked", "remove " + std::to_string(key),
                                "add " + std::to_string(Match::CellKey(10, 2)) + " at 12,4 locked"}));
    EXPECT_EQ(inventory->log, (std::vector<std::string>{"placeholder OB_Axe forest", "placeholder OB_Torch cave"}));
}

TEST_F(ObstaclesTest, ARevealedMapMarksEveryObstacleAndExploresTheVisibleGems) {
    BuildUsual();
    board->SetBoardValue(Match::BVT_MapRevealed, 0, 0.0f, {0, 0});
    EXPECT_TRUE(strategy->IsMapRevealed());
    EXPECT_EQ(miniMap->log,
              (std::vector<std::string>{"add " + std::to_string(Match::CellKey(5, 3)) + " at 6,4 locked",
                                        "add " + std::to_string(Match::CellKey(11, 3)) + " at 12,4 locked"}));
    EXPECT_TRUE(board->GetCell(1, 1)->explored);
    EXPECT_FALSE(board->GetCell(9, 1)->explored);  // hidden behind the forest
    board->SetBoardValue(Match::BVT_UnlockObstacle, 1, 0.0f, {0, 0});
    Step(3.0f);
    EXPECT_TRUE(board->GetCell(9, 1)->explored);
}

// ---- the end of a level ----------------------------------------------------------------------

TEST_F(ObstaclesTest, OnlyTheNewestLevelsStrategyEmptiesTheTable) {
    BuildUsual();
    auto older = strategy;
    NewBoard();
    BuildUsual();
    ASSERT_EQ(Match::GetGameField().obstacles.size(), 2u);
    const ObstacleUnlockingData* kept = FindObstacle(1);
    older.reset();  // the older level's last reference goes late
    EXPECT_EQ(FindObstacle(1), kept);
}

}  // namespace
