// The progress bar and the slider: filler sizes for each side, ignored and clamped values,
// the text commands, the slider's messages, orientation, dragging and its ends; and the
// float formatter of the slider's message.

#include <cmath>
#include <memory>
#include <string>

#include "ButtonTestSupport.h"
#include "UiTestSupport.h"
#include "ui/ControlFactory.h"
#include "ui/ProgressBar.h"
#include "ui/Slider.h"

namespace {

using Core::CProgressBar;
using Core::CSlider;
using uitest::ButtonFixture;
using uitest::Xml;
using MessageList = std::vector<std::pair<std::string, std::string>>;

class ValueControlsTest : public ButtonFixture {
protected:
    void SetUp() override {
        ButtonFixture::SetUp();
        Core::RegisterControlFactories();
    }
    template <class T>
    std::shared_ptr<T> Make(const std::string& type, const std::string& text) {
        Xml xml(text);
        return std::dynamic_pointer_cast<T>(Core::CreateControl(type, xml.root()));
    }
    // A bar whose 40 x 20 filler stands at (5, 7).
    std::shared_ptr<CProgressBar> Bar(const std::string& align) {
        return Make<CProgressBar>("ProgressBar", R"(<ProgressBar name="bar"><options align=")" + align +
                                                     R"("/><Objects><Sprite name="filler"><position x="5" y="7"/>
      <texture id="bt_normal"/></Sprite></Objects></ProgressBar>)");
    }
    // A horizontal slider at (100, 100): the 40 x 20 cursor runs from x 0 to 200 at y 10.
    std::shared_ptr<CSlider> Slider(
        const std::string& states =
            R"(back="bt_normal" cursor="bt_over" beginX="0" beginY="10" endX="200" endY="10")") {
        return Make<CSlider>("Slider",
                             R"(<Slider name="vol"><position x="100" y="100"/><states )" + states + "/></Slider>");
    }
    static std::shared_ptr<Core::CNode> Filler(const std::shared_ptr<CProgressBar>& bar) {
        return bar->GetChild("filler");
    }
};

