/*
 * Text maps become a playable board for these tests. A test paints gids into a Grid, turns it into
 * layer XML, and Build joins that with the tileset, writes a TMX file, loads it and runs the
 * board's level building with both strategies attached. Step then advances the board, and the test
 * reads what the recorder, the marker log and the captured output hold. SetUp replaces global
 * state such as the working directory, the resource table and the user's upgrades, and TearDown
 * puts it back, so Build must come after SetUp and before anything that uses the strategies or the
 * recorder.
 */
#pragma once
// The fixture of the vein and chest strategy tests: boards built from maps written here
// through the game's own "init_cell" (data/scripts/match3.script), a mini-map double that
// logs its markers, a chest popup layer whose probe records the messages it gets, and the
// popup templates the strategies build.

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Node.h"
#include "core/ObjectTemplates.h"
#include "core/TextureRegistry.h"
#include "match3/BoardTestSupport.h"
#include "match3/board/MatchScriptInterface.h"
#include "match3/panels/MatchPanels.h"
#include "match3/strategies/BoardTreasureChestStrategy.h"
#include "match3/strategies/BoardVeinsStrategy.h"
#include "media/TMXLoader.h"
#include "media/TiledMap.h"
#include "media/TiledTestSupport.h"
#include "script/ScriptHost.h"
#include "script/ScriptInterface.h"
#include "ui/ButtonTestSupport.h"

namespace veinstest {

// TMX keeps the horizontal flip in the top bit of a gid, so it can be OR-ed in without touching
// the tile id: a flipped kVeinBody is 0x8000000A.
constexpr std::uint32_t kFlipH = 0x80000000u;

// Tile ids (gids) of the test tileset.
enum Gid : std::uint32_t {
    kOpen = 1,            // an open cell with gem 1
    kChestBody = 3,       // kind "chest"
    kChestItem = 4,       // kind "chest", "ChestType" "Item"
    kChestPuzzle = 5,     // kind "chest", "ChestType" "Puzzle"
    kChestLower = 6,      // kind "chest", "ChestType" "item"
    kGoldCorner = 9,      // kind "vein", "VeinType" "RT_Gold"; exhausted: 15
    kVeinBody = 10,       // kind "vein"; exhausted: 16
    kUnknownCorner = 11,  // kind "vein", "VeinType" "RT_Nothing"
    kWoodCorner = 12,     // kind "vein", "VeinType" "RT_Wood"
    kBareCorner = 13,     // "VeinType" "RT_Gold" without a kind: the cell gets no picture
};

// A file that cannot be opened gives an empty string and no error, so a wrong path shows up only
// later, in whatever uses the text.
inline std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(STONEROW_TEST_DATA) + "/../../content/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tileset starts at gid 1 while tile ids inside it count from 0, hence gid - 1: kVeinBody, gid
// 10, is written as tile id 9.
inline std::string TestTileset() {
    auto tile = [](int gid, const std::vector<std::pair<std::string, std::string>>& p) {
        return "  <tile id=\"" + std::to_string(gid - 1) + "\">\n" + tiledtest::Properties(p) + "  </tile>\n";
    };
    std::string tiles =
        tile(kOpen, {{"kind", "play"}, {"chip_type", "1"}}) + tile(kChestBody, {{"kind", "chest"}}) +
        tile(kChestItem, {{"kind", "chest"}, {"ChestType", "Item"}}) +
        tile(kChestPuzzle, {{"kind", "chest"}, {"ChestType", "Puzzle"}}) +
        tile(kChestLower, {{"kind", "chest"}, {"ChestType", "item"}}) +
        tile(kGoldCorner, {{"kind", "vein"}, {"VeinType", "RT_Gold"}}) + tile(kVeinBody, {{"kind", "vein"}}) +
        tile(kUnknownCorner, {{"kind", "vein"}, {"VeinType", "RT_Nothing"}}) +
        tile(kWoodCorner, {{"kind", "vein"}, {"VeinType", "RT_Wood"}}) + tile(kBareCorner, {{"VeinType", "RT_Gold"}});
    // These gids lie six above the vein ids 9 to 13, which gives the exhausted pictures 15 and 16
    // named in the enum. They carry the vein kind but no VeinType.
    for (int gid = 15; gid <= 19; ++gid) tiles += tile(gid, {{"kind", "vein"}});
    return tiledtest::Tileset(1, "tiles.png", tiles);
}

// A layer's ids, row by row.
struct Grid {
    Grid(int w, int h, std::uint32_t fill = 0) : width(w), height(h), ids(std::size_t(w * h), fill) {}
    // Row-major and unchecked, so callers must stay inside the grid. At width 10, cell (3, 2) is
    // index 23, while x = -1 in row 2 would land on index 19, the end of the row above.
    void Put(int x, int y, std::uint32_t id) { ids[std::size_t(y * width + x)] = id; }
    // Unlike Vein and Chest this does not clip, so the whole rectangle must fit in the grid.
    void Fill(int x0, int y0, int w, int h, std::uint32_t id) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) Put(x, y, id);
    }
    // A vein block with its marked tile at (x, y); mirrored: the block runs to the left of it
    // and every tile is flipped.
    void Vein(int x, int y, std::uint32_t corner, bool mirrored = false) {
        // The block is 6 columns by 4 rows, with the marked tile in its top left corner, or top
        // right when mirrored. Mirrored at x = 7 it covers columns 2 to 7. Parts past the left,
        // right or bottom edge are dropped, which lets a test place a cut-off vein, but y must not
        // be negative.
        const int left = mirrored ? x - 5 : x;
        for (int b = 0; b < 6; ++b)
            for (int c = 0; c < 4; ++c)
                if (left + b >= 0 && left + b < width && y + c < height)
                    Put(left + b, y + c, kVeinBody | (mirrored ? kFlipH : 0));
        // Written last, because the loop has just put a body tile here. This write is not clipped,
        // so the marked tile itself must lie inside the grid.
        Put(x, y, corner | (mirrored ? kFlipH : 0));
    }
    // A chest block around its centre (x, y).
    void Chest(int x, int y, std::uint32_t centre, bool mirrored = false) {
        // Five columns by three rows, clipped at all four edges: a centre at (1, 0) keeps columns
        // 0 to 3 and rows 0 and 1.
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (x + dx >= 0 && x + dx < width && y + dy >= 0 && y + dy < height)
                    Put(x + dx, y + dy, kChestBody | (mirrored ? kFlipH : 0));
        // Replaces the body tile at the centre, which must be inside the grid even when the rest
        // of the block is cut.
        Put(x, y, centre | (mirrored ? kFlipH : 0));
    }
    std::string Layer(const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& properties = {}) const {
        return tiledtest::Layer(name, tiledtest::Zlib(ids),
                                properties.empty() ? "" : tiledtest::Properties(properties));
    }
    int width, height;
    std::vector<std::uint32_t> ids;
};

