// The atlas packer: every input becomes one part at its own rectangle, parts never overlap,
// the atlas pixels are the inputs' pixels, trimming records where the kept pixels came from,
// several atlas files share one picture laid over a base picture, and the output is the same
// on every run.

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <rapidxml.hpp>
#include <string>
#include <vector>

#include "ToolTestSupport.h"
#include "core/Atlas.h"

namespace {

using tooltest::RunTool;
using tooltest::Scratch;

using Picture = tooltest::Image;
using tooltest::Load;

// A picture whose every pixel is distinct (from its position and a seed), inside a
// transparent border of `border` pixels.
Picture MakePicture(int w, int h, int seed, int border = 0) {
    Picture p{w, h, std::vector<unsigned char>(size_t(w) * size_t(h) * 4, 0)};
    for (int y = border; y < h - border; ++y)
        for (int x = border; x < w - border; ++x) {
            unsigned char* px = p.At(x, y);
            px[0] = (unsigned char)(x * 7 + seed * 31);
            px[1] = (unsigned char)(y * 11 + seed * 17);
            px[2] = (unsigned char)(seed * 50 + x + y);
            px[3] = 255;
        }
    return p;
}

void Save(const Picture& p, const std::string& path) {
    ASSERT_TRUE(stbi_write_png(path.c_str(), p.w, p.h, 4, p.rgba.data(), p.w * 4));
}

struct Part {
    int x = 0, y = 0, w = 0, h = 0;
    bool hasOffsets = false;
    int oX = 0, oY = 0, oW = 0, oH = 0;
};

struct AtlasXml {
    int width = 0, height = 0;
    std::string imagePath;
    std::vector<std::string> order;
    std::map<std::string, Part> parts;
};

int IntAttr(rapidxml::xml_node<>* node, const char* name) {
    auto* a = node->first_attribute(name);
    return a ? std::atoi(a->value()) : 0;
}

AtlasXml ParseAtlas(std::string text) {
    AtlasXml atlas;
    rapidxml::xml_document<> doc;
    doc.parse<0>(text.data());
    rapidxml::xml_node<>* root = doc.first_node();
    EXPECT_NE(root, nullptr);
    if (!root) return atlas;
    atlas.width = IntAttr(root, "width");
    atlas.height = IntAttr(root, "height");
    if (auto* a = root->first_attribute("imagePath")) atlas.imagePath = a->value();
    for (auto* n = root->first_node(); n; n = n->next_sibling()) {
        Part p{IntAttr(n, "x"), IntAttr(n, "y"), IntAttr(n, "w"), IntAttr(n, "h")};
        p.hasOffsets = n->first_attribute("oW") != nullptr;
        p.oX = IntAttr(n, "oX");
        p.oY = IntAttr(n, "oY");
        p.oW = IntAttr(n, "oW");
        p.oH = IntAttr(n, "oH");
        EXPECT_EQ(n->first_attribute("r"), nullptr) << "parts are never rotated";
        std::string name = n->first_attribute("n") ? n->first_attribute("n")->value() : "";
        atlas.order.push_back(name);
        atlas.parts[name] = p;
    }
    return atlas;
}

class AtlasPackTest : public ::testing::Test {
protected:
    Scratch scratch;
    std::map<std::string, Picture> inputs;
    std::vector<std::string> files;

    void AddInput(const std::string& name, const Picture& p) {
        inputs[name] = p;
        std::string path = scratch.Path("in/" + name);
        std::filesystem::create_directories(scratch.Dir() / "in");
        Save(p, path);
        files.push_back(path);
    }

    tooltest::RunResult Pack(const std::string& stem, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--xml", scratch.Path(stem + "/atlas.xml"), "--png",
                                         scratch.Path(stem + "/atlas.png")};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), files.begin(), files.end());
        return RunTool(STONEROW_ATLASPACK, args, scratch);
    }
};

