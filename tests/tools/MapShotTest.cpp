// The docs picture of a level: drawn through the level map control's tile quads, it shows
// every cell as the Tiled editor's own renderer shows it (texture windows, flips and the
// start point included).

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "ToolTestSupport.h"

namespace {

using tooltest::Image;
using tooltest::Load;
using tooltest::RunTool;
using tooltest::Scratch;

TEST(MapShot, TheLevelIsDrawnAsTheEditorDrawsIt) {
    Scratch scratch;
    const std::string game = STONEROW_GAME_DIR;
    const auto r = RunTool(STONEROW_MAPSHOT, {game, "data/levels/level_1.tmx", scratch.Path("shot.png")}, scratch);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const std::string editor = "QT_QPA_PLATFORM=offscreen tmxrasterizer '" + game + "/data/levels/level_1.tmx' '" +
                               scratch.Path("editor.png") + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(editor.c_str()), 0);
    const Image shot = Load(scratch.Path("shot.png"));
    const Image reference = Load(scratch.Path("editor.png"));
    ASSERT_FALSE(shot.rgba.empty());
    ASSERT_FALSE(reference.rgba.empty());
    ASSERT_EQ(shot.w, 1920);
    ASSERT_EQ(reference.w, 14 * 76);
    ASSERT_EQ(reference.h, 10 * 76);
    // The map's start point (7, 5) puts cell (7, 5) at the layout's centre.
    const int left = 960 - 7 * 76, top = 540 - 5 * 76;
    const int samples[][2] = {{8, 8}, {38, 38}, {60, 20}, {20, 66}, {66, 60}};
    int mismatches = 0;
    for (int cy = 0; cy < 10; ++cy)
        for (int cx = 0; cx < 14; ++cx)
            for (const auto& s : samples) {
                const int x = cx * 76 + s[0], y = cy * 76 + s[1];
                const unsigned char* want = reference.At(x, y);
                const unsigned char* got = shot.At(left + x, top + y);
                bool same = true;
                for (int k = 0; k < 3; ++k) same = same && std::abs(int(got[k]) - int(want[k])) <= 3;
                if (!same && ++mismatches <= 5)
                    ADD_FAILURE() << "cell " << cx << "," << cy << " at " << s[0] << "," << s[1] << ": got "
                                  << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << " want " << int(want[0])
                                  << "," << int(want[1]) << "," << int(want[2]);
            }
    EXPECT_EQ(mismatches, 0);
    // Outside the map the layout stays clear.
    EXPECT_EQ(int(shot.At(left - 10, top - 10)[0]), 28);
}

}  // namespace
