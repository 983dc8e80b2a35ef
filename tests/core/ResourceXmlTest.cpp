// The list readers' XML helpers: nesting check before parsing, numbers, element printing.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidxml.hpp>

#include "FaultWatch.h"
#include "TempFolder.h"
#include "core/Atlas.h"
#include "core/LayerList.h"
#include "core/ResourceXml.h"

namespace {

// Puts inner inside depth pairs of <a>, each with an attribute so that there is a quoted value to
// scan at every level. Nested(2, "<b/>") gives <a x="1"><a x="1"><b/></a></a>.
std::string Nested(int depth, const std::string& inner = "") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<a x=\"1\">";
    s += inner;
    for (int i = 0; i < depth; ++i) s += "</a>";
    return s;
}

// Both sides of the limit are pinned: exactly kMaxXmlDepth open elements pass and one more fails.
// At the full depth <b/> still passes, but <b></b> fails, because its start tag opens level limit
// + 1 before the end tag closes it.
TEST(ResourceXml, NestingLimit) {
    const int limit = Core::kMaxXmlDepth;
    const struct {
        std::string text;
        bool within;
    } cases[] = {
        {Nested(limit), true},
        {Nested(limit + 1), false},
        {Nested(limit - 1, "<b/>"), true},  // a self-closing element adds no level it keeps
        {Nested(limit, "<b/>"), true},
        {Nested(limit, "<b></b>"), false},
        // Markup inside quoted values, comments and CDATA does not count.
        {Nested(limit, "<b v='<c>' w=\"/>\"/>"), true},
        {Nested(limit, "<!-- <c><d> -->"), true},
        {Nested(limit, "<![CDATA[<c><d>]]>"), true},
        // Siblings do not add up.
        {"<r>" + std::string(2000, ' ') +
             [] {
                 std::string s;
                 // Each pair closes before the next one opens, so the depth returns to 1 inside
                 // <r> and peaks at 2.
                 for (int i = 0; i < 2000; ++i) s += "<a></a>";
                 return s;
             }() +
             "</r>",
         true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Core::XmlDepthWithinLimit(cases[i].text.c_str()), cases[i].within) << "case " << i;
}

// The depth has to be checked before parsing, since rapidxml calls itself for each nested element
// and 200000 levels could use up the stack.
TEST(ResourceXml, DeeplyNestedListFilesAreRefusedNotParsed) {
    const ExpectFault expectedFault({"elements nested too deeply", "Could not read"});
    const TestPaths::TempFolder folder("resxml");
    const std::string dir = folder.String();
    const std::string path = dir + "/deep.xml";
    {
        const std::string deep = "<Layers>" + Nested(200000) + "</Layers>";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(deep.data(), 1, deep.size(), f);
        // Closing writes out what stdio still buffers, so both readers below see the whole text.
        std::fclose(f);
    }
    // One capture spans both readers, so the comparison also fixes the order of their messages.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Core::LoadLayers(path));
    load_atlas(path);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[fault] elements nested too deeply\n[fault] Could not read " + path + "\nParsing atlas : " + path +
                       " \n[fault] Error parsing xml : elements nested too deeply \n");
    EXPECT_FALSE(Core::IsAtlasLoaded(path));
    // The file goes first because rmdir only removes an empty folder.
    std::remove(path.c_str());
    ::rmdir(dir.c_str());
}

TEST(ResourceXml, LeadingIntegersAndPrinting) {
    const struct {
        const char* text;
        int value;
    } numbers[] = {{"42", 42},
                   {"  -7px", -7},
                   {"+3", 3},
                   {"3.9", 3},
                   {"", 0},
                   {"abc", 0},
                   {"99999999999", 2147483647},
                   {"-99999999999", -2147483647 - 1}};
    for (const auto& n : numbers) EXPECT_EQ(Core::ParseLeadingInt(n.text), n.value) << n.text;

    // Parsing decodes the entities and printing must encode them again: id is a&b in memory and
    // a&amp;b in the output.
    std::string text = "<texture id=\"a&amp;b\" path=\"q&quot;\"><inner>t&lt;</inner><e/></texture>";
    // rapidxml needs writable, zero-ended text and its nodes point into it, so the buffer is a
    // copy declared before doc and outlives it.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<> doc;
    Core::ParseXml(doc, buffer.data());
    EXPECT_EQ(Core::XmlToString(doc.first_node()), text);
    EXPECT_EQ(Core::XmlAttr(doc.first_node(), "id"), "a&b");
    EXPECT_EQ(Core::XmlAttr(doc.first_node(), "none"), "");
    EXPECT_FALSE(Core::XmlHasAttr(doc.first_node(), "ID"));
}

}  // namespace
