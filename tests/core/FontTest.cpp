// Fonts on the real OpenGL layer: bitmap fonts read from their XML and page image, text
// widths, the automatic kerning from glyph pixels (shapes, overlays, ignore list, cache,
// glyphs at the page edge), TrueType fonts through SDL_ttf with their packed glyph texture,
// and the font registry creating Core::Font objects.

#include <SDL_ttf.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FaultWatch.h"
#include "FontTestSupport.h"
#include "core/Font.h"
#include "core/FontList.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "platform/gpu/Gpu.h"

namespace {

using fonttest::BitmapFontSpec;
using fonttest::Blank;
using fonttest::PageGlyph;
using fonttest::Solid;

class FontTest : public fonttest::GpuFontTest {
protected:
    std::shared_ptr<Core::Font> Bitmap(const std::string& name, const BitmapFontSpec& desc) {
        fonttest::WriteBitmapFont(dir_, name, desc);
        auto font = std::make_shared<Core::Font>(name, dir_ + "/" + name + ".xml");
        font->LoadBitmapFont();
        return font;
    }
};

// Ink columns for the kerning shapes (font height 4).
bool Column7(int c, int) { return c == 7; }
bool Column3(int c, int) { return c == 3; }
bool Column3Top(int c, int r) { return c == 3 && r < 3; }
bool LShape(int c, int r) { return r < 3 ? c == 2 : c == 8; }
bool Column0(int c, int) { return c == 0; }

BitmapFontSpec KerningFont(int leftOverlay) {
    BitmapFontSpec desc;
    desc.fontHeight = 4;
    desc.charSpacing = 2;
    desc.minSpacing = 1;
    desc.leftOverlay = leftOverlay;
    desc.glyphs = {{'A', 10, Column7}, {'B', 10, Column3}, {'D', 10, Column3Top},
                   {'L', 10, LShape},  {'E', 10, Column0}, {' ', 6, Blank}};
    return desc;
}

TEST_F(FontTest, BitmapFontReadsMetricsGlyphsAndPage) {
    BitmapFontSpec desc = fonttest::SolidAsciiFont();
    desc.spaceSize = 7;
    desc.lineSpacing = 3;
    auto font = Bitmap("solid", desc);
    ASSERT_TRUE(font->IsLoaded());
    EXPECT_FALSE(font->IsTrueType());
    const Core::FontMetrics m = font->GetMetrics();
    EXPECT_EQ(m.spaceSize, 7);
    EXPECT_EQ(m.fontHeight, 10);
    EXPECT_EQ(m.charSpacing, 2);
    EXPECT_EQ(m.lineSpacing, 3);
    EXPECT_TRUE(m.useAutokerning);
    EXPECT_TRUE(m.useCustomOverlay);
    EXPECT_EQ(m.minSpacing, 1);

    const Core::FontGlyph* a = font->GetGlyph('A');
    const Core::FontGlyph* b = font->GetGlyph('B');
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->width, 10);
    EXPECT_EQ(b->x, a->x + 10);  // glyphs follow each other on the page
    EXPECT_EQ(b->y, 0.0f);
    EXPECT_EQ(font->GetGlyph(0x263A), nullptr);  // not in the font

    ASSERT_NE(font->GetTexture(), nullptr);
    EXPECT_EQ(font->GetTexture(), Core::GetTextureByPath(dir_ + "/solid_0.png", false));
    ASSERT_NE(font->GetTexture()->texture, nullptr);
    EXPECT_EQ(font->GetTexture()->texture->levelWidth, 1024);
}

TEST_F(FontTest, BitmapFontFailuresThrowAndStayUnloaded) {
    const ExpectFault expectedFault("Failed to open file :");
    Core::Font missing("missing", dir_ + "/nothing.xml");
    EXPECT_THROW(missing.LoadBitmapFont(), std::runtime_error);
    EXPECT_FALSE(missing.IsLoaded());

    std::ofstream(dir_ + "/other.xml") << "<Other/>";
    Core::Font other("other", dir_ + "/other.xml");
    EXPECT_THROW(other.LoadBitmapFont(), std::runtime_error);
    EXPECT_FALSE(other.IsLoaded());
    EXPECT_EQ(other.GetKerning('A', 'B'), 0);  // not loaded
}

