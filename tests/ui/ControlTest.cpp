// The control base: common XML attributes, the walks and the four base commands.

#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"

namespace {

using uitest::ChildNames;
using uitest::Recorder;
using uitest::Xml;

// Checks the control base: how common XML attributes are read, how mouse input and updates travel
// from a control to its children, and how messages and name lookups behave. The first test runs a
// table in which each row pairs an element with the values expected of the control made from it.
// The others build small trees by hand with attach_node, often with Recorder children that count
// the calls reaching them and take a press or not according to their handles flag. Attachment
// order matters there, because presses start at the last child while lookups start at the first.
struct AttributeCase {
    const char* xml;
    glm::vec2 position;
    glm::vec2 scale;
    float opacity;
    float rotation;
    float zOrder;
    Core::HTT htt;
};

TEST(ControlTest, ReadsTheCommonAttributes) {
    // Positions are cut to whole numbers (12.7 gives 12, 7.9 gives 7), scales are not. A missing
    // axis keeps its default, 0 for position and 1 for scale. Numbers are read as far as they go:
    // " 0.25x" gives 0.25, but "abc" gives 0, not the default opacity of 1. Hit test names are
    // case-sensitive, so "texture" counts as None.
    const AttributeCase cases[] = {
        {R"(<Sprite name="a"/>)", {0, 0}, {1, 1}, 1.0f, 0.0f, 0.0f, Core::HTT::None},
        {R"(<Sprite name="a"><position x="12.7"/></Sprite>)", {12, 0}, {1, 1}, 1.0f, 0.0f, 0.0f, Core::HTT::None},
        {R"(<Sprite name="a"><position x=" 40" y="7.9"/><scale y="2"/></Sprite>)",
         {40, 7},
         {1, 2},
         1,
         0,
         0,
         Core::HTT::None},
        {R"(<Sprite name="a" htt="texture" opacity="abc" rotation="45.5" zOrder="3.5"/>)",
         {0, 0},
         {1, 1},
         0.0f,
         45.5f,
         3.5f,
         Core::HTT::None},
        {R"(<Sprite name="a" htt="Texture" opacity=" 0.25x"><scale x="0.5"/></Sprite>)",
         {0, 0},
         {0.5f, 1},
         0.25f,
         0,
         0,
         Core::HTT::Texture},
        {R"(<Sprite name="a" htt="Geometry"/>)", {0, 0}, {1, 1}, 1.0f, 0.0f, 0.0f, Core::HTT::Geometry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        Xml xml(c.xml);
        auto control = std::make_shared<Core::CControl>("a", xml.root());
        // The type comes from the tag, not from the C++ class, which is a plain CControl here.
        EXPECT_EQ(control->GetType(), "Sprite");
        EXPECT_EQ(control->GetName(), "a");
        EXPECT_EQ(control->GetPosition(), c.position);
        EXPECT_EQ(control->GetScale(), c.scale);
        EXPECT_FLOAT_EQ(control->GetOpacity(), c.opacity);
        EXPECT_FLOAT_EQ(control->GetRotation(), c.rotation);
        EXPECT_FLOAT_EQ(control->GetZOrder(), c.zOrder);
        ASSERT_NE(control->GetGeometry(), nullptr);
        EXPECT_EQ(control->GetGeometry()->GetHitTestType(), c.htt);
        EXPECT_TRUE(control->IsVisible());
        EXPECT_TRUE(control->GetEnable());
    }
}

TEST(ControlTest, PressesGoToTheLastChildFirstAndStopAtTheFirstTaker) {
    auto parent = std::make_shared<Core::CControl>("parent");
    auto a = std::make_shared<Recorder>("a", true);
    auto b = std::make_shared<Recorder>("b", true);
    parent->attach_node(a);
    parent->attach_node(b);
    EXPECT_TRUE(parent->MouseDown({1, 1}, 1));
    EXPECT_TRUE(parent->MouseMove({1, 1}));
    EXPECT_EQ(b->downs, 1);
    EXPECT_EQ(a->downs, 0);
    EXPECT_EQ(a->moves, 0);

    b->handles = false;
    EXPECT_TRUE(parent->MouseDown({1, 1}, 1));
    // The count is 1 because the earlier press stopped at b; this one reached a only after b
    // declined it.
    EXPECT_EQ(a->downs, 1);
    a->handles = false;
    EXPECT_FALSE(parent->MouseDown({1, 1}, 1));

    parent->MouseUp({1, 1}, 1);
    // A release is not a question of who takes it: two are expected in total, one for each child,
    // although both now decline presses.
    EXPECT_EQ(a->ups + b->ups, 2);
}

TEST(ControlTest, DisabledPanelPassesNoMouseInputButKeepsUpdating) {
    auto panel = std::make_shared<Core::CControl>("panel");
    auto button = std::make_shared<Recorder>("button", true);
    panel->attach_node(button);
    panel->SetEnable(false);
    EXPECT_FALSE(panel->MouseDown({0, 0}, 1));
    EXPECT_FALSE(panel->MouseMove({0, 0}));
    panel->MouseUp({0, 0}, 1);
    panel->Update(0.1f);
    // The counters only grow, so a sum of zero means that none of the three calls arrived. The
    // button itself is enabled; the disabled panel above it stops them.
    EXPECT_EQ(button->downs + button->moves + button->ups, 0);
    EXPECT_EQ(button->updates, 1);
}

TEST(ControlTest, PlainNodeCutsItsControlsOffFromTheWalks) {
    auto panel = std::make_shared<Core::CControl>("panel");
    auto plain = Core::CreateNode();
    auto button = std::make_shared<Recorder>("button", true);
    panel->attach_node(plain);
    plain->attach_node(button);
    // The walks go down through controls only. A node from CreateNode is not one, so a control
    // placed below it gets neither input nor updates.
    EXPECT_FALSE(panel->MouseDown({0, 0}, 1));
    panel->Update(0.1f);
    EXPECT_EQ(button->downs, 0);
    EXPECT_EQ(button->updates, 0);
}

// A press handler that clears its parent's children must not break the walk in progress.
TEST(ControlTest, PressWalkSurvivesAHandlerThatDetachesChildren) {
    auto panel = std::make_shared<Core::CControl>("panel");
    auto first = std::make_shared<Recorder>("first", true);
    auto closer = std::make_shared<Recorder>("closer", false);
    panel->attach_node(first);
    panel->attach_node(closer);
    // The closer was attached last, so it is asked first, and it declines the press, which makes
    // the walk go on after the list has been emptied.
    closer->onDown = [&] { panel->RemoveAllChildren(); };
    first.reset();  // the panel holds the only reference

    // "first" is still asked (and takes the press) although it was detached meanwhile.
    EXPECT_TRUE(panel->MouseDown({0, 0}, 1));
    EXPECT_TRUE(panel->GetChildren().empty());
}

TEST(ControlTest, BaseCommandsSetVisibleAndEnabled) {
    auto c = std::make_shared<Core::CControl>("c");
    c->ReceiveMessage(Message("hide", ""));
    EXPECT_FALSE(c->IsVisible());
    EXPECT_FALSE(c->GetEnable());
    c->ReceiveMessage(Message("enable", ""));
    EXPECT_FALSE(c->IsVisible());
    EXPECT_TRUE(c->GetEnable());
    c->ReceiveMessage(Message("Show", ""));  // not a base command
    EXPECT_FALSE(c->IsVisible());
    // Disabling first makes the next step meaningful: "show" has to set both flags again, just as
    // "hide" cleared both, while "enable" and "disable" leave visibility alone.
    c->ReceiveMessage(Message("disable", ""));
    EXPECT_FALSE(c->GetEnable());
    c->ReceiveMessage(Message("show", ""));
    EXPECT_TRUE(c->IsVisible());
    EXPECT_TRUE(c->GetEnable());
}

TEST(ControlTest, MessagesAreNotPassedToChildren) {
    auto parent = std::make_shared<Core::CControl>("parent");
    auto child = std::make_shared<Core::CControl>("child");
    parent->attach_node(child);
    parent->ReceiveMessage(Message("hide", ""));
    // IsVisible reports the control's own flag, so a child of a hidden parent still answers true.
    EXPECT_TRUE(child->IsVisible());
}

TEST(ControlTest, ChildLookupsTakeTheFirstChildOfTheName) {
    auto parent = std::make_shared<Core::CControl>("parent");
    auto label = std::make_shared<Core::CControl>("x");
    auto button = std::make_shared<Recorder>("x");
    parent->attach_node(label);
    parent->attach_node(button);
    parent->attach_node(Core::CreateNode());
    parent->GetChildren().back()->SetName("plain");

    // The name is matched first and the type checked afterwards; the search does not go on to the
    // second "x", which is a Recorder.
    EXPECT_EQ(parent->GetChildAs<Recorder>("x"), nullptr);  // first "x" is not a Recorder
    EXPECT_EQ(parent->GetControl("x"), label);
    EXPECT_EQ(parent->GetChildUnchecked("x"), label);
    // The plain node has this name and is listed among the children, yet GetControl returns null
    // because it is not a control.
    EXPECT_EQ(parent->GetControl("plain"), nullptr);
    EXPECT_EQ(parent->GetControl("missing"), nullptr);
    EXPECT_EQ(parent->GetChildUnchecked("missing"), nullptr);
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"x", "x", "plain"}));
}

}  // namespace
