#pragma once
// Shared set-up of the font and text label tests: a unique temporary folder, bitmap fonts
// written into it (page PNG plus description XML), and the render device on a small window
// (under Xvfb in the test run) with one layout unit per pixel.

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "TempFolder.h"
#include "core/RenderDevice.h"
#include "core/TextureRegistry.h"
#include "platform/GpuFixture.h"

namespace fonttest {

// One glyph of a test page: its code, width, and the ink as a predicate over (column, row).
struct PageGlyph {
    unsigned code;
    int width;
    std::function<bool(int, int)> ink;
};

inline bool Solid(int, int) { return true; }
inline bool Blank(int, int) { return false; }

struct BitmapFontSpec {
    int spaceSize = 4;
    int fontHeight = 10;
    int charSpacing = 2;
    int lineSpacing = 2;
    int useCustomOverlay = 1;
    int leftOverlay = 0;
    int rightOverlay = 0;
    int minSpacing = 1;
    std::string kernIgnore;  // attribute value, left out when empty
    std::vector<PageGlyph> glyphs;
};

// Writes <dir>/<name>.xml and its page <dir>/<name>_0.png: all glyphs on one row at Y 0,
// side by side from X 0, ink white with alpha 255, the rest transparent.
inline void WriteBitmapFont(const std::string& dir, const std::string& name, const BitmapFontSpec& desc) {
    int width = 0;
    for (const PageGlyph& g : desc.glyphs) width += g.width;
    int pageW = 16;
    while (pageW < width) pageW *= 2;
    int pageH = 16;
    while (pageH < desc.fontHeight) pageH *= 2;
    std::vector<std::uint8_t> rgba(size_t(pageW) * pageH * 4, 0);
    std::ofstream xml(dir + "/" + name + ".xml");
    xml << "<FontData SpaceSize=\"" << desc.spaceSize << "\" FontHeight=\"" << desc.fontHeight << "\" CharSpacing=\""
        << desc.charSpacing << "\" LineSpacing=\"" << desc.lineSpacing << "\" UseAutokerning=\"1\" UseCustomOverlay=\""
        << desc.useCustomOverlay << "\" LeftOverlay=\"" << desc.leftOverlay << "\" RightOverlay=\"" << desc.rightOverlay
        << "\" MinSpacing=\"" << desc.minSpacing << "\"";
    if (!desc.kernIgnore.empty()) xml << " KernIgnoreChars=\"" << desc.kernIgnore << "\"";
    xml << ">\n <Pages>\n  <Page Key=\"0\">\n   <Row Y=\"0\">\n    <Glyphs>\n";
    int x = 0;
    for (const PageGlyph& g : desc.glyphs) {
        for (int r = 0; r < desc.fontHeight && r < pageH; ++r)
            for (int c = 0; c < g.width; ++c)
                if (g.ink(c, r)) {
                    std::uint8_t* p = &rgba[(size_t(r) * pageW + x + c) * 4];
                    p[0] = p[1] = p[2] = p[3] = 255;
                }
        xml << "     <Glyph C=\"" << g.code << "\" X=\"" << x << "\" W=\"" << g.width << "\"/>\n";
        x += g.width;
    }
    xml << "    </Glyphs>\n   </Row>\n  </Page>\n </Pages>\n</FontData>\n";
    ASSERT_TRUE(stbi_write_png((dir + "/" + name + "_0.png").c_str(), pageW, pageH, 4, rgba.data(), pageW * 4));
}

// Every printable ASCII character as a solid glyph 8 wide, except 'A' (10 wide). With the
// default metrics (overlays 0, minimum spacing 1) the kerning of any two is 0.
inline BitmapFontSpec SolidAsciiFont() {
    BitmapFontSpec desc;
    for (unsigned c = 33; c < 127; ++c) desc.glyphs.push_back({c, c == 'A' ? 10 : 8, Solid});
    return desc;
}

// A fresh folder under the temp folder, removed again by the fixture.
inline std::string MakeTempDir() { return TestPaths::MakeTempFolder("font").string(); }

// The render device on a kSize x kSize window, one unit per pixel, pixel centres on whole
// units; a temporary folder that the test may fill.
class GpuFontTest : public GpuTest {
protected:
    void SetUp() override {
        dir_ = MakeTempDir();
        ASSERT_FALSE(dir_.empty());
        GpuTest::SetUp();
    }
    void TearDown() override {
        FreeFolderImages();
        GpuTest::TearDown();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

    // The path-keyed registry keeps its entries for the whole run, and closing the device
    // empties their textures: the next test's page of the same name ("./solid_0.png", read
    // from its own folder) would find that empty texture. The images of this test's folder
    // leave the registry under the names a test may have read them by (the full path, or
    // relative to the folder as the current directory).
    void FreeFolderImages() const {
        if (dir_.empty()) return;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
            if (entry.path().extension() != ".png") continue;
            const std::string file = entry.path().filename().string();
            for (const std::string& path : {dir_ + "/" + file, "./" + file, file}) free_texture(path);
        }
    }

    // R, G, B of one window pixel.
    static std::vector<int> Pixel(int x, int y) {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(x, y, 1, 1, rgba));
        if (rgba.size() < 3) return {};
        return {rgba[0], rgba[1], rgba[2]};
    }

    std::string dir_;
};

}  // namespace fonttest