// Log lines read like "add 3 icon at 4,5" and "remove 3 checked", so tests can compare text and
// order. Removing only logs: markers keeps each added marker, in order of arrival, for later
// inspection.
class MarkerMiniMap : public Core::CControl, public IMiniMap {
public:
    MarkerMiniMap() : CControl("MiniMap") {}
    void AddMarker(int key, const std::shared_ptr<Core::CNode>& marker, const glm::ivec2& cell) override {
        log.push_back("add " + std::to_string(key) + " " + (marker ? marker->GetName() : "") + " at " +
                      std::to_string(cell.x) + "," + std::to_string(cell.y));
        markers.push_back(marker);
    }
    void RemoveMarker(int key, bool check) override {
        log.push_back("remove " + std::to_string(key) + (check ? " checked" : ""));
    }
    std::vector<std::string> log;
    std::vector<std::shared_ptr<Core::CNode>> markers;
};

inline constexpr const char* kTemplates = R"(<Objects>
  <EmptyNode name="ResourceVeinPopup"><Objects><EmptyNode name="sunburst"/><Sprite name="icon"/><Label name="count"/></Objects></EmptyNode>
  <EmptyNode name="ResourceDepletedPopup"><Objects><Label name="caption"/></Objects></EmptyNode>
</Objects>)";

