// The game's own maps as the build stages them: the level loads with its layers, properties
// and quads, the debug field loads the walk grid, and the Tiled editor's own renderer reads
// every staged map and draws each cell with the tile our loader finds there.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "media/TMXLoader.h"
#include "media/TestField.h"
#include "media/TiledMap.h"
#include "platform/GpuFixture.h"
#include "tools/ToolTestSupport.h"
#include "ui/ControlFactory.h"
#include "ui/UiTestSupport.h"

namespace tiledcontent {

namespace fs = std::filesystem;

namespace {

const fs::path kGame = STONEROW_GAME_DIR;
const fs::path kContent = fs::path(STONEROW_TEST_DATA) / ".." / ".." / "content";

// Runs the test body inside the staged game folder, where content paths resolve, with the
// render device open so that tileset images load.
class InGameFolder : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        old_ = fs::current_path();
        fs::current_path(kGame);
        // A test that ran before with a device of its own may have left the tileset's slot
        // registered, its texture gone with that device: the map loads it anew.
        free_texture("art/match3/board/board_sheet.png");
    }
    void TearDown() override {
        fs::current_path(old_);
        GpuTest::TearDown();
    }

private:
    fs::path old_;
};

using tooltest::Image;

TEST_F(InGameFolder, TheFirstLevelLoadsWithItsLayersPropertiesAndQuads) {
    testing::internal::CaptureStdout();
    TiledMap map("data/levels/level_1.tmx");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "TMXLoader: layers-2, tilesets-1, not-empty tiles-164\n");
    const std::shared_ptr<TMXLoader> loader = map.GetLoader();
    EXPECT_EQ(loader->GetWidth(), 14);
    EXPECT_EQ(loader->GetHeight(), 10);
    std::vector<std::string> names, subIndexes;
    for (TileLayerData& layer : loader->GetLayers()) {
        names.push_back(layer.properties.getPropertyValue("LayerName"));
        subIndexes.push_back(layer.properties.getPropertyValue("LayerSubIndex"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Main", "Decor"}));
    EXPECT_EQ(subIndexes, (std::vector<std::string>{"0", "0"}));
    // Start at cell (7, 5) in the middle of the screen, five minutes.
    EXPECT_EQ(map.GetStartingPoint(), glm::vec2(960 - 7 * 76, 540 - 5 * 76));
    EXPECT_FLOAT_EQ(map.GetTimer(), 300.0f);
    // The tileset: 8 by 7 tiles of 76 pixels without margin or spacing, the top of the board's
    // sheet, which holds the board's other sprites below them.
    const TileSetData& tiles = *loader->GetTileSets().at(0);
    EXPECT_EQ(tiles.imagePath, "art/match3/board/board_sheet.png");
    EXPECT_EQ(tiles.columns, 8);
    EXPECT_EQ(tiles.rows, 7);
    ASSERT_NE(tiles.texture, nullptr);
    ASSERT_NE(tiles.texture->texture, nullptr);
    EXPECT_EQ(tiles.texture->texture->levelWidth, 608);
    const int sheetHeight = tiles.texture->texture->levelHeight;
    EXPECT_GT(sheetHeight, 7 * 76);
    EXPECT_EQ(*tiles.tileProperties.at(1).Find("chip_type"), "random_chip");
    EXPECT_EQ(*tiles.tileProperties.at(3).Find("ground"), "grass");
    EXPECT_EQ(*tiles.tileProperties.at(11).Find("glowing"), "5");
    EXPECT_EQ(*tiles.tileProperties.at(37).Find("kind"), "border");
    EXPECT_EQ(*tiles.tileProperties.at(56).Find("kind"), "border");
    EXPECT_EQ(*tiles.tileProperties.at(47).Find("kind"), "decoration");
    // Border stones are flipped and rotated along the edges; the flags stay in the ids.
    const auto& main = loader->GetLayers()[0].rows;
    EXPECT_EQ(main[0][0], 48u);                // the top-left corner
    EXPECT_EQ(main[0][13], 0x80000000u | 48);  // top right: mirrored
    EXPECT_EQ(main[9][5], 0x40000000u | 37);   // the bottom edge: flipped upside down
    EXPECT_EQ(main[4][0], 0x60000000u | 37);   // the left edge: turned (diagonal and vertical)
    EXPECT_EQ(main[4][13], 0xA0000000u | 37);  // the right edge: turned the other way
    EXPECT_EQ(main[8][6], 0xE0000000u | 54);   // a pillar: all three flags
    // The first gold line and the glowing gold beside it.
    EXPECT_EQ(main[2][5], 6u);
    EXPECT_EQ(main[2][7], 11u);
    // One quad per distinct tile id, flips aside.
    EXPECT_EQ(map.GetTileGeometry(48)->va()[0].uv, glm::vec2(7 * 76 / 608.f, 5 * 76 / float(sheetHeight)));
}

TEST_F(InGameFolder, TheDebugFieldLoadsTheWalkGrid) {
    Core::RegisterControlFactories();
    uitest::Xml xml(R"(<TestField name="field"><position x="10" y="20"/></TestField>)");
    testing::internal::CaptureStdout();
    auto control = Core::CreateControl("TestField", xml.root());
    const std::string out = testing::internal::GetCapturedStdout();
    auto field = std::dynamic_pointer_cast<CTestField>(control);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(out, "TMXLoader: layers-3, tilesets-1, not-empty tiles-8938\n");
    // The shared attributes are not read: no name, no position.
    EXPECT_EQ(field->GetName(), "");
    EXPECT_EQ(field->GetPosition(), glm::vec2(0, 0));
    const std::vector<std::uint32_t>& cells = field->GetGrid()->GetCells();
    ASSERT_EQ(cells.size(), 88u * 100u);
    EXPECT_EQ(cells[0], 1u);             // outside the village
    EXPECT_EQ(cells[35 * 88 + 35], 2u);  // a waypoint
    EXPECT_EQ(cells[10 * 88 + 5], 4u);   // the north road's way out
    EXPECT_EQ(cells[45 * 88 + 40], 0u);  // open ground
}

// Runs the Tiled editor's renderer on a map; true when it read the map and wrote the picture.
bool Rasterize(const fs::path& map, const fs::path& out) {
    const std::string command =
        "QT_QPA_PLATFORM=offscreen tmxrasterizer '" + map.string() + "' '" + out.string() + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0 && fs::is_regular_file(out);
}

// The editor opens every map source as written (their tileset images exist only in the
// staged folder, so only the reading is checked here). The levels are written by levelgen
// and checked staged, below.
TEST(TiledContent, TheEditorReadsEveryMapSource) {
    const TestPaths::TempFolder folder("source");
    const fs::path out = folder / "source.png";
    int sources = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kContent / "data")) {
        if (entry.path().extension() != ".tmx") continue;
        ++sources;
        EXPECT_TRUE(Rasterize(entry.path(), out)) << entry.path();
        fs::remove(out);
    }
    EXPECT_GE(sources, 1);
}

