// The font baker: the XML holds the metrics and one glyph per Latin-1 character, every glyph
// cell lies inside the page and apart from the others, the cells hold the glyphs' ink (none in
// a cell's first column, none for the spaces), and baking twice gives the same bytes.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <rapidxml.hpp>
#include <string>
#include <vector>

#include "ToolTestSupport.h"

namespace {

using tooltest::RunTool;
using tooltest::Scratch;

const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Glyph {
    int x = 0, y = 0, w = 0;
};

struct BakedFont {
    std::map<std::string, int> metrics;
    std::map<int, Glyph> glyphs;
    int pages = 0;
    std::vector<std::string> keys;
    int count = 0;
};

BakedFont ParseFont(std::string text) {
    BakedFont font;
    rapidxml::xml_document<> doc;
    doc.parse<0>(text.data());
    rapidxml::xml_node<>* root = doc.first_node("FontData");
    EXPECT_NE(root, nullptr);
    if (!root) return font;
    for (auto* a = root->first_attribute(); a; a = a->next_attribute()) font.metrics[a->name()] = std::atoi(a->value());
    // FontData > container > pages > rows (Y) > container > glyphs (C, X, W): element names
    // below FontData are not relied on, only the nesting.
    rapidxml::xml_node<>* container = root->first_node();
    for (auto* page = container ? container->first_node() : nullptr; page; page = page->next_sibling()) {
        ++font.pages;
        font.keys.push_back(page->first_attribute("Key") ? page->first_attribute("Key")->value() : "");
        for (auto* row = page->first_node(); row; row = row->next_sibling()) {
            int y = std::atoi(row->first_attribute("Y")->value());
            for (auto* g = row->first_node()->first_node(); g; g = g->next_sibling()) {
                int code = std::atoi(g->first_attribute("C")->value());
                EXPECT_EQ(font.glyphs.count(code), 0u) << "character " << code << " listed twice";
                font.glyphs[code] = {std::atoi(g->first_attribute("X")->value()), y,
                                     std::atoi(g->first_attribute("W")->value())};
                ++font.count;
            }
        }
    }
    return font;
}

class FontBakeTest : public ::testing::Test {
protected:
    Scratch scratch;

    tooltest::RunResult Bake(const std::string& description, const std::string& outDir = "out") {
        tooltest::WriteText(scratch.Path("test.font"), description);
        return RunTool(STONEROW_FONTBAKE, {scratch.Path("test.font"), scratch.Path(outDir)}, scratch);
    }
};

TEST_F(FontBakeTest, LatinOneGlyphsLieApartInsideOnePageWithTheirInk) {
    for (int outline : {0, 2}) {
        SCOPED_TRACE("outline " + std::to_string(outline));
        auto r = Bake(std::string("name body\nttf ") + kSans + "\nsize 24\noutline " + std::to_string(outline) + "\n");
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        BakedFont font = ParseFont(tooltest::ReadAll(scratch.Path("out/body.xml")));
        const tooltest::Image page = tooltest::Load(scratch.Path("out/body_0.png"));
        ASSERT_FALSE(page.rgba.empty()) << "the page is NAME_0.png next to the XML";

        // One page, key "0"; every metric the game reads is present and sensible.
        EXPECT_EQ(font.pages, 1);
        EXPECT_EQ(font.keys, std::vector<std::string>{"0"});
        for (const char* m : {"SpaceSize", "FontHeight", "CharSpacing", "LineSpacing", "UseAutokerning",
                              "UseCustomOverlay", "LeftOverlay", "RightOverlay", "MinSpacing"})
            EXPECT_EQ(font.metrics.count(m), 1u) << m;
        const int fh = font.metrics["FontHeight"];
        EXPECT_GE(fh, 24);
        EXPECT_LE(fh, 24 + 12 + 2 * outline);
        EXPECT_GT(font.metrics["SpaceSize"], 3);
        EXPECT_EQ(font.metrics.count("KernIgnoreChars"), 0u) << "no character is kept out of kerning";

        // Every printable Latin-1 character is there (DejaVu Sans has them all).
        for (int c = 32; c <= 255; ++c)
            if (c < 127 || c >= 160) {
                EXPECT_EQ(font.glyphs.count(c), 1u) << "character " << c;
            }
        EXPECT_EQ(font.count, 95 + 96);

        std::vector<std::pair<int, Glyph>> all(font.glyphs.begin(), font.glyphs.end());
        for (auto& [code, g] : all) {
            ASSERT_GT(g.w, 0) << code;
            ASSERT_GE(g.x, 0) << code;
            ASSERT_GE(g.y, 0) << code;
            ASSERT_LE(g.x + g.w, page.w) << code;
            ASSERT_LE(g.y + fh, page.h) << code;
            int ink = 0, firstColumnInk = 0;
            for (int y = 0; y < fh; ++y)
                for (int x = 0; x < g.w; ++x)
                    if (page.At(g.x + x, g.y + y)[3] > 60) {
                        ++ink;
                        if (x == 0) ++firstColumnInk;
                    }
            EXPECT_EQ(firstColumnInk, 0) << "character " << code;
            if (code == 32 || code == 160) {
                EXPECT_EQ(ink, 0) << "character " << code;
                EXPECT_EQ(g.w, font.metrics["SpaceSize"]);
            } else {
                EXPECT_GT(ink, 0) << "character " << code;
            }
        }
        // Clear pixels carry the rim colour of the glyphs (white, or the outline's colour), so
        // scaled text is not fringed with black.
        const int rim = outline ? 0x20 : 0xFF;
        int wrongClear = 0;
        for (size_t i = 0; i < page.rgba.size(); i += 4)
            if (page.rgba[i + 3] == 0 && (page.rgba[i] != rim || page.rgba[i + 1] != rim || page.rgba[i + 2] != rim))
                ++wrongClear;
        EXPECT_EQ(wrongClear, 0);
        // Cells never share a pixel (rows are FontHeight tall).
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                const Glyph& a = all[i].second;
                const Glyph& b = all[j].second;
                bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + fh <= b.y || b.y + fh <= a.y;
                ASSERT_TRUE(apart) << all[i].first << " and " << all[j].first;
            }
        // Wide letters get wider cells than narrow ones.
        EXPECT_GT(font.glyphs[int('W')].w, font.glyphs[int('i')].w);
        // The page ends below the last row (its gap, rounded up to 4 rows): rows past it would
        // be texture memory nothing reads.
        int lowest = 0;
        for (auto& [code, g] : all) lowest = std::max(lowest, g.y + fh);
        EXPECT_GE(page.h, lowest);
        EXPECT_LT(page.h, lowest + 2 + 4);
        EXPECT_EQ(page.h % 4, 0);
    }
}

