// A screen that comes over another takes the pointer: every control below that shows a hover
// look ends it, whatever its kind and however deep it sits (SettlePointer, once a frame after
// the layer stack changed). A press under way is left alone.

#include <functional>
#include <memory>
#include <string>

#include "ButtonTestSupport.h"
#include "UiTestSupport.h"
#include "app/PointerSettle.h"
#include "core/Layer.h"
#include "core/LayersController.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ControlFactory.h"
#include "ui/PopupButton.h"
#include "ui/ToolTip.h"

namespace {

using uitest::ButtonFixture;
using uitest::Xml;

const glm::ivec2 kOnControl{100, 100};

// Takes every move offered to it, as a screen laid over the whole window does.
class Cover : public Core::CControl {
public:
    Cover() : CControl("cover") {}
    bool MouseMove(const glm::ivec2&) override { return true; }
};

struct HoverCase {
    const char* type;
    const char* xml;  // the control, over kOnControl
    std::function<bool(Core::CControl&)> hovered;
};

const HoverCase kCases[] = {
    {"Button", R"(<Button name="b"><position x="100" y="100"/><sound id=""/>
       <states normal="bt_normal" over="bt_over" down="bt_down"/></Button>)",
     [](Core::CControl& c) { return static_cast<Core::CButton&>(c).GetState() == Core::CButton::Over; }},
    {"CheckBox", R"(<CheckBox name="c"><position x="100" y="100"/>
       <states back="bt_normal" check="bt_down" over="bt_over"/></CheckBox>)",
     [](Core::CControl& c) { return static_cast<Core::CCheckBox&>(c).GetOverImage()->GetOpacity() > 0.0f; }},
    {"ToolTip", R"(<ToolTip name="t"><states back="bt_normal" rectLeft="50" rectTop="50" rectRight="150"
       rectBottom="150" anchorX="0" anchorY="-30" align="TTP_Auto"/></ToolTip>)",
     [](Core::CControl& c) { return static_cast<Core::CToolTip&>(c).IsHovered(); }},
    {"PopupButton", R"(<PopupButton name="p"><position x="100" y="100"/><sound id=""/>
       <states normal="bt_normal" over="bt_over" down="bt_down"/>
       <hitArea rectLeft="-50" rectTop="-50" rectRight="100" rectBottom="80"/></PopupButton>)",
     [](Core::CControl& c) { return static_cast<Core::CPopupButton&>(c).IsHovered(); }},
};

class HoverEnd : public ButtonFixture {
protected:
    void SetUp() override {
        ButtonFixture::SetUp();
        uitest::EnsureWhiteHole();
        Core::RegisterControlFactories();
    }
    void TearDown() override {
        SettlePointer(kOnControl);  // the stack as the fixture leaves it: the next test starts afresh
        ButtonFixture::TearDown();
    }
    static std::shared_ptr<Core::CControl> Make(const HoverCase& c) {
        Xml xml(c.xml);
        return Core::CreateControl(c.type, xml.root());
    }
};

TEST_F(HoverEnd, EveryHoverLookBelowACoveringScreenEnds) {
    for (const HoverCase& c : kCases) {
        SCOPED_TRACE(c.type);
        // The control sits on a screen; the pointer rests on it.
        auto screen = std::make_shared<Core::CLayer>("screen", "test", 1);
        auto control = Make(c);
        ASSERT_NE(control, nullptr);
        screen->attach_node(control);
        g_LayerStack.push_back(screen);
        SettlePointer(kOnControl);
        ASSERT_TRUE(c.hovered(*control)) << "the pointer on the control shows no hover";

        // A screen comes over it and takes the pointer.
        auto over = std::make_shared<Core::CLayer>("over", "test", 2);
        over->attach_node(std::make_shared<Cover>());
        g_LayerStack.push_back(over);
        SettlePointer(kOnControl);
        EXPECT_FALSE(c.hovered(*control)) << "the hover look stays under the new screen";

        // It goes again: the control shows as the pointer stands, hovered.
        g_LayerStack.pop_back();
        SettlePointer(kOnControl);
        EXPECT_TRUE(c.hovered(*control));
        g_LayerStack.pop_back();
    }
}

TEST_F(HoverEnd, APressUnderWayIsLeftAlone) {
    auto screen = std::make_shared<Core::CLayer>("screen", "test", 1);
    auto button = std::dynamic_pointer_cast<Core::CButton>(Make(kCases[0]));
    ASSERT_NE(button, nullptr);
    screen->attach_node(button);
    g_LayerStack.push_back(screen);
    SettlePointer(kOnControl);
    ASSERT_TRUE(button->MouseDown(kOnControl, 0));
    auto over = std::make_shared<Core::CLayer>("over", "test", 2);
    over->attach_node(std::make_shared<Cover>());
    g_LayerStack.push_back(over);
    SettlePointer(kOnControl);
    EXPECT_EQ(button->GetState(), Core::CButton::Down);
    EXPECT_TRUE(button->IsPressed());
    g_LayerStack.pop_back();
    g_LayerStack.pop_back();
}

}  // namespace
