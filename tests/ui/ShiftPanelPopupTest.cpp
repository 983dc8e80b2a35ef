// The shift panel (through a small subclass, as the village's panels use it) and the popup
// button: slides, locks and the open message; hover delay, fades and the hidden button.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ButtonTestSupport.h"
#include "UiTestSupport.h"
#include "ui/Button.h"
#include "ui/ControlFactory.h"
#include "ui/PopupButton.h"
#include "ui/ShiftPanel.h"

namespace {

using Core::CPopupButton;
using uitest::ButtonFixture;
using uitest::Xml;
using MessageList = std::vector<std::pair<std::string, std::string>>;

// A panel at (500, 0) that opens 300 units to the left; inside is x 500..800.
class TestPanel : public Core::CShiftPanel {
public:
    // Closed is x 500 and fully open is x 200, the start position less the shift of 300; the tests
    // compare against these two ends.
    TestPanel() : CShiftPanel("panel", nullptr) {
        SetPosition({500, 0});
        SetShift(300, 0);
    }
    // The range is fixed: it ignores y and does not follow the panel as it slides. So a press at x
    // 600 is inside and one at x 100 is outside, whether the panel is open or closed.
    bool IsInside(const glm::ivec2& p) override { return p.x >= 500 && p.x <= 800; }
    void OnOpened() override {
        ++opened;
        movingWhenOpened = IsMoving();
    }
    int opened = 0;
    bool movingWhenOpened = false;
};

class ShiftPanelTest : public ButtonFixture {
protected:
    std::shared_ptr<TestPanel> Make() { return std::make_shared<TestPanel>(); }
    // Forty steps of 0.05 add up to 2 seconds, enough for a slide either way to finish. Small
    // steps run the movement through many updates rather than one jump.
    static void Slide(const std::shared_ptr<TestPanel>& p) {
        for (int i = 0; i < 40; ++i) p->Update(0.05f);
    }
};

TEST_F(ShiftPanelTest, PressesInsideOpenAndOutsideClose) {
    auto panel = Make();
    EXPECT_FALSE(panel->MouseDown({600, 10}, 0));  // not consumed
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_TRUE(panel->IsMoving());
    // The message goes out when the slide starts, before any update has run.
    EXPECT_EQ(Clicks(), (MessageList{{"panel", "open"}}));
    panel->MouseDown({600, 10}, 0);  // during the slide: nothing
    panel->Update(0.25f);
    // Strict bounds on both sides show only that the panel is on its way, so the test does not
    // depend on the exact speed.
    EXPECT_GT(panel->GetPosition().x, 200.0f);
    EXPECT_LT(panel->GetPosition().x, 500.0f);
    Slide(panel);
    EXPECT_EQ(panel->GetPosition(), glm::vec2(200, 0));
    EXPECT_FALSE(panel->IsMoving());
    EXPECT_EQ(panel->opened, 1);
    EXPECT_TRUE(panel->movingWhenOpened);  // OnOpened runs before the flag clears

    panel->MouseDown({100, 10}, 0);
    EXPECT_FALSE(panel->IsOpen());
    Slide(panel);
    EXPECT_EQ(panel->GetPosition(), glm::vec2(500, 0));
    EXPECT_EQ(Clicks().size(), 1u);  // closing sends nothing
}

TEST_F(ShiftPanelTest, APanelDroppedInMidSlideIsFreed) {
    auto panel = Make();
    panel->ReceiveMessage(Message("open", ""));
    panel->Update(0.1f);
    // The weak pointer does not keep the panel alive, so it expires only if the unfinished slide
    // holds no owning reference of its own.
    std::weak_ptr<TestPanel> watch = panel;
    panel.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(ShiftPanelTest, AChildThatTakesThePressKeepsThePanelStill) {
    auto panel = Make();
    auto child = std::make_shared<uitest::Recorder>("child", true);
    panel->attach_node(child);
    EXPECT_TRUE(panel->MouseDown({600, 10}, 0));
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(ShiftPanelTest, ALockedPanelStaysOpenUntilUnlocked) {
    auto panel = Make();
    // Locking a closed panel also opens it, which posts the one "open" message checked below.
    panel->ReceiveMessage(Message("LockPanel", ""));
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_TRUE(panel->IsLocked());
    // The slide has to end first: a press during a slide does nothing, so the check below would
    // pass even without the lock.
    Slide(panel);
    panel->MouseDown({100, 10}, 0);
    EXPECT_TRUE(panel->IsOpen());
    panel->ReceiveMessage(Message("open", ""));  // already open: nothing posted
    EXPECT_EQ(Clicks(), (MessageList{{"panel", "open"}}));
    panel->ReceiveMessage(Message("UnlockPanel", ""));
    panel->MouseDown({100, 10}, 0);
    EXPECT_FALSE(panel->IsOpen());
    // Let the closing slide finish, so that the next press is ignored because the panel is
    // disabled and not because it is moving.
    Slide(panel);
    panel->ReceiveMessage(Message("disable", ""));
    panel->MouseDown({600, 10}, 0);
    EXPECT_FALSE(panel->IsOpen());
}

// ---- popup button -------------------------------------------------------------------------

class PopupButtonTest : public ButtonFixture {
protected:
    void SetUp() override {
        ButtonFixture::SetUp();
        Core::RegisterControlFactories();
        uitest::EnsureWhiteHole();
    }
    // The button's 40 x 20 image at (100, 100); the hit area covers x 50..200, y 50..180.
    std::shared_ptr<CPopupButton> Make(bool withArea = true) {
        // The rectangle is relative to the button's position: 100 - 50 = 50 and 100 + 100 = 200
        // across, 100 - 50 = 50 and 100 + 80 = 180 down.
        const std::string area =
            withArea ? R"(<hitArea rectLeft="-50" rectTop="-50" rectRight="100" rectBottom="80"/>)" : "";
        Xml xml(R"(<PopupButton name="pop"><position x="100" y="100"/><sound id=""/>
      <states normal="bt_normal" over="bt_over" down="bt_down"/>)" +
                area + "</PopupButton>");
        return std::dynamic_pointer_cast<CPopupButton>(Core::CreateControl("PopupButton", xml.root()));
    }
};

TEST_F(PopupButtonTest, ShowsAfterTheHoverDelayAndFadesIn) {
    auto pop = Make();
    ASSERT_TRUE(pop && pop->GetHitArea());
    EXPECT_FLOAT_EQ(pop->GetOpacity(), 0.0f);
    EXPECT_FALSE(pop->GetHitArea()->IsVisible());
    // This point lies in the hit area but below the image, which ends at y 120, so the area alone
    // starts the hover.
    EXPECT_FALSE(pop->MouseMove({60, 170}));
    EXPECT_TRUE(pop->IsHovered());
    EXPECT_FALSE(pop->MouseDown({110, 110}, 0));  // invisible: no press
    pop->Update(0.05f);                           // the delay runs out
    EXPECT_FLOAT_EQ(pop->GetOpacity(), 0.0f);
    // The update that ended the delay added no opacity. From here 0.1 gives half, so the whole
    // fade takes 0.2.
    pop->Update(0.1f);
    EXPECT_FLOAT_EQ(pop->GetOpacity(), 0.5f);
    pop->Update(0.1f);
    EXPECT_FLOAT_EQ(pop->GetOpacity(), 1.0f);
    pop->MouseMove({110, 110});
    EXPECT_TRUE(pop->MouseDown({110, 110}, 0));
    pop->MouseUp({110, 110}, 0);
    EXPECT_EQ(Clicks(), (MessageList{{"pop", "press"}}));

    // Leaving fades it out over the fade time; the border still counts as inside.
    pop->MouseMove({200, 180});
    EXPECT_TRUE(pop->IsHovered());
    pop->MouseMove({201, 180});
    pop->Update(0.1f);
    EXPECT_FLOAT_EQ(pop->GetOpacity(), 0.5f);
    pop->Update(0.1f);
    EXPECT_FLOAT_EQ(pop->GetOpacity(), 0.0f);
}

TEST_F(PopupButtonTest, LeavingBeforeItShowedNeverFlashes) {
    auto pop = Make();
    pop->MouseMove({60, 60});
    pop->Update(0.02f);
    pop->MouseMove({10, 10});
    // Five steps make 0.25, which would cover the 0.05 delay and the full 0.2 fade if leaving had
    // not cancelled them.
    for (int i = 0; i < 5; ++i) {
        pop->Update(0.05f);
        EXPECT_FLOAT_EQ(pop->GetOpacity(), 0.0f) << i;
    }
    // Leaving half-way through the fade-in: down from where it stood.
    pop->MouseMove({60, 60});
    pop->Update(0.05f);
    pop->Update(0.1f);
    pop->MouseMove({10, 10});
    pop->Update(0.1f);
    // The fade-out starts at 0.5 and spreads over the full 0.2, so 0.1 leaves 0.5 x 0.5 = 0.25. A
    // fixed rate of 0.5 per 0.1 would already have reached 0.
    EXPECT_FLOAT_EQ(pop->GetOpacity(), 0.25f);
}

TEST_F(PopupButtonTest, TimersRunOnlyWhileEnabledAndNoAreaMeansHidden) {
    auto pop = Make();
    pop->MouseMove({60, 60});
    pop->ReceiveMessage(Message("disable", ""));
    // Half a second is twice what the delay and fade need, so only the disabled state keeps the
    // opacity at 0.
    for (int i = 0; i < 10; ++i) pop->Update(0.05f);
    EXPECT_FLOAT_EQ(pop->GetOpacity(), 0.0f);
    pop->ReceiveMessage(Message("enable", ""));
    // The pointer has not moved again: the hover from before the disabling still counts, and the
    // delay runs now, followed by the whole fade.
    pop->Update(0.05f);
    pop->Update(0.2f);
    EXPECT_FLOAT_EQ(pop->GetOpacity(), 1.0f);

    auto hidden = Make(false);
    EXPECT_FALSE(hidden->GetHitArea());
    // The pointer is on the image itself, yet without a hit area nothing starts the delay.
    hidden->MouseMove({110, 110});
    for (int i = 0; i < 10; ++i) hidden->Update(0.05f);
    EXPECT_FLOAT_EQ(hidden->GetOpacity(), 0.0f);
}

}  // namespace
