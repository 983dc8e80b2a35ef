// Text labels on the real OpenGL layer: construction from "Label"/"LabelTTF" XML, the
// setters and their dirty flag, the unboxed and boxed layouts (alignment, wrapping, the
// shrink loop, boxes of 0 or less), colour codes (one colour per drawn glyph, back to the
// label's colour without codes, the character after a code is text), colours read back
// from the frame, and texts longer than one batch or the 16-bit index range.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "../core/FontTestSupport.h"
#include "UiTestSupport.h"
#include "core/Font.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/Node.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "media/TextDatabase.h"
#include "platform/gpu/Gpu.h"
#include "ui/ControlFactory.h"
#include "ui/Text.h"

namespace {

using Core::CText;
using Core::TextGlyph;
using Positions = std::vector<std::pair<float, float>>;

constexpr uint32_t kRed = Core::MakeColor(255, 0, 0);
constexpr uint32_t kGreen = Core::MakeColor(0, 255, 0);

// Solid font: glyphs 8 wide ('A' 10), SP 4, FH 10, CS 2, LS 2, every kerning 0.
class TextTest : public fonttest::GpuFontTest {
protected:
    void SetUp() override {
        GpuFontTest::SetUp();
        fonttest::WriteBitmapFont(dir_, "solid", fonttest::SolidAsciiFont());
        fonttest::BitmapFontSpec wide = fonttest::SolidAsciiFont();
        wide.spaceSize = 9;
        fonttest::WriteBitmapFont(dir_, "wide", wide);
        // Content names its files relative to the game folder: the test's folder is it.
        oldDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        std::ofstream(dir_ + "/fonts.xml") << "<fileset basedir=\".\"><BitmapFonts>"
                                           << "<font name=\"Solid\" file=\"solid.xml\" preload=\"1\"/>"
                                           << "<font name=\"BmFontWhite\" file=\"wide.xml\" preload=\"1\"/>"
                                           << "</BitmapFonts></fileset>";
        Core::InstallFontBackend();
        load_fonts(dir_ + "/fonts.xml");
        solid_ = get_font("Solid");
        ASSERT_NE(solid_, nullptr);
    }
    void TearDown() override {
        solid_.reset();
        Core::ClearFontRegistry();
        Core::SetFontBackend({});
        std::filesystem::current_path(oldDir_);
        GpuFontTest::TearDown();
    }

    std::shared_ptr<CText> Label(const std::wstring& text, int h = Core::AlignLeft, int v = Core::AlignTop,
                                 int boxW = 0, int boxH = 0) {
        auto label = std::make_shared<CText>();
        label->SetFont(solid_);
        label->SetAlign(h, v);
        label->SetWidth(boxW);
        label->SetHeight(boxH);
        label->SetText(text);
        label->Update(0.0f);
        return label;
    }

    static std::wstring Characters(CText& label) {
        std::wstring s;
        for (const TextGlyph& g : label.GetGlyphs()) s.push_back(g.character);
        return s;
    }
    static std::vector<std::pair<float, float>> PlacesOf(CText& label) {
        std::vector<std::pair<float, float>> p;
        for (const TextGlyph& g : label.GetGlyphs()) p.emplace_back(g.x, g.y);
        return p;
    }

    static void Draw(const std::shared_ptr<CText>& label) {
        ASSERT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(0, 0, 0, 255);
        label->Render();
        Core::EndRender();
    }