// A shared description is outside input: sizes beyond what a texture holds are capped, so
// the kerning scan neither allocates gigabytes nor loops for minutes.
TEST_F(FontTest, HostileSizesInADescriptionAreCapped) {
    fonttest::WriteBitmapFont(dir_, "huge", fonttest::SolidAsciiFont());
    const std::string path = dir_ + "/huge.xml";
    std::ofstream(path) << "<FontData SpaceSize=\"2000000000\" FontHeight=\"2000000000\" LineSpacing=\"-2000000000\""
                           " UseAutokerning=\"1\" MinSpacing=\"1\"><Pages><Page Key=\"0\"><Row Y=\"0\"><Glyphs>"
                           "<Glyph C=\"65\" X=\"0\" W=\"2000000000\"/><Glyph C=\"66\" X=\"8\" W=\"2000000000\"/>"
                           "</Glyphs></Row></Page></Pages></FontData>";
    Core::Font font("huge", path);
    testing::internal::CaptureStdout();
    font.LoadBitmapFont();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Font " + path + " : sizes beyond " + std::to_string(Core::kMaxImageSide) + " capped\n");
    const Core::FontMetrics m = font.GetMetrics();
    ASSERT_EQ(m.fontHeight, Core::kMaxImageSide);
    EXPECT_EQ(m.spaceSize, Core::kMaxImageSide);
    EXPECT_EQ(m.lineSpacing, -Core::kMaxImageSide);
    ASSERT_NE(font.GetGlyph('A'), nullptr);
    ASSERT_EQ(font.GetGlyph('A')->width, Core::kMaxImageSide);
    // The pair's ink lies on the page only: the scan reads the page's texels, not 8192 x
    // 8192 of them per glyph, and the right glyph tucks far under the wide left one.
    EXPECT_LT(font.GetKerning('A', 'B'), -Core::kMaxImageSide / 2);
}

TEST_F(FontTest, TextWidthPlacesGlyphsCentreToCentre) {
    // Blank glyphs: no ink, so every kerning is 0 and only widths and spacing count.
    BitmapFontSpec desc;
    desc.charSpacing = 2;
    desc.glyphs = {{'A', 10, Blank}, {'W', 10, Blank}, {'I', 4, Blank}};
    auto font = Bitmap("blank", desc);
    struct Case {
        const wchar_t* text;
        float width;
    } cases[] = {
        {L"", 0.0f},       {L"A", 12.0f},      // 2 + 5 + 5
        {L"WW", 24.0f},    {L"WW\nI", 24.0f},  // the wider line
        {L"I\nWW", 26.0f},                     // the second line still adds half of the 'I' before it
        {L"A?", 14.0f},                        // a missing glyph counts with width 0 and spacing
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->GetTextWidth(c.text), c.width) << std::string(c.text, c.text + wcslen(c.text));
}

TEST_F(FontTest, AutoKerningFollowsTheInk) {
    auto font = Bitmap("kern", KerningFont(0));
    struct Case {
        unsigned left, right;
        int kerning;
    } cases[] = {
        {0, 'A', 0},                     // no partner
        {'A', 0, 0},    {'A', 'B', -5},  // ink at 7 and 3: the right ink starts minSpacing after the left
        {'L', 'D', -4},                  // the foot of the L keeps the D away
        {'E', 'B', 0},                   // ink only in column 0 counts as no ink
        {'A', '?', 0},                   // glyph not in the font
        {'A', ' ', 0},                   // no ignore list (the attribute is absent): computed, no ink
    };
    for (const Case& c : cases) EXPECT_EQ(font->GetKerning(c.left, c.right), c.kerning) << c.left << "," << c.right;
    // What the kerning keeps of the glyphs is their inked columns: the page keeps no alpha
    // plane for it.
    Texture* page = font->GetTexture()->texture;
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->gpu->alpha.empty());
}

// The page's alphas are read a band of rows at a time: glyphs of 80 rows, whose ink that
// decides the kerning lies past the first band (a foot at rows 60 to 79, strokes across the
// bands' edges at rows 32 and 64, ink in the last band only), kern as the short glyphs of the
// same shapes do.
bool TallL(int c, int r) { return r < 60 ? c == 2 : c == 8; }
bool TallD(int c, int r) { return c == 3 && r >= 20 && r < 60; }
bool LowA(int c, int r) { return c == 7 && r >= 70; }
bool LowB(int c, int r) { return c == 3 && r >= 60; }
bool CrossingA(int c, int r) { return c == 7 && r >= 30 && r < 66; }

