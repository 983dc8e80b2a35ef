// The level writer: a character grid becomes a Tiled map the loader reads back with the
// tile ids, flip flags, properties and tileset the board expects, and a grid with a
// character it does not know stops the build naming the line.

#include <gtest/gtest.h>

#include <string>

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
    // The tileset the board reads: 76-pixel tiles, 8 by 7, no margin or spacing.
    const TileSetData& tiles = *loader.GetTileSets().at(0);
    EXPECT_EQ(tiles.imagePath, "art/match3/board/level_tileset.png");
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

}  // namespace
