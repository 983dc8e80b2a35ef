// The map stager: CSV layer data becomes base64 of zlib-compressed ids, laid out as the
// editor lays it out, and a source whose layer does not fill its map stops the build.

#include <gtest/gtest.h>

#include <string>

#include "ToolTestSupport.h"
#include "media/TMXLoader.h"

namespace {

using tooltest::ReadAll;
using tooltest::RunTool;
using tooltest::Scratch;
using tooltest::WriteText;

// Builds a map of 3 by 2 cells, so each layer needs six ids. Only the first layer's CSV varies;
// the second holds a single tile, 7 in its last cell. The first layer's data goes in unchecked,
// which lets a test pass too few, too many or malformed ids.
std::string Source(const std::string& firstLayerData) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.8\" orientation=\"orthogonal\" width=\"3\" height=\"2\" tilewidth=\"8\" "
           "tileheight=\"8\">\n"
           " <properties>\n  <property name=\"Timer\" value=\"1:00\"/>\n </properties>\n"
           " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\">\n"
           "  <image source=\"../../art/t.png\" width=\"64\" height=\"8\"/>\n </tileset>\n"
           " <layer id=\"1\" name=\"Main-0\" width=\"3\" height=\"2\">\n"
           "  <data encoding=\"csv\">\n" +
           firstLayerData +
           "\n</data>\n </layer>\n"
           " <layer id=\"2\" name=\"Other\" width=\"3\" height=\"2\">\n"
           "  <data encoding=\"csv\">\n0,0,0,\n0,0,7\n</data>\n </layer>\n"
           "</map>\n";
}

TEST(TmxStage, CsvLayersBecomeCompressedBase64LaidOutAsTheEditorDoes) {
    Scratch scratch;
    // 2147483654 is 0x80000006: tile 6 with the top bit set, the horizontal flip flag. It needs
    // all 32 bits, so an id squeezed through a signed int would show up here.
    const std::string source = Source("1,2,3,\n4,5,2147483654");
    WriteText(scratch.Path("src.tmx"), source);
    const auto r = RunTool(STONEROW_TMXSTAGE, {scratch.Path("src.tmx"), scratch.Path("out.tmx")}, scratch);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const std::string staged = ReadAll(scratch.Path("out.tmx"));

    // Everything outside the data elements is copied as it was.
    const std::string head = source.substr(0, source.find("<data"));
    EXPECT_EQ(staged.substr(0, head.size()), head);
    // The word stands only in the two encoding attributes of the source, so its absence means both
    // layers were converted.
    EXPECT_EQ(staged.find("csv"), std::string::npos);
    const std::string open = "<data encoding=\"base64\" compression=\"zlib\">\n   ";
    const size_t at = staged.find(open);
    ASSERT_NE(at, std::string::npos);
    // Searching from the first data element finds the first layer's end. The closing tag is now
    // indented by two spaces, while the source has it at the start of its line.
    const size_t end = staged.find("\n  </data>\n </layer>", at);
    ASSERT_NE(end, std::string::npos);
    const std::string text = staged.substr(at + open.size(), end - at - open.size());
    // Neither a space nor a line break is in this set, so the ids must form one unbroken line.
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_TRUE(staged.ends_with("\n  </data>\n </layer>\n</map>\n"));

    TMXLoader loader;
    // The capture has to begin before Open, which prints the summary checked below.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loader.Open(scratch.Path("out.tmx")));
    const std::string out = testing::internal::GetCapturedStdout();
    // Six filled cells in the first layer and one in the second make 7; zeros are not counted.
    EXPECT_NE(out.find("TMXLoader: layers-2, tilesets-1, not-empty tiles-7\n"), std::string::npos) << out;
    ASSERT_EQ(loader.GetLayers().size(), 2u);
    EXPECT_EQ(loader.GetLayers()[0].rows, (std::vector<std::vector<std::uint32_t>>{{1, 2, 3}, {4, 5, 0x80000006u}}));
    EXPECT_EQ(loader.GetLayers()[1].rows[1][2], 7u);
}

TEST(TmxStage, ALayerThatDoesNotFillItsMapStopsTheBuild) {
    // One id short, one too many, a letter, and 4294967296, which is 2^32 and so one more than 32
    // bits can hold.
    const std::pair<const char*, const char*> cases[] = {
        {"1,2,3,\n4,5", "layer Main-0 holds 5 ids, not 6"},
        {"1,2,3,\n4,5,6,7", "layer Main-0 holds 7 ids, not 6"},
        {"1,2,x,\n4,5,6", "layer Main-0 holds something that is not a tile id"},
        {"1,2,3,\n4,5,4294967296", "layer Main-0 holds something that is not a tile id"},
    };
    for (const auto& [data, message] : cases) {
        SCOPED_TRACE(data);
        Scratch scratch;
        WriteText(scratch.Path("src.tmx"), Source(data));
        const auto r = RunTool(STONEROW_TMXSTAGE, {scratch.Path("src.tmx"), scratch.Path("out.tmx")}, scratch);
        EXPECT_EQ(r.exitCode, 1);
        // Comparing the whole text, not searching in it, also proves that nothing else was written
        // to the error output.
        EXPECT_EQ(r.errors, "tmxstage: " + scratch.Path("src.tmx") + ": " + message + "\n");
    }
}

}  // namespace
