// The layer-object factory and the child loader with "include" files.

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "UiTestSupport.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "ui/ControlFactory.h"

namespace {

using uitest::ChildNames;
using uitest::Xml;

// Checks how layer XML becomes a tree of controls: which creator an element name selects, how
// nested children and include files are loaded, and what is printed for elements that cannot be
// built. The fixture fills the shared creator map afresh for each test and works from the test
// data folder, then clears the map and the layer registry and restores the folder. Most tests hand
// an XML string to Build and compare the returned tree with the captured text, while two load a
// whole layer file and fetch the layer by name. The counter below is shared by the tests and reset
// in SetUp, so its value covers one test.
int g_built = 0;

// Counts constructions, so a test can tell whether children were built at all.
class Counted : public Core::CControl {
public:
    Counted(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) { ++g_built; }
};

class OwnStep : public Core::CControl {
public:
    OwnStep(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) {}
    // A constructor cannot yet hand out a shared_ptr to its own object, so the creator passes one
    // in afterwards. The flag becomes true only if that pointer is this very object and the
    // element came along with it.
    void InitFromXml(const std::shared_ptr<OwnStep>& self, Core::XmlNode* xml) {
        stepRan = (self.get() == this && xml != nullptr);
    }
    bool stepRan = false;
};

class Factory : public ::testing::Test {
protected:
    void SetUp() override {
        // The map outlives a single test, so creators left by another one, such as "Own" or
        // "Bare", must go before the standard set is registered.
        Core::ControlFactoryMap().clear();
        Core::RegisterControlFactories();
        Core::RegisterControlFactory("Counted", &Core::CreateWithChildren<Counted>);
        g_built = 0;
        // Include paths are relative to the working directory.
        oldDir_ = std::filesystem::current_path();
        std::filesystem::current_path(STONEROW_TEST_DATA);
    }
    void TearDown() override {
        // The working directory belongs to the whole process; left changed, it would alter
        // relative paths in tests that run later.
        std::filesystem::current_path(oldDir_);
        Core::ControlFactoryMap().clear();
        // Loaded layers stay reachable by name through GetLayer until the registry is cleared, so
        // a later test could otherwise find "shop" or "damaged".
        Core::ClearLayerRegistry();
    }

    // Builds the element with the factory, capturing what it prints.
    std::shared_ptr<Core::CControl> Build(const std::string& text) {
        Xml xml(text);
        // GoogleTest allows one stdout capture at a time, so a test must end its own capture
        // before it calls Build.
        testing::internal::CaptureStdout();
        // The tag name is the key into the creator map: <Counted name="a"/> is built by the
        // creator registered as "Counted".
        auto control = Core::CreateControl(xml.root()->name(), xml.root());
        output = testing::internal::GetCapturedStdout();
        return control;
    }

    // Each Build overwrites this, so a test has to check it before building the next element.
    std::string output;
    std::filesystem::path oldDir_;
};

TEST_F(Factory, LayerFileWithNestedObjectsAndAnIncludeBuildsTheTree) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Core::LoadLayers("layers/nested_layers.xml"));
    const std::string out = testing::internal::GetCapturedStdout();
    // The whole text is compared, so a single further message from any element of the file would
    // fail the test.
    EXPECT_EQ(out, "Can't create Mystery\n");

    auto shop = Core::GetLayer("shop");
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->GetGroup(), "shop_group");
    EXPECT_EQ(shop->GetRenderOrder(), 3);
    EXPECT_EQ(ChildNames(shop), (std::vector<std::string>{"panel", "footer"}));

    auto panel = shop->GetControl("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetType(), "EmptyNode");
    EXPECT_EQ(panel->GetPosition(), glm::vec2(100, 50));
    EXPECT_FLOAT_EQ(panel->GetZOrder(), 2.0f);
    // Inline children first, then the included ones.
    EXPECT_EQ(ChildNames(panel), (std::vector<std::string>{"title", "body", "fromInclude"}));
    EXPECT_EQ(ChildNames(panel->GetControl("body")), std::vector<std::string>{"row"});
    // Two levels below the panel, attributes are still read from the element itself, not only the
    // names.
    EXPECT_FLOAT_EQ(panel->GetControl("body")->GetControl("row")->GetOpacity(), 0.5f);
    EXPECT_EQ(ChildNames(panel->GetControl("fromInclude")), std::vector<std::string>{"leaf"});
}

