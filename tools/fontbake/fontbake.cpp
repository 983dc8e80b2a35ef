// fontbake: bakes a TrueType font into a bitmap font: one page image of white glyphs with
// alpha coverage, and the font XML the game's bitmap-font reader takes.
//
// Usage: fontbake <description.font> <output folder>
//
// The description names the output and the look, one "key value" per line ('#' comments):
//   name     sans_24            output: NAME.xml and NAME_0.png (page key "0")
//   ttf      /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
//   size     24                 em size in pixels (as a TrueType point size at 72 dpi)
//   outline  0                 dark outline thickness in pixels (0: none)
//   outline_colour #202020      colour of the outline
//   chars    32-126 160-255     character ranges (Latin-1 by default)
//   min_spacing, char_spacing, line_spacing, overlay: optional metric overrides
//
// Every glyph cell is as tall as the font height, holds the glyph's ink plus one clear column
// on each side (so no ink touches a cell's first column, which the game's automatic kerning
// treats as empty), and glyph rows are separated by clear pixels. The space and the no-break
// space get empty cells as wide as the space size. All glyphs lie on one page. The XML:
//   <FontData SpaceSize FontHeight CharSpacing LineSpacing UseAutokerning UseCustomOverlay
//             LeftOverlay RightOverlay MinSpacing>
//     <Pages><Page Key="0"><Row Y=".."><Glyphs><Glyph C=".." X=".." W=".."/>...</Glyphs></Row>
//     ...</Page></Pages>
//   </FontData>

#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

struct Description {
    std::string name;
    std::string ttf;
    int size = 0;
    int outline = 0;
    unsigned char outlineRgb[3] = {0x20, 0x20, 0x20};
    std::vector<std::pair<int, int>> ranges;
    int minSpacing = -1, charSpacing = 0, lineSpacing = -1, overlay = -1;
};

int ToInt(const std::string& s) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || *end != 0) Fail("bad number '" + s + "'");
    return int(v);
}

Description Read(const std::string& path) {
    std::ifstream in(path);
    if (!in) Fail("cannot open " + path);
    Description d;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream ls(line);
        std::string key;
        ls >> key;
        std::vector<std::string> values;
        std::string v;
        while (ls >> v) values.push_back(v);
        try {
            if (values.empty()) Fail(key + " needs a value");
            if (key == "name")
                d.name = values[0];
            else if (key == "ttf")
                d.ttf = values[0];
            else if (key == "size")
                d.size = ToInt(values[0]);
            else if (key == "outline")
                d.outline = ToInt(values[0]);
            else if (key == "outline_colour") {
                const std::string& c = values[0];
                if (c.size() != 7 || c[0] != '#') Fail("bad colour " + c);
                for (int i = 0; i < 3; ++i)
                    d.outlineRgb[i] = (unsigned char)std::strtol(c.substr(1 + 2 * i, 2).c_str(), nullptr, 16);
            } else if (key == "chars") {
                for (const std::string& r : values) {
                    size_t dash = r.find('-');
                    int lo = ToInt(r.substr(0, dash));
                    int hi = dash == std::string::npos ? lo : ToInt(r.substr(dash + 1));
                    if (lo < 1 || hi < lo || hi > 0xFFFF) Fail("bad range " + r);
                    d.ranges.push_back({lo, hi});
                }
            } else if (key == "min_spacing")
                d.minSpacing = ToInt(values[0]);
            else if (key == "char_spacing")
                d.charSpacing = ToInt(values[0]);
            else if (key == "line_spacing")
                d.lineSpacing = ToInt(values[0]);
            else if (key == "overlay")
                d.overlay = ToInt(values[0]);
            else
                Fail("unknown key " + key);
        } catch (const std::exception& e) {
            Fail(path + ":" + std::to_string(lineNo) + ": " + e.what());
        }
    }
    if (d.name.empty() || d.ttf.empty() || d.size < 4 || d.size > 256 || d.outline < 0 || d.outline > 16)
        Fail(path + ": needs name, ttf and a size from 4 to 256 (outline 0 to 16)");
    if (d.ranges.empty()) d.ranges = {{32, 126}, {160, 255}};
    return d;
}

struct Glyph {
    int code = 0;
    int w = 0;                        // cell width
    std::vector<unsigned char> rgba;  // w x fontHeight
    int x = 0, y = 0;                 // place on the page
};