TEST_F(FontTest, KerningOfTallGlyphsReadsEveryBandOfThePage) {
    BitmapFontSpec desc = KerningFont(0);
    desc.fontHeight = 80;
    desc.glyphs = {{'L', 10, TallL}, {'D', 10, TallD}, {'A', 10, LowA}, {'B', 10, LowB}, {'C', 10, CrossingA}};
    auto font = Bitmap("tall", desc);
    ASSERT_EQ(font->GetTexture()->texture->levelHeight, 128);
    struct Case {
        unsigned left, right;
        int kerning;
    } cases[] = {
        {'L', 'D', -4},   // the foot, rows 60 to 79, keeps the D away
        {'A', 'B', -5},   // ink in the last band only
        {'C', 'B', -5},   // a stroke across the band's edge at row 64 meets the B there
        {'C', 'D', -5},   // across the edge at row 32
        {'B', 'A', -13},  // the other way round: 1 + 10 - (20 - 3 + 7)
        {'D', 'A', 0},    // no row inked in both
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->GetKerning(c.left, c.right), c.kerning) << char(c.left) << char(c.right);
}

TEST_F(FontTest, LeftOverlayLetsTheRightGlyphTuckIn) {
    auto font = Bitmap("kern", KerningFont(4));
    // The right glyph's ink lies beside the L's stem only; the overlay of 4 lets it move
    // 4 columns further in than the foot would allow.
    EXPECT_EQ(font->GetKerning('L', 'D'), -8);
}

TEST_F(FontTest, IgnoreListGivesOneAndIsNotCached) {
    BitmapFontSpec desc = KerningFont(0);
    desc.kernIgnore = "32";
    auto font = Bitmap("kern", desc);
    EXPECT_EQ(font->GetKerning(' ', 'A'), 1);
    EXPECT_EQ(font->GetKerning('A', ' '), 1);
    EXPECT_EQ(font->GetKerning('A', 'B'), -5);
}

TEST_F(FontTest, KerningIsCachedPerPair) {
    auto font = Bitmap("kern", KerningFont(0));
    EXPECT_EQ(font->GetKerning('A', 'B'), -5);
    // Wipe the page: a cached pair keeps its value, a new pair sees no ink.
    Texture* page = font->GetTexture()->texture;
    ASSERT_NE(page, nullptr);
    Core::LockTexture(page, false);
    ASSERT_NE(page->lockBits, nullptr);
    std::fill(page->lockBits, page->lockBits + size_t(page->lockPitch) * page->levelHeight, 0);
    Core::UnlockTexture(page);
    EXPECT_EQ(font->GetKerning('A', 'B'), -5);
    EXPECT_EQ(font->GetKerning('B', 'A'), 0);
}

TEST_F(FontTest, KerningOfGlyphsOverThePageEdgeReadsOnlyThePage) {
    // Glyph records that reach past the right and bottom edges of a 16 x 16 page.
    std::ofstream(dir_ + "/edge.xml")
        << "<FontData FontHeight=\"40\" UseCustomOverlay=\"1\" MinSpacing=\"1\"><P><Page Key=\"0\">"
           "<Row Y=\"12\"><G><Glyph C=\"65\" X=\"10\" W=\"30\"/><Glyph C=\"66\" X=\"-5\" W=\"12\"/></G></Row>"
           "</Page></P></FontData>";
    std::vector<std::uint8_t> rgba(16 * 16 * 4, 255);
    ASSERT_TRUE(stbi_write_png((dir_ + "/edge_0.png").c_str(), 16, 16, 4, rgba.data(), 64));
    Core::Font font("edge", dir_ + "/edge.xml");
    font.LoadBitmapFont();
    // Ink of 'A': columns 0..5 of the page part, rows 0..3; of 'B': from column 5 (page x 0).
    // gap = 2 x 30 - 5 + 5 = 60, kerning = 1 + 30 - 60.
    EXPECT_EQ(font.GetKerning('A', 'B'), -29);
}

class TrueTypeTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        ASSERT_EQ(TTF_Init(), 0);
        char buf[PATH_MAX];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        oldDir_ = buf;
        std::filesystem::create_directories(dir_ + "/fonts");
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", dir_ + "/fonts/serif.ttf");
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(oldDir_.c_str()), 0);
        TTF_Quit();
        FontTest::TearDown();
    }
    std::string oldDir_;
};