TEST_F(AtlasPackTest, EveryInputIsOnePartWithItsOwnPixelsAndNoPartsOverlap) {
    // Mixed sizes, including a wide, a tall and a one-pixel image.
    AddInput("wide.png", MakePicture(300, 20, 1));
    AddInput("tall.png", MakePicture(24, 200, 2));
    AddInput("square.png", MakePicture(64, 64, 3));
    AddInput("dot.png", MakePicture(1, 1, 4));
    for (int i = 0; i < 12; ++i) AddInput("small" + std::to_string(i) + ".png", MakePicture(30 + i, 18 + 2 * i, 5 + i));
    auto result = Pack("out");
    ASSERT_EQ(result.exitCode, 0) << result.errors;

    AtlasXml xml = ParseAtlas(tooltest::ReadAll(scratch.Path("out/atlas.xml")));
    EXPECT_EQ(xml.imagePath, "atlas.png");
    Picture atlas = Load(scratch.Path("out/atlas.png"));
    ASSERT_FALSE(atlas.rgba.empty());
    EXPECT_EQ(xml.width, atlas.w);
    EXPECT_EQ(xml.height, atlas.h);

    // Parts are listed in input order, each input exactly once.
    std::vector<std::string> expectedOrder;
    for (const std::string& f : files) expectedOrder.push_back(std::filesystem::path(f).filename().string());
    EXPECT_EQ(xml.order, expectedOrder);

    std::vector<std::pair<std::string, Part>> placed(xml.parts.begin(), xml.parts.end());
    for (auto& [name, part] : placed) {
        Picture& in = inputs.at(name);
        EXPECT_EQ(part.w, in.w) << name;
        EXPECT_EQ(part.h, in.h) << name;
        EXPECT_FALSE(part.hasOffsets) << name << " is untrimmed and needs no offsets";
        ASSERT_GE(part.x, 0);
        ASSERT_GE(part.y, 0);
        ASSERT_LE(part.x + part.w, atlas.w) << name;
        ASSERT_LE(part.y + part.h, atlas.h) << name;
        for (int y = 0; y < in.h; ++y)
            for (int x = 0; x < in.w; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(atlas.At(part.x + x, part.y + y)[c], in.At(x, y)[c]) << name << " at " << x << "," << y;
        // The clear pixel left of the part repeats the colour of the part's edge.
        if (part.x > 0) {
            const unsigned char* pad = atlas.At(part.x - 1, part.y);
            EXPECT_EQ(pad[3], 0) << name;
            EXPECT_EQ(0, memcmp(pad, in.At(0, 0), 3)) << name;
        }
    }
    // The atlas is no taller than its lowest part (with the padding, rounded up to 4 rows):
    // rows below it would be texture memory nothing reads.
    int lowest = 0;
    for (auto& [name, part] : placed) lowest = std::max(lowest, part.y + part.h);
    EXPECT_GE(atlas.h, lowest);
    EXPECT_LT(atlas.h, lowest + 2 + 4);
    EXPECT_EQ(atlas.h % 4, 0);
    // No two parts share a pixel, and neighbours keep a clear gap (padding) between them.
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const Part& a = placed[i].second;
            const Part& b = placed[j].second;
            bool apart = a.x + a.w + 2 <= b.x || b.x + b.w + 2 <= a.x || a.y + a.h + 2 <= b.y || b.y + b.h + 2 <= a.y;
            EXPECT_TRUE(apart) << placed[i].first << " and " << placed[j].first << " are too close";
        }
}

TEST_F(AtlasPackTest, AMenusPartsFillTheirAtlasAlmostWhole) {
    // A menu's mix: a wide banner, a bubble, buttons in four states, round buttons, icons and a
    // thin track. Every texel of the atlas is memory while the menu shows: the atlas is at most
    // 15 % larger than its parts with their padding (short parts fill the room beside tall
    // ones, and the width is not held to a power of two).
    struct Size {
        int w, h, count;
    };
    int seed = 0;
    long parts = 0;
    for (const Size& s :
         {Size{500, 110, 1}, Size{210, 120, 1}, Size{200, 55, 4}, Size{56, 56, 4}, Size{32, 32, 8}, Size{12, 100, 1}})
        for (int i = 0; i < s.count; ++i, ++seed) {
            AddInput("part" + std::to_string(seed) + ".png", MakePicture(s.w, s.h, seed));
            parts += long(s.w + 4) * long(s.h + 4);
        }
    auto result = Pack("out");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const Picture atlas = Load(scratch.Path("out/atlas.png"));
    ASSERT_FALSE(atlas.rgba.empty());
    EXPECT_LE(long(atlas.w) * long(atlas.h), parts * 115 / 100) << atlas.w << " x " << atlas.h;
    EXPECT_EQ(atlas.w % 4, 0);
}

