// The check box and the radio group: images from the layer file, the release rules and the
// messages of a click, silent commands, disabling, and the group's choice and message order.

#include <memory>
#include <string>

#include "ButtonTestSupport.h"
#include "UiTestSupport.h"
#include "ui/CheckBox.h"
#include "ui/ControlFactory.h"
#include "ui/RadioGroup.h"

namespace checkbox {
namespace {

using Core::CCheckBox;
using Core::CRadioGroup;
using uitest::ButtonFixture;
using uitest::ButtonImages;
using uitest::Xml;
using MessageList = std::vector<std::pair<std::string, std::string>>;

// 40 x 20 images centred on (100, 100).
constexpr const char* kBox = R"(<CheckBox name="box"><position x="100" y="100"/>
  <states back="bt_normal" check="bt_down" over="bt_over"/></CheckBox>)";
const glm::ivec2 kOn{100, 100};
const glm::ivec2 kOff{10, 10};

// Three boxes 100 units apart, the group at (0, 100).
constexpr const char* kGroup = R"(<RadioGroup name="cursors"><position x="0" y="100"/><CheckBoxes>
  <CheckBox name="a"><position x="100" y="0"/><states back="bt_normal" check="bt_down"/></CheckBox>
  <CheckBox name="b"><position x="200" y="0"/><states back="bt_normal" check="bt_down"/></CheckBox>
  <CheckBox name="c"><position x="300" y="0"/><states back="bt_normal" check="bt_down"/></CheckBox>
</CheckBoxes></RadioGroup>)";

class CheckBoxTest : public ButtonFixture {
protected:
    void SetUp() override {
        ButtonFixture::SetUp();
        Core::RegisterControlFactories();
    }
    template <class T = CCheckBox>
    std::shared_ptr<T> Make(const std::string& type, const std::string& text) {
        Xml xml(text);
        return std::dynamic_pointer_cast<T>(Core::CreateControl(type, xml.root()));
    }
    std::shared_ptr<CCheckBox> Box(const char* text = kBox) { return Make("CheckBox", text); }
    std::shared_ptr<CRadioGroup> Group(const char* text = kGroup) { return Make<CRadioGroup>("RadioGroup", text); }
    static void Click(const std::shared_ptr<Core::CControl>& c, glm::ivec2 at) {
        c->MouseMove(at);
        c->MouseDown(at, 0);
        c->MouseUp(at, 0);
    }
    std::vector<bool> Checked(const std::shared_ptr<CRadioGroup>& g) {
        std::vector<bool> checked;
        for (const auto& box : g->GetBoxes()) checked.push_back(box->IsChecked());
        return checked;
    }
};

TEST_F(CheckBoxTest, BuildsItsImagesInDrawingOrder) {
    auto box = Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetGeometry(), nullptr);
    ASSERT_EQ(box->GetChildren().size(), 3u);
    EXPECT_EQ(box->GetChildren()[0], box->GetBackImage());
    EXPECT_EQ(box->GetChildren()[1], box->GetOverImage());
    EXPECT_EQ(box->GetChildren()[2], box->GetCheckImage());
    EXPECT_EQ(box->GetBackImage()->GetGeometry()->GetHitTestType(), Core::HTT::Texture);
    EXPECT_EQ(box->GetCheckImage()->GetGeometry()->GetHitTestType(), Core::HTT::None);
    EXPECT_EQ(box->GetBackImage()->GetPivot(), glm::vec2(20, 10));
    EXPECT_FLOAT_EQ(box->GetOverImage()->GetOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(box->GetCheckImage()->GetOpacity(), 0.0f);
    EXPECT_TRUE(box->HitTest(kOn.x, kOn.y));
    EXPECT_TRUE(box->HitTest(81, 91));  // the image is centred on the position
    EXPECT_FALSE(box->HitTest(121, 100));

    // Atlas parts per state, the others from the texture list; a missing part leaves its state out.
    const std::string atlas = ButtonImages::Get().atlasPath;
    auto mixed = Box((R"(<CheckBox name="m"><states back="n.png" check="bt_down" over="none.png"/><atlas back=")" +
                      atlas + R"(" over=")" + atlas + R"("/></CheckBox>)")
                         .c_str());
    EXPECT_EQ(mixed->GetChildren().size(), 2u);  // no over image
    EXPECT_EQ(mixed->GetBackImage()->GetPivot(), glm::vec2(15, 5));
    EXPECT_EQ(mixed->GetCheckImage()->GetGeometry()->texture(), ButtonImages::Surface("bt_down"));

    // Without "states": no images; it is hit only through its own children.
    auto bare = Box(
        R"(<CheckBox name="bare"><Objects><Sprite name="s"><texture id="bt_normal" htt="Texture"/></Sprite></Objects></CheckBox>)");
    ASSERT_EQ(bare->GetChildren().size(), 1u);
    EXPECT_TRUE(bare->MouseDown({5, 5}, 0));
    bare->MouseUp({5, 5}, 0);
    EXPECT_TRUE(bare->IsChecked());
}