    std::shared_ptr<Core::Font> solid_;
    std::filesystem::path oldDir_;
};

TEST_F(TextTest, LabelFromXml) {
    Core::RegisterControlFactories();
    std::filesystem::create_directories(dir_ + "/data/texts");
    std::ofstream(dir_ + "/data/textlist.xml")
        << "<FilesToLoadList><TextList><File>data/texts/labels.xml</File></TextList></FilesToLoadList>";
    std::ofstream(dir_ + "/data/texts/labels.xml")
        << "<TextDocument><texts><Text ID=\"Label.Both\" Text=\"ab\" TextOffset=\"5;12\"/>"
           "<Text ID=\"Label.Half\" Text=\"cd\" TextOffset=\"0;12\"/></texts></TextDocument>";
    Core::LoadTextList(dir_ + "/");

    struct Case {
        const char* xml;
        std::wstring text;
        std::string font;
        glm::vec2 position;
        int width, height, h, v;
    } cases[] = {
        {"<Label name='l'><font id='Solid'/></Label>", L"", "Solid", {0, 0}, 0, 0, 2, 2},
        {"<LabelTTF name='l'><text/><font id='Solid'/></LabelTTF>",
         L"qwertyuiop[]asdfghjklzxcvbnm",
         "Solid",
         {0, 0},
         0,
         0,
         2,
         2},
        {"<Label name='l'><text id='Label.Both'/></Label>", L"ab", "BmFontWhite", {5, 12}, 0, 0, 2, 2},
        {"<Label name='l'><text id='Label.Half'/><font id='Solid'/></Label>", L"cd", "Solid", {0, 0}, 0, 0, 2, 2},
        {"<Label name='l' width='100' height=' 50px'><font id='Solid'/><align h='right' v='bottom'/></Label>",
         L"",
         "Solid",
         {0, 0},
         100,
         50,
         1,
         4},
        {"<Label name='l'><font id='Solid'/><align h='left' v='top'/></Label>", L"", "Solid", {0, 0}, 0, 0, 0, 3},
        {"<Label name='l'><font id='Solid'/><align h='Left' v='centre'/></Label>", L"", "Solid", {0, 0}, 0, 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        uitest::Xml xml(c.xml);
        auto control = Core::CreateControl(xml.root()->name(), xml.root());
        auto label = std::dynamic_pointer_cast<CText>(control);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetText(), c.text);
        ASSERT_NE(label->GetFont(), nullptr);
        EXPECT_EQ(label->GetFont()->GetName(), c.font);
        EXPECT_EQ(label->GetPosition(), c.position);
        EXPECT_EQ(label->GetWidth(), c.width);
        EXPECT_EQ(label->GetHeight(), c.height);
        EXPECT_EQ(label->GetHorizontalAlign(), c.h);
        EXPECT_EQ(label->GetVerticalAlign(), c.v);
        // Laid out at once: one glyph per character of these texts.
        EXPECT_FALSE(label->IsLayoutDirty());
        EXPECT_EQ(label->GetGlyphs().size(), c.text.size());
        EXPECT_EQ(label->GetGeometry()->va().size(), 4 * c.text.size());
    }

    uitest::Xml colored("<Label name='l'><text/><font id='Solid'/><color r='255' g='128' b='0'/></Label>");
    auto label = std::dynamic_pointer_cast<CText>(Core::CreateControl("Label", colored.root()));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetGeometry()->GetColor() & 0xFFFFFFu, Core::MakeColor(255, 128, 0) & 0xFFFFFFu);

    uitest::Xml unknown("<Label name='l'><text/><font id='NoSuchFont'/></Label>");
    label = std::dynamic_pointer_cast<CText>(Core::CreateControl("Label", unknown.root()));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetFont(), nullptr);
    EXPECT_TRUE(label->IsLayoutDirty());
    label->Update(0.0f);
    EXPECT_FALSE(label->IsLayoutDirty());
    EXPECT_TRUE(label->GetGlyphs().empty());
}

TEST_F(TextTest, SetTextOnlyActsOnANewText) {
    auto label = Label(L"ab");
    ASSERT_EQ(label->GetGlyphs().size(), 2u);
    auto other = get_font("BmFontWhite");
    label->SetFont(other);
    EXPECT_TRUE(label->IsLayoutDirty());
    label->SetText(L"ab");  // same text: nothing, the font change waits for the update
    EXPECT_TRUE(label->IsLayoutDirty());
    label->SetText(L"a b");
    EXPECT_FALSE(label->IsLayoutDirty());
    EXPECT_EQ(label->GetGlyphs()[1].x, 2 + 8 + 9 + 2);  // the new font's space size

    CText bare;
    bare.SetText(L"ab");
    EXPECT_TRUE(bare.IsLayoutDirty());
    bare.Update(0.0f);
    EXPECT_FALSE(bare.IsLayoutDirty());
    EXPECT_TRUE(bare.GetGlyphs().empty());

    label->SetTextById("plain words");
    EXPECT_EQ(label->GetText(), L"plain words");
}

