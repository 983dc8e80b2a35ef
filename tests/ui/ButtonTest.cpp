// The push button: states and their images, clicks, sounds, commands and the press that a
// disabled button or layer cannot finish.

#include <memory>
#include <string>

#include "ButtonTestSupport.h"
#include "UiTestSupport.h"
#include "core/Layer.h"
#include "ui/Button.h"
#include "ui/ControlFactory.h"

namespace button {
namespace {

using Core::CButton;
using uitest::ButtonFixture;
using uitest::ButtonImages;
using uitest::Xml;
using ClickList = std::vector<std::pair<std::string, std::string>>;

// Drives buttons directly with mouse calls and messages, without a window or a render device. A
// test builds its button from XML text, then checks the state, the texture slot on show and the
// clicks. Clicks arrive as posted messages in the fixture's recorder, which sits on the layer
// stack and is shared by all buttons of one test, so the counts add up across them. The first
// press needs no earlier move, because a press does its own hit test.
constexpr const char* kFullButton = R"(<Button name="ok"><position x="100" y="100"/>
  <states normal="bt_normal" over="bt_over" down="bt_down" disabled="bt_disabled"/><sound id=""/></Button>)";

// Ten units right of and below the position (100, 100) that the buttons under the mouse are given,
// which is on their 40 x 20 images; kOff misses them by far.
const glm::ivec2 kOn{110, 110};
const glm::ivec2 kOff{10, 10};

class ButtonTest : public ButtonFixture {
protected:
    // The name passed is "ok" whatever the text says, which is why the click lists expect "ok".
    // The parsed document dies on return, so the constructor has to take all it needs from the
    // element.
    std::shared_ptr<CButton> Make(const char* text) {
        Xml xml(text);
        return std::make_shared<CButton>("ok", xml.root());
    }
    // Images are compared by slot pointer: Shown and Image agree only when the geometry uses the
    // very slot registered for that id.
    static Core::TextureSlot* Shown(const std::shared_ptr<CButton>& b) { return b->GetGeometry()->texture(); }
    static Core::TextureSlot* Image(const char* id) { return ButtonImages::Surface(id); }
};

TEST_F(ButtonTest, ReadsItsStatesMessageAndSound) {
    auto b = Make(kFullButton);
    EXPECT_EQ(b->GetState(), CButton::Normal);
    EXPECT_EQ(Shown(b), Image("bt_normal"));
    EXPECT_EQ(b->GetGeometry()->GetHitTestType(), Core::HTT::Texture);
    EXPECT_EQ(b->GetCustomMessage(), "press");
    // An empty id in the file is kept as it is; only the button below, with no sound element at
    // all, gets "button_click".
    EXPECT_EQ(b->GetSoundId(), "");

    // The element asks for "Geometry", yet the hit test type stays Texture.
    auto plain = Make(R"(<Button name="p" htt="Geometry"><states down="bt_down"/><message command="go"/></Button>)");
    EXPECT_EQ(plain->GetState(), CButton::Disabled);  // no normal image named
    EXPECT_EQ(plain->GetGeometry()->GetHitTestType(), Core::HTT::Texture);
    EXPECT_EQ(plain->GetCustomMessage(), "go");
    EXPECT_EQ(plain->GetSoundId(), "button_click");

    // A normal state named but not found still starts Normal, without an image.
    auto missing = Make(R"(<Button name="m"><states normal="bt_nothing"/></Button>)");
    EXPECT_EQ(missing->GetState(), CButton::Normal);
    EXPECT_FALSE(missing->HasImage(CButton::Normal));

    // The atlas lies in a temporary folder, so its path is joined in at run time. State names are
    // then looked up among its parts: "o.png" is there, "none.png" is not, so Down has no image.
    auto atlas = Make((std::string(R"(<Button name="a"><atlas name=")") + ButtonImages::Get().atlasPath +
                       R"("/><states normal="n.png" over="o.png" down="none.png"/></Button>)")
                          .c_str());
    EXPECT_EQ(atlas->GetState(), CButton::Normal);
    EXPECT_TRUE(atlas->HasImage(CButton::Over));
    EXPECT_FALSE(atlas->HasImage(CButton::Down));
    EXPECT_EQ(atlas->GetGeometry()->va().size(), 6u);  // the part's quad
}

TEST_F(ButtonTest, PressAndReleaseOnTheButtonClicksOnce) {
    auto b = Make(kFullButton);
    b->MouseMove(kOn);
    EXPECT_EQ(b->GetState(), CButton::Over);
    EXPECT_EQ(Shown(b), Image("bt_over"));
    EXPECT_FALSE(b->MouseDown(kOff, 0));
    EXPECT_TRUE(b->MouseDown(kOn, 0));
    EXPECT_EQ(b->GetState(), CButton::Down);
    EXPECT_EQ(Shown(b), Image("bt_down"));
    // A second press while the first is under way is consumed but changes nothing.
    EXPECT_TRUE(b->MouseDown(kOn, 1));
    // The state after a click is Normal, not Over, although the pointer is still on the button.
    b->MouseUp(kOn, 0);
    EXPECT_EQ(b->GetState(), CButton::Normal);
    EXPECT_EQ(Shown(b), Image("bt_normal"));
    EXPECT_EQ(Clicks(), (ClickList{{"ok", "press"}}));
    // A release without a press sends nothing.
    b->MouseUp(kOn, 0);
    EXPECT_EQ(Clicks().size(), 1u);
    // A right-button press clicks like a left-button one.
    EXPECT_TRUE(b->MouseDown(kOn, 2));
    // The release is off the button and still clicks: the press was hit tested, the release is
    // not. Only a move away in between cancels, as the next test shows.
    b->MouseUp(kOff, 2);
    EXPECT_EQ(Clicks().size(), 2u);
}

TEST_F(ButtonTest, LeavingWhilePressedCancelsTheClick) {
    auto b = Make(kFullButton);
    b->MouseMove(kOn);
    ASSERT_TRUE(b->MouseDown(kOn, 0));
    b->MouseMove(kOff);
    EXPECT_EQ(b->GetState(), CButton::Normal);
    // Coming back gives Over, not Down: the press ended on leaving and is not taken up again, so
    // the release below finds nothing to finish.
    b->MouseMove(kOn);
    EXPECT_EQ(b->GetState(), CButton::Over);
    b->MouseUp(kOn, 0);
    EXPECT_TRUE(Clicks().empty());
    EXPECT_EQ(b->GetState(), CButton::Over);
    EXPECT_EQ(Shown(b), Image("bt_over"));
}

TEST_F(ButtonTest, SetCustomMessageChangesTheClickText) {
    auto b = Make(kFullButton);
    b->ReceiveMessage(Message("SetCustomMessage", "buy_3"));
    // Sent second on purpose: if case were ignored, this text would replace "buy_3" in the click.
    b->ReceiveMessage(Message("setcustommessage", "ignored"));
    ASSERT_TRUE(b->MouseDown(kOn, 0));
    b->MouseUp(kOn, 0);
    EXPECT_EQ(Clicks(), (ClickList{{"ok", "buy_3"}}));
}

// Two separate switches that differ only in case. "disable" clears the enable flag and leaves
// state and image alone; "Disable" changes state and image and leaves the flag set. Either one
// makes the button refuse a press.
TEST_F(ButtonTest, LowerCaseDisableBlocksInputWhileCapitalDisableChangesTheState) {
    auto lower = Make(kFullButton);
    lower->ReceiveMessage(Message("disable", ""));
    EXPECT_FALSE(lower->GetEnable());
    EXPECT_EQ(lower->GetState(), CButton::Normal);
    EXPECT_EQ(Shown(lower), Image("bt_normal"));
    lower->MouseMove(kOn);
    EXPECT_EQ(lower->GetState(), CButton::Normal);
    EXPECT_FALSE(lower->MouseDown(kOn, 0));
    lower->ReceiveMessage(Message("enable", ""));
    EXPECT_TRUE(lower->MouseDown(kOn, 0));

    auto upper = Make(kFullButton);
    upper->ReceiveMessage(Message("Disable", ""));
    EXPECT_TRUE(upper->GetEnable());
    EXPECT_EQ(upper->GetState(), CButton::Disabled);
    EXPECT_EQ(Shown(upper), Image("bt_disabled"));
    upper->MouseMove(kOn);
    EXPECT_EQ(upper->GetState(), CButton::Disabled);
    EXPECT_TRUE(upper->IsHover());  // the pointer is still tracked
    EXPECT_FALSE(upper->MouseDown(kOn, 0));
    upper->ReceiveMessage(Message("Enable", ""));
    // Back to Normal rather than Over, even though the pointer was last seen on the button.
    EXPECT_EQ(upper->GetState(), CButton::Normal);
    EXPECT_EQ(Shown(upper), Image("bt_normal"));

    // "Disable" without a disabled image changes nothing: the button still clicks.
    auto noDisabled = Make(R"(<Button name="ok"><position x="100" y="100"/>
    <states normal="bt_normal" down="bt_down"/><sound id=""/></Button>)");
    noDisabled->ReceiveMessage(Message("Disable", ""));
    EXPECT_EQ(noDisabled->GetState(), CButton::Normal);
    ASSERT_TRUE(noDisabled->MouseDown(kOn, 0));
    noDisabled->MouseUp(kOn, 0);
    // The press on the first button was never released, so it posted nothing and this single click
    // comes from noDisabled.
    EXPECT_EQ(Clicks().size(), 1u);
}

TEST_F(ButtonTest, HiddenButtonsTrackThePointerButTakeNoPress) {
    auto b = Make(kFullButton);
    b->ReceiveMessage(Message("Hide", ""));
    EXPECT_FALSE(b->IsVisible());
    EXPECT_TRUE(b->GetEnable());
    b->MouseMove(kOn);
    EXPECT_EQ(b->GetState(), CButton::Over);
    EXPECT_FALSE(b->MouseDown(kOn, 0));
    b->ReceiveMessage(Message("Show", ""));
    // Showing the button is enough for the press to count again; no new move is needed.
    EXPECT_TRUE(b->MouseDown(kOn, 0));
}

TEST_F(ButtonTest, MissingStateImagesLimitTheStates) {
    // Without a down image a hit is consumed but never clicks; without an over image the
    // button stays Normal under the pointer.
    auto b =
        Make(R"(<Button name="ok"><position x="100" y="100"/><states normal="bt_normal"/><sound id=""/></Button>)");
    b->MouseMove(kOn);
    EXPECT_EQ(b->GetState(), CButton::Normal);
    EXPECT_TRUE(b->MouseDown(kOn, 0));
    EXPECT_EQ(b->GetState(), CButton::Normal);
    b->MouseUp(kOn, 0);
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(ButtonTest, AReleaseWhileDisabledEndsThePressWithoutAClick) {
    auto b = Make(kFullButton);
    ASSERT_TRUE(b->MouseDown(kOn, 0));
    b->ReceiveMessage(Message("disable", ""));
    // The button refuses new presses while disabled but still handles the release, which ends the
    // press silently. The second release, after "enable", must therefore find nothing to click.
    b->MouseUp(kOn, 0);
    EXPECT_EQ(b->GetState(), CButton::Normal);
    EXPECT_EQ(Shown(b), Image("bt_normal"));
    EXPECT_FALSE(b->IsPressed());
    b->ReceiveMessage(Message("enable", ""));
    b->MouseUp(kOn, 0);
    EXPECT_TRUE(Clicks().empty());
    // Disabled and enabled again before the release: the release reaches the button and clicks.
    ASSERT_TRUE(b->MouseDown(kOn, 0));
    b->ReceiveMessage(Message("disable", ""));
    // A frame passes while the button itself is disabled, and the press survives it; compare the
    // disabled panel in the next test, where a frame ends the press.
    b->Update(0.016f);
    b->ReceiveMessage(Message("enable", ""));
    b->MouseUp(kOn, 0);
    EXPECT_EQ(Clicks().size(), 1u);
    // The next press clicks normally.
    ASSERT_TRUE(b->MouseDown(kOn, 0));
    b->MouseUp(kOn, 0);
    EXPECT_EQ(Clicks().size(), 2u);
}

TEST_F(ButtonTest, APressUnderADisabledLayerOrPanelEndsWithoutAClick) {
    // The layer's own notice reaches its buttons.
    auto layer = std::make_shared<Core::CLayer>("menu", "g", 1);
    auto b = Make(kFullButton);
    layer->attach_node(b);
    ASSERT_TRUE(layer->MouseDown(kOn, 0));
    // Ends the press at once, before any release or frame, so the release after enabling the layer
    // again posts nothing.
    layer->SetEnable(false);
    EXPECT_EQ(b->GetState(), CButton::Normal);
    layer->SetEnable(true);
    layer->MouseUp(kOn, 0);
    EXPECT_TRUE(Clicks().empty());

    // A disabled panel between layer and button keeps the release away: the frame ends the press.
    auto panel = std::make_shared<Core::CControl>("panel");
    auto inner = Make(kFullButton);
    panel->attach_node(inner);
    layer->attach_node(panel);
    // The first button is still attached at the same place. The press has to go to the one in the
    // panel, which was attached later, or the release below would click.
    ASSERT_TRUE(layer->MouseDown(kOn, 0));
    panel->SetEnable(false);
    layer->MouseUp(kOn, 0);
    // The release stopped at the disabled panel, so this update is what returns the inner button
    // to Normal. Without it the release after enabling the panel would still find a press and
    // click.
    layer->Update(0.016f);
    EXPECT_EQ(inner->GetState(), CButton::Normal);
    panel->SetEnable(true);
    layer->MouseUp(kOn, 0);
    EXPECT_TRUE(Clicks().empty());

    // A layer disabled under a nested button is not updated, but it is still drawn.
    ASSERT_TRUE(layer->MouseDown(kOn, 0));
    ASSERT_TRUE(inner->IsPressed());
    layer->SetEnable(false);
    EXPECT_TRUE(inner->IsPressed());  // the layer's notice reaches its direct children only
    inner->SetVisible(false);         // drawn without a render device
    // With the layer disabled, no update reaches the button, so drawing is the remaining place
    // where the press can end. It does so for a hidden button too.
    layer->Render();
    EXPECT_FALSE(inner->IsPressed());
    EXPECT_EQ(inner->GetState(), CButton::Normal);
    layer->SetEnable(true);
    inner->SetVisible(true);
    layer->MouseUp(kOn, 0);
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(ButtonTest, GoingDownPlaysTheClickSoundOnce) {
    // Declared before the button and so destroyed after it: the destructor shuts down the sound
    // system and restores the working folder, where "audio/click.ogg" is looked up.
    uitest::ClickSoundFolder folder;
    ASSERT_TRUE(folder.Ready());
    auto b = Make(R"(<Button name="ok"><position x="100" y="100"/>
    <states normal="bt_normal" down="bt_down"/><sound id="click"/></Button>)");
    ASSERT_TRUE(b->MouseDown(kOn, 0));
    // Consumed while the button is already down, so no second sound starts.
    EXPECT_TRUE(b->MouseDown(kOn, 0));
    EXPECT_EQ(g_GameSound().CountPlayingSound("click"), 1);
    b->MouseUp(kOn, 0);
    // The sound lasts one second and is still playing here; a count of 2 would mean that the
    // release had started another.
    EXPECT_EQ(g_GameSound().CountPlayingSound("click"), 1);
}

TEST_F(ButtonTest, TheFactoryBuildsButtonsAndTheirChildren) {
    // Has to come first, because both the button and the Sprite inside its Objects element are
    // created by type name.
    Core::RegisterControlFactories();
    Xml xml(R"(<Button name="b"><states normal="bt_normal"/><Objects><Sprite name="icon"/></Objects></Button>)");
    auto control = Core::CreateControl("Button", xml.root());
    auto button = std::dynamic_pointer_cast<CButton>(control);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetName(), "b");
    // The exact list also shows that the button adds no child of its own beside those in the file.
    EXPECT_EQ(uitest::ChildNames(button), std::vector<std::string>{"icon"});
}

}  // namespace

}  // namespace button
