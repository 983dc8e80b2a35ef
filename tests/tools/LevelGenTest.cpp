// The level writer: a character grid becomes a Tiled map the loader reads back with the
// tile ids, flip flags, properties and tileset the board expects; obstacles placed by name
// (mirrored or not) bring the two obstacle tilesets along; a grid with a character it does
// not know, or an obstacle it does not know or cannot fit, stops the build naming the line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolTestSupport.h"
#include "media/TMXLoader.h"

namespace {

using tooltest::RunTool;
using tooltest::Scratch;
using tooltest::WriteText;

TEST(LevelGen, TheGridBecomesAMapWithItsTilesFlagsAndProperties) {
    Scratch scratch;
    WriteText(scratch.Path("level.txt"),
              "# a comment\nproperty StartingPoint 1,1\nproperty Timer 2:30\n"
              "layer Main-0\nr=q\n[.]\n[1]\n[a]\nLxJ\n"
              "layer Decor-0\nlayerproperty PutItem_1 OB_Axe\nlayerproperty Note two words & more\n"
              "*-~\n---\n---\n---\n---\n");
    const auto r = RunTool(STONEROW_LEVELGEN, {scratch.Path("level.txt"), scratch.Path("level.tmx")}, scratch);
    ASSERT_EQ(r.exitCode, 0) << r.errors;

    TMXLoader loader;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loader.Open(scratch.Path("level.tmx")));
    // (The tileset picture lives in the game folder, not beside this map.)
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("TMXLoader: layers-2, tilesets-1, not-empty tiles-17\n"), std::string::npos) << out;
    EXPECT_EQ(loader.GetWidth(), 3);
    EXPECT_EQ(loader.GetHeight(), 5);
    EXPECT_EQ(loader.GetProperties().getPropertyValue("StartingPoint"), "1,1");
    EXPECT_EQ(loader.GetProperties().getPropertyValue("Timer"), "2:30");
    const auto& main = loader.GetLayers().at(0).rows;
    EXPECT_EQ(main, (std::vector<std::vector<std::uint32_t>>{{48, 37, 0x80000000u | 48},
                                                             {0x60000000u | 37, 1, 0xA0000000u | 37},
                                                             {0x60000000u | 37, 6, 0xA0000000u | 37},
                                                             {0x60000000u | 37, 11, 0xA0000000u | 37},
                                                             {0x40000000u | 48, 0xE0000000u | 54, 0xC0000000u | 48}}));
    EXPECT_EQ(loader.GetLayers().at(1).rows[0], (std::vector<std::uint32_t>{47, 0, 0x80000000u | 47}));
    EXPECT_EQ(loader.GetLayers().at(1).properties.getPropertyValue("LayerName"), "Decor");
    // A layer's own properties ride beside the name's parts; a value is the rest of its line.
    EXPECT_EQ(loader.GetLayers().at(1).properties.getPropertyValue("PutItem_1"), "OB_Axe");
    EXPECT_EQ(loader.GetLayers().at(1).properties.getPropertyValue("Note"), "two words & more");
    EXPECT_FALSE(loader.GetLayers().at(0).properties.haveProperty("PutItem_1"));
    // The tileset the board reads: 76-pixel tiles, 8 by 7, no margin or spacing, at the top
    // of the board's sheet.
    const TileSetData& tiles = *loader.GetTileSets().at(0);
    EXPECT_EQ(tiles.imagePath, "art/match3/board/board_sheet.png");
    EXPECT_EQ(tiles.columns, 8);
    EXPECT_EQ(tiles.rows, 7);
    EXPECT_EQ(tiles.tileWidth, 76);
    EXPECT_EQ(*tiles.tileProperties.at(1).Find("chip_type"), "random_chip");
    EXPECT_EQ(*tiles.tileProperties.at(6).Find("chip_type"), "1");
    EXPECT_EQ(*tiles.tileProperties.at(11).Find("glowing"), "5");
    for (std::uint32_t gid : {37u, 38u, 39u, 40u, 41u, 48u, 54u, 56u})
        EXPECT_EQ(*tiles.tileProperties.at(gid).Find("kind"), "border") << gid;
    for (std::uint32_t gid : {47u, 49u, 50u, 51u, 52u, 53u, 55u})
        EXPECT_EQ(*tiles.tileProperties.at(gid).Find("kind"), "decoration") << gid;
    EXPECT_EQ(*tiles.tileProperties.at(16).Find("kind"), "rune");  // "R", a rune stone
}