TEST_F(AtlasPackTest, TrimmingKeepsTheInkAndRecordsItsPlaceInTheOriginal) {
    AddInput("framed.png", MakePicture(50, 40, 1, 6));  // 6 clear pixels on every side
    Picture lopsided{40, 30, {}};
    lopsided.rgba.assign(40 * 30 * 4, 0);
    for (int y = 3; y < 10; ++y)
        for (int x = 20; x < 37; ++x) {
            lopsided.At(x, y)[0] = 200;
            lopsided.At(x, y)[3] = 128;
        }
    AddInput("lopsided.png", lopsided);
    AddInput("empty.png", Picture{8, 8, std::vector<unsigned char>(8 * 8 * 4, 0)});
    AddInput("full.png", MakePicture(10, 10, 9));
    auto result = Pack("trim", {"--trim"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    AtlasXml xml = ParseAtlas(tooltest::ReadAll(scratch.Path("trim/atlas.xml")));
    Picture atlas = Load(scratch.Path("trim/atlas.png"));

    struct Expect {
        const char* name;
        int oX, oY, w, h, oW, oH;
    };
    for (const Expect& e : {Expect{"framed.png", 6, 6, 38, 28, 50, 40}, Expect{"lopsided.png", 20, 3, 17, 7, 40, 30},
                            Expect{"empty.png", 0, 0, 1, 1, 8, 8}}) {
        SCOPED_TRACE(e.name);
        const Part& p = xml.parts.at(e.name);
        EXPECT_TRUE(p.hasOffsets);
        EXPECT_EQ(p.oX, e.oX);
        EXPECT_EQ(p.oY, e.oY);
        EXPECT_EQ(p.w, e.w);
        EXPECT_EQ(p.h, e.h);
        EXPECT_EQ(p.oW, e.oW);
        EXPECT_EQ(p.oH, e.oH);
    }
    // A part without clear borders stays as it is, without offsets.
    EXPECT_FALSE(xml.parts.at("full.png").hasOffsets);
    // The kept pixels are the original's pixels at the recorded offset.
    const Part& f = xml.parts.at("framed.png");
    Picture& in = inputs.at("framed.png");
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
            ASSERT_EQ(0, memcmp(atlas.At(f.x + x, f.y + y), in.At(f.oX + x, f.oY + y), 4)) << x << "," << y;
}

TEST_F(AtlasPackTest, TheGamesAtlasReaderFindsEveryPartAtItsPlace) {
    AddInput("Plain.png", MakePicture(40, 30, 1));
    AddInput("Framed.png", MakePicture(50, 40, 2, 5));
    auto result = Pack("game/art", {"--trim"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string path = scratch.Path("game/art/atlas.xml");
    std::string text = tooltest::ReadAll(path);
    AtlasXml xml = ParseAtlas(text);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);

    std::unique_ptr<Atlas> atlas = Core::ParseAtlas(path, buffer);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->imagePath, scratch.Path("game/art/atlas.png"));
    EXPECT_EQ(atlas->width, xml.width);
    EXPECT_EQ(atlas->height, xml.height);
    ASSERT_EQ(atlas->parts.size(), 2u);
    for (const char* name : {"Plain.png", "Framed.png"}) {
        SCOPED_TRACE(name);
        const TexturePart* part = atlas->get_part(name);
        ASSERT_NE(part, nullptr);
        const Part& p = xml.parts.at(name);
        const Picture& in = inputs.at(name);
        EXPECT_EQ(part->x, p.x);
        EXPECT_EQ(part->y, p.y);
        EXPECT_EQ(part->w, p.w);
        EXPECT_EQ(part->h, p.h);
        EXPECT_FALSE(part->rotated);
        // The full size is the input's size, trimmed or not.
        EXPECT_EQ(part->oW, in.w);
        EXPECT_EQ(part->oH, in.h);
    }
    EXPECT_EQ(atlas->get_part("Framed.png")->oX, 5);
    EXPECT_EQ(atlas->get_part("Framed.png")->w, 40);
}

// The board's sheet is packed this way: a tileset read by position at the top left, two atlas
// files' parts below it in one picture.
TEST_F(AtlasPackTest, TwoAtlasFilesShareOnePictureBelowABase) {
    const Picture base = MakePicture(120, 30, 7);
    std::filesystem::create_directories(scratch.Dir() / "in");
    Save(base, scratch.Path("in/base.png"));
    AddInput("a1.png", MakePicture(30, 20, 1));
    AddInput("a2.png", MakePicture(40, 40, 2, 3));
    AddInput("b1.png", MakePicture(25, 25, 3));
    std::vector<std::string> args = {"--png", scratch.Path("out/sheet.png"), "--base", scratch.Path("in/base.png"),
                                     "--xml", scratch.Path("out/a.xml"),     files[0], files[1],
                                     "--xml", scratch.Path("out/sub/b.xml"), files[2]};
    auto result = RunTool(STONEROW_ATLASPACK, args, scratch);
    ASSERT_EQ(result.exitCode, 0) << result.errors;

    Picture sheet = Load(scratch.Path("out/sheet.png"));
    ASSERT_EQ(sheet.w, base.w);
    // The base as it is, its last row once more below it (what a clamped edge reads).
    for (int y = 0; y <= base.h; ++y)
        for (int x = 0; x < base.w; ++x)
            ASSERT_EQ(0, memcmp(sheet.At(x, y), base.At(x, std::min(y, base.h - 1)), 4)) << x << "," << y;

    AtlasXml a = ParseAtlas(tooltest::ReadAll(scratch.Path("out/a.xml")));
    AtlasXml b = ParseAtlas(tooltest::ReadAll(scratch.Path("out/sub/b.xml")));
    EXPECT_EQ(a.imagePath, "sheet.png");
    EXPECT_EQ(b.imagePath, "../sheet.png");
    EXPECT_EQ(a.order, (std::vector<std::string>{"a1.png", "a2.png"}));
    EXPECT_EQ(b.order, (std::vector<std::string>{"b1.png"}));
    for (const AtlasXml* xml : {&a, &b}) {
        EXPECT_EQ(xml->width, sheet.w);
        EXPECT_EQ(xml->height, sheet.h);
        for (const auto& [name, part] : xml->parts) {
            SCOPED_TRACE(name);
            const Picture& in = inputs.at(name);
            // Below the base and its repeated row, with the padding above.
            EXPECT_GE(part.y, base.h + 1 + 2);
            ASSERT_LE(part.x + part.w, sheet.w);
            ASSERT_LE(part.y + part.h, sheet.h);
            for (int y = 0; y < in.h; ++y)
                for (int x = 0; x < in.w; ++x)
                    ASSERT_EQ(0, memcmp(sheet.At(part.x + x, part.y + y), in.At(x, y), 4)) << x << "," << y;
        }
    }

    // Wrong uses: an input before any --xml, an --xml without inputs, parts wider than the base.
    const std::vector<std::vector<std::string>> wrong = {
        {"--png", scratch.Path("w1/s.png"), files[0], "--xml", scratch.Path("w1/a.xml"), files[1]},
        {"--png", scratch.Path("w2/s.png"), "--xml", scratch.Path("w2/a.xml"), files[0], "--xml",
         scratch.Path("w2/b.xml")},
        {"--png", scratch.Path("w3/s.png"), "--base", scratch.Path("in/a1.png"), "--xml", scratch.Path("w3/a.xml"),
         files[1]},
    };
    for (const auto& w : wrong) {
        auto r = RunTool(STONEROW_ATLASPACK, w, scratch);
        EXPECT_NE(r.exitCode, 0) << w[1];
        EXPECT_FALSE(r.errors.empty()) << w[1];
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(w[1]).parent_path() / "a.xml")) << w[1];
    }
}