TEST_F(CheckBoxTest, AReleaseTogglesOnlyWhenThePointerNeverLeft) {
    struct Case {
        const char* name;
        std::vector<glm::ivec2> movesWhilePressed;
        bool toggles;
    };
    const Case cases[] = {
        {"stays", {}, true},
        {"moves within", {kOn + glm::ivec2(5, 5)}, true},
        {"leaves", {kOff}, false},
        {"leaves and comes back", {kOff, kOn}, false},
    };
    for (const Case& c : cases) {
        recorder_->messages.clear();
        auto box = Box();
        box->MouseMove(kOn);
        ASSERT_TRUE(box->MouseDown(kOn, 1)) << c.name;  // any button
        for (glm::ivec2 move : c.movesWhilePressed) EXPECT_FALSE(box->MouseMove(move));
        box->MouseUp(kOff, 1);  // no hit test on release
        EXPECT_EQ(box->IsChecked(), c.toggles) << c.name;
        EXPECT_EQ(Clicks(), (c.toggles ? MessageList{{"box", "checked"}} : MessageList{})) << c.name;
    }
    auto box = Box();
    EXPECT_FALSE(box->MouseDown(kOff, 0));
    box->MouseUp(kOn, 0);
    EXPECT_FALSE(box->IsChecked());
}