TEST(LevelGen, AnUnknownCharacterOrARaggedGridStopsTheBuild) {
    Scratch scratch;
    WriteText(scratch.Path("bad.txt"), "layer Main-0\n...\n.?.\n");
    auto r = RunTool(STONEROW_LEVELGEN, {scratch.Path("bad.txt"), scratch.Path("bad.tmx")}, scratch);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.errors.find("bad.txt:3: unknown cell character '?'"), std::string::npos) << r.errors;
    WriteText(scratch.Path("ragged.txt"), "layer Main-0\n...\n..\n");
    r = RunTool(STONEROW_LEVELGEN, {scratch.Path("ragged.txt"), scratch.Path("ragged.tmx")}, scratch);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.errors.find("rows of unequal length"), std::string::npos) << r.errors;
}

TEST(LevelGen, PlacedObstaclesBringTheirTilesetsAndMirrorLeftToRight) {
    Scratch scratch;
    WriteText(scratch.Path("level.txt"),
              "layer Main-0\n......\n......\n......\n"
              "layer Obstacle-1\nlayerproperty UnlockAction Resource\nplace rockpile 1 0\n"
              "layer Obstacle-2\nplace gate 0 0 mirrored\n");
    const auto r = RunTool(STONEROW_LEVELGEN, {scratch.Path("level.txt"), scratch.Path("level.tmx")}, scratch);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    TMXLoader loader;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loader.Open(scratch.Path("level.tmx")));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("TMXLoader: layers-3, tilesets-3, "), std::string::npos) << out;
    // The rock pile's block is columns 4-7, rows 3-5 of sheet 1 (first gid 57, 8 columns).
    auto& pile = loader.GetLayers().at(1);
    EXPECT_EQ(pile.properties.getPropertyValue("LayerName"), "Obstacle");
    EXPECT_EQ(pile.properties.getPropertyValue("LayerSubIndex"), "1");
    EXPECT_EQ(pile.properties.getPropertyValue("UnlockAction"), "Resource");
    EXPECT_EQ(pile.rows[0], (std::vector<std::uint32_t>{0, 57 + 28, 57 + 29, 57 + 30, 57 + 31, 0}));
    EXPECT_EQ(pile.rows[2][4], 57u + 47u);
    // The gate (sheet 2 from gid 121, columns 0-2) mirrored: tiles in reverse, each flipped.
    const auto& gate = loader.GetLayers().at(2);
    EXPECT_EQ(gate.rows[1], (std::vector<std::uint32_t>{0x80000000u | (121 + 10), 0x80000000u | (121 + 9),
                                                        0x80000000u | (121 + 8), 0, 0, 0}));
    const TileSetData& sheet1 = *loader.GetTileSets().at(1);
    EXPECT_EQ(sheet1.imagePath, "art/match3/board/obstacles_sheet_1.png");
    EXPECT_EQ(sheet1.firstGid, 57u);
    EXPECT_EQ(*sheet1.tileProperties.at(57 + 28).Find("ObstacleType"), "rockpile");
    EXPECT_EQ(*sheet1.tileProperties.at(57 + 0).Find("ObstacleType"), "forest");
    EXPECT_EQ(*sheet1.tileProperties.at(57 + 4).Find("ObstacleType"), "lians");
    EXPECT_EQ(*sheet1.tileProperties.at(57 + 24).Find("ObstacleType"), "cave");
    EXPECT_EQ(*sheet1.tileProperties.at(57 + 28).Find("kind"), "obstacle");
    EXPECT_EQ(*sheet1.tileProperties.at(57 + 28).Find("OpenOnRepair"), "1");
    // The rim of a block takes gems once it opens; its inner tiles (the rock pile's at rows
    // 3-5, columns 4-7: (5, 4) and (6, 4)) stay empty.
    for (int inner : {4 * 8 + 5, 4 * 8 + 6}) {
        EXPECT_EQ(*sheet1.tileProperties.at(57 + inner).Find("kind"), "obstacle");
        EXPECT_EQ(sheet1.tileProperties.at(57 + inner).Find("OpenOnRepair"), nullptr) << inner;
    }
    for (int rim : {3 * 8 + 4, 4 * 8 + 4, 4 * 8 + 7, 5 * 8 + 5})
        EXPECT_NE(sheet1.tileProperties.at(57 + rim).Find("OpenOnRepair"), nullptr) << rim;
    EXPECT_EQ(*loader.GetTileSets().at(2)->tileProperties.at(121).Find("ObstacleType"), "gate");
}