TEST_F(TrueTypeTest, RegistersItsGlyphTextureAndPacksFromTwoTwo) {
    Core::Font font("serif", "fonts/serif.ttf");
    ASSERT_TRUE(font.LoadTrueType(24, 3, 1, 2));
    ASSERT_TRUE(font.IsLoaded());
    EXPECT_TRUE(font.IsTrueType());
    EXPECT_EQ(Core::Font::GlyphTextureName("fonts/serif.ttf", 24, 1), "fonts/serif_24_1.ttf");
    Core::TextureSlot* slot = Core::GetTextureByPath("fonts/serif_24_1.ttf", false);
    EXPECT_EQ(font.GetTexture(), slot);
    ASSERT_NE(slot->texture, nullptr);
    EXPECT_EQ(slot->texture->levelWidth, 512);
    EXPECT_EQ(slot->texture->levelHeight, 512);

    const Core::FontMetrics m = font.GetMetrics();
    EXPECT_EQ(m.spaceSize, 7);  // trunc(24 x 0.3)
    EXPECT_EQ(m.leftOverlay, 12);
    EXPECT_EQ(m.rightOverlay, 12);
    EXPECT_EQ(m.minSpacing, 2);
    EXPECT_EQ(m.charSpacing, 2);
    EXPECT_EQ(m.lineSpacing, 3);
    EXPECT_TRUE(m.useAutokerning);
    EXPECT_TRUE(m.useCustomOverlay);
    EXPECT_GT(m.fontHeight, 24);

    const Core::FontGlyph* w = font.GetGlyph('W');
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x, 2.0f);
    EXPECT_EQ(w->y, 2.0f);
    EXPECT_GT(w->width, 10);
    const Core::FontGlyph* a = font.GetGlyph('a');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 2.0f + w->width + 1);
    EXPECT_EQ(font.GetGlyph(0xE000), nullptr);  // private-use code point: not in the font

    // The glyph was written white into the texture at its place.
    Texture* tex = slot->texture;
    Core::LockTexture(tex, true);
    int inked = 0;
    for (int r = 0; r < m.fontHeight; ++r)
        for (int c = 0; c < w->width; ++c) {
            const std::uint8_t* p = tex->lockBits + (2 + r) * tex->lockPitch + (2 + c) * 4;
            if (p[3] > 200) {
                ++inked;
                EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255);
            }
        }
    Core::UnlockTexture(tex);
    EXPECT_GT(inked, 20);
    // 'W' then 'a' tuck together by the ink (negative kerning for this pair).
    EXPECT_LT(font.GetKerning('W', 'a'), 0);
}

// A glyph rendered after the kerning read the others is kerned by its own ink, as in a font
// that rendered it first.
TEST_F(TrueTypeTest, AGlyphRenderedAfterTheKerningReadOthersIsKernedByItsInk) {
    Core::Font fresh("fresh", "fonts/serif.ttf");
    ASSERT_TRUE(fresh.LoadTrueType(24, 3, 1, 2));
    ASSERT_NE(fresh.GetGlyph('W'), nullptr);
    ASSERT_NE(fresh.GetGlyph('a'), nullptr);
    const int expected = fresh.GetKerning('W', 'a');
    EXPECT_LT(expected, 0);

    Core::Font later("later", "fonts/serif.ttf");
    ASSERT_TRUE(later.LoadTrueType(24, 3, 1, 2));
    ASSERT_NE(later.GetGlyph('W'), nullptr);
    ASSERT_NE(later.GetGlyph('H'), nullptr);
    ASSERT_NE(fresh.GetGlyph('H'), nullptr);
    EXPECT_EQ(later.GetKerning('W', 'H'), fresh.GetKerning('W', 'H'));
    ASSERT_NE(later.GetGlyph('a'), nullptr);
    EXPECT_EQ(later.GetKerning('W', 'a'), expected);
}

