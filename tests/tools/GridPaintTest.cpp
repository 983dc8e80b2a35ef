// The walk-grid painter: shapes in scene pixels paint the cells whose scene point lies
// inside, byte layers are written as ids 12 + byte, mistakes name the line, and the shipped
// map source is exactly what the painter makes of the shipped shape list.

#include <gtest/gtest.h>

#include <string>

#include "ToolTestSupport.h"
#include "media/TMXLoader.h"

namespace {

using tooltest::ReadAll;
using tooltest::RunTool;
using tooltest::Scratch;
using tooltest::WriteText;

}  // namespace

TEST(GridPaint, ShapesPaintTheCellsTheyCoverInScenePixels) {
    Scratch scratch;
    // Cell (x, y) sits at ((x - y) * 16 + 1040, (x + y) * 8 + 8).
    WriteText(scratch.Path("s.txt"),
              "fill tilesLayer 1  # everything blocked\n"
              "poly tilesLayer 0  1000 0  1080 0  1080 40  1000 40\n"  // (0,0) (1,0) (0,1) (1,1) ... y <= 40
              "spot tilesLayer 4  1056 16 2 1\n"                       // (1,0) and (2,0)
              "fill persLayers 2\n"
              "clear persLayers 1\n"
              "spot persAttr 7  1040 8\n");
    const auto r = RunTool(STONEROW_GRIDPAINT, {scratch.Path("s.txt"), scratch.Path("g.tmx")}, scratch);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    TMXLoader loader;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loader.Open(scratch.Path("g.tmx")));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(loader.GetLayers().size(), 3u);
    const auto& tiles = loader.GetLayers()[0].rows;
    const auto& bands = loader.GetLayers()[1].rows;
    const auto& attrs = loader.GetLayers()[2].rows;
    EXPECT_EQ(loader.GetLayers()[1].name, "persLayers");
    EXPECT_EQ(tiles[0][0], 0u);
    EXPECT_EQ(tiles[0][1], 4u);
    EXPECT_EQ(tiles[0][2], 4u);
    EXPECT_EQ(tiles[1][1], 0u);  // (1, 1) at (1040, 24)
    EXPECT_EQ(tiles[2][2], 1u);  // (2, 2) at (1040, 40): on the edge, outside
    EXPECT_EQ(tiles[0][3], 1u);  // (3, 0) at (1088, 32): right of the polygon
    EXPECT_EQ(bands[0][0], 14u);
    EXPECT_EQ(bands[0][1], 14u);  // an exit is walkable
    EXPECT_EQ(bands[5][5], 0u);   // blocked: no band
    EXPECT_EQ(attrs[0][0], 19u);
    EXPECT_EQ(attrs[0][1], 0u);
    const std::string text = ReadAll(scratch.Path("g.tmx"));
    EXPECT_NE(text.find("orientation=\"isometric\""), std::string::npos);
    EXPECT_NE(text.find("tilewidth=\"32\" tileheight=\"16\""), std::string::npos);
}

TEST(GridPaint, MistakesNameTheLineAndWriteNothing) {
    const struct {
        const char* shapes;
        const char* message;
    } cases[] = {
        {"fill tilesLayer 7\n", "s.txt:1: bad value 7"},
        {"\nfill groundLayer 1\n", "s.txt:2: unknown layer groundLayer"},
        {"poly tilesLayer 0 1 2 3 4\n", "s.txt:1: a polygon needs three points or more"},
        {"spot tilesLayer 2 -900 8\n", "s.txt:1: the spot lies outside the grid"},
        {"spot tilesLayer 2 10 x\n", "s.txt:1: numbers expected"},
        {"paint tilesLayer 2\n", "s.txt:1: unknown command paint"},
    };
    for (const auto& c : cases) {
        Scratch scratch;
        WriteText(scratch.Path("s.txt"), c.shapes);
        const auto r = RunTool(STONEROW_GRIDPAINT, {scratch.Path("s.txt"), scratch.Path("g.tmx")}, scratch);
        EXPECT_EQ(r.exitCode, 1) << c.shapes;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_FALSE(std::filesystem::exists(scratch.Path("g.tmx"))) << c.shapes;
    }
}

TEST(GridPaint, TheShippedMapIsPaintedFromTheShippedShapes) {
    Scratch scratch;
    const std::string content = std::string(STONEROW_SOURCE_DIR) + "/content/";
    const auto r = RunTool(STONEROW_GRIDPAINT, {content + "walkgrid/persgrid.shapes", scratch.Path("g.tmx")}, scratch);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_TRUE(ReadAll(scratch.Path("g.tmx")) == ReadAll(content + "data/persGrid/persgrid.tmx"))
        << "run gridpaint on content/walkgrid/persgrid.shapes again";
}
