// The map controls: what the level map reads from its properties, the tile quads it builds,
// and the cells the walk grid collects.

#include "media/TiledMap.h"

#include <cfloat>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TiledTestSupport.h"
#include "core/Message.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "media/TiledGrid.h"
#include "ui/ButtonTestSupport.h"

namespace {

using namespace tiledtest;

// The tileset image of these tests: 256 by 256 pixels held in memory, under its path.
const std::string kImage = "tiledtest/map_tiles.png";  // relative: a map may not leave the game folder

// Puts a texture held in memory into the registry slot of the image path, once per process. It has
// to run before a map is built, so that the map finds the slot filled and needs no image file.
void RegisterImage() {
    static const bool done = [] {
        Core::GetTextureByPath(kImage, false)->texture = uitest::MakeCpuTexture(256, 256);
        return true;
    }();
    (void)done;
}

// Every call writes the same level.tmx, so the file holds only the newest map. What the
// constructor prints is captured in any case and is dropped when out is null.
std::unique_ptr<TiledMap> MakeMap(const std::string& text, std::string* out = nullptr, bool visible = true) {
    RegisterImage();
    const std::string path = WriteMap("level.tmx", text);
    testing::internal::CaptureStdout();
    auto map = std::make_unique<TiledMap>(path, visible);
    const std::string printed = testing::internal::GetCapturedStdout();
    if (out) *out = printed;
    return map;
}

TEST(TiledMap, PropertiesSetStartTimerAndBackground) {
    // The start is (960 - 76x, 540 - 76y): "10,4" gives 960 - 760 = 200 and 540 - 304 = 236.
    // Anything but two parts leaves it at (0, 0). Each further timer part multiplies the time so
    // far by 60, so "2:15" is 2 x 60 + 15 = 135. A missing background is -1, while one that is not
    // a number reads as 0. The last row has 61 parts, and 60 to the power of 60 is far beyond a
    // float, so the result stops at FLT_MAX.
    const struct {
        std::vector<std::pair<std::string, std::string>> properties;
        glm::vec2 start;
        float timer;
        int background;
    } cases[] = {
        {{{"StartingPoint", "10,4"}, {"Timer", "2:15"}, {"Background", "3"}}, {200, 236}, 135, 3},
        {{{"StartingPoint", "0,0"}, {"Timer", "90"}}, {960, 540}, 90, -1},
        {{{"StartingPoint", "-2,20"}, {"Timer", "1:30"}}, {1112, -980}, 90, -1},
        {{{"StartingPoint", "10"}, {"Timer", "1:00:00"}}, {0, 0}, 3600, -1},
        {{{"StartingPoint", "1,2,3"}, {"Background", "x"}}, {0, 0}, 0, 0},
        {{}, {0, 0}, 0, -1},
        // Far more parts than hours: the time stays a finite number.
        {{{"Timer", "1" + std::string(60, ':')}}, {0, 0}, FLT_MAX, -1},
    };
    for (const auto& c : cases) {
        auto map = MakeMap(Map(1, 1, Tileset(1, kImage) + Layer("L", Csv({1})), Properties(c.properties)));
        EXPECT_EQ(map->GetStartingPoint(), c.start);
        EXPECT_FLOAT_EQ(map->GetTimer(), c.timer);
        EXPECT_EQ(map->GetBackground(), c.background);
        // Reading did not add the properties it looked for.
        EXPECT_EQ(map->GetLoader()->GetProperties().Size(), c.properties.size());
    }
}

TEST(TiledMap, EachDistinctTileGetsOneQuadOverItsTextureWindow) {
    // The flipped forms of 10 share its quad and 0 is an empty cell, so this layer needs quads for
    // 10 and 3. The second layer adds 64, which makes three.
    const std::vector<std::uint32_t> ids = {10, 0x40000000u | 10, 0x80000000u | 10, 0, 3, 10};
    auto map = MakeMap(Map(3, 2, Tileset(1, kImage) + Layer("A", Csv(ids)) + Layer("B", Zlib({3, 0, 0, 64, 0, 0}))));
    EXPECT_EQ(map->GetTileGeometryCount(), 3u);
    // The quads are kept under ids without flags and the getter takes its argument as it is, so a
    // caller must clear the flags first.
    EXPECT_EQ(map->GetTileGeometry(0x40000000u | 10), nullptr);  // flags are cleared before the lookup
    const Core::Geometry* g = map->GetTileGeometry(10);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->texture(), Core::GetTextureByPath(kImage, false));
    EXPECT_EQ(g->GetPrimitiveType(), 3);
    // Two triangles share the diagonal from corner 0 to corner 2; the corners run from the top
    // left through the top right and bottom right to the bottom left.
    EXPECT_EQ(g->ia(), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(g->va().size(), 4u);
    const glm::vec2 positions[] = {{0, 0}, {32, 0}, {32, 32}, {0, 32}};
    // Id 10 less the first gid 1 is tile 9: column 1, row 1 of eight columns. Its window therefore
    // runs from pixel 32 to 64 both ways, divided by 256.
    const glm::vec2 uvs[] = {
        {32 / 256.f, 32 / 256.f}, {64 / 256.f, 32 / 256.f}, {64 / 256.f, 64 / 256.f}, {32 / 256.f, 64 / 256.f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g->va()[i].position, positions[i]) << i;
        EXPECT_EQ(g->va()[i].uv, uvs[i]) << i;
    }
    // The last tile of the tileset: column 7, row 7.
    EXPECT_EQ(map->GetTileGeometry(64)->va()[0].uv, glm::vec2(224 / 256.f, 224 / 256.f));
    // Built once: asking again gives nothing new.
    EXPECT_EQ(map->CreateTileGeometry(10), nullptr);
    // Id 0 marks an empty cell and never gets a quad.
    EXPECT_EQ(map->CreateTileGeometry(0), nullptr);
    EXPECT_EQ(map->GetTileGeometryCount(), 3u);
}

TEST(TiledMap, MarginAndSpacingPlaceTheWindow) {
    // 32-pixel tiles, margin 1, spacing 2: four columns fit 1 + 4 x 32 + 3 x 2 + 1 = 136.
    const std::string tileset = R"( <tileset firstgid="5" tilewidth="32" tileheight="32" spacing="2" margin="1">)"
                                "\n  <image source=\"" +
                                kImage + "\" width=\"136\" height=\"136\"/>\n </tileset>\n";
    // The only cell is empty, so the constructor builds no quad and the call below is the first to
    // ask for this tile.
    auto map = MakeMap(Map(1, 1, tileset + Layer("L", Csv({0}))));
    // Tile 6 of the set: column 2, row 1. Texture coordinates divide by the stored image size.
    const Core::Geometry* g = map->CreateTileGeometry(5 + 6);
    ASSERT_NE(g, nullptr);
    // Tiles start 32 + 2 = 34 pixels apart after the margin, so the window begins at pixel (69,
    // 35).
    EXPECT_EQ(g->va()[0].uv, glm::vec2((1 + 2 * 34) / 256.f, (1 + 34) / 256.f));
    // The far corner adds the tile size alone, giving (101, 67); the spacing stays outside the
    // window.
    EXPECT_EQ(g->va()[2].uv, glm::vec2((1 + 2 * 34 + 32) / 256.f, (1 + 34 + 32) / 256.f));
}

TEST(TiledMap, AnIdOutsideEveryTilesetGetsNoQuadAndOneMessage) {
    std::string out;
    // The tileset covers ids 1 to 64, so 65 is the first one past its end. It stands in two cells
    // but is reported once.
    auto map = MakeMap(Map(4, 1, Tileset(1, kImage) + Layer("L", Csv({65, 2, 65, 900}))), &out);
    const std::string path = ScratchDir() + "/level.tmx";
    // The loader's count includes the cells whose id has no tileset; the messages follow in the
    // order in which the ids first appear.
    EXPECT_EQ(out,
              "TMXLoader: layers-1, tilesets-1, not-empty tiles-4\n"
              "TiledMap: tile 65 of " +
                  path +
                  " lies in no tileset\n"
                  "TiledMap: tile 900 of " +
                  path + " lies in no tileset\n");
    EXPECT_EQ(map->GetTileGeometryCount(), 1u);
    // The failed id is remembered, so asking again returns null without a second message.
    testing::internal::CaptureStdout();
    EXPECT_EQ(map->CreateTileGeometry(65), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(TiledMap, HiddenEmptyAndUnreadableMapsBuildNothing) {
    const std::string tiles = Layer("L", Csv({1, 2}));
    // A map created hidden builds no quads, even though its tiles and tileset are valid.
    EXPECT_EQ(MakeMap(Map(2, 1, Tileset(1, kImage) + tiles), nullptr, false)->GetTileGeometryCount(), 0u);
    // Without a tileset there is no image to cut a window from.
    EXPECT_EQ(MakeMap(Map(2, 1, tiles))->GetTileGeometryCount(), 0u);
    std::string out;
    auto broken = MakeMap("<map", &out);
    EXPECT_EQ(broken->GetTileGeometryCount(), 0u);
    // A map that cannot be read still has a loader, only an empty one, so callers may use the
    // pointer.
    EXPECT_TRUE(broken->GetLoader()->GetLayers().empty());
    EXPECT_EQ(broken->GetBackground(), -1);
}

TEST(TiledMap, IgnoresMessagesAndLetsGoOfItsLoader) {
    auto map = MakeMap(Map(1, 1, Tileset(1, kImage) + Layer("L", Csv({1}))));
    // Even a hide message leaves the map visible.
    map->ReceiveMessage(Message("hide", ""));
    EXPECT_TRUE(map->IsVisible());
    // The weak pointer does not keep the loader alive, so its expiry shows that the map held the
    // last reference.
    std::weak_ptr<TMXLoader> loader = map->GetLoader();
    map->ReleaseLoader();
    EXPECT_EQ(map->GetLoader(), nullptr);
    EXPECT_TRUE(loader.expired());
    EXPECT_NE(map->GetTileGeometry(1), nullptr);  // the quads stay
}

TEST(TiledGrid, CollectsOnlyLayersNamedTilesLayer) {
    // The grids are built without MakeMap, so the image has to be registered here.
    RegisterImage();
    // Layers are chosen by their exact name attribute: a suffix rules one out, and a LayerName
    // property does not bring one in. Two layers match, one stored as CSV and one compressed.
    const std::string body = Tileset(1, kImage) + Layer("persLayers", Csv({9, 9, 9, 9})) +
                             Layer("tilesLayer", Csv({1, 0, 0x80000002u, 4})) +
                             Layer("tilesLayer-1", Csv({7, 7, 7, 7})) +
                             Layer("other", Csv({8, 8, 8, 8}), Properties({{"LayerName", "tilesLayer"}})) +
                             Layer("tilesLayer", Zlib({5, 6, 0, 0}));
    const std::string path = WriteMap("grid.tmx", Map(2, 2, body));
    testing::internal::CaptureStdout();
    TiledGrid grid(path);
    TiledGrid hidden(path, false);
    TiledGrid bare(WriteMap("bare.tmx", Map(2, 2, Layer("tilesLayer", Csv({1, 1, 1, 1})))));
    testing::internal::GetCapturedStdout();
    // Matching layers are appended in file order, 4 + 4 cells. Zeros and flip flags are kept, so
    // within each layer's block a cell stays at y * width + x.
    EXPECT_EQ(grid.GetCells(), (std::vector<std::uint32_t>{1, 0, 0x80000002u, 4, 5, 6, 0, 0}));
    // The loader keeps all the layers, including those the grid does not collect.
    EXPECT_EQ(grid.GetLoader()->GetLayers().size(), 5u);
    EXPECT_EQ(grid.GetCorners(), (std::vector<glm::vec2>{{1056, 0}, {2466, 706}, {-544, 802}, {866, 1506}}));
    EXPECT_TRUE(hidden.GetCells().empty());
    // Without a tileset no cells are collected, although the layer has the right name; the corners
    // are still set.
    EXPECT_TRUE(bare.GetCells().empty());
    EXPECT_EQ(bare.GetCorners().size(), 4u);
}

}  // namespace
