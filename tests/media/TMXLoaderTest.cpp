// The Tiled map reader: layer names, tilesets, tile properties, the gid lookup, every layer
// encoding the editor writes, and what a broken or hostile map gives.

#include "media/TMXLoader.h"

#include <zlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TiledTestSupport.h"
#include "core/Log.h"
#include "media/Base64.h"
#include "media/Decompress.h"

namespace {

using namespace tiledtest;

// Opens the map text, returning what the loader printed.
std::string OpenCapturing(TMXLoader& loader, const std::string& text, bool* ok = nullptr) {
    const std::string path = WriteMap("map.tmx", text);
    // Capturing starts after the map is written and ends once Open has returned, so the text holds
    // just what opening printed. gtest allows one stdout capture at a time, so callers must not
    // have one running.
    testing::internal::CaptureStdout();
    const bool opened = loader.Open(path);
    if (ok) *ok = opened;
    return testing::internal::GetCapturedStdout();
}

// Joins the rows top to bottom, so with full rows tile x, y sits at y * width + x. A wrong split
// into rows does not show in the result.
std::vector<std::uint32_t> Flat(const TileLayerData& layer) {
    std::vector<std::uint32_t> ids;
    for (const auto& row : layer.rows) ids.insert(ids.end(), row.begin(), row.end());
    return ids;
}

TEST(TMXLoader, LayerNamesSplitIntoNameAndSubIndex) {
    // The name is cut at the first dash: a-b-c gives a, and the rest, b-c, has no leading number,
    // so the sub-index is 0. From 7x only the leading 7 counts, and HiddenArea stands for -2.
    const struct {
        const char* name;
        const char* layerName;
        const char* subIndex;
    } cases[] = {
        {"Water", "Water", "0"},
        {"Ground-2", "Ground", "2"},
        {"Ground-HiddenArea", "Ground", "-2"},
        {"Ground-abc", "Ground", "0"},
        {"a-b-c", "a", "0"},
        {"-HiddenArea", "", "-2"},
        {"Main-7x", "Main", "7"},
        {"", "", "0"},
    };
    std::string body = Tileset(1);
    for (const auto& c : cases) body += Layer(c.name, Csv({0}));
    // The layer's own properties come after the split and may replace its results.
    body += Layer("Items-3", Csv({0}), Properties({{"LayerName", "Main"}, {"PutItem", "key"}}));
    TMXLoader loader;
    OpenCapturing(loader, Map(1, 1, body));
    ASSERT_EQ(loader.GetLayers().size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        TiledProperties& p = loader.GetLayers()[i].properties;
        EXPECT_EQ(loader.GetLayers()[i].name, cases[i].name);
        EXPECT_EQ(p.getPropertyValue("LayerName"), cases[i].layerName);
        EXPECT_EQ(p.getPropertyValue("LayerSubIndex"), cases[i].subIndex);
    }
    const TileLayerData& last = loader.GetLayers().back();
    EXPECT_EQ(*last.properties.Find("LayerName"), "Main");
    EXPECT_EQ(*last.properties.Find("LayerSubIndex"), "3");
    EXPECT_EQ(*last.properties.Find("PutItem"), "key");
    // The first layer whose name part matches; the lookup by the replaced name finds it.
    EXPECT_EQ(loader.FindLayerByName("Ground"), &loader.GetLayers()[1]);
    // Two layers now carry the name Main: Main-7x at index 6 and Items-3 at index 8. The earlier
    // one wins.
    EXPECT_EQ(loader.FindLayerByName("Main"), &loader.GetLayers()[6]);
    EXPECT_EQ(loader.FindLayerByName("Nothing"), nullptr);
}

TEST(TMXLoader, MapPropertiesSkipEmptyNamesAndKeepTheLastOfAName) {
    TMXLoader loader;
    OpenCapturing(loader, Map(1, 1, Tileset(1) + Layer("L", Csv({0})),
                              Properties({{"Timer", "1:30"}, {"", "nameless"}, {"Timer", "90"}, {"Empty", ""}})));
    TiledProperties& p = loader.GetProperties();
    // Four entries go in and two stay: the Timer entries share one name, and the nameless one is
    // dropped. An empty value, as in Empty, still counts as present.
    EXPECT_EQ(p.Size(), 2u);
    EXPECT_EQ(*p.Find("Timer"), "90");
    EXPECT_TRUE(p.haveProperty("Empty"));
    // Asking for a missing name adds it empty; only looking does not.
    EXPECT_FALSE(p.haveProperty("Background"));
    EXPECT_EQ(p.Find("Background"), nullptr);
    EXPECT_EQ(p.getPropertyValue("Background"), "");
    EXPECT_TRUE(p.haveProperty("Background"));
}

TEST(TMXLoader, TilesetsCountTilesAsTheEditorDoes) {
    const struct {
        const char* attrs;  // on the tileset element
        const char* image;  // image size
        // Two tiles of 64 and one gap of 2 fill 130 exactly, though two full steps of 66 would
        // need 132; a margin of 1 on both sides makes it 132. In 1024 pixels 15 steps take 990,
        // and the 34 left cannot hold another tile.
        int columns, rows;
    } cases[] = {
        {R"(tilewidth="64" tileheight="64" spacing="2")", R"(width="1024" height="130")", 15, 2},
        // The last tile of a row has no spacing after it.
        {R"(tilewidth="64" tileheight="64" spacing="2")", R"(width="130" height="64")", 2, 1},
        {R"(tilewidth="64" tileheight="64" spacing="2" margin="1")", R"(width="132" height="66")", 2, 1},
        {R"(tilewidth="76" tileheight="76" margin="4")", R"(width="160" height="84")", 2, 1},
        {R"(tilewidth="0" tileheight="0")", R"(width="64" height="64")", 0, 0},
        {R"(tilewidth="64" tileheight="64" margin="100")", R"(width="64" height="64")", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        const std::string tileset = std::string(R"( <tileset firstgid="10" )") + c.attrs +
                                    ">\n  <image source=\"t.png\" " + c.image + "/>\n </tileset>\n";
        TMXLoader loader;
        OpenCapturing(loader, Map(1, 1, tileset + Layer("L", Csv({0}))));
        ASSERT_EQ(loader.GetTileSets().size(), 1u);
        const TileSetData& t = *loader.GetTileSets()[0];
        EXPECT_EQ(t.columns, c.columns);
        EXPECT_EQ(t.rows, c.rows);
        // endGid is one past the last gid: 15 by 2 tiles starting at 10 end at 40. A zero tile
        // size or a margin larger than the image gives no tiles, so endGid equals firstGid and the
        // range is empty.
        EXPECT_EQ(t.endGid, 10u + std::uint64_t(c.columns) * std::uint64_t(c.rows));
    }
}

TEST(TMXLoader, TilesetsReadImagesAndTilePropertiesUnderTheirGid) {
    // Tile ids in the file are relative to firstgid, so tile 5 of the set starting at 100 is
    // stored under gid 105. Tile 6 has no properties and gets no entry.
    const std::string tiles = "  <tile id=\"5\">\n" + Properties({{"ObstacleType", "Rock"}, {"", "x"}}) +
                              "  </tile>\n"
                              "  <tile id=\"6\"/>\n";
    const std::string body = Tileset(100, "../../art/tiles/a.png", tiles) +
                             R"( <tileset firstgid="200" tilewidth="32" tileheight="32"/>)"
                             "\n" +
                             Layer("L", Csv({0}));
    TMXLoader loader;
    OpenCapturing(loader, Map(1, 1, body));
    ASSERT_EQ(loader.GetTileSets().size(), 2u);
    const TileSetData& t = *loader.GetTileSets()[0];
    EXPECT_EQ(t.imagePath, "art/tiles/a.png");
    EXPECT_EQ(t.tileWidth, 32);
    EXPECT_EQ(t.firstGid, 100u);
    EXPECT_EQ(t.endGid, 164u);
    ASSERT_EQ(t.tileProperties.size(), 1u);
    EXPECT_EQ(*t.tileProperties.at(105).Find("ObstacleType"), "Rock");
    EXPECT_EQ(t.tileProperties.at(105).Size(), 1u);
    // Without an image a tileset owns no gids and has no texture.
    const TileSetData& bare = *loader.GetTileSets()[1];
    EXPECT_EQ(bare.columns, 0);
    EXPECT_EQ(bare.endGid, 200u);
    EXPECT_EQ(bare.texture, nullptr);
}

TEST(TMXLoader, GidLookupIsUnsignedAndFallsBackToTheFirstTileset) {
    TMXLoader empty;
    OpenCapturing(empty, Map(1, 1, Layer("L", Csv({5}))));
    EXPECT_EQ(empty.GetTileSetForGid(5), nullptr);

    TMXLoader loader;
    OpenCapturing(loader, Map(1, 1, Tileset(1) + Tileset(65) + Layer("L", Csv({0}))));
    const TileSetData* first = loader.GetTileSets()[0].get();
    const TileSetData* second = loader.GetTileSets()[1].get();
    // The ranges are 1 to 64 and 65 to 128. The lookup does not strip flip flags: 70 belongs to
    // the second set, but with a flag added it lies past both ranges and gives the first. A caller
    // that wants the tile's own set must clear the flags beforehand.
    const std::pair<std::uint32_t, const TileSetData*> cases[] = {
        {1, first},
        {64, first},
        {65, second},
        {128, second},
        {129, first},
        {0, first},                 // outside both: the first
        {0x80000000u | 70, first},  // a horizontal flip puts the id far above every range
        {0x40000000u | 70, first},
        {70, second},
    };
    for (const auto& [gid, expected] : cases) EXPECT_EQ(loader.GetTileSetForGid(gid), expected) << gid;
}

TEST(TMXLoader, Base64DecodesWithAndWithoutPaddingAndSkipsWhitespace) {
    // Four letters carry 24 bits, or three bytes. TWE has 18 bits, which make two bytes with 2
    // bits dropped, and a single T has 6, too few for a byte. Whitespace is passed over, but a =
    // or a foreign sign such as ! ends the decoding, so TWFu!TWFu gives one Man.
    const std::pair<const char*, const char*> cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWE", "Ma"},
        {"TQ", "M"},
        {"T", ""},
        {"", ""},
        {"TWFuTWFu", "ManMan"},
        {"\n   TWFu\n  ", "Man"},
        {"\tTW\r\nFu TWFu", "ManMan"},
        {"TWFu=TWFu", "Man"},
        {"TWFu!TWFu", "Man"},
        {"+/+/", "\xfb\xff\xbf"},
    };
    for (const auto& [text, expected] : cases) {
        const std::vector<std::uint8_t> bytes = Base64Decode(text);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected) << text;
    }
    // Holds a zero byte, which the table above cannot, since its texts end at the first zero. Ten
    // bytes also leave one over after three groups of three.
    const std::vector<std::uint8_t> all = {0, 1, 2, 250, 251, 252, 253, 254, 255, 7};
    EXPECT_EQ(Base64Decode(Base64Encode(all.data(), all.size())), all);
}