TEST_F(TrueTypeTest, GlyphRowsWrapAndAFullTextureStopsAddingGlyphs) {
    Core::Font font("big", "fonts/serif.ttf");
    ASSERT_TRUE(font.LoadTrueType(96, 0, 0, 0));
    const int height = font.GetMetrics().fontHeight;
    float lastX = -1.0f, lastY = 2.0f;
    int lastW = 0;
    bool wrapped = false, full = false;
    for (unsigned code = 'A'; code < 0x500 && !full; ++code) {
        const Core::FontGlyph* g = font.GetGlyph(code);
        if (!g) continue;
        if (g->width == 0) {
            full = true;
            break;
        }
        // Inside the texture, never past its right or bottom edge.
        EXPECT_LE(g->x + g->width, 512.0f);
        EXPECT_LE(g->y + height, 512.0f);
        if (lastX >= 0.0f) {
            if (g->y == lastY) {
                EXPECT_EQ(g->x, lastX + lastW + 1);
            } else {
                wrapped = true;
                EXPECT_EQ(g->x, 0.0f);
                EXPECT_EQ(g->y, lastY + height + 2);
                EXPECT_GE(lastX + lastW + 1 + g->width, 512.0f);
            }
        }
        lastX = g->x;
        lastY = g->y;
        lastW = g->width;
    }
    EXPECT_TRUE(wrapped);
    ASSERT_TRUE(full);
    // Once full, every further glyph stays empty.
    const Core::FontGlyph* later = font.GetGlyph(0x416);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->width, 0);
}

// Two fonts of the same file, size and style (two names, or a font a text still holds after
// the list was read again) each draw into a texture of their own, freed with the font.
TEST_F(TrueTypeTest, FontsOfTheSameFileSizeAndStyleKeepTheirOwnGlyphs) {
    const int listed = Core::GetTextureListSize();
    auto inkAt = [](const Core::Font& font, const Core::FontGlyph& g) {
        Texture* tex = font.GetTexture()->texture;
        int ink = 0;
        Core::LockTexture(tex, true);
        for (int r = 0; r < font.GetMetrics().fontHeight; ++r)
            for (int c = 0; c < g.width; ++c)
                if (tex->lockBits[(int(g.y) + r) * tex->lockPitch + (int(g.x) + c) * 4 + 3] > 200) ++ink;
        Core::UnlockTexture(tex);
        return ink;
    };
    {
        auto first = std::make_shared<Core::Font>("first", "fonts/serif.ttf");
        ASSERT_TRUE(first->LoadTrueType(24, 0, 0, 0));
        const Core::FontGlyph w = *first->GetGlyph('W');
        const int ink = inkAt(*first, w);
        ASSERT_GT(ink, 20);

        auto second = std::make_shared<Core::Font>("second", "fonts/serif.ttf");
        ASSERT_TRUE(second->LoadTrueType(24, 0, 0, 0));
        EXPECT_EQ(first->GetTexture(), Core::GetTextureByPath("fonts/serif_24_0.ttf", false));
        EXPECT_EQ(second->GetTexture(), Core::GetTextureByPath("fonts/serif_24_0.ttf#2", false));
        ASSERT_NE(second->GetTexture()->texture, first->GetTexture()->texture);
        const Core::FontGlyph dot = *second->GetGlyph('.');
        EXPECT_EQ(dot.x, 2.0f);  // the same place as the first font's 'W', in another texture
        EXPECT_EQ(inkAt(*first, w), ink);
        EXPECT_EQ(Core::GetTextureListSize(), listed + 2);

        // Loading again replaces the font's texture instead of leaking the old one.
        ASSERT_TRUE(second->LoadTrueType(24, 0, 0, 0));
        EXPECT_EQ(Core::GetTextureListSize(), listed + 2);
    }
    EXPECT_EQ(Core::GetTextureListSize(), listed);
}