// While a layer file is being read, a message ends with the enclosing element or layer and the
// file name. The nameless element is reported in "panel", the text box in "damaged", which is the
// layer itself.
TEST_F(Factory, MistakesOfALayerFileNameTheFileAndTheElement) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Core::LoadLayers("layers/malformed_layers.xml"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "No attribute \"name\": <EmptyNode> in \"panel\" of layers/malformed_layers.xml\n"
              "TextBox entry: no font \"no_such_font\": <TextBox name=\"entry\"> in \"damaged\" of "
              "layers/malformed_layers.xml\n");
    auto layer = Core::GetLayer("damaged");
    ASSERT_NE(layer, nullptr);
    // A missing font is reported but the "entry" control stays in the tree, unlike an element
    // without a name, which is dropped. "after" shows that loading goes on past both mistakes.
    EXPECT_EQ(ChildNames(layer), (std::vector<std::string>{"panel", "entry", "after"}));
    // Once the file is read, it is no longer named.
    Build(R"(<Counted/>)");
    EXPECT_EQ(output, "No attribute \"name\": <Counted>\n");
}

TEST_F(Factory, UnknownTypesAreReportedAndSiblingsStillBuilt) {
    auto parent = Build(R"(<EmptyNode name="p"><Objects>)"
                        R"(<Counted name="a"/><emptynode name="lower"/><Counted name="b"/>)"
                        R"(</Objects></EmptyNode>)");
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(output, "Can't create emptynode\n");  // names are case-sensitive
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"a", "b"}));
    // Both constructions happened, so the unknown element between them did not end the loop over
    // the siblings.
    EXPECT_EQ(g_built, 2);
}

TEST_F(Factory, ElementWithoutNameBuildsNothingBelowIt) {
    auto control = Build(R"(<EmptyNode><Objects><Counted name="child"/></Objects></EmptyNode>)");
    EXPECT_EQ(control, nullptr);
    EXPECT_EQ(output, "No attribute \"name\": <EmptyNode>\n");
    // Zero constructions show that the name is checked before the children are loaded; a child
    // built and then thrown away would have counted as one.
    EXPECT_EQ(g_built, 0);

    auto unnamed = Build(R"(<EmptyNode name=""/>)");  // an empty name is a name
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->GetName(), "");
}

TEST_F(Factory, SecondStepsFollowTheRegisteredCreator) {
    // The creator decides what follows construction: CreateWithInitFromXml calls the type's own
    // InitFromXml, CreateWithoutSecondStep does nothing more, and CreateWithChildren loads the
    // elements under "Objects".
    Core::RegisterControlFactory("Own", &Core::CreateWithInitFromXml<OwnStep>);
    Core::RegisterControlFactory("Bare", &Core::CreateWithoutSecondStep<Core::CControl>);

    auto own = Build(R"(<Own name="o"><Objects><Counted name="c"/></Objects></Own>)");
    ASSERT_NE(std::dynamic_pointer_cast<OwnStep>(own), nullptr);
    EXPECT_TRUE(std::static_pointer_cast<OwnStep>(own)->stepRan);
    EXPECT_TRUE(own->GetChildren().empty());  // its own step does not load children

    auto bare = Build(R"(<Bare name="b"><Objects><Counted name="c"/></Objects></Bare>)");
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->GetChildren().empty());
    // The counter is not reset between the two builds, so this covers the "Own" element as well as
    // the "Bare" one.
    EXPECT_EQ(g_built, 0);

    // A name registered again keeps the last creator.
    Core::RegisterControlFactory("Own", &Core::CreateWithChildren<Counted>);
    auto again = Build(R"(<Own name="o"><Objects><Counted name="c"/></Objects></Own>)");
    EXPECT_EQ(std::dynamic_pointer_cast<OwnStep>(again), nullptr);
    EXPECT_EQ(ChildNames(again), std::vector<std::string>{"c"});
}