TEST(TMXLoader, EveryEncodingGivesTheSameIdsWithFlipFlagsKept) {
    // The top bits are flip flags. In the CSV text 0x80000002 is 2147483650, which does not fit a
    // signed 32-bit integer, so ids have to be read as unsigned.
    const std::vector<std::uint32_t> ids = {1, 0, 3, 0x80000002u, 0x40000000u | 64, 0x20000005u};
    const std::vector<std::uint8_t> raw = IdBytes(ids);
    const std::string deflated = B64(Deflate(raw, false));
    const std::string cases[] = {
        Csv(ids),
        // Tiled writes a comma at each line's end and a line break per row.
        "<data encoding=\"csv\">\n1,0,3,\n2147483650,1073741888,536870917\n</data>",
        Base64Data(B64(raw), ""),
        Base64Data(deflated, "zlib"),
        Base64Data(B64(Deflate(raw, true)), "gzip"),
        // Any indentation and line breaking of the text.
        "<data encoding=\"base64\" compression=\"zlib\">" + deflated + "</data>",
        "<data encoding=\"base64\" compression=\"zlib\">\r\n\t\t" + deflated.substr(0, 5) + "\n " + deflated.substr(5) +
            "\r\n</data>",
    };
    // The last case breaks the text after five letters, inside a group of four, so the decoder has
    // to carry its bits across the line break.
    for (const std::string& data : cases) {
        SCOPED_TRACE(data);
        TMXLoader loader;
        const std::string out = OpenCapturing(loader, Map(3, 2, Tileset(1) + Layer("L", data)));
        ASSERT_EQ(loader.GetLayers().size(), 1u);
        EXPECT_EQ(loader.GetWidth(), 3);
        EXPECT_EQ(loader.GetHeight(), 2);
        EXPECT_EQ(Flat(loader.GetLayers()[0]), ids);
        // Flat would give the same list for rows of two, so one tile is also checked by row: at
        // width 3, index 3 is row 1, column 0.
        EXPECT_EQ(loader.GetLayers()[0].rows[1][0], 0x80000002u);  // row 1 holds the second three
        EXPECT_EQ(loader.GetNotEmptyTileCount(), 5);
        EXPECT_NE(out.find("TMXLoader: layers-1, tilesets-1, not-empty tiles-5\n"), std::string::npos) << out;
    }
}