// Every map the build stages (the levels included) is read by the Tiled editor's renderer,
// which must draw each cell with the tile our loader found there: the topmost tile whose
// picture covers the cell's centre, matched pixel for pixel at the centre against the tileset
// image.
TEST(TiledContent, TheEditorRendersEveryStagedMapAsTheLoaderReadsIt) {
    std::vector<fs::path> maps;
    for (const auto& entry : fs::recursive_directory_iterator(kContent / "data"))
        if (entry.path().extension() == ".tmx") maps.push_back(kGame / fs::relative(entry.path(), kContent));
    maps.push_back(kGame / "data/levels/persgrid.tmx");
    for (const auto& entry : fs::directory_iterator(kContent / "levels"))
        if (entry.path().extension() == ".txt")
            maps.push_back(kGame / "data/levels" / (entry.path().stem().string() + ".tmx"));
    ASSERT_GE(maps.size(), 7u);
    const TestPaths::TempFolder folder("raster");
    const fs::path out = folder / "raster.png";
    for (const fs::path& map : maps) {
        SCOPED_TRACE(map.string());
        ASSERT_TRUE(fs::is_regular_file(map));
        ASSERT_TRUE(Rasterize(map, out)) << "tmxrasterizer cannot read the map";
        const Image raster = tooltest::Load(out.string());
        fs::remove(out);
        ASSERT_FALSE(raster.rgba.empty());

        TMXLoader loader;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(loader.Open(map.string()));
        testing::internal::GetCapturedStdout();
        // Every tileset of the map (the board's, and the obstacles' where a map places some)
        // with its picture; the tile size is the first one's (all are equal).
        const TileSetData& tiles = *loader.GetTileSets().at(0);
        std::map<const TileSetData*, Image> sheets;
        for (const auto& set : loader.GetTileSets()) {
            sheets[set.get()] = tooltest::Load((kGame / set->imagePath).string());
            ASSERT_FALSE(sheets[set.get()].rgba.empty()) << set->imagePath;
        }
        // An isometric map (the walk grid) puts cell (x, y) at ((x - y) / 2, (x + y) / 2) tiles
        // from the top corner of its diamond.
        std::ifstream source(map);
        const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
        const bool iso = text.find("orientation=\"isometric\"") != std::string::npos;
        const int mapW = loader.GetWidth(), mapH = loader.GetHeight();
        ASSERT_EQ(raster.w, iso ? (mapW + mapH) * tiles.tileWidth / 2 : mapW * tiles.tileWidth);
        ASSERT_EQ(raster.h, iso ? (mapW + mapH) * tiles.tileHeight / 2 : mapH * tiles.tileHeight);
        // The pixel at the centre of a tile in its own tileset's picture.
        auto sheetCentre = [&](std::uint32_t id) {
            const TileSetData* set = loader.GetTileSetForGid(id & ~kTileFlipFlags);
            const int n = int((id & ~kTileFlipFlags) - set->firstGid);
            const int sx = set->margin + (n % set->columns) * (set->tileWidth + set->spacing) + set->tileWidth / 2;
            const int sy = set->margin + (n / set->columns) * (set->tileHeight + set->spacing) + set->tileHeight / 2;
            return sheets.at(set).At(sx, sy);
        };
        int compared = 0;
        for (int y = 0; y < loader.GetHeight(); ++y) {
            for (int x = 0; x < loader.GetWidth(); ++x) {
                // From the top layer down: the first tile, unless its centre is clear (a
                // decoration beside the centre lets the tile below show).
                std::uint32_t id = 0;
                const auto& layers = loader.GetLayers();
                for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
                    const std::uint32_t t = layer->rows[y][x];
                    if (t == 0) continue;
                    id = t;
                    if ((t & kTileFlipFlags) || sheetCentre(t)[3] != 0) break;
                }
                if (id & kTileFlipFlags) continue;  // the centre of a flipped tile moves by a pixel
                const int cx = iso ? (x - y + mapH) * tiles.tileWidth / 2 : x * tiles.tileWidth + tiles.tileWidth / 2;
                const int cy = iso ? (x + y + 1) * tiles.tileHeight / 2 : y * tiles.tileHeight + tiles.tileHeight / 2;
                const unsigned char* got = raster.At(cx, cy);
                if (id == 0) {
                    EXPECT_EQ(got[3], 0) << x << "," << y;
                    continue;
                }
                const unsigned char* want = sheetCentre(id);
                for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 2) << x << "," << y << " id " << id;
                ++compared;
            }
        }
        EXPECT_GT(compared, 0);
    }
}

}  // namespace

}  // namespace tiledcontent