class VeinsChestsFixture : public boardtest::BoardFixture {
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
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before LoadLayers reads the layer list that names it.
        std::ofstream(dir_ / "data" / "scripts" / "match3.script") << ReadSource("data/scripts/match3.script");
        ASSERT_TRUE(Core::LoadLayers(Write("match3.xml", R"(<Layers>
            <Layer name="match3_layer" group="match3" script="match3.script"/>
            <Layer name="TreasureChestPopup" group="TreasureChestPopup"/>
            </Layers>)")));
        popup = std::make_shared<layertest::Probe>("ChestPopupProbe");
        auto* quad = new Core::Geometry();
        Core::TextureSlot* card = Core::GetTextureByPath("chest_card.png", false);
        if (!card->texture) card->texture = uitest::MakeCpuTexture(460, 250);
        Core::BuildQuadFromTexture(quad, card);
        popup->SetGeometry(quad);
        Core::GetLayer("TreasureChestPopup")->AttachNode(popup);
        miniMap = std::make_shared<MarkerMiniMap>();
        Core::GetLayer("match3_ui")->AttachNode(miniMap);
        Core::LoadObjectTemplates(Write("anims.xml", kTemplates));

        savedResources_ = g_GameDatabase().ResourceInfos;
        // RT_Nothing is left out on purpose of this table, so the vein type of kUnknownCorner
        // matches no resource.
        g_GameDatabase().ResourceInfos = {
            {"RT_Gold", 0, "RP_gold"}, {"RT_Wood", 1, "RP_wood"}, {"RT_Rock", 2, "RP_stone"}};
        UserSetting& user = g_Setting().User();
        savedLockPicking_ = user.GetLockPickingLevel();
        savedUpgrade7_ = g_Setting().IsUpgradeBought(7);
        savedUpgrade10_ = g_Setting().IsUpgradeBought(10);
        g_Setting().SetUpgradeBought(7, false);
        g_Setting().SetUpgradeBought(10, false);
        // The getter returns a reference, so this assignment changes the user's setting itself;
        // the old value was copied above for TearDown.
        user.GetLockPickingLevel() = 0;
    }
    void TearDown() override {
        // The strategies and the board are released first, while the script engine is still
        // running and the test resources are still in place.
        veins.reset();
        chests.reset();
        board.reset();
        g_GameDatabase().ResourceInfos = savedResources_;
        g_Setting().User().GetLockPickingLevel() = savedLockPicking_;
        g_Setting().SetUpgradeBought(7, savedUpgrade7_);
        g_Setting().SetUpgradeBought(10, savedUpgrade10_);
        Reset();
        Core::ShutdownScriptEngine();
        Core::SetGameScriptRegistrar(nullptr);
        // Leaves dir_ before the base fixture tears down.
        std::filesystem::current_path(oldDir_);
        BoardFixture::TearDown();
    }

    // Builds the level: the veins strategy, the chest strategy, then a recorder.
    void Build(const std::string& layers, int width, int height) {
        const std::string path =
            tiledtest::WriteMap("level.tmx", tiledtest::Map(width, height, TestTileset() + layers));
        // Capturing starts before the map is loaded and ends after BuildLevel, so printed holds
        // the output of both but nothing from later updates.
        testing::internal::CaptureStdout();
        map = std::make_shared<TiledMap>(path);
        board->SetMapSize(width, height);
        veins = Match::MakeBoardVeinsStrategy();
        chests = Match::MakeBoardTreasureChestStrategy();
        board->AddStrategy(veins);
        board->AddStrategy(chests);
        // Added last, so it stands behind both strategies in the order they were added.
        recorder = AddRecorder("after");
        board->BuildLevel(map);
        printed = testing::internal::GetCapturedStdout();
    }
    // An open field of the size as "Main-0" under the given layers.
    void BuildOnField(const std::string& layers, int width, int height) {
        // The field layer comes first in the file, with the given layers after it.
        Build(Grid(width, height, kOpen).Layer("Main-0") + layers, width, height);
    }
    void Step(float seconds, float dt = 0.01f) {
        // Adding 0.5 rounds to the nearest count, so float error cannot lose a step: 0.25 s at
        // 0.01 makes 25 updates. Less than half a dt makes none, as 0.004 s gives 0.9, cut to 0.
        const int steps = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < steps; ++i) board->Update(dt);
    }
    // Copies the matching records in the order they were recorded. The recorder is null until
    // Build has run.
    std::vector<boardtest::RecordingStrategy::Value> Values(int type) const {
        std::vector<boardtest::RecordingStrategy::Value> found;
        for (const auto& v : recorder->values)
            if (v.type == type) found.push_back(v);
        return found;
    }
    // Keeps the order and any duplicates of the positions, and stores what GetCell returns without
    // checking it.
    Match::CellList Cells(const std::vector<glm::ivec2>& positions) {
        Match::CellList cells;
        for (const glm::ivec2& p : positions) cells.push_back(board->GetCell(p.x, p.y));
        return cells;
    }
    std::shared_ptr<TiledMap> map;
    std::shared_ptr<Match::CBoardVeinsStrategy> veins;
    std::shared_ptr<Match::CBoardTreasureChestStrategy> chests;
    std::shared_ptr<boardtest::RecordingStrategy> recorder;
    std::shared_ptr<layertest::Probe> popup;
    std::shared_ptr<MarkerMiniMap> miniMap;
    std::string printed;
    std::vector<ResourceInfo> savedResources_;
    int savedLockPicking_ = 0;
    bool savedUpgrade7_ = false;
    bool savedUpgrade10_ = false;
    std::filesystem::path oldDir_;
};

}  // namespace veinstest