// The lines as the game writes them: each a fault line, marked.
std::string Marked(const std::string& lines) {
    // Puts the mark before each line and keeps the line breaks, so two lines get two marks. Empty
    // text stays empty, and a case without a message then expects no fault line.
    std::string marked;
    size_t start = 0;
    while (start < lines.size()) {
        const size_t end = lines.find('\n', start);
        const size_t next = end == std::string::npos ? lines.size() : end + 1;
        marked += Core::kFaultMark + lines.substr(start, next - start);
        start = next;
    }
    return marked;
}

// The loader's fault: the last line of what it said about the map, without the line break.
std::string LastLine(const std::string& message) {
    if (message.empty()) return "";
    // The final break is dropped first, or rfind would stop at it and the last line would come out
    // empty. Of the two-line zlib message this leaves the line that names the layer.
    const std::string lines = message.substr(0, message.size() - 1);
    const size_t end = lines.rfind('\n');
    return end == std::string::npos ? lines : lines.substr(end + 1);
}

TEST(TMXLoader, BrokenDataLeavesZerosAndSaysWhy) {
    const std::vector<std::uint32_t> ids = {1, 2, 3, 4};
    const std::vector<std::uint8_t> stream = Deflate(IdBytes(ids), false);
    std::vector<std::uint8_t> corrupt = stream;
    // A zlib stream opens with two header bytes, so byte 4 lies in the compressed data behind
    // them.
    corrupt[4] ^= 0x55;
    std::vector<std::uint8_t> trailing = stream;
    trailing.push_back(0);
    // The last four bytes of the stream are its checksum, so cutting six also takes away the end
    // of the data itself.
    const std::vector<std::uint8_t> cut(stream.begin(), stream.end() - 6);
    // zlib's message, then the layer and the map it was read for.
    const std::string incorrect =
        "Incorrect zlib compressed data! \nTMXLoader: layer L in MAP cannot be decompressed\n";
    // What survives depends on the encoding. A short CSV list or a short but intact zlib stream
    // keeps the ids it holds, while plain base64 must match the map size exactly: 3 or 5 ids for 4
    // tiles leave the whole layer zero.
    const struct {
        std::string data;
        std::string message;
        std::vector<std::uint32_t> ids;
    } cases[] = {
        {Base64Data(B64(corrupt), "zlib"), incorrect, {0, 0, 0, 0}},
        {Base64Data(B64(trailing), "zlib"), incorrect, {0, 0, 0, 0}},
        // Input that ends before the end of the stream is corrupt.
        {Base64Data(B64(cut), "zlib"), incorrect, {0, 0, 0, 0}},
        {Base64Data("", "zlib"), incorrect, {0, 0, 0, 0}},
        // A stream shorter than the map: what it holds is kept, the rest stays empty.
        {Zlib({1, 2}), "TMXLoader: layer L in MAP holds 2 of 4 tiles\n", {1, 2, 0, 0}},
        {Csv({7, 8, 9}), "TMXLoader: layer L in MAP holds 3 of 4 tiles\n", {7, 8, 9, 0}},
        {Base64Data(B64(IdBytes({1, 2, 3})), ""), "TMXLoader: layer L in MAP holds 3 of 4 tiles\n", {0, 0, 0, 0}},
        {Base64Data(B64(IdBytes({1, 2, 3, 4, 5})), ""), "TMXLoader: layer L in MAP holds 5 of 4 tiles\n", {0, 0, 0, 0}},
        {Base64Data(B64(stream), "zstd"),
         "TMXLoader: layer L in MAP uses unsupported compression zstd\n",
         {0, 0, 0, 0}},
        {"<data><tile gid=\"1\"/></data>", "TMXLoader: layer L in MAP uses unsupported encoding xml\n", {0, 0, 0, 0}},
        {"<data encoding=\"hex\">01</data>", "TMXLoader: layer L in MAP uses unsupported encoding hex\n", {0, 0, 0, 0}},
        // No data element at all: an empty layer, without a message.
        {"", "", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        TMXLoader loader;
        const std::string path = WriteMap("map.tmx", Map(2, 2, Tileset(1) + Layer("L", c.data)));
        testing::internal::CaptureStdout();
        // A damaged layer does not fail the map: Open still succeeds, and only the printed lines
        // and GetFault tell of the damage.
        EXPECT_TRUE(loader.Open(path));
        const std::string out = testing::internal::GetCapturedStdout();
        std::string message = c.message;
        // The path is known only once the map is written, so MAP is filled in here, before Marked
        // and LastLine use the text.
        if (const size_t p = message.find("MAP"); p != std::string::npos) message.replace(p, 3, path);
        int nonZero = 0;
        for (std::uint32_t id : c.ids) nonZero += id != 0;
        // The whole output is compared, so a stray message fails the case. The tile count comes
        // from the expected ids: 1, 2, 0, 0 gives 2.
        EXPECT_EQ(out, Marked(message) + "TMXLoader: layers-1, tilesets-1, not-empty tiles-" + std::to_string(nonZero) +
                           "\n");
        // The damage is kept as the map's fault, naming the file.
        EXPECT_EQ(loader.GetFault(), LastLine(message));
        ASSERT_EQ(loader.GetLayers().size(), 1u);
        EXPECT_EQ(Flat(loader.GetLayers()[0]), c.ids);
    }
}

// The map has two tiles, so 5 and 6 are kept and the other three ids are passed over without a
// fault. Plain base64 with too many ids is treated otherwise: it is reported and gives zeros.
TEST(TMXLoader, DataLongerThanTheMapStopsAtTheMapSize) {
    TMXLoader loader;
    const std::string out = OpenCapturing(loader, Map(2, 1, Tileset(1) + Layer("L", Zlib({5, 6, 7, 8, 9}))) + "");
    EXPECT_EQ(out, "TMXLoader: layers-1, tilesets-1, not-empty tiles-2\n");
    EXPECT_EQ(Flat(loader.GetLayers()[0]), (std::vector<std::uint32_t>{5, 6}));
}

TEST(TMXLoader, UnreadableAndImpossibleMapsAreRefusedEmpty) {
    // A side of 4097 is refused however few tiles the map has, and so is a negative height. The
    // sum over the layers counts as well: 4000 by 4000 in two layers makes 32000000 tiles and is
    // refused, while a single such layer passes at the end of this test.
    const struct {
        std::string text;
        std::string message;  // MAP stands for the path
    } cases[] = {
        {"<map width=\"2\"", "expected >\nCould not read MAP\n"},
        {Map(4097, 1, Tileset(1) + Layer("L", Csv({1}))),
         "TMXLoader: map MAP of 4097x1 tiles in 1 layers is refused\n"},
        {Map(1, -3, Tileset(1) + Layer("L", Csv({1}))), "TMXLoader: map MAP of 1x-3 tiles in 1 layers is refused\n"},
        {Map(4000, 4000, Tileset(1) + Layer("L", "") + Layer("M", "")),
         "TMXLoader: map MAP of 4000x4000 tiles in 2 layers is refused\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TMXLoader loader;
        const std::string path = WriteMap("map.tmx", c.text);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(loader.Open(path));
        std::string message = c.message;
        if (const size_t p = message.find("MAP"); p != std::string::npos) message.replace(p, 3, path);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), Marked(message));
        // rfind from position 0 tests only how the fault begins, so more text may follow the
        // expected line.
        EXPECT_EQ(loader.GetFault().rfind(LastLine(message), 0), 0u) << loader.GetFault();
        EXPECT_EQ(loader.GetWidth(), 0);
        EXPECT_TRUE(loader.GetLayers().empty());
        EXPECT_TRUE(loader.GetTileSets().empty());
    }
    // A missing file and a folder are not read.
    for (const std::string& path : {ScratchDir() + "/none.tmx", ScratchDir()}) {
        TMXLoader loader;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(loader.Open(path));
        // The mark is written out here instead of taken from Core::kFaultMark, so a change of its
        // text shows up in this check, while Marked would follow it.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "[fault] Failed to open TMX(Tiled map) file <" + path + ">\n");
        EXPECT_EQ(loader.GetFault(), "Failed to open TMX(Tiled map) file <" + path + ">");
    }
    // A map of 4000 by 4000 in one layer is large but allowed.
    TMXLoader big;
    EXPECT_EQ(OpenCapturing(big, Map(4000, 4000, Tileset(1) + Layer("L", Zlib({3})))),
              "[fault] TMXLoader: layer L in " + ScratchDir() +
                  "/map.tmx holds 1 of 16000000 tiles\n"
                  "TMXLoader: layers-1, tilesets-1, not-empty tiles-1\n");
}