int Run(int argc, char** argv) {
    if (argc != 3) Fail("usage: fontbake <description.font> <output folder>");
    Description d = Read(argv[1]);

    std::ifstream ttfIn(d.ttf, std::ios::binary);
    if (!ttfIn) Fail("cannot open " + d.ttf);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(ttfIn)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    if (ttf.empty() || !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
        Fail("cannot read font " + d.ttf);

    float scale = stbtt_ScaleForMappingEmToPixels(&font, float(d.size));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    int pad = d.outline;
    // Clear pixels carry the colour of the glyphs' rim (white, or the outline), so filtering
    // at the edges of scaled text never mixes in black.
    unsigned char clear[3] = {255, 255, 255};
    if (pad > 0) std::copy_n(d.outlineRgb, 3, clear);
    int baseline = int(std::ceil(float(ascent) * scale)) + pad;
    int fontHeight = baseline + int(std::ceil(-float(descent) * scale)) + pad;
    int spaceAdvance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&font, ' ', &spaceAdvance, &lsb);
    int spaceSize = std::max(1, int(std::lround(float(spaceAdvance) * scale)));

    std::vector<Glyph> glyphs;
    for (auto [lo, hi] : d.ranges) {
        for (int code = lo; code <= hi; ++code) {
            if (code == 32 || code == 160) {
                Glyph g;
                g.code = code;
                g.w = spaceSize;
                g.rgba.assign(size_t(g.w) * size_t(fontHeight) * 4, 0);
                for (size_t i = 0; i < g.rgba.size(); i += 4) std::copy_n(clear, 3, &g.rgba[i]);
                glyphs.push_back(std::move(g));
                continue;
            }
            int index = stbtt_FindGlyphIndex(&font, code);
            if (index == 0) continue;  // the font has no such character: the game skips it
            int x0, y0, x1, y1;
            stbtt_GetGlyphBitmapBox(&font, index, scale, scale, &x0, &y0, &x1, &y1);
            int inkW = std::max(0, x1 - x0), inkH = std::max(0, y1 - y0);
            std::vector<unsigned char> cov(size_t(std::max(1, inkW)) * size_t(std::max(1, inkH)), 0);
            if (inkW > 0 && inkH > 0) stbtt_MakeGlyphBitmap(&font, cov.data(), inkW, inkH, inkW, scale, scale, index);
            Glyph g;
            g.code = code;
            int border = 1 + pad;
            g.w = std::max(1, inkW) + 2 * border;
            // Coverage of the glyph inside its cell, clipped to the cell's height.
            std::vector<float> a(size_t(g.w) * size_t(fontHeight), 0.0f);
            for (int y = 0; y < inkH; ++y) {
                int cy = baseline + y0 + y;
                if (cy < 0 || cy >= fontHeight) continue;
                for (int x = 0; x < inkW; ++x)
                    a[size_t(cy) * size_t(g.w) + size_t(border + x)] =
                        float(cov[size_t(y) * size_t(inkW) + size_t(x)]) / 255.0f;
            }
            g.rgba.assign(size_t(g.w) * size_t(fontHeight) * 4, 0);
            for (int y = 0; y < fontHeight; ++y) {
                for (int x = 0; x < g.w; ++x) {
                    float fill = a[size_t(y) * size_t(g.w) + size_t(x)];
                    float ring = 0.0f;
                    if (pad > 0) {
                        // Outline: the glyph's coverage dilated by a disc of the outline radius.
                        for (int dy = -pad; dy <= pad; ++dy)
                            for (int dx = -pad; dx <= pad; ++dx) {
                                int sx = x + dx, sy = y + dy;
                                if (sx < 0 || sy < 0 || sx >= g.w || sy >= fontHeight) continue;
                                float dist = std::sqrt(float(dx * dx + dy * dy));
                                float weight = std::clamp(float(pad) + 0.5f - dist, 0.0f, 1.0f);
                                ring = std::max(ring, a[size_t(sy) * size_t(g.w) + size_t(sx)] * weight);
                            }
                    }
                    float alpha = fill + ring * (1.0f - fill);
                    unsigned char* p = &g.rgba[(size_t(y) * size_t(g.w) + size_t(x)) * 4];
                    if (alpha <= 0.0f) {
                        std::copy_n(clear, 3, p);
                        continue;
                    }
                    for (int c = 0; c < 3; ++c) {
                        float dark = float(d.outlineRgb[c]) / 255.0f;
                        float col = (fill + dark * ring * (1.0f - fill)) / alpha;
                        p[c] = (unsigned char)std::clamp(int(col * 255.0f + 0.5f), 0, 255);
                    }
                    p[3] = (unsigned char)std::clamp(int(alpha * 255.0f + 0.5f), 0, 255);
                }
            }
            glyphs.push_back(std::move(g));
        }
    }
    if (glyphs.empty()) Fail("no characters to bake");

    // Row packing: glyphs in code order fill rows left to right; rows are fontHeight tall and
    // two clear pixels apart. The page is as tall as its rows (rounded up to a multiple of 4)
    // and as wide (a multiple of 4, at most 4096) as gives the smallest page, the squarer on
    // ties: every texel of the page is memory while a screen that writes with it is shown,
    // and a width held to a power of two left most of the last row empty.
    const int gapX = 2, gapY = 2;
    int widest = 0;
    for (const Glyph& g : glyphs) widest = std::max(widest, g.w + 2 * gapX);
    if (widest > 4096) Fail("a glyph is wider than the page");
    // Places the glyphs on a page `width` wide; returns the rows' height.
    auto pack = [&](int width) {
        int x = gapX, y = gapY;
        for (Glyph& g : glyphs) {
            if (x + g.w + gapX > width) {
                x = gapX;
                y += fontHeight + gapY;
            }
            g.x = x;
            g.y = y;
            x += g.w + gapX;
        }
        return y + fontHeight + gapY;
    };
    int pageW = 0, pageH = 0;
    for (int width = (widest + 3) / 4 * 4; width <= 4096; width += 4) {
        const int height = (pack(width) + 3) / 4 * 4;
        const long area = long(width) * height, best = long(pageW) * pageH;
        if (pageW == 0 || area < best || (area == best && std::max(width, height) < std::max(pageW, pageH))) {
            pageW = width;
            pageH = height;
        }
    }
    pack(pageW);
    if (pageH > 4096) Fail("the glyphs do not fit on one page");

    std::vector<unsigned char> page(size_t(pageW) * size_t(pageH) * 4, 0);
    for (size_t i = 0; i < page.size(); i += 4) std::copy_n(clear, 3, &page[i]);
    for (const Glyph& g : glyphs)
        for (int y = 0; y < fontHeight; ++y)
            std::copy_n(&g.rgba[size_t(y) * size_t(g.w) * 4], size_t(g.w) * 4,
                        &page[(size_t(g.y + y) * size_t(pageW) + size_t(g.x)) * 4]);

    std::filesystem::path outDir(argv[2]);
    std::filesystem::create_directories(outDir);
    std::string pngPath = (outDir / (d.name + "_0.png")).string();
    if (!stbi_write_png(pngPath.c_str(), pageW, pageH, 4, page.data(), pageW * 4)) Fail("cannot write " + pngPath);

    // The game's kerning keeps minSpacing between the inks of neighbours; outlines are ink, so
    // they eat into the gap between the letters' bodies.
    int minSpacing = d.minSpacing >= 0 ? d.minSpacing : std::max(1, d.size / 10 - pad);
    int lineSpacing = d.lineSpacing >= 0 ? d.lineSpacing : std::max(0, int(std::lround(float(gap) * scale)) - 2 * pad);
    int overlay = d.overlay >= 0 ? d.overlay : d.size / 2;
    std::string xmlPath = (outDir / (d.name + ".xml")).string();
    std::ofstream out(xmlPath, std::ios::binary);
    out << "<FontData SpaceSize=\"" << spaceSize << "\" FontHeight=\"" << fontHeight << "\" CharSpacing=\""
        << d.charSpacing << "\" LineSpacing=\"" << lineSpacing << "\" UseAutokerning=\"1\" UseCustomOverlay=\"1\""
        << " LeftOverlay=\"" << overlay << "\" RightOverlay=\"" << overlay << "\" MinSpacing=\"" << minSpacing
        << "\">\n  <Pages>\n    <Page Key=\"0\">\n";
    int rowY = -1;
    for (const Glyph& g : glyphs) {
        if (g.y != rowY) {
            if (rowY >= 0) out << "        </Glyphs>\n      </Row>\n";
            rowY = g.y;
            out << "      <Row Y=\"" << rowY << "\">\n        <Glyphs>\n";
        }
        out << "          <Glyph C=\"" << g.code << "\" X=\"" << g.x << "\" W=\"" << g.w << "\"/>\n";
    }
    out << "        </Glyphs>\n      </Row>\n    </Page>\n  </Pages>\n</FontData>\n";
    out.close();
    if (!out) Fail("cannot write " + xmlPath);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontbake: %s\n", e.what());
        return 1;
    }
}
