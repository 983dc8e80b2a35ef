// Scripts reach tooltips, tutorial tips and list boxes through their handle types: explicit
// conversions from Control (empty for another class), the methods (the tooltip's placement as
// a virtual call), and the null-handle exception.

#include <memory>
#include <string>

#include "ScriptTestSupport.h"
#include "app/Setting.h"
#include "ui/ControlFactory.h"
#include "ui/ListBox.h"
#include "ui/ToolTip.h"
#include "ui/TutorialTip.h"
#include "ui/UiTestSupport.h"

namespace {

// A tooltip with a placement of its own, as the village's upgrade popup has.
class PlacedTip : public Core::CToolTip {
public:
    PlacedTip() : CToolTip("placed", nullptr) {}
    // Only records its arguments and does not call the base class, so a script call that lands
    // here leaves its point in placed and moves no panel.
    void SetToolTipPos(const glm::vec2& position, bool silent) override {
        placed = position;
        wasSilent = silent;
    }
    glm::vec2 placed{0.0f, 0.0f};
    bool wasSilent = false;
};

// The settings object is shared by the whole process, so its list of current tutorials is cleared
// before and after each test; an id left by another test could otherwise satisfy the
// IsTutorialShowing check below.
class TipsListBindingTest : public scripttest::ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        Core::RegisterControlFactories();
        g_Setting().ClearCurrentTutorials();
    }
    void TearDown() override {
        g_Setting().ClearCurrentTutorials();
        ScriptFixture::TearDown();
    }
    // Builds a control through the factory registered under the type name. The XML document is a
    // local and is gone on return, so the control must not depend on its nodes afterwards.
    static std::shared_ptr<Core::CControl> Make(const std::string& type, const std::string& text) {
        uitest::Xml xml(text);
        return Core::CreateControl(type, xml.root());
    }
};