TEST(TMXLoader, ExternalTilesetsAndImagesOutsideTheGameAreSkipped) {
    // An image path may begin with ../ steps, as the last set shows, but an absolute path and one
    // that climbs with backslashes are refused.
    const std::string body = R"( <tileset firstgid="1" source="../tiles.tsx"/>)"
                             "\n" +
                             Tileset(9, "/etc/a.png") + Tileset(20, "..\\..\\x.png") + Tileset(40, "../../art/ok.png") +
                             Layer("L", Csv({0}));
    TMXLoader loader;
    const std::string out = OpenCapturing(loader, Map(1, 1, body));
    const std::string path = ScratchDir() + "/map.tmx";
    EXPECT_NE(out.find("TMXLoader: external tileset ../tiles.tsx in " + path + " is skipped\n"), std::string::npos);
    EXPECT_NE(out.find("TMXLoader: tileset image /etc/a.png in " + path + " lies outside the game folder\n"),
              std::string::npos);
    EXPECT_NE(out.find("TMXLoader: tileset image ..\\..\\x.png in " + path + " lies outside the game folder\n"),
              std::string::npos);
    // Four sets go in and only the external one is left out. The two with refused images stay in
    // the list without a texture, so index 0 is the set that starts at 9.
    ASSERT_EQ(loader.GetTileSets().size(), 3u);
    EXPECT_EQ(loader.GetTileSets()[0]->texture, nullptr);
    EXPECT_EQ(loader.GetTileSets()[1]->texture, nullptr);
    EXPECT_NE(loader.GetTileSets()[2]->texture, nullptr);  // registered (the file is missing)
    EXPECT_EQ(loader.GetTileSets()[0]->firstGid, 9u);
}