// A TrueType file that does not exist is reported once, with its path, and not opened
// again on every lookup.
TEST_F(TrueTypeTest, MissingFileInTheListIsReportedOnce) {
    const ExpectFault expectedFault("Can't load font gone : cannot open file ./fonts/gone.ttf");
    std::ofstream("fonts.xml") << "<fileset basedir=\".\"><TTFFonts>"
                                  "<font name=\"gone\" file=\"fonts/gone.ttf\" size=\"24\" preload=\"0\"/>"
                                  "</TTFFonts></fileset>";
    Core::InstallFontBackend();
    load_fonts("fonts.xml");
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(get_font("gone"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[fault] Can't load font gone : cannot open file ./fonts/gone.ttf\n");
    Core::ClearFontRegistry();
    Core::SetFontBackend({});
}

TEST_F(TrueTypeTest, MissingFileStaysUnloaded) {
    Core::Font font("none", "fonts/none.ttf");
    EXPECT_FALSE(font.LoadTrueType(24, 0, 0, 0));
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_EQ(font.GetGlyph('A'), nullptr);
}

TEST_F(FontTest, RegistryCreatesAndLoadsFonts) {
    const ExpectFault expectedFault("Refused path");
    fonttest::WriteBitmapFont(dir_, "solid", fonttest::SolidAsciiFont());
    // Content names its files relative to the game folder: the test's folder is it.
    const std::filesystem::path oldDir = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::ofstream("fonts.xml") << "<fileset basedir=\".\"><BitmapFonts>"
                                  "<font name=\"Solid\" file=\"solid.xml\" preload=\"0\"/>"
                                  "<font name=\"Up\" file=\"../solid.xml\" preload=\"0\"/>"
                                  "</BitmapFonts></fileset>";
    std::ofstream("abs_fonts.xml") << "<fileset basedir=\"" << dir_ << "\"><BitmapFonts>"
                                   << "<font name=\"Abs\" file=\"solid.xml\" preload=\"0\"/>"
                                   << "</BitmapFonts></fileset>";
    Core::InstallFontBackend();
    // Font files outside the game folder are refused, with the list that names them.
    testing::internal::CaptureStdout();
    load_fonts("abs_fonts.xml");
    EXPECT_EQ(get_font("Abs"), nullptr);
    load_fonts("fonts.xml");
    EXPECT_EQ(get_font("Up"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[fault] Refused path " + dir_ +
                  "/solid.xml in abs_fonts.xml : outside the game folder\n"
                  "[fault] Refused path ./../solid.xml in fonts.xml : outside the game folder\n");
    std::shared_ptr<Core::Font> font = get_font("Solid");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsLoaded());
    EXPECT_EQ(font->GetName(), "Solid");
    EXPECT_EQ(font->GetTextWidth(L"A"), 12.0f);
    Core::ClearFontRegistry();
    Core::SetFontBackend({});
    std::filesystem::current_path(oldDir);
}

// The game's content fonts, baked from DejaVu by the build's font tool, read through the
// game's own font list: every glyph lies inside its page, no glyph's first column holds ink
// (it would count as empty for the kerning), and the texts measure and kern.
TEST_F(FontTest, BakedContentFontsMatchTheReader) {
    const std::string game = STONEROW_GAME_DIR;
    if (!std::filesystem::exists(game + "/fonts/sans_20.xml")) GTEST_SKIP() << "content not staged";
    char buf[PATH_MAX];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    const std::string oldDir = buf;
    ASSERT_EQ(chdir(game.c_str()), 0);
    Core::InstallFontBackend();
    load_fonts("data/fonts.xml");
    for (const char* name : {"sans_20", "sans_28", "sans_bold_36", "title_80", "BmFontWhite"}) {
        SCOPED_TRACE(name);
        std::shared_ptr<Core::Font> font = get_font(name);
        ASSERT_NE(font, nullptr);
        ASSERT_TRUE(font->IsLoaded());
        const Core::FontMetrics m = font->GetMetrics();
        EXPECT_GT(m.fontHeight, 0);
        EXPECT_GT(m.spaceSize, 0);
        ASSERT_NE(font->GetTexture(), nullptr);
        Texture* page = font->GetTexture()->texture;
        ASSERT_NE(page, nullptr);
        EXPECT_GE(font->GetGlyphCount(), 95u + 96u);  // 32-126 and 160-255
        Core::LockTexture(page, true);
        ASSERT_NE(page->lockBits, nullptr);
        for (unsigned c = 33; c < 127; ++c) {
            const Core::FontGlyph* g = font->GetGlyph(c);
            ASSERT_NE(g, nullptr) << c;
            EXPECT_GT(g->width, 1) << c;
            EXPECT_LE(int(g->x) + g->width, page->levelWidth) << c;
            EXPECT_LE(int(g->y) + m.fontHeight, page->levelHeight) << c;
            for (int r = 0; r < m.fontHeight; ++r)
                EXPECT_LE(page->lockBits[size_t(g->y + r) * page->lockPitch + size_t(g->x) * 4 + 3], 60) << c;
        }
        Core::UnlockTexture(page);
        EXPECT_LT(font->GetKerning('A', 'V'), font->GetKerning('H', 'H'));
        EXPECT_GT(font->GetTextWidth(L"Stonerow"), font->GetTextWidth(L"Stone"));
    }
    Core::ClearFontRegistry();
    Core::SetFontBackend({});
    ASSERT_EQ(chdir(oldDir.c_str()), 0);
}

}  // namespace