TEST_F(CheckBoxTest, ClicksPostTheStateCommandsStaySilent) {
    auto box = Box();
    Click(box, kOn);
    // The over image stays hidden after a click until the pointer leaves and comes back.
    EXPECT_FLOAT_EQ(box->GetOverImage()->GetOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(box->GetCheckImage()->GetOpacity(), 1.0f);
    box->ReceiveMessage(Message("SetCustomMessage", "cursor_"));
    Click(box, kOn);
    box->ReceiveMessage(Message("SetCustomMessage", ""));
    Click(box, kOn);
    EXPECT_EQ(Clicks(), (MessageList{{"box", "checked"}, {"box", "cursor_unchecked"}, {"box", "checked"}}));

    recorder_->messages.clear();
    box->ReceiveMessage(Message("Check", ""));  // already checked: nothing
    box->ReceiveMessage(Message("Uncheck", ""));
    EXPECT_FALSE(box->IsChecked());
    EXPECT_FLOAT_EQ(box->GetCheckImage()->GetOpacity(), 0.0f);
    box->ReceiveMessage(Message("check", ""));  // exact case only
    box->ReceiveMessage(Message("hide", ""));   // the base commands are not handled
    EXPECT_FALSE(box->IsChecked());
    EXPECT_TRUE(box->IsVisible());
    box->SetChecked(true);
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(CheckBoxTest, ADisabledBoxIsDimmedIgnoresInputAndForgetsItsPress) {
    auto box = Box();
    box->Check();
    box->MouseMove(kOn);
    EXPECT_FLOAT_EQ(box->GetOverImage()->GetOpacity(), 1.0f);
    box->ReceiveMessage(Message("Disable", ""));
    EXPECT_FALSE(box->IsEnable());
    EXPECT_FLOAT_EQ(box->GetOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(box->GetOverImage()->GetOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(box->GetCheckImage()->GetOpacity(), 1.0f);
    EXPECT_FALSE(box->MouseDown(kOn, 0));
    box->ReceiveMessage(Message("Enable", ""));
    EXPECT_FLOAT_EQ(box->GetOpacity(), 1.0f);

    // Pressed, disabled and enabled again: the next release does not finish the old press.
    ASSERT_TRUE(box->MouseDown(kOn, 0));
    box->Disable();
    box->Enable();
    box->MouseUp(kOn, 0);
    EXPECT_TRUE(box->IsChecked());
    // Pressed, then hidden: forgotten at the next update.
    ASSERT_TRUE(box->MouseDown(kOn, 0));
    box->SetVisible(false);
    box->Update(0.016f);
    EXPECT_FALSE(box->IsPressed());
    box->SetVisible(true);
    box->MouseUp(kOn, 0);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(CheckBoxTest, RadioGroupStartsWithItsFirstBoxAndKeepsOneChecked) {
    auto group = Group();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetGeometry(), nullptr);
    EXPECT_EQ(Checked(group), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(group->GetCheckedName(), "a");

    // The checked box keeps its check and nothing is sent.
    Click(group, {100, 100});
    EXPECT_EQ(Checked(group), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(Clicks().empty());

    // Choosing another: the box's message first, then the group's.
    group->ReceiveMessage(Message("SetCustomMessage", "pointer:"));
    EXPECT_FALSE(group->MouseDown({300, 100}, 0));  // the press goes on to the controls after it
    group->MouseUp({300, 100}, 0);
    EXPECT_EQ(Checked(group), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(group->GetCheckedName(), "c");
    EXPECT_EQ(Clicks(), (MessageList{{"c", "checked"}, {"cursors", "pointer:c"}}));
}

TEST_F(CheckBoxTest, RadioGroupChoicesFromScriptsAreSilent) {
    auto group = Group();
    group->Check("b");
    EXPECT_EQ(Checked(group), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(group->GetCheckedName(), "b");
    group->Check("nobody");
    EXPECT_EQ(Checked(group), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(group->GetCheckedName(), "b");

    // checkNumber leaves one chosen box, as a click does.
    auto fresh = Group();
    fresh->CheckNumber(2);
    EXPECT_EQ(Checked(fresh), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(fresh->GetCheckedName(), "c");
    for (int n : {-1, 3}) {
        fresh->CheckNumber(n);
        EXPECT_EQ(Checked(fresh), (std::vector<bool>{false, false, true})) << n;
    }
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(CheckBoxTest, ADisabledRadioGroupIgnoresInputAndDimsItsBoxes) {
    auto group = Group();
    group->ReceiveMessage(Message("Disable", ""));
    EXPECT_FALSE(group->IsGroupEnabled());
    for (const auto& box : group->GetBoxes()) EXPECT_FLOAT_EQ(box->GetOpacity(), 0.5f);
    Click(group, {200, 100});
    EXPECT_EQ(Checked(group), (std::vector<bool>{true, false, false}));
    group->ReceiveMessage(Message("disable", ""));  // the base commands are not handled
    group->SetEnable(true);
    EXPECT_TRUE(group->GetBoxes()[1]->IsEnable());
    Click(group, {200, 100});
    EXPECT_EQ(Checked(group), (std::vector<bool>{false, true, false}));

    auto empty = Group(R"(<RadioGroup name="none"/>)");
    EXPECT_TRUE(empty->GetBoxes().empty());
    EXPECT_EQ(empty->GetCheckedName(), "");
    Click(empty, {100, 100});
    EXPECT_EQ(Clicks(), (MessageList{{"b", "checked"}, {"cursors", "b"}}));
}

}  // namespace

}  // namespace checkbox
