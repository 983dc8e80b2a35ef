// The title's backdrop pictures as they ship: every texel row of a picture costs the title's
// memory whether it shows or not, so none keeps a see-through band at its top or bottom
// beyond the two rows a filtered pixel at its edge reads, and the back picture ends where the
// foreground's far mountains hide it all across.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

// Named: the test programs are built in batches of sources.
namespace titlepictures {
namespace {

const fs::path kGame = STONEROW_GAME_DIR;

struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> rgba{nullptr, stbi_image_free};
    const unsigned char* At(int x, int y) const {
        return rgba.get() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    }
    bool RowIs(int y, bool (*test)(unsigned char alpha)) const {
        for (int x = 0; x < width; ++x)
            if (!test(At(x, y)[3])) return false;
        return true;
    }
};

Picture Load(const std::string& rel) {
    Picture p;
    int channels = 0;
    p.rgba.reset(stbi_load((kGame / rel).string().c_str(), &p.width, &p.height, &channels, 4));
    return p;
}

bool Clear(unsigned char alpha) { return alpha == 0; }
bool Opaque(unsigned char alpha) { return alpha == 255; }

TEST(TitlePictures, NoneShipsASeeThroughBandAtItsTopOrBottom) {
    constexpr int kMargin = 2;
    // The cloud ships whole: it moves by fractions of a pixel (its few clear rows are 10 kB).
    for (const char* rel :
         {"art/mainmenu/MainMenuFore.png", "art/mainmenu/MainMenuHaze.png", "art/ui/name_input.png"}) {
        SCOPED_TRACE(rel);
        const Picture p = Load(rel);
        ASSERT_TRUE(p.rgba) << "does not ship or does not decode";
        int top = 0, bottom = 0;
        while (top < p.height && p.RowIs(top, Clear)) ++top;
        while (bottom < p.height - top && p.RowIs(p.height - 1 - bottom, Clear)) ++bottom;
        EXPECT_LT(top, p.height) << "nothing shows";
        EXPECT_LE(top, kMargin) << "see-through rows at the top";
        EXPECT_LE(bottom, kMargin) << "see-through rows at the bottom";
    }
}

TEST(TitlePictures, TheHazeIsWhiteInEveryTexel) {
    // Its ink is white: with white clear texels too the game stores it one byte a texel.
    const Picture haze = Load("art/mainmenu/MainMenuHaze.png");
    ASSERT_TRUE(haze.rgba);
    int notWhite = 0;
    for (int y = 0; y < haze.height; ++y)
        for (int x = 0; x < haze.width; ++x) {
            const unsigned char* px = haze.At(x, y);
            notWhite += px[0] != 255 || px[1] != 255 || px[2] != 255;
        }
    EXPECT_EQ(notWhite, 0);
}

TEST(TitlePictures, TheBackPictureEndsWhereTheMountainsHideIt) {
    // Placed as MainMenuClouds places them: the back picture at the top of the 1080-unit
    // layout, the foreground at y 458 down to the layout's bottom.
    constexpr int kForeY = 458, kLayoutHeight = 1080;
    const Picture fore = Load("art/mainmenu/MainMenuFore.png");
    const Picture back = Load("art/mainmenu/MainMenuBack.jpg");
    ASSERT_TRUE(fore.rgba && back.rgba);
    ASSERT_EQ(kForeY + fore.height, kLayoutHeight) << "the foreground no longer reaches the bottom";
    int hiddenFrom = fore.height;  // the first of the foreground's rows opaque all across to its end
    while (hiddenFrom > 0 && fore.RowIs(hiddenFrom - 1, Opaque)) --hiddenFrom;
    ASSERT_LT(hiddenFrom, fore.height) << "the mountains no longer hide the back picture's foot";
    // A filtered pixel reads up to three rows beyond; the JPEG's 8-row blocks round it up.
    const int needed = kForeY + hiddenFrom + 3;
    EXPECT_GE(back.height, needed) << "rows that show are missing";
    EXPECT_LT(back.height, needed + 8) << "rows that never show ship";
}

}  // namespace
}  // namespace titlepictures
