// The art generator: shapes land where the description puts them, with the paint it names
// and anti-aliased edges; clear pixels stay clear; mistakes are reported with the line; the
// same description always gives the same bytes.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ToolTestSupport.h"

namespace {

using tooltest::Image;
using tooltest::Load;
using tooltest::RunTool;
using tooltest::Scratch;

class ArtGenTest : public ::testing::Test {
protected:
    Scratch scratch;

    tooltest::RunResult Draw(const std::string& description, const std::string& outDir = "out") {
        tooltest::WriteText(scratch.Path("test.art"), description);
        return RunTool(STONEROW_ARTGEN, {scratch.Path("test.art"), scratch.Path(outDir)}, scratch);
    }
};

TEST_F(ArtGenTest, ShapesArePaintedWhereTheDescriptionPutsThem) {
    auto r = Draw(
        "# two pictures from one description\n"
        "image sub/shapes.png 100 60\n"
        "rect 10 10 30 20 #FF0000   # a red box\n"
        "circle 70 30 15.5 #0000FF80\n"
        "rect 0 50 100 10 vgrad:#000000:#FFFFFF\n"
        "image white.png 64 64\n"
        "fill #FFFFFF\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;

    Image img = Load(scratch.Path("out/sub/shapes.png"));
    ASSERT_EQ(img.w, 100);
    ASSERT_EQ(img.h, 60);
    // Inside the box: opaque red. Far outside every shape: fully clear.
    EXPECT_EQ(img.At(25, 20)[0], 255);
    EXPECT_EQ(img.At(25, 20)[1], 0);
    EXPECT_EQ(img.At(25, 20)[3], 255);
    EXPECT_EQ(img.At(5, 5)[3], 0);
    EXPECT_EQ(img.At(50, 20)[3], 0);
    // A clear pixel beside the box carries the box's colour, so filtering leaves no dark rim.
    EXPECT_EQ(img.At(9, 20)[3], 0);
    EXPECT_EQ(img.At(9, 20)[0], 255);
    EXPECT_EQ(img.At(9, 20)[1], 0);
    // The circle keeps its colour and its half opacity.
    EXPECT_EQ(img.At(70, 30)[2], 255);
    EXPECT_NEAR(img.At(70, 30)[3], 128, 1);
    // An edge that cuts through a pixel gives partial coverage (anti-aliasing), not a step.
    int edgeAlpha = img.At(85, 30)[3];
    EXPECT_GT(edgeAlpha, 0);
    EXPECT_LT(edgeAlpha, 128);
    // The gradient runs from black at its top row to white at its bottom row.
    EXPECT_LT(img.At(50, 50)[0], 40);
    EXPECT_GT(img.At(50, 59)[0], 215);

    Image white = Load(scratch.Path("out/white.png"));
    ASSERT_EQ(white.w, 64);
    for (size_t i = 0; i < white.rgba.size(); ++i) ASSERT_EQ(white.rgba[i], 255) << "byte " << i;
}

TEST_F(ArtGenTest, AJpgNameIsWrittenAsJpeg) {
    auto r = Draw("image back.jpg 64 32\nfill #2040C0\nrect 32 0 32 32 #F0E0A0\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::ifstream in(scratch.Path("out/back.jpg"), std::ios::binary);
    unsigned char magic[3] = {};
    in.read(reinterpret_cast<char*>(magic), 3);
    EXPECT_EQ(magic[0], 0xFF);  // JPEG start-of-image marker, then a segment marker
    EXPECT_EQ(magic[1], 0xD8);
    EXPECT_EQ(magic[2], 0xFF);
    // Its colour planes are halved each way (4:2:0): the frame header gives the brightness
    // plane two samples each way for every one of the colour planes.
    in.seekg(0);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t frame = 0;
    while (frame + 18 < bytes.size() && !(bytes[frame] == 0xFF && bytes[frame + 1] == 0xC0)) ++frame;
    ASSERT_LT(frame + 18, bytes.size()) << "no baseline frame header";
    ASSERT_EQ(bytes[frame + 9], 3) << "three components";
    EXPECT_EQ(bytes[frame + 11], 0x22) << "brightness sampling";
    EXPECT_EQ(bytes[frame + 14], 0x11) << "first colour plane's sampling";
    EXPECT_EQ(bytes[frame + 17], 0x11) << "second colour plane's sampling";
    Image img = Load(scratch.Path("out/back.jpg"));
    ASSERT_EQ(img.w, 64);
    ASSERT_EQ(img.h, 32);
    // Lossy, but the two halves keep their colours and the picture is opaque.
    EXPECT_NEAR(img.At(10, 16)[2], 0xC0, 12);
    EXPECT_NEAR(img.At(50, 16)[0], 0xF0, 12);
    EXPECT_EQ(img.At(10, 16)[3], 255);
}

TEST_F(ArtGenTest, StrokesEraseAndClipChangeOnlyTheirPixels) {
    auto r = Draw(
        "image a.png 60 60\n"
        "rect 10 10 40 40 #00FF00 stroke=#000000 width=4\n"
        "rect 0 0 60 30 #000000 erase=1 clip=0:0:30:30\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    Image img = Load(scratch.Path("out/a.png"));
    // The border is black inside the edge, the middle is the fill.
    EXPECT_EQ(img.At(11, 40)[1], 0);
    EXPECT_EQ(img.At(11, 40)[3], 255);
    EXPECT_EQ(img.At(30, 40)[1], 255);
    // The erased quarter is clear; the clip kept the other side of the top.
    EXPECT_EQ(img.At(20, 20)[3], 0);
    EXPECT_EQ(img.At(40, 20)[3], 255);
}

TEST_F(ArtGenTest, MistakesNameTheFileAndLine) {
    struct Case {
        const char* description;
        const char* message;
    };
    for (const Case& c :
         {Case{"image a.png 10 10\nblob 1 2\n", ":2: unknown command 'blob'"},
          Case{"rect 1 1 2 2 #FFFFFF\n", ":1: 'rect' before any image"},
          Case{"image a.png 10 10\nrect 1 1 2 #FFFFFF\n", ":2: rect takes 5 values"},
          Case{"image a.png 10 10\nfill #GG0000\n", ":2: bad colour"},
          Case{"image ../escape.png 10 10\n", ":1: image name must stay inside"},
          Case{"repeat 2\nimage a{i}.png 4 4\n", ":1: repeat without end"}, Case{"end\n", ":1: end without repeat"},
          Case{"repeat 2\nrepeat 2\n", ":2: repeat blocks do not nest"},
          Case{"repeat 0\nend\n", ":1: repeat counts run from 1 to 256"},
          Case{"repeat 2\nimage a{i}.png 4 4\nrect 0 0 4 4 #FF0000|#GG\nend\n", ":3: bad colour"},
          Case{"image a.png 10 10\ncut p_ 3 2\n", ":2: cut needs a grid that divides"},
          Case{"image a.png 10 10\ncut ../p_ 2 2\n", ":2: cut names must stay inside"},
          Case{"image a.png 10 10\ncrop 0 4 10 7\n", ":2: crop must keep a rectangle inside"},
          Case{"image a.png 10 10\ncrop 0 0 0 5\n", ":2: crop must keep a rectangle inside"},
          Case{"image a.png 10 10\ncut p_ 2 2\ncrop 0 0 5 5\n", ":3: crop and cut do not combine"}}) {
        SCOPED_TRACE(c.description);
        auto r = Draw(c.description);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("escape.png")));
}

TEST_F(ArtGenTest, AFrameLoopDrawsOneImagePerPassWithItsOwnValues) {
    // Three frames numbered from 4; the box moves right and changes colour, its width cycles
    // through a list shorter than the loop.
    auto r = Draw(
        "repeat 3 4\n"
        "image walk_{i}.png 40 10\n"
        "rect 0|10|20 0 4|8 10 #FF0000|#00FF00|#0000FF\n"
        "end\n"
        "image after.png 4 4\n"
        "fill #FFFFFF\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("out/walk_3.png")));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("out/walk_7.png")));
    const struct {
        const char* name;
        int left, width, channel;
    } frames[] = {{"out/walk_4.png", 0, 4, 0}, {"out/walk_5.png", 10, 8, 1}, {"out/walk_6.png", 20, 4, 2}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        Image img = Load(scratch.Path(f.name));
        ASSERT_EQ(img.w, 40);
        EXPECT_EQ(img.At(f.left + 1, 5)[3], 255);
        EXPECT_EQ(img.At(f.left + 1, 5)[f.channel], 255);
        EXPECT_EQ(img.At(f.left + f.width - 1, 5)[3], 255);
        EXPECT_EQ(img.At(f.left + f.width + 1, 5)[3], 0);
    }
    EXPECT_EQ(Load(scratch.Path("out/after.png")).At(1, 1)[3], 255);
}

TEST_F(ArtGenTest, ACutPictureIsWrittenAsItsGridOfParts) {
    // A 4 x 2 picture of 3 x 5 cells: red on the left half, blue on the top right cell.
    auto r = Draw(
        "image deck.png 12 10\n"
        "rect 0 0 6 10 #FF0000\n"
        "cut parts/deck_ 4 2\n"
        "rect 9 0 3 5 #0000FF\n"
        "image other.png 2 2\n"
        "fill #00FF00\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("out/deck.png"))) << "the whole picture is not written";
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 2; ++r) {
            SCOPED_TRACE(std::to_string(c) + "_" + std::to_string(r));
            Image part = Load(scratch.Path("out/parts/deck_" + std::to_string(c) + "_" + std::to_string(r) + ".png"));
            ASSERT_EQ(part.w, 3);
            ASSERT_EQ(part.h, 5);
            const auto* px = part.At(1, 2);
            const bool red = c < 2, blue = c == 3 && r == 0;
            EXPECT_EQ(px[3], red || blue ? 255 : 0);
            if (red) {
                EXPECT_EQ(px[0], 255);
            }
            if (blue) {
                EXPECT_EQ(px[2], 255);
            }
        }
    }
    EXPECT_EQ(Load(scratch.Path("out/other.png")).At(0, 0)[1], 255) << "the next picture is whole again";
}

TEST_F(ArtGenTest, ACroppedPictureKeepsItsRectangleOfTheWhole) {
    // Drawn in the whole picture's units (a dithered gradient and a disc reaching past the
    // kept rows), written as the rectangle from (3, 4), 10 by 6: every kept pixel is the whole
    // picture's pixel at the same place.
    const std::string shapes =
        "fill vgrad:#203060:#F0A070\n"
        "circle 8 12 6 #FFFFFF soft=2 opacity=0.5\n";
    auto r =
        Draw("image whole.png 16 16 dither\n" + shapes + "image part.jpg 16 16 dither\n" + shapes + "crop 3 4 10 6\n" +
             "image kept.png 16 16 dither\ncrop 3 4 10 6\n" + shapes + "image after.png 5 5\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const Image whole = Load(scratch.Path("out/whole.png"));
    const Image kept = Load(scratch.Path("out/kept.png"));
    ASSERT_EQ(kept.w, 10);
    ASSERT_EQ(kept.h, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            for (int c = 0; c < 4; ++c) ASSERT_EQ(kept.At(x, y)[c], whole.At(x + 3, y + 4)[c]) << x << "," << y;
    const Image jpeg = Load(scratch.Path("out/part.jpg"));
    EXPECT_EQ(jpeg.w, 10);
    EXPECT_EQ(jpeg.h, 6);
    const Image after = Load(scratch.Path("out/after.png"));
    EXPECT_EQ(after.w, 5) << "the next picture is whole again";
    EXPECT_EQ(after.h, 5);
}

TEST_F(ArtGenTest, APictureOfWhiteInkIsWhiteInEveryTexel) {
    // White ink only (a soft glow and a half-clear band): every texel is white, the clear ones
    // far from the ink too, so the game stores the picture one byte a texel. A picture with
    // ink of another colour keeps its far clear texels as they were.
    auto r = Draw(
        "image glow.png 60 40\n"
        "ellipse 30 20 12 8 rgrad:#FFFFFFA0:#FFFFFF00\n"
        "rect 0 36 60 2 #FFFFFF opacity=0.5\n"
        "image red.png 60 40\n"
        "ellipse 30 20 12 8 #FF0000\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const Image glow = Load(scratch.Path("out/glow.png"));
    ASSERT_EQ(glow.w, 60);
    int clear = 0, shown = 0;
    for (int y = 0; y < glow.h; ++y)
        for (int x = 0; x < glow.w; ++x) {
            const unsigned char* px = glow.At(x, y);
            ASSERT_TRUE(px[0] == 255 && px[1] == 255 && px[2] == 255) << x << "," << y;
            (px[3] == 0 ? clear : shown) += 1;
        }
    EXPECT_GT(clear, 0);
    EXPECT_GT(shown, 0);
    const Image red = Load(scratch.Path("out/red.png"));
    EXPECT_EQ(red.At(0, 0)[3], 0);
    EXPECT_EQ(red.At(0, 0)[0], 0) << "a far clear texel of red ink took a colour";
}

TEST_F(ArtGenTest, TheSameDescriptionGivesIdenticalBytes) {
    const std::string desc =
        "image p.png 200 120 dither\n"
        "fill vgrad:#203060:#F0A070\n"
        "hill 90 10 150 0.3 4 40 1 #305030\n"
        "scatter 5 30 0 0 200 60 1 2 #FFFFFF\n"
        "star 100 50 30 12 5 0 rgrad:#FFFF80:#C08000 stroke=#402000 width=2\n"
        "ellipse 40 30 30 8 #FFFFFF soft=6 opacity=0.5\n";
    ASSERT_EQ(Draw(desc, "one").exitCode, 0);
    ASSERT_EQ(Draw(desc, "two").exitCode, 0);
    std::string a = tooltest::ReadAll(scratch.Path("one/p.png"));
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, tooltest::ReadAll(scratch.Path("two/p.png")));
}

}  // namespace