TEST(LevelGen, ThePuzzleObstaclesStandOnTheSecondSheetBesideAndBelowTheGate) {
    Scratch scratch;
    WriteText(scratch.Path("level.txt"), "layer Main-0\n...\n...\n...\nlayer Obstacle-1\nplace ravine 0 0\n");
    const auto r = RunTool(STONEROW_LEVELGEN, {scratch.Path("level.txt"), scratch.Path("level.tmx")}, scratch);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    TMXLoader loader;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loader.Open(scratch.Path("level.tmx")));
    testing::internal::GetCapturedStdout();
    // Sheet 2 is 8 tiles across and 9 down; the ravine is columns 3-5 of its rows 6-8.
    const TileSetData& sheet2 = *loader.GetTileSets().at(2);
    EXPECT_EQ(sheet2.imageHeight, 9 * 76);
    EXPECT_EQ(sheet2.rows, 9);
    EXPECT_EQ(loader.GetLayers().at(1).rows[2],
              (std::vector<std::uint32_t>{121 + 8 * 8 + 3, 121 + 8 * 8 + 4, 121 + 8 * 8 + 5}));
    const struct {
        int column, row;
        const char* type;
    } blocks[] = {{3, 0, "tower"}, {0, 3, "cavern"}, {3, 3, "watermill"}, {0, 6, "river"}, {3, 6, "ravine"}};
    for (const auto& b : blocks)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                const TiledProperties& tile =
                    sheet2.tileProperties.at(121u + std::uint32_t((b.row + j) * 8 + b.column + i));
                EXPECT_EQ(*tile.Find("ObstacleType"), b.type) << b.type << " " << i << "," << j;
                // Only the middle tile stays empty once the obstacle opens.
                EXPECT_EQ(tile.Find("OpenOnRepair") == nullptr, i == 1 && j == 1) << b.type << " " << i << "," << j;
            }
}

TEST(LevelGen, AnUnknownObstacleOrOneOutsideTheMapStopsTheBuild) {
    Scratch scratch;
    struct Case {
        std::string place;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{{"place dragon 0 0", "level.txt:4: unknown obstacle type 'dragon'"},
                                           {"place forest 3 1", "level.txt:4: the forest does not fit into the map"},
                                           {"place cave 0 0 flipped", "level.txt:4: a placement ends with"}}) {
        WriteText(scratch.Path("level.txt"), "layer Main-0\n......\nlayer Obstacle-1\n" + c.place + "\n");
        const auto r = RunTool(STONEROW_LEVELGEN, {scratch.Path("level.txt"), scratch.Path("level.tmx")}, scratch);
        EXPECT_EQ(r.exitCode, 1) << c.place;
        EXPECT_NE(r.errors.find(c.error), std::string::npos) << r.errors;
    }
}

}  // namespace