TEST(TMXLoader, InflateStopsAtTheExpectedSize) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const bool gzip : {false, true}) {
        const std::vector<std::uint8_t> stream = Deflate(bytes, gzip);
        // 99 is not an expected count, so a call that leaves produced untouched is noticed. The
        // same call reads zlib and gzip streams without being told which it gets.
        size_t produced = 99;
        auto part = Decompress::Inflate(stream, 3, &produced);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(produced, 3u);
        EXPECT_EQ(std::vector<std::uint8_t>(part.get(), part.get() + 3), (std::vector<std::uint8_t>{1, 2, 3}));
        // Asking for more than the stream holds is no error: the buffer has the full 12 bytes,
        // produced tells that 8 are real, and the last four are zero.
        auto longer = Decompress::Inflate(stream, 12, &produced);
        ASSERT_NE(longer, nullptr);
        EXPECT_EQ(produced, 8u);
        EXPECT_EQ(std::vector<std::uint8_t>(longer.get(), longer.get() + 12),
                  (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}));
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(Decompress::Inflate({1, 2, 3}, 8), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[fault] Incorrect zlib compressed data! \n");
}

// Z_BUF_ERROR has no text of its own and gets the general one, while a missing dictionary is
// reported like corrupt data. The blank before each line break is part of the message and is
// compared too.
TEST(TMXLoader, ZlibMessagesFollowTheResultCode) {
    const std::pair<int, const char*> cases[] = {
        {Z_NEED_DICT, "Incorrect zlib compressed data! \n"},
        {Z_DATA_ERROR, "Incorrect zlib compressed data! \n"},
        {Z_VERSION_ERROR, "Incompatible zlib version! \n"},
        {Z_MEM_ERROR, "Out of memory while (de)compressing data! \n"},
        {Z_BUF_ERROR, "Unknown error while (de)compressing data! \n"},
    };
    for (const auto& [code, message] : cases) {
        testing::internal::CaptureStdout();
        PrintZlibError(code);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), Core::kFaultMark + std::string(message));
    }
}

}  // namespace