TEST(FloatToString, FixedNotationWithSixDecimalsForANegativePrecision) {
    struct Case {
        float value;
        int precision;
        const char* text;
    };
    const Case cases[] = {
        {30.0f, -1, "30.000000"}, {-0.5f, -7, "-0.500000"}, {2.25f, 1, "2.2"}, {1.75f, 0, "2"}, {100.0f, 2, "100.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(Core::FloatToString(c.value, c.precision), c.text) << c.value;
}

TEST_F(ValueControlsTest, ProgressBarScalesItsFillerFromEachSide) {
    struct Case {
        const char* align;
        glm::vec2 scale;
        glm::vec2 position;
    };
    // Half filled after loading.
    const Case cases[] = {
        {"fromLeft", {0.5f, 1.0f}, {5, 7}}, {"fromRight", {0.5f, 1.0f}, {25, 7}},   // (1 - 0.5) x 40 + 5
        {"fromTop", {1.0f, 0.5f}, {5, 7}},  {"fromBottom", {1.0f, 0.5f}, {5, 17}},  // (1 - 0.5) x 20 + 7
        {"FromLeft", {0.5f, 1.0f}, {5, 7}},                                         // unknown: from the left
    };
    for (const Case& c : cases) {
        auto bar = Bar(c.align);
        ASSERT_TRUE(bar) << c.align;
        EXPECT_FLOAT_EQ(bar->GetValue(), 50.0f);
        EXPECT_EQ(Filler(bar)->GetScale(), c.scale) << c.align;
        EXPECT_EQ(Filler(bar)->GetPosition(), c.position) << c.align;
    }
    auto bar = Bar("fromRight");
    bar->SetValue(25.0f);
    EXPECT_EQ(Filler(bar)->GetScale(), glm::vec2(0.25f, 1.0f));
    EXPECT_EQ(Filler(bar)->GetPosition(), glm::vec2(35, 7));
}

TEST_F(ValueControlsTest, ProgressBarIgnoresValuesOutsideItsRange) {
    auto bar = Bar("fromLeft");
    bar->SetValue(150.0f);
    EXPECT_FLOAT_EQ(bar->GetValue(), 50.0f);
    EXPECT_FLOAT_EQ(Filler(bar)->GetScale().x, 0.5f);
    bar->SetRange(20.0f, 120.0f);
    EXPECT_FLOAT_EQ(Filler(bar)->GetScale().x, 0.5f);  // not redrawn
    bar->SetValue(70.0f);
    EXPECT_FLOAT_EQ(Filler(bar)->GetScale().x, 0.5f);
    bar->SetValue(120.0f);
    EXPECT_FLOAT_EQ(Filler(bar)->GetScale().x, 1.0f);
    bar->SetRange(50.0f, 50.0f);  // refused
    EXPECT_FLOAT_EQ(bar->GetMin(), 20.0f);
    EXPECT_FLOAT_EQ(bar->GetMax(), 120.0f);
}

TEST_F(ValueControlsTest, ProgressBarTextCommandsWorkUnderAnyCommand) {
    auto bar = Bar("fromLeft");
    bar->ReceiveMessage(Message("whatever", "SetValue:25"));
    EXPECT_FLOAT_EQ(bar->GetValue(), 25.0f);
    bar->ReceiveMessage(Message("bar", "SetValue:30:1"));  // three pieces: nothing
    EXPECT_FLOAT_EQ(bar->GetValue(), 25.0f);
    bar->ReceiveMessage(Message("", "SetRange:0:50"));
    bar->ReceiveMessage(Message("", "SetValue:50"));
    EXPECT_FLOAT_EQ(Filler(bar)->GetScale().x, 1.0f);
    bar->ReceiveMessage(Message("Disable", "SetValue:10"));  // "Disable" acts alone
    EXPECT_FLOAT_EQ(bar->GetOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(bar->GetValue(), 50.0f);
    bar->ReceiveMessage(Message("hide", ""));
    EXPECT_TRUE(bar->IsVisible());
    bar->ReceiveMessage(Message("Enable", ""));
    EXPECT_FLOAT_EQ(bar->GetOpacity(), 1.0f);
}

TEST_F(ValueControlsTest, SliderPostsEveryAcceptedValue) {
    auto slider = Slider();
    ASSERT_TRUE(slider);
    EXPECT_EQ(Clicks(), (MessageList{{"vol", "50.000000"}}));  // while loading
    EXPECT_FALSE(slider->IsVertical());
    EXPECT_EQ(slider->GetCursor()->GetPosition(), glm::vec2(100, 10));
    EXPECT_EQ(slider->GetCursor()->GetPivot(), glm::vec2(20, 10));
    EXPECT_EQ(slider->GetBackImage()->GetPivot(), glm::vec2(0, 0));

    recorder_->messages.clear();
    slider->SetValue(50.0f);  // unchanged: nothing
    slider->SetValue(150.0f);
    slider->SetValue(150.0f);  // beyond the range: applied and posted again
    EXPECT_FLOAT_EQ(slider->GetValue(), 100.0f);
    EXPECT_EQ(slider->GetCursor()->GetPosition(), glm::vec2(200, 10));
    slider->ReceiveMessage(Message("SetCustomMessage", "music="));
    slider->ReceiveMessage(Message("SetValue", "30"));
    slider->ReceiveMessage(Message("SetRange", "0"));  // one piece: nothing
    slider->ReceiveMessage(Message("SetRange", "0:10"));
    EXPECT_FLOAT_EQ(slider->GetValue(), 30.0f);  // the value stays as it was
    slider->SetValue(20.0f);
    EXPECT_EQ(
        Clicks(),
        (MessageList{
            {"vol", "100.000000"}, {"vol", "100.000000"}, {"vol", "music=30.000000"}, {"vol", "music=10.000000"}}));
}

// Not a number is no value for either control (a damaged save once showed
// "Music: -2147483648%" and a knob that could not be dragged).
TEST_F(ValueControlsTest, NotANumberIsRefusedByTheBarAndTheSlider) {
    const float nan = std::nanf("");
    auto bar = Bar("fromLeft");
    bar->SetValue(nan);
    bar->ReceiveMessage(Message("", "SetValue:nan"));
    EXPECT_FLOAT_EQ(bar->GetValue(), 50.0f);
    EXPECT_FLOAT_EQ(Filler(bar)->GetScale().x, 0.5f);

    auto slider = Slider();
    ASSERT_TRUE(slider);
    recorder_->messages.clear();
    slider->SetValue(nan);
    slider->ReceiveMessage(Message("SetValue", "nan"));
    EXPECT_FLOAT_EQ(slider->GetValue(), 50.0f);
    EXPECT_EQ(slider->GetCursor()->GetPosition(), glm::vec2(100, 10));
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(ValueControlsTest, SliderOrientationFollowsTheBeginAndEndRows) {
    struct Case {
        const char* states;
        bool vertical;
        glm::vec2 cursor;  // after loading, at 50
    };
    const Case cases[] = {
        {R"(cursor="bt_over" beginX="0" beginY="10" endX="200" endY="10")", false, {100, 10}},
        {R"(cursor="bt_over" beginX="5" beginY="0" endX="5" endY="100")", true, {5, 50}},
        {R"(cursor="bt_over" beginX="0" beginY="0" endX="200" endY="100")", true, {0, 50}},
    };
    for (const Case& c : cases) {
        auto slider = Slider(c.states);
        EXPECT_EQ(slider->IsVertical(), c.vertical) << c.states;
        EXPECT_EQ(slider->GetCursor()->GetPosition(), c.cursor) << c.states;
    }
}

TEST_F(ValueControlsTest, DraggingTheCursorFollowsThePointerWithinTheTrack) {
    auto slider = Slider();
    recorder_->messages.clear();
    EXPECT_FALSE(slider->MouseDown({140, 110}, 0));  // on the track, beside the cursor
    ASSERT_TRUE(slider->MouseDown({200, 110}, 0));
    EXPECT_FALSE(slider->MouseMove({250, 400}));  // never consumed
    EXPECT_FLOAT_EQ(slider->GetValue(), 75.0f);
    slider->MouseMove({900, 110});  // past the end: the maximum
    EXPECT_FLOAT_EQ(slider->GetValue(), 100.0f);
    slider->MouseMove({0, 110});
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
    slider->MouseUp({0, 0}, 0);  // released anywhere
    slider->MouseMove({200, 110});
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
    EXPECT_EQ(Clicks(), (MessageList{{"vol", "75.000000"}, {"vol", "100.000000"}, {"vol", "0.000000"}}));

    // Disabled during a drag: the drag is forgotten, also after enabling again.
    ASSERT_TRUE(slider->MouseDown({100, 110}, 0));
    slider->ReceiveMessage(Message("Disable", ""));
    EXPECT_FLOAT_EQ(slider->GetOpacity(), 0.5f);
    EXPECT_FALSE(slider->MouseDown({100, 110}, 0));
    slider->ReceiveMessage(Message("Enable", ""));
    slider->MouseMove({250, 110});
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
    // Hidden during a drag: forgotten at the next update.
    ASSERT_TRUE(slider->MouseDown({100, 110}, 0));
    slider->SetVisible(false);
    slider->Update(0.016f);
    EXPECT_FALSE(slider->IsDragging());
}

TEST_F(ValueControlsTest, ReversedAndEmptyTracksGiveValuesWithinTheRange) {
    // The vertical track runs upwards: begin (minimum) at y 300, end (maximum) at y 100.
    auto reversed = Slider(R"(cursor="bt_over" beginX="0" beginY="300" endX="0" endY="100")");
    EXPECT_EQ(reversed->GetCursor()->GetPosition(), glm::vec2(0, 200));
    ASSERT_TRUE(reversed->MouseDown({100, 300}, 0));
    reversed->MouseMove({100, 250});  // local y 150: three quarters up
    EXPECT_FLOAT_EQ(reversed->GetValue(), 75.0f);
    reversed->MouseMove({100, 900});
    EXPECT_FLOAT_EQ(reversed->GetValue(), 0.0f);
    reversed->MouseMove({100, 0});
    EXPECT_FLOAT_EQ(reversed->GetValue(), 100.0f);

    // Begin equal to end: nothing to drag through, no message, no NaN.
    auto flat = Slider(R"(cursor="bt_over" beginX="50" beginY="10" endX="50" endY="10")");
    recorder_->messages.clear();
    ASSERT_TRUE(flat->MouseDown({150, 110}, 0));
    flat->MouseMove({180, 110});
    EXPECT_FLOAT_EQ(flat->GetValue(), 50.0f);
    EXPECT_TRUE(Clicks().empty());

    // Without "states": no images, the cursor never placed, still a value.
    auto bare = Make<CSlider>("Slider", R"(<Slider name="bare"/>)");
    EXPECT_EQ(bare->GetBackImage()->GetParent(), nullptr);
    EXPECT_EQ(bare->GetCursor()->GetParent(), bare);
    EXPECT_EQ(bare->GetCursor()->GetPosition(), glm::vec2(0, 0));
    bare->SetValue(80.0f);
    EXPECT_EQ(bare->GetCursor()->GetPosition(), glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(bare->GetValue(), 80.0f);
    EXPECT_FALSE(std::isnan(bare->GetValue()));
}

}  // namespace