// One include attempt. The output is compared exactly, except for a parse error, where its
// beginning merely selects the looser check in the loop.
struct IncludeCase {
    std::string include;
    std::vector<std::string> children;  // of the element that names the include
    std::string output;
};

TEST_F(Factory, IncludesThatCannotBeBuiltLeaveTheInlineChildren) {
    const IncludeCase cases[] = {
        {"layers/missing.xml", {"inline"}, "[fault] cannot open file layers/missing.xml\n"},
        {"layers/broken_include.xml", {"inline"}, "[fault] Error parsing xml : expected element name or '/' \n"},
        {"layers/included_objects.xml", {"inline", "fromInclude"}, ""},
        // Includes resolve inside the game folder (here the test data folder): an existing
        // file reached through ".." above it or by an absolute path is refused.
        {"../data/layers/included_objects.xml",
         {"inline"},
         "[fault] Refused path ../data/layers/included_objects.xml in a layer file : outside the game folder\n"},
        {std::string(STONEROW_TEST_DATA) + "/layers/included_objects.xml",
         {"inline"},
         "[fault] Refused path " + std::string(STONEROW_TEST_DATA) +
             "/layers/included_objects.xml in a layer file : outside the game folder\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.include);
        // Each element has an inline child beside the include, so "inline" must come first in
        // every expected list, whether or not the include succeeds.
        auto control = Build(std::string(R"(<EmptyNode name="p"><Objects include=")") + c.include +
                             R"("><EmptyNode name="inline"/></Objects></EmptyNode>)");
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ChildNames(control), c.children);
        // Calling rfind with position 0 can match only at the start, so this is a "starts with"
        // test. For a parse error the parser's own wording is left out of the comparison; the
        // prefix and a following line that names the file are enough.
        if (c.output.rfind("[fault] Error parsing xml", 0) == 0) {
            EXPECT_EQ(output.rfind("[fault] Error parsing xml : ", 0), 0u) << output;
            EXPECT_NE(output.find("\n[fault] Could not read " + std::string(c.include) + "\n"), std::string::npos)
                << output;
        } else
            EXPECT_EQ(output, c.output);
    }
}

TEST_F(Factory, IncludeThatWouldIncludeItselfIsRefused) {
    auto direct = Build(R"(<EmptyNode name="root"><Objects include="layers/self_include.xml"/></EmptyNode>)");
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(output, "Include refused, it includes itself : layers/self_include.xml \n");
    // The first include is carried out and gives "loop"; only the repeated one inside it is
    // refused, and "inner" is still built.
    EXPECT_EQ(ChildNames(direct), std::vector<std::string>{"loop"});
    EXPECT_EQ(ChildNames(direct->GetControl("loop")), std::vector<std::string>{"inner"});

    auto indirect = Build(R"(<EmptyNode name="root"><Objects include="layers/ping_include.xml"/></EmptyNode>)");
    ASSERT_NE(indirect, nullptr);
    // The refused file is ping, not pong: it is still being read two levels up. Comparing an
    // include only with the file that names it would miss this loop, so the whole chain of open
    // includes counts.
    EXPECT_EQ(output, "Include refused, it includes itself : layers/ping_include.xml \n");
    auto ping = indirect->GetControl("ping");
    ASSERT_NE(ping, nullptr);
    auto pong = ping->GetControl("pong");
    ASSERT_NE(pong, nullptr);
    EXPECT_TRUE(pong->GetChildren().empty());

    // The same file may be included again once the first include is done.
    auto twice = Build(R"(<EmptyNode name="root"><Objects>)"
                       R"(<EmptyNode name="a"><Objects include="layers/included_objects.xml"/></EmptyNode>)"
                       R"(<EmptyNode name="b"><Objects include="layers/included_objects.xml"/></EmptyNode>)"
                       R"(</Objects></EmptyNode>)");
    EXPECT_EQ(output, "");
    EXPECT_EQ(ChildNames(twice->GetControl("b")), std::vector<std::string>{"fromInclude"});
}

}  // namespace