TEST_F(FontBakeTest, ThePageIsAlmostAllGlyphCells) {
    // Every texel of the page is memory while its text shows: the page is at most 6 % larger
    // than its glyphs' cells with their gaps (its width is not held to a power of two, which
    // left most of this font's last row empty).
    auto r = Bake(std::string("name caption\nttf ") + kSans + "\nsize 40\noutline 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    BakedFont font = ParseFont(tooltest::ReadAll(scratch.Path("out/caption.xml")));
    const tooltest::Image page = tooltest::Load(scratch.Path("out/caption_0.png"));
    ASSERT_FALSE(page.rgba.empty());
    const long fh = font.metrics["FontHeight"];
    long cells = 0;
    for (const auto& [code, g] : font.glyphs) cells += (long(g.w) + 2) * (fh + 2);
    EXPECT_LE(long(page.w) * long(page.h), cells * 106 / 100) << page.w << " x " << page.h;
    EXPECT_EQ(page.w % 4, 0);
    EXPECT_LE(page.w, 4096);
}

TEST_F(FontBakeTest, ChosenRangesOnlyAndIdenticalBytesOnEveryRun) {
    const std::string desc = std::string("name digits\nttf ") + kSans + "\nsize 30\nchars 48-57 65\n";
    ASSERT_EQ(Bake(desc, "one").exitCode, 0);
    ASSERT_EQ(Bake(desc, "two").exitCode, 0);
    BakedFont font = ParseFont(tooltest::ReadAll(scratch.Path("one/digits.xml")));
    EXPECT_EQ(font.count, 11);
    EXPECT_EQ(font.glyphs.count(int('A')), 1u);
    EXPECT_EQ(font.glyphs.count(int('B')), 0u);
    EXPECT_EQ(tooltest::ReadAll(scratch.Path("one/digits.xml")), tooltest::ReadAll(scratch.Path("two/digits.xml")));
    EXPECT_EQ(tooltest::ReadAll(scratch.Path("one/digits_0.png")), tooltest::ReadAll(scratch.Path("two/digits_0.png")));
}

TEST_F(FontBakeTest, BadDescriptionsFailWithAMessage) {
    struct Case {
        std::string description;
        std::string message;
    };
    // A font file that is not there: a name inside the test's own scratch folder.
    const std::string missingFont = scratch.Path("no-such-font.ttf");
    for (const Case& c : {Case{"name x\nsize 20\n", "needs name, ttf"},
                          Case{std::string("name x\nttf ") + kSans + "\nsize 2\n", "size from 4"},
                          Case{"name x\nttf " + missingFont + "\nsize 20\n", "cannot open " + missingFont},
                          Case{std::string("name x\nttf ") + kSans + "\nsize 20\nchars 90-80\n", ":4: bad range"},
                          Case{std::string("name x\nttf ") + kSans + "\nsize 20\ncolour red\n", ":4: unknown key"}}) {
        SCOPED_TRACE(c.description);
        auto r = Bake(c.description);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    }
}

}  // namespace