// A label that is not shown lays its text out only when something reads the layout, so its
// font's page is not decoded for it; every reader finds the layout an immediate one gives.
TEST_F(TextTest, LayoutWaitsForItsFirstReader) {
    // A page of its own, which no other test in the process has read.
    fonttest::WriteBitmapFont(dir_, "waiting", fonttest::SolidAsciiFont());
    std::ofstream(dir_ + "/waiting_fonts.xml") << "<fileset basedir=\".\"><BitmapFonts>"
                                               << "<font name=\"Waiting\" file=\"waiting.xml\" preload=\"1\"/>"
                                               << "</BitmapFonts></fileset>";
    load_fonts(dir_ + "/waiting_fonts.xml");
    const std::shared_ptr<Core::Font> font = get_font("Waiting");
    ASSERT_NE(font, nullptr);
    Texture* page = font->GetTexture()->texture;
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Gpu::IsDeferred(page->gpu));

    struct Case {
        const char* name;
        std::function<void(CText&)> before;  // set-up the reader needs
        std::function<void(CText&, Core::CNode&)> read;
        bool shown = false;  // the reader needs the label shown (its update, its draw)
    };
    const std::vector<Case> cases = {
        {"glyphs", {}, [](CText& l, Core::CNode&) { EXPECT_EQ(l.GetGlyphs().size(), 2u); }},
        {"scale", {}, [](CText& l, Core::CNode&) { EXPECT_EQ(l.GetLayoutScale(), 1.0f); }},
        {"geometry", {}, [](CText& l, Core::CNode&) { EXPECT_EQ(l.GetGeometry()->va().size(), 8u); }},
        {"parent's bounds",
         {},
         [](CText&, Core::CNode& parent) {
             // 'A' at 0 + CS .. 12, 'B' at 12 + CS .. 22; one row of FH, top-aligned.
             const Core::BoundsRect b = parent.GetBounds();
             EXPECT_EQ(b.minX, 2.0f);
             EXPECT_EQ(b.maxX, 22.0f);
             EXPECT_EQ(b.minY, 0.0f);
             EXPECT_EQ(b.maxY, 10.0f);
         }},
        {"hit test", [](CText& l) { l.SetOpacity(1.0f); },
         [](CText& l, Core::CNode&) {
             EXPECT_TRUE(l.HitTest(5, 5));
             EXPECT_FALSE(l.HitTest(30, 5));
         }},
        {"update", {}, [](CText& l, Core::CNode&) { l.Update(0.0f); }, true},
        {"draw",
         {},
         [](CText& l, Core::CNode&) {
             ASSERT_TRUE(Core::BeginRender(nullptr));
             Core::ClearRender(0, 0, 0, 255);
             l.Render();
             Core::EndRender();
             EXPECT_EQ(Pixel(5, 5), (std::vector<int>{255, 255, 255}));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = Core::CreateNode();
        auto label = std::make_shared<CText>();
        parent->attach_node(label);
        label->SetFont(font);
        label->SetAlign(Core::AlignLeft, Core::AlignTop);
        label->Update(0.0f);
        // Geometry hit test, set on the node's geometry without reading the label's layout.
        static_cast<Core::CNode&>(*label).GetGeometry()->set_htt(Core::HTT::Geometry);
        parent->SetVisible(false);
        label->SetText(L"AB");
        EXPECT_FALSE(label->IsLayoutDirty());  // it counts as laid out
        EXPECT_TRUE(label->IsLayoutWaiting());
        label->Update(0.0f);  // not shown: still waiting
        label->SetOpacity(0.0f);
        parent->SetVisible(true);
        label->Update(0.0f);  // transparent: still waiting
        EXPECT_TRUE(label->IsLayoutWaiting());
        if (&c == &cases.front()) {
            EXPECT_TRUE(Gpu::IsDeferred(page->gpu));
        }
        if (c.shown) label->SetOpacity(1.0f);
        if (c.before) c.before(*label);
        c.read(*label, *parent);
        EXPECT_FALSE(label->IsLayoutWaiting());
        EXPECT_EQ(static_cast<Core::CNode&>(*label).GetGeometry()->va().size(), 8u);
    }
    EXPECT_FALSE(Gpu::IsDeferred(page->gpu));  // the kerning read it

    // Recolouring the geometry right after a text with colour codes ends those colours, as
    // it does after a layout made at once.
    auto label = std::make_shared<CText>();
    label->SetFont(font);
    label->SetText(L"^^FF0000ab");
    label->SetOpacity(0.0f);
    label->GetGeometry()->SetColor(kGreen);
    EXPECT_TRUE(label->GetGeometry()->GetQuadColors().empty());
    EXPECT_EQ(label->GetGlyphs().size(), 2u);
}

TEST_F(TextTest, UnboxedLayout) {
    struct Case {
        std::wstring text;
        int h, v;
        Positions positions;
    } cases[] = {
        {L"ab\ncd", 0, 3, {{2, 0}, {12, 0}, {2, 12}, {12, 12}}},
        {L"ab ", 2, 2, {{-10, -5}, {0, -5}}},    // the trailing space counts for centring
        {L"ab", 1, 4, {{-18, -10}, {-8, -10}}},  // the last glyph ends at the origin
        {L"a\u00A0b", 0, 3, {{2, 0}, {16, 0}}},  // a no-break space advances like a space
        {L"a\u00E9b", 0, 3, {{2, 0}, {12, 0}}},  // a glyph the font lacks is skipped
        {L"\na", 0, 7, {{2, 12}}},               // other codes act as top
    };
    for (const Case& c : cases) {
        auto label = Label(c.text, c.h, c.v);
        EXPECT_EQ(PlacesOf(*label), c.positions);
        EXPECT_EQ(label->GetLayoutScale(), 1.0f);
    }
}

TEST_F(TextTest, NegativeLineStepPutsRowsAboveTheFirst) {
    // FH 10, LS -15: each row starts 5 above the one before; the text is 2 x 10 - 15 = 5
    // tall, so bottom alignment lifts it by 5.
    fonttest::BitmapFontSpec tight = fonttest::SolidAsciiFont();
    tight.lineSpacing = -15;
    fonttest::WriteBitmapFont(dir_, "tight", tight);
    std::ofstream(dir_ + "/tight_fonts.xml") << "<fileset basedir=\".\"><BitmapFonts>"
                                             << "<font name=\"Tight\" file=\"tight.xml\" preload=\"1\"/>"
                                             << "</BitmapFonts></fileset>";
    load_fonts(dir_ + "/tight_fonts.xml");
    const std::shared_ptr<Core::Font> font = get_font("Tight");
    ASSERT_NE(font, nullptr);
    const struct {
        const wchar_t* text;
        int v;
        Positions positions;
    } cases[] = {
        {L"a\nb\nc", Core::AlignTop, {{2, 0}, {2, -5}, {2, -10}}},
        {L"a\nb", Core::AlignBottom, {{2, -5}, {2, -10}}},
    };
    for (const auto& c : cases) {
        auto label = std::make_shared<CText>();
        label->SetFont(font);
        label->SetAlign(Core::AlignLeft, c.v);
        label->SetText(c.text);
        label->Update(0.0f);
        EXPECT_EQ(PlacesOf(*label), c.positions) << c.v;
    }
}

TEST_F(TextTest, BoxedLayoutWrapsAndShrinks) {
    // Each word "aa" is 20 wide (gap 2 + glyph 8, twice); SP 4; lines 12 apart.
    struct Case {
        const wchar_t* text;
        int boxW, boxH, h, v;
        float scale;
        Positions positions;
    } cases[] = {
        {L"aa aa aa", 50, 100, 0, 3, 1.0f, {{2, 0}, {12, 0}, {26, 0}, {36, 0}, {2, 12}, {12, 12}}},
        // A word that exactly fills the remaining width goes to the next line.
        {L"aa aa aa", 44, 100, 0, 3, 1.0f, {{2, 0}, {12, 0}, {2, 12}, {12, 12}, {2, 24}, {12, 24}}},
        // Three lines (34 high) in a box 33 high: fits at 1.05, drawn unscaled.
        {L"aa aa aa", 30, 33, 0, 3, 1.0f, {{2, 0}, {12, 0}, {2, 12}, {12, 12}, {2, 24}, {12, 24}}},
        // 20 high: 5 per cent more per pass until two words fit a line (1.05^8 x 30 > 44).
        {L"aa aa aa", 30, 20, 0, 3, std::pow(1.05f, 8), {{2, 0}, {12, 0}, {26, 0}, {36, 0}, {2, 12}, {12, 12}}},
        // Paragraphs start on a new line; a leading line feed leaves an empty first line.
        {L"aa\naa", 1000, 100, 0, 3, 1.0f, {{2, 0}, {12, 0}, {2, 12}, {12, 12}}},
        {L"\naa", 1000, 100, 0, 3, 1.0f, {{2, 12}, {12, 12}}},
        {L"aa\n\naa", 1000, 100, 0, 3, 1.0f, {{2, 0}, {12, 0}, {2, 24}, {12, 24}}},
        // Centred without the trailing space: width 44; two lines of 10 + 2 + 10.
        {L"aa aa \naa", 1000, 100, 2, 2, 1.0f, {{-20, -11}, {-10, -11}, {4, -11}, {14, -11}, {-8, 1}, {2, 1}}},
        {L"aa aa", 1000, 100, 1, 4, 1.0f, {{-42, -10}, {-32, -10}, {-18, -10}, {-8, -10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)) << " " << c.boxW << "x"
                                        << c.boxH);
        auto label = Label(c.text, c.h, c.v, c.boxW, c.boxH);
        EXPECT_NEAR(label->GetLayoutScale(), c.scale, 1e-4);
        EXPECT_EQ(PlacesOf(*label), c.positions);
        // Quads: positions divided by the scale and truncated; texture coordinates whole.
        const auto& va = label->GetGeometry()->va();
        ASSERT_EQ(va.size(), 4 * c.positions.size());
        const float s = label->GetLayoutScale();
        const auto& g0 = label->GetGlyphs()[0];
        EXPECT_EQ(va[0].position, glm::vec2(std::trunc(g0.x / s), std::trunc(g0.y / s)));
        EXPECT_EQ(va[2].position, glm::vec2(std::trunc((g0.x + 8) / s), std::trunc((g0.y + 10) / s)));
        EXPECT_FLOAT_EQ(va[2].uv.x - va[0].uv.x, 8.0f / 1024.0f);
        EXPECT_FLOAT_EQ(va[2].uv.y - va[0].uv.y, 10.0f / 16.0f);
        const auto& ia = label->GetGeometry()->ia();
        EXPECT_EQ(std::vector<uint16_t>(ia.begin(), ia.begin() + 6), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    }
}

TEST_F(TextTest, BoxOfZeroOrLessIsNoBox) {
    const std::pair<int, int> boxes[] = {{0, 10}, {100, 0}, {-5, 10}, {100, -1}, {-1, -1}};
    for (auto [w, h] : boxes) {
        auto label = Label(L"aa aa aa", 0, 3, w, h);
        EXPECT_EQ(label->GetLayoutScale(), 1.0f);
        EXPECT_EQ(PlacesOf(*label), (Positions{{2, 0}, {12, 0}, {26, 0}, {36, 0}, {50, 0}, {60, 0}}));
    }
}

TEST_F(TextTest, ColourCodes) {
    for (int box : {0, 1000}) {
        SCOPED_TRACE(box ? "boxed" : "unboxed");
        auto label = Label(L"^^FF0000red ^^00FF00green", 0, 3, box, box);
        EXPECT_EQ(Characters(*label), L"redgreen");
        const std::vector<uint32_t> redGreen{kRed, kRed, kRed, kGreen, kGreen, kGreen, kGreen, kGreen};
        EXPECT_EQ(label->GetGeometry()->GetQuadColors(), redGreen);
        // The space is not a glyph and takes no colour: "green" starts one space on.
        EXPECT_EQ(label->GetGlyphs()[3].x, 2 + 30 + 4);

        // The character after a code is text, even when it starts another code.
        label->SetText(L"^^ff0000^^00FF00ab");
        EXPECT_EQ(Characters(*label), L"^^00FF00ab");
        EXPECT_EQ(label->GetGeometry()->GetQuadColors(), std::vector<uint32_t>(10, kRed));

        // A glyph the font lacks takes no colour entry, so later colours stay in place.
        label->SetText(L"^^FF0000r\u00E9d ^^00FF00g");
        EXPECT_EQ(Characters(*label), L"rdg");
        EXPECT_EQ(label->GetGeometry()->GetQuadColors(), (std::vector<uint32_t>{kRed, kRed, kGreen}));

        // A text without codes goes back to the label's own colour.
        label->SetText(L"plain");
        EXPECT_TRUE(label->GetGeometry()->GetQuadColors().empty());

        // Two carets with only five characters after them are text.
        label->SetText(L"^^12345");
        EXPECT_EQ(Characters(*label), L"^^12345");
        EXPECT_TRUE(label->GetGeometry()->GetQuadColors().empty());

        // A code followed by a space leaves the next word one space further right.
        label->SetText(L"^^00FF00 ab");
        EXPECT_EQ(label->GetGlyphs()[0].x, 4 + 2);
    }
    EXPECT_EQ(Core::ParseHexColor(L"8000fF"), Core::MakeColor(128, 0, 255));
    EXPECT_EQ(Core::ParseHexColor(L"zz10"), Core::MakeColor(0, 16, 0));
}

TEST_F(TextTest, ColoursReachTheScreen) {
    auto label = Label(L"^^FF0000red ^^00FF00green");
    label->SetPosition({4, 20});
    Draw(label);
    const std::vector<int> red{255, 0, 0}, green{0, 255, 0}, white{255, 255, 255}, black{0, 0, 0};
    EXPECT_EQ(Pixel(4 + 6, 25), red);     // 'r'
    EXPECT_EQ(Pixel(4 + 26, 25), red);    // 'd'
    EXPECT_EQ(Pixel(4 + 40, 25), green);  // 'g'
    EXPECT_EQ(Pixel(4 + 50, 25), green);  // 'r' of green
    EXPECT_EQ(Pixel(4 + 34, 25), black);  // the space
    EXPECT_EQ(Pixel(4 + 6, 35), black);   // below the row

    label->SetText(L"plain");
    Draw(label);
    EXPECT_EQ(Pixel(4 + 6, 25), white);
}

TEST_F(TextTest, LongTextsDrawInSeveralBatches) {
    // One row of n glyphs, moved so that only the last two are on screen: glyph i covers
    // x + 2 + 10i .. x + 10 + 10i.
    for (int n : {2000, 16400}) {
        SCOPED_TRACE(n);
        auto label = Label(std::wstring(size_t(n), L'a'));
        ASSERT_EQ(label->GetGlyphs().size(), size_t(n));
        label->SetPosition({50.0f - 10.0f * n, 20.0f});
        // The whole row in view (the device culls what lies outside): one batch per 1,000
        // glyphs at least.
        Core::SetViewTransform(glm::translate(glm::mat4(1.0f), glm::vec3(8.0f, 0.0f, 0.0f)) *
                               glm::scale(glm::mat4(1.0f), glm::vec3(48.0f / (10.0f * n), 1.0f, 1.0f)) *
                               glm::translate(glm::mat4(1.0f), glm::vec3(10.0f * n - 50.0f, 0.0f, 0.0f)));
        const uint64_t calls = Core::GetDrawCallCount();
        Draw(label);
        EXPECT_GE(Core::GetDrawCallCount() - calls, uint64_t((n + 999) / 1000));
        Core::SetViewTransform(glm::mat4(1.0f));
        Draw(label);
        EXPECT_EQ(Pixel(46, 25), (std::vector<int>{255, 255, 255}));  // last glyph
        EXPECT_EQ(Pixel(36, 25), (std::vector<int>{255, 255, 255}));  // the one before
        EXPECT_EQ(Pixel(41, 25), (std::vector<int>{0, 0, 0}));        // the gap between
        EXPECT_EQ(Pixel(55, 25), (std::vector<int>{0, 0, 0}));        // past the end
    }
}

}  // namespace