TEST_F(AtlasPackTest, TwoRunsGiveIdenticalFiles) {
    for (int i = 0; i < 6; ++i) AddInput("p" + std::to_string(i) + ".png", MakePicture(20 + 9 * i, 50 - 5 * i, i));
    ASSERT_EQ(Pack("a").exitCode, 0);
    ASSERT_EQ(Pack("b").exitCode, 0);
    EXPECT_EQ(tooltest::ReadAll(scratch.Path("a/atlas.xml")), tooltest::ReadAll(scratch.Path("b/atlas.xml")));
    EXPECT_EQ(tooltest::ReadAll(scratch.Path("a/atlas.png")), tooltest::ReadAll(scratch.Path("b/atlas.png")));
}

TEST_F(AtlasPackTest, BadInputsFailWithAMessageAndWriteNoAtlas) {
    AddInput("same.png", MakePicture(4, 4, 1));
    std::filesystem::create_directories(scratch.Dir() / "other");
    Save(MakePicture(5, 5, 2), scratch.Path("other/same.png"));
    files.push_back(scratch.Path("other/same.png"));
    auto duplicate = Pack("dup");
    EXPECT_NE(duplicate.exitCode, 0);
    EXPECT_NE(duplicate.errors.find("same.png"), std::string::npos) << duplicate.errors;
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("dup/atlas.xml")));

    files = {scratch.Path("missing.png")};
    auto missing = Pack("missing");
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.errors.find("missing.png"), std::string::npos) << missing.errors;

    files = {scratch.Path("in/same.png")};
    auto tooBig = Pack("big", {"--max", "2"});
    EXPECT_NE(tooBig.exitCode, 0);
    EXPECT_FALSE(tooBig.errors.empty());
}

}  // namespace