TEST_F(TipsListBindingTest, HandlesConvertFromControlsAndDriveThem) {
    // The script returns false at the first check that misses, so one bool stands for them all;
    // the state it leaves is examined in C++ below. Three names are added to a list with two Item
    // elements, hence the item count of 3 against a GetListBoxItemsSize of 2.
    ASSERT_EQ(Build("tips", R"(
bool drive(Control t, Control p, Control u, Control l)
{
    ToolTip tip = ToolTip(t);
    TutorialTip tutorial = TutorialTip(u);
    ListBox list = ListBox(l);
    if (checkNull(tip) || checkNull(tutorial) || checkNull(list))
        return false;
    if (!checkNull(ToolTip(u)) || !checkNull(TutorialTip(l)) || !checkNull(ListBox(t)))
        return false;
    tip.receive_message(Message("SetCustomMessage", "volumes"));
    tip.SetToolTipPos(vec2(5, 6), true);
    tip.SetTextFromXml("Options.Nothing");
    ToolTip(p).SetToolTipPos(vec2(7, 8), false);

    tutorial.InitTutorialsTip();
    tutorial.SetId("Tutorial_4");
    tutorial.SetPosX(300);
    tutorial.SetPosY(40);
    tutorial.Change4Y(50);
    tutorial.SetAlign("TUA_Right");
    tutorial.SetIsArrow(false);
    tutorial.SetDinamicPos(false);
    tutorial.SetTextFromXml("Tutorial.Nothing");
    if (tutorial.IsShowed())
        return false;
    tutorial.Show();
    if (!tutorial.IsShowed())
        return false;
    tutorial.SetDontShowed();
    if (tutorial.IsShowed())
        return false;
    tutorial.SetShowed();
    tutorial.UpdateBoardPos();
    tutorial.receive_message(Message("Disable", ""));

    if (list.AddItemTemp("Ann") != 0 || list.AddItemTemp("Bob") != 1 || list.AddItemTemp("Cid") != 2)
        return false;
    list.SetSelectedTemp("bOB");
    if (list.GetItemCount() != 3 || list.GetListBoxItemsSize() != 2)
        return false;
    list.SuspendLayout();
    list.ClearItems();
    list.ResumeLayout(false);
    list.AddItemTemp("Dee");
    list.mouse_wheel(0, -1);
    Control back = list;
    return !checkNull(back);
}
)"),
              Core::ScriptBuildResult::Built);

    auto tip = Make("ToolTip", R"(<ToolTip name="t"><states/></ToolTip>)");
    // Held as a CControl pointer because its address is passed to a script parameter of type
    // Control; a pointer to shared_ptr<PlacedTip> would be another type.
    std::shared_ptr<Core::CControl> placed = std::make_shared<PlacedTip>();
    auto tutorial = Make("TutorialTip", R"(<TutorialTip name="u"><states/></TutorialTip>)");
    auto list = Make("ListBox", R"(<ListBox name="l"><Items><Item name="a"><Label name="x"/></Item>
    <Item name="b"><Label name="x"/></Item></Items></ListBox>)");
    ASSERT_TRUE(tip && tutorial && list);
    // The arguments go by position and must keep the order of drive's parameters: tip, placed tip,
    // tutorial, list.
    EXPECT_TRUE(Core::CallScriptFunctionBool(Core::FindScriptFunction("tips", "drive"),
                                             {Core::ScriptArg::Object(&tip), Core::ScriptArg::Object(&placed),
                                              Core::ScriptArg::Object(&tutorial), Core::ScriptArg::Object(&list)}));
    // Handles made by conversions and locals in the script must have given up their references.
    // This has to be checked before the casts below, since each of those adds an owner.
    EXPECT_EQ(tip.use_count(), 1);
    EXPECT_EQ(list.use_count(), 1);

    auto theTip = std::static_pointer_cast<Core::CToolTip>(tip);
    // The text from the SetCustomMessage message stays, although the script calls SetTextFromXml
    // with "Options.Nothing" after it.
    EXPECT_EQ(theTip->GetShowText(), "volumes");
    EXPECT_EQ(theTip->GetPanel()->GetPosition(), glm::vec2(5, 6));
    auto thePlaced = std::static_pointer_cast<PlacedTip>(placed);
    EXPECT_EQ(thePlaced->placed, glm::vec2(7, 8)) << "the placement is a virtual call";
    EXPECT_FALSE(thePlaced->wasSilent);

    auto theTutorial = std::static_pointer_cast<Core::CTutorialTip>(tutorial);
    EXPECT_EQ(theTutorial->GetId(), "Tutorial_4");
    EXPECT_EQ(theTutorial->GetAlign(), Core::TUA_Right);
    // Change4Y(50) replaces the 40 given to SetPosY and is not added to it, so y is 50 and not 90.
    EXPECT_EQ(theTutorial->GetPanel()->GetPosition(), glm::vec2(300, 50));  // no arrow: at the point
    EXPECT_EQ(theTutorial->GetState(), 0);
    EXPECT_FALSE(theTutorial->GetEnable());
    // The id is still listed after the script's SetDontShowed, SetShowed and Disable calls, which
    // is why TearDown has to clear the list.
    EXPECT_TRUE(g_Setting().IsTutorialShowing("Tutorial_4"));

    auto theList = std::static_pointer_cast<Core::CListBox>(list);
    // ClearItems dropped Ann, Bob and Cid while the layout was suspended; Dee came after it and is
    // the only item, at index 0.
    EXPECT_EQ(theList->GetItemCount(), 1);
    EXPECT_EQ(theList->GetItem(0), L"Dee");
    // Bob's selection does not survive ClearItems, and adding Dee selects nothing.
    EXPECT_EQ(theList->GetSelectedIndex(), -1);
    EXPECT_FALSE(theList->IsLayoutSuspended());
}

TEST_F(TipsListBindingTest, MethodsOnEmptyHandlesRaiseTheNullPointerException) {
    // A handle declared without a value is empty, so each snippet compiles and fails only when its
    // method runs.
    for (const char* call : {"ToolTip h; h.SetTextFromXml(\"a\");", "TutorialTip h; h.Show();",
                             "ListBox h; h.ClearItems();", "ListBox h; h.mouse_wheel(0, 1);"}) {
        ASSERT_EQ(Build("empty", std::string("void run() { ") + call + " }\n"), Core::ScriptBuildResult::Built) << call;
        // Cleared on every turn, or the exception logged for an earlier snippet would satisfy the
        // check for this one.
        log.lines.clear();
        Run("empty", "run");
        EXPECT_TRUE(log.Contains(std::string("[fault] Desc: ") + Core::kNullHandleException)) << call;
    }
}

}  // namespace
