// List readers and registries that need no render device: files, atlases (parsing),
// fonts (through a recording font backend) and object templates.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <rapidxml.hpp>

#include "FaultWatch.h"
#include "core/ResourceTestSupport.h"
#include "core/Resources.h"
#include "media/TextDatabase.h"
#include "ui/ControlFactory.h"

namespace resourcelist {
namespace {

using ResourceFiles = ResourceFilesTest;

TEST_F(ResourceFiles, ReadFileToBufferAppendsTheFileAndAZero) {
    const ExpectFault expectedFault("Failed to open file : no/such.xml");
    // The buffer starts with one character so that appending can be told from replacing: the
    // result must be "x" followed by the file.
    std::vector<char> buffer{'x'};
    ASSERT_TRUE(Core::ReadFileToBuffer(buffer, "atlas/empty.xml"));
    const std::string expected = "x<?xml version=\"1.0\"?>\n<!-- nothing here -->\n";
    // The extra byte is the closing zero, which rapidxml needs because it parses text up to a zero
    // character. The comparison below passes an explicit length to leave it out.
    ASSERT_EQ(buffer.size(), expected.size() + 1);
    EXPECT_EQ(std::string(buffer.data(), expected.size()), expected);
    EXPECT_EQ(buffer.back(), '\0');

    BeginOutput();
    EXPECT_FALSE(Core::ReadFileToBuffer(buffer, "no/such.xml"));
    EXPECT_EQ(EndOutput(), "[fault] Failed to open file : no/such.xml \n");
    // A failed open leaves the buffer as it was: no partial text and no second zero.
    EXPECT_EQ(buffer.size(), expected.size() + 1);
}

TEST_F(ResourceFiles, AtlasPartsReadWithTrimAndRotation) {
    // The atlas registry lives as long as the process: this test's file is one no other test
    // loads, so its first load is the one seen here whatever ran before.
    BeginOutput();
    load_atlas("atlas/parts.xml");
    EXPECT_EQ(EndOutput(), "Parsing atlas : atlas/parts.xml \n");
    ASSERT_TRUE(Core::IsAtlasLoaded("atlas/parts.xml"));
    Atlas* atlas = get_atlas("atlas/parts.xml");
    ASSERT_NE(atlas, nullptr);
    // The page path is joined to the folder of the atlas file, so it is relative to the working
    // folder and not to the atlas.
    EXPECT_EQ(atlas->imagePath, "atlas/sheet.png");
    EXPECT_EQ(atlas->width, 64);
    EXPECT_EQ(atlas->height, 32);
    EXPECT_EQ(atlas->texture, nullptr);  // bound only by Atlas::load
    // There are six parts for five names: a repeated name stays in the list as a part of its own,
    // though get_part never reaches it.
    ASSERT_EQ(atlas->parts.size(), 6u);

    // An untrimmed part has its own frame as original size, turned round when rotated: 10 x 20 in
    // the atlas gives oW 20 and oH 10. The trimmed parts carry their own original size and
    // offsets, which may be negative. The "junk" row shows that a width of -3 is kept and not
    // clamped.
    const struct {
        const char* name;
        int x, y, w, h, oX, oY, oW, oH;
        bool rotated;
    } cases[] = {
        {"plain.png", 0, 0, 10, 20, 0, 0, 10, 20, false},  {"rotated.png", 10, 0, 10, 20, 0, 0, 20, 10, true},
        {"trimmed.png", 20, 1, 8, 6, 2, 3, 12, 10, false}, {"rotatedTrimmed.png", 30, 2, 8, 6, 1, -1, 9, 7, true},
        {"junk", 0, 7, -3, 0, 0, 0, -3, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TexturePart* p = atlas->get_part(c.name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->atlas, atlas);
        EXPECT_EQ(p->name, c.name);
        // Comparing all eight numbers as one list prints the whole part when a single number is
        // wrong.
        EXPECT_EQ((std::vector<int>{p->x, p->y, p->w, p->h, p->oX, p->oY, p->oW, p->oH}),
                  (std::vector<int>{c.x, c.y, c.w, c.h, c.oX, c.oY, c.oW, c.oH}));
        EXPECT_EQ(p->rotated, c.rotated);
    }
    // The first of two parts with one name is found; parts keep file order.
    EXPECT_EQ(atlas->get_part("plain.png"), atlas->parts[0].get());
    EXPECT_EQ(atlas->parts[4]->x, 40);

    BeginOutput();
    // A missing part is answered with null and no message, and case counts, so reporting is left
    // to the caller.
    EXPECT_EQ(atlas->get_part("nothing.png"), nullptr);
    EXPECT_EQ(atlas->get_part("PLAIN.PNG"), nullptr);
    EXPECT_EQ(EndOutput(), "");
}

TEST_F(ResourceFiles, AtlasLoadedTwiceKeepsTheFirst) {
    // The first load's output is thrown away because the registry lasts for the process: an
    // earlier test may have loaded this file, and then a warning is printed here too.
    BeginOutput();
    load_atlas("atlas/sheet.xml");
    Atlas* first = get_atlas("atlas/sheet.xml");
    EndOutput();
    BeginOutput();
    load_atlas("atlas/sheet.xml");
    EXPECT_EQ(EndOutput(), "WARNING: Atlas already loaded: atlas/sheet.xml \n");
    // The second load must not rebuild the atlas, since parts and callers hold plain pointers to
    // the first one.
    EXPECT_EQ(get_atlas("atlas/sheet.xml"), first);
}

TEST_F(ResourceFiles, AtlasFailuresAreReportedAndRegisterNothing) {
    const ExpectFault expectedFault({"cannot open file atlas/missing.xml", "Can't find atlas : atlas/missing.xml",
                                     "Error parsing xml : unexpected end of data",
                                     "Can't find atlas : atlas/broken.xml", "Error parsing xml : no root element",
                                     "Can't find atlas : atlas/empty.xml"});
    // The last two cases differ: broken.xml stops the parser, while empty.xml parses without error
    // but holds only a declaration and a comment, so it has no root element.
    const struct {
        const char* path;
        const char* output;
    } cases[] = {
        {"atlas/missing.xml", "Parsing atlas : atlas/missing.xml \n[fault] cannot open file atlas/missing.xml\n"},
        {"atlas/broken.xml",
         "Parsing atlas : atlas/broken.xml \n[fault] Error parsing xml : unexpected end of data \n"},
        {"atlas/empty.xml", "Parsing atlas : atlas/empty.xml \n[fault] Error parsing xml : no root element \n"},
    };
    for (const auto& c : cases) {
        BeginOutput();
        load_atlas(c.path);
        EXPECT_EQ(EndOutput(), c.output);
        EXPECT_FALSE(Core::IsAtlasLoaded(c.path));
        BeginOutput();
        // Asking for an atlas that failed to load does not try the file again; it returns null
        // with a fault of its own, different from the one load_atlas printed.
        EXPECT_EQ(get_atlas(c.path), nullptr);
        EXPECT_EQ(EndOutput(), std::string("[fault] Can't find atlas : ") + c.path + " \n");
    }
}

// A stand-in for the font code: records which loader the registry calls for which font.
// The registry only passes fonts back to its backend, so a recorder object can travel
// behind the opaque Core::Font pointer.
struct RecordedFont {
    std::string name, file;
    bool loaded = false;
};
struct FontRecorder {
    std::vector<std::string> calls;
    bool failBitmap = false;
};

Core::FontBackend RecordingBackend(FontRecorder& rec) {
    // Undoes the cast made in "create". This holds only because every font that reaches this
    // backend was made there and really is a RecordedFont.
    auto as = [](Core::Font& f) -> RecordedFont& { return reinterpret_cast<RecordedFont&>(f); };
    Core::FontBackend b;
    b.create = [](const std::string& name, const std::string& file) {
        auto f = std::make_shared<RecordedFont>(RecordedFont{name, file});
        // This shared_ptr constructor shares ownership with f but stores the cast pointer, so the
        // last owner destroys a RecordedFont and never deletes through the Core::Font type.
        return std::shared_ptr<Core::Font>(f, reinterpret_cast<Core::Font*>(f.get()));
    };
    // The loaders hold the recorder by reference, so it must outlive the backend. The tests keep
    // it on their stack and install an empty backend before they return.
    b.loadBitmap = [&rec, as](Core::Font& f) {
        // The call is noted before the possible throw, so a failed attempt is on record too.
        rec.calls.push_back("bitmap " + as(f).name);
        if (rec.failBitmap) throw std::runtime_error("cannot open file " + as(f).file);
        as(f).loaded = true;
    };
    b.loadTrueType = [&rec, as](Core::Font& f, int size, int lineSpacing, int style, int charSpacing) {
        rec.calls.push_back("ttf " + as(f).name + " " + std::to_string(size) + " " + std::to_string(lineSpacing) + " " +
                            std::to_string(style) + " " + std::to_string(charSpacing));
        as(f).loaded = true;
    };
    b.isLoaded = [as](const Core::Font& f) { return as(const_cast<Core::Font&>(f)).loaded; };
    return b;
}

TEST_F(ResourceFiles, FontListRegistersAndLoadsByKind) {
    const ExpectFault expectedFault("cannot open file fonts/missing.xml");
    FontRecorder rec;
    // The backend has to be installed before the list is read, because preloaded entries are
    // created and loaded during load_fonts itself.
    Core::SetFontBackend(RecordingBackend(rec));
    BeginOutput();
    load_fonts("fonts.xml");
    EXPECT_EQ(EndOutput(), "[fault] cannot open file fonts/missing.xml\n");
    // Only the preloaded entries load while the list is read, each with its own loader.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"bitmap Title", "ttf Serif 24 4 1 1"}));

    const Core::FontListEntry* serif = Core::GetFontListEntry("Serif");
    ASSERT_NE(serif, nullptr);
    EXPECT_EQ(serif->kind, Core::FontKind::TrueType);
    EXPECT_EQ(serif->file, "fonts/serif.ttf");
    EXPECT_TRUE(serif->preload);
    EXPECT_EQ(Core::GetFontListEntry("Missing"), nullptr);
    ASSERT_NE(Core::GetFontListEntry("Caption"), nullptr);
    EXPECT_FALSE(Core::GetFontListEntry("Caption")->preload);  // only "1" preloads
    // A later entry of one name replaces the earlier one, even across kinds.
    ASSERT_NE(Core::GetFontListEntry("Body"), nullptr);
    EXPECT_EQ(Core::GetFontListEntry("Body")->kind, Core::FontKind::TrueType);

    // From here the record shows only what get_font loads on demand.
    rec.calls.clear();
    BeginOutput();
    auto sans = get_font("Sans");
    auto sansAgain = get_font("Sans");
    auto caption = get_font("Caption");
    // "Title" was loaded with the list, so this request adds no entry to the calls checked below.
    auto title = get_font("Title");
    // An entry dropped while the list was read and a name that was never listed look the same to
    // the caller: null and no output.
    EXPECT_EQ(get_font("Missing"), nullptr);
    EXPECT_EQ(get_font("Nobody"), nullptr);
    EXPECT_EQ(EndOutput(), "");
    ASSERT_NE(sans, nullptr);
    EXPECT_EQ(sans, sansAgain);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(title, nullptr);
    // A TrueType entry that was not preloaded loads as TrueType on first use, once.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"ttf Sans 18 2 0 0", "bitmap Caption"}));
    EXPECT_EQ(reinterpret_cast<RecordedFont&>(*sans).file, "fonts/sans.ttf");

    // A second list replaces the whole registry.
    BeginOutput();
    load_fonts("fonts2.xml");
    EXPECT_EQ(EndOutput(), "");
    // The old registry is gone, yet the "sans" pointer above still owns its font: replacing the
    // list does not take fonts away from those who hold them.
    EXPECT_EQ(get_font("Sans"), nullptr);
    EXPECT_NE(get_font("Other"), nullptr);
    // The recorder dies with this test; a backend left installed would keep calling into it.
    Core::SetFontBackend({});
}

TEST_F(ResourceFiles, FontThatFailsToLoadIsReportedAndDropped) {
    const ExpectFault expectedFault({"Can't load font Title : cannot open file fonts/title.xml",
                                     "cannot open file fonts/missing.xml",
                                     "Can't load font Caption : cannot open file fonts/body.xml"});
    FontRecorder rec;
    rec.failBitmap = true;
    Core::SetFontBackend(RecordingBackend(rec));
    BeginOutput();
    load_fonts("fonts.xml");
    const std::string out = EndOutput();
    // The output also has the fault for the missing file, so the text is searched for and not
    // compared as a whole.
    EXPECT_NE(out.find("[fault] Can't load font Title : cannot open file fonts/title.xml\n"), std::string::npos) << out;
    EXPECT_EQ(Core::GetFontListEntry("Title"), nullptr);

    BeginOutput();
    // "Caption" is not preloaded, so it survives the list and fails only now, on first use. It is
    // then removed just as "Title" was, and later requests no longer try its file.
    EXPECT_EQ(get_font("Caption"), nullptr);
    EXPECT_EQ(EndOutput(), "[fault] Can't load font Caption : cannot open file fonts/body.xml\n");
    EXPECT_EQ(Core::GetFontListEntry("Caption"), nullptr);
    // failBitmap touches only the bitmap loader: a TrueType font in the same list still loads.
    EXPECT_NE(get_font("Serif"), nullptr);
    Core::SetFontBackend({});
}

TEST_F(ResourceFiles, FontListFailures) {
    const ExpectFault expectedFault(
        {"Failed to open file : nofonts.xml", "Font list atlas/sheet.xml has no fileset element",
         "unexpected end of data", "Could not read atlas/broken.xml", "expected <", "Could not read atlas/sheet.png"});
    FontRecorder rec;
    Core::SetFontBackend(RecordingBackend(rec));
    // Shows that "Other" really registers from this list; otherwise its absence in the loop would
    // prove nothing.
    load_fonts("fonts2.xml");
    ASSERT_NE(Core::GetFontListEntry("Other"), nullptr);
    const struct {
        const char* path;
        const char* output;
    } cases[] = {
        {"nofonts.xml", "[fault] Failed to open file : nofonts.xml \n"},
        {"atlas/sheet.xml", "[fault] Font list atlas/sheet.xml has no fileset element\n"},
        {"atlas/broken.xml", "[fault] unexpected end of data\n[fault] Could not read atlas/broken.xml\n"},
        {"atlas/sheet.png", "[fault] expected <\n[fault] Could not read atlas/sheet.png\n"},
    };
    for (const auto& c : cases) {
        // Filled again for each case, because the case before has emptied the registry. A failed
        // list therefore costs the fonts of the earlier one.
        load_fonts("fonts2.xml");
        BeginOutput();
        load_fonts(c.path);
        EXPECT_EQ(EndOutput(), c.output);
        EXPECT_EQ(Core::GetFontListEntry("Other"), nullptr);  // emptied in every case
    }
    Core::SetFontBackend({});
}

// Templates are built through the factory; the probe names each control after its "tag".
std::shared_ptr<Core::CControl> MakeProbe(Core::XmlNode* xml) {
    auto* tag = xml->first_attribute("tag");
    return std::make_shared<Core::CControl>(tag ? std::string(tag->value()) : std::string());
}

// Paths written in lists resolve inside the game folder (the working folder): a texture
// list entry, an atlas page or a text-list entry that would leave it is refused with the
// list's path, and nothing of it is registered or read.
TEST_F(ResourceFiles, ListPathsOutsideTheGameFolderAreRefused) {
    const ExpectFault expectedFault({"Refused path", "Can't find surface up"});
    namespace fs = std::filesystem;
    // The game folder sits one level down in a folder of its own, so that files reached through
    // ".." still lie in this test's tree and are removed with it.
    const fs::path game = fs::path(testing::TempDir()) / ("stonerow_paths_" + std::to_string(::getpid())) / "game";
    fs::create_directories(game / "data" / "texts");
    ASSERT_EQ(chdir(game.c_str()), 0);
    std::ofstream("textures.xml") << "<Textures><texture id=\"up\" path=\"../up.png\"/>"
                                     "<texture id=\"abs\" path=\"/tmp/abs.png\"/></Textures>";
    std::ofstream("data/texts/ok.xml")
        << "<TextDocument><texts><t ID=\"Paths.Ok\" Text=\"in\"/></texts></TextDocument>";
    // This file exists and is well formed, so only the path check can keep its text out.
    std::ofstream("../outside.xml") << "<TextDocument><texts><t ID=\"Paths.Out\" Text=\"out\"/></texts></TextDocument>";
    std::ofstream("data/textlist.xml") << "<FilesToLoadList><TextList><File>data/texts/ok.xml</File>"
                                          "<File>../outside.xml</File></TextList></FilesToLoadList>";
    std::vector<char> atlasXml;
    // The atlas is parsed as "art/a.xml", so the page is joined to "art/": the first ".." returns
    // to the game folder and the other two leave it.
    const std::string atlasText = "<TextureAtlas imagePath=\"../../../page.png\" width=\"4\" height=\"4\"/>";
    atlasXml.assign(atlasText.begin(), atlasText.end());

    BeginOutput();
    load_textures("textures.xml");
    // Parsing directly gives an atlas owned by this test, so nothing enters the registry that
    // lasts for the process.
    const std::unique_ptr<Atlas> atlas = Core::ParseAtlas("art/a.xml", atlasXml);
    Core::LoadTextList("");
    const std::string out = EndOutput();
    EXPECT_EQ(out,
              "[fault] Refused path ../up.png in textures.xml : outside the game folder\n"
              "[fault] Refused path /tmp/abs.png in textures.xml : outside the game folder\n"
              "[fault] Refused path art/../../../page.png in art/a.xml : outside the game folder\n"
              "[fault] Refused path ../outside.xml in data/textlist.xml : outside the game folder\n");
    // Looking up a surface that was never registered reports a fault; the capture keeps it out of
    // the output compared above.
    BeginOutput();
    EXPECT_EQ(Core::GetSurface("up").texture, nullptr);
    EndOutput();
    ASSERT_NE(atlas, nullptr);
    // The refusal costs the atlas only its page path; the atlas itself is still returned.
    EXPECT_EQ(atlas->imagePath, "");
    EXPECT_EQ(Core::GetTextById(L"Paths.Ok"), L"in");
    // An unknown id comes back as the id in capitals, so this result shows that the text "out" was
    // not read.
    EXPECT_EQ(Core::GetTextById(L"Paths.Out"), L"PATHS.OUT");
    fs::remove_all(game.parent_path());
}

TEST_F(ResourceFiles, ObjectTemplatesLastMatchWins) {
    const ExpectFault expectedFault({"unexpected end of data", "Could not read atlas/broken.xml"});
    Core::RegisterControlFactory("TestProbe", &MakeProbe);
    BeginOutput();
    Core::LoadObjectTemplates("rtm_anims.xml");
    EXPECT_EQ(EndOutput(), "");

    BeginOutput();
    auto banner = CreateXmlAnim("Banner");
    // Loading the templates printed nothing and this message appears only now: controls are built
    // from the stored elements on each call, not when the file is read.
    EXPECT_EQ(EndOutput(), "Can't create Unknown\n");  // the factory's own message
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->GetName(), "second");
    BeginOutput();
    auto banner2 = CreateXmlAnim("Banner");
    EndOutput();
    // Both controls are still held, so two different addresses mean two separate objects.
    EXPECT_NE(banner2, banner);  // every call builds a new control

    BeginOutput();
    EXPECT_EQ(CreateXmlAnim("Nothing"), nullptr);
    EXPECT_EQ(CreateXmlAnim("banner"), nullptr);
    EXPECT_EQ(EndOutput(), "");
    ASSERT_NE(CreateXmlAnim("Other"), nullptr);

    // A document that does not parse, or has no "Objects", offers no templates.
    BeginOutput();
    Core::LoadObjectTemplates("atlas/broken.xml");
    EXPECT_EQ(EndOutput(), "[fault] unexpected end of data\n[fault] Could not read atlas/broken.xml\n");
    // "Other" could be built a moment ago: a file that fails to parse still discards the templates
    // loaded before it.
    EXPECT_EQ(CreateXmlAnim("Other"), nullptr);
    Core::LoadObjectTemplates("atlas/sheet.xml");
    EXPECT_EQ(CreateXmlAnim("Other"), nullptr);
}

}  // namespace

}  // namespace resourcelist
