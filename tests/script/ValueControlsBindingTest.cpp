// Scripts reach sliders, progress bars, check boxes and radio groups through their handle
// types: explicit conversions from Control (empty for another class), the methods, and the
// null-handle exception.

#include <memory>
#include <string>

#include "ScriptTestSupport.h"
#include "ui/CheckBox.h"
#include "ui/ControlFactory.h"
#include "ui/ProgressBar.h"
#include "ui/RadioGroup.h"
#include "ui/Slider.h"
#include "ui/UiTestSupport.h"

namespace {

// The factories are registered before each test because Make finds the control class by its type
// name.
class ValueControlsBindingTest : public scripttest::ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        Core::RegisterControlFactories();
    }
    // The parsed document lives only for this call, so the control returned must not refer to its
    // nodes later.
    static std::shared_ptr<Core::CControl> Make(const std::string& type, const std::string& text) {
        uitest::Xml xml(text);
        return Core::CreateControl(type, xml.root());
    }
};

TEST_F(ValueControlsBindingTest, HandlesConvertFromControlsAndDriveThem) {
    // The calls are ordered so that the final state tells them apart: the slider gets a value
    // beyond its range, the bar one inside it, the check box is cleared while disabled, and the
    // group is checked by name and then by number.
    ASSERT_EQ(Build("controls", R"(
bool drive(Control s, Control p, Control c, Control r)
{
    Slider slider = Slider(s);
    ProgressBar bar = ProgressBar(p);
    CheckBox box = CheckBox(c);
    RadioGroup group = RadioGroup(r);
    if (checkNull(slider) || checkNull(bar) || checkNull(box) || checkNull(group))
        return false;
    // A control of another class converts to an empty handle.
    if (!checkNull(Slider(p)) || !checkNull(CheckBox(r)) || !checkNull(RadioGroup(c)) || !checkNull(ProgressBar(s)))
        return false;
    slider.SetRange(0, 10);
    slider.SetValue(20);
    bar.SetRange(20, 120);
    bar.SetValue(70);
    box.Check();
    if (!box.IsChecked() || !box.IsEnable())
        return false;
    box.Disable();
    if (box.IsEnable())
        return false;
    box.Enable();
    box.SetEnable(false);
    box.SetChecked(false);
    box.Uncheck();
    group.check("b");
    group.checkNumber(2);
    group.Disable();
    Control back = group;  // and back to Control
    return !checkNull(back);
}
)"),
              Core::ScriptBuildResult::Built);

    auto slider = Make("Slider", R"(<Slider name="s"/>)");
    auto bar = Make("ProgressBar", R"(<ProgressBar name="p"/>)");
    auto box = Make("CheckBox", R"(<CheckBox name="c"/>)");
    // Three boxes are needed so that checkNumber(2) has a box to select and "b", checked first,
    // can be seen to lose its mark.
    auto group = Make("RadioGroup", R"(<RadioGroup name="r"><CheckBoxes><CheckBox name="a"/><CheckBox name="b"/>
    <CheckBox name="c"/></CheckBoxes></RadioGroup>)");
    // Passes the addresses of the test's own pointers, in the order of drive's parameters; they
    // must stay alive until the call returns.
    EXPECT_TRUE(Core::CallScriptFunctionBool(Core::FindScriptFunction("controls", "drive"),
                                             {Core::ScriptArg::Object(&slider), Core::ScriptArg::Object(&bar),
                                              Core::ScriptArg::Object(&box), Core::ScriptArg::Object(&group)}));
    // The script's handles are gone: only the test's own references remain.
    EXPECT_EQ(slider.use_count(), 1);
    // The group was also converted back to a Control handle in the script, and that reference has
    // to be released as well. The casts below add owners, so the count is taken first.
    EXPECT_EQ(group.use_count(), 1);

    // SetValue(20) on the range 0 to 10 stops at the upper end, 10.
    EXPECT_FLOAT_EQ(std::static_pointer_cast<Core::CSlider>(slider)->GetValue(), 10.0f);
    auto theBar = std::static_pointer_cast<Core::CProgressBar>(bar);
    // The range starts at 20, and 70 lies within 20 to 120, so the value is kept as given and not
    // counted from the minimum.
    EXPECT_FLOAT_EQ(theBar->GetMin(), 20.0f);
    EXPECT_FLOAT_EQ(theBar->GetValue(), 70.0f);
    auto theBox = std::static_pointer_cast<Core::CCheckBox>(box);
    // The script saw the box checked earlier and cleared it only after SetEnable(false), so a
    // disabled box can still be unchecked from a script.
    EXPECT_FALSE(theBox->IsChecked());
    EXPECT_FALSE(theBox->IsEnable());
    auto theGroup = std::static_pointer_cast<Core::CRadioGroup>(group);
    // The number counts from zero: a is 0, b is 1, c is 2.
    EXPECT_EQ(theGroup->GetCheckedName(), "c");
    EXPECT_FALSE(theGroup->IsGroupEnabled());
    // Box b was checked by name first; choosing c takes its mark away, so the group holds one
    // choice at a time.
    EXPECT_FALSE(theGroup->GetBoxes()[1]->IsChecked());
}

// Disabling through the group's handle has to change the group's own flag and reach the boxes
// inside it, so both are checked.
TEST_F(ValueControlsBindingTest, GroupSetEnableIsTheGroupsOwn) {
    ASSERT_EQ(Build("group", "void run(Control r) { RadioGroup(r).SetEnable(false); }\n"),
              Core::ScriptBuildResult::Built);
    auto group =
        Make("RadioGroup", R"(<RadioGroup name="r"><CheckBoxes><CheckBox name="a"/></CheckBoxes></RadioGroup>)");
    Core::CallScriptFunction(Core::FindScriptFunction("group", "run"), {Core::ScriptArg::Object(&group)});
    auto theGroup = std::static_pointer_cast<Core::CRadioGroup>(group);
    EXPECT_FALSE(theGroup->IsGroupEnabled());
    EXPECT_FALSE(theGroup->GetBoxes()[0]->IsEnable());
}

TEST_F(ValueControlsBindingTest, MethodsOnEmptyHandlesRaiseTheNullPointerException) {
    // One method for each handle type, called on a handle that was never given a control.
    for (const char* call : {"Slider h; h.SetValue(1);", "ProgressBar h; h.SetRange(0, 1);", "CheckBox h; h.Check();",
                             "RadioGroup h; h.check(\"a\");"}) {
        ASSERT_EQ(Build("empty", std::string("void run() { ") + call + " }\n"), Core::ScriptBuildResult::Built) << call;
        // Without this the fault line of the previous handle type would still be in the log and
        // hide a missing exception.
        log.lines.clear();
        Run("empty", "run");
        EXPECT_TRUE(log.Contains(std::string("[fault] Desc: ") + Core::kNullHandleException)) << call;
    }
}

}  // namespace
