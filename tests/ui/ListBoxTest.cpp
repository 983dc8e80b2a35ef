// The list box: item operations and the selection they shift, the rows and the slider that is
// enabled only when the items overflow them, the wheel's limits (pointer over the list only),
// dragging the slider, suspended layouts that keep old texts, presses and the selection
// message, the rows' glow fades, and the case-blind search.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ButtonTestSupport.h"
#include "UiTestSupport.h"
#include "app/Globals.h"
#include "media/TextDatabase.h"
#include "ui/ControlFactory.h"
#include "ui/ListBox.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace {

using Core::CListBox;
using uitest::ButtonFixture;
using uitest::Xml;
using MessageList = std::vector<std::pair<std::string, std::string>>;

// `rows` rows 30 units apart from (100, 100), each with the 40 x 20 glow "bt_normal"; a
// vertical slider whose 40 x 20 knob runs from (300, 100) to (300, 200).
std::string ListXml(int rows, bool slider = true) {
    std::string xml = R"(<ListBox name="players">)";
    if (slider)
        xml +=
            R"(<Slider name="scroll"><states cursor="bt_normal" beginX="300" beginY="100" endX="300" endY="200"/></Slider>)";
    xml += "<Items>";
    // Row i sits at y = 100 + 30 * i, so rows 0, 1 and 2 are at 100, 130 and 160. The tests press
    // and hover at these same coordinates, so changing the spacing here means changing them too.
    for (int i = 0; i < rows; ++i)
        xml += R"(<Item name="row)" + std::to_string(i) + R"(" glow="bt_normal"><position x="100" y=")" +
               std::to_string(100 + 30 * i) + R"("/><Label name="text"/></Item>)";
    return xml + "</Items></ListBox>";
}

class ListBoxTest : public ButtonFixture {
protected:
    // The base set-up runs first. The control factories must be registered before List() can
    // create a "ListBox" by name, and the pointer is reset because it is a global that an earlier
    // test may have left over a row.
    void SetUp() override {
        ButtonFixture::SetUp();
        Core::RegisterControlFactories();
        g_CursorPosition = {0, 0};
    }
    // Builds the list through the same factory call as any other control, from the XML above, then
    // fills it item by item. The cast yields null if the factory returns another type, and AddItem
    // would then be called on a null pointer.
    std::shared_ptr<CListBox> List(int rows, const std::vector<std::wstring>& items = {}, bool slider = true) {
        Xml xml(ListXml(rows, slider));
        auto list = std::dynamic_pointer_cast<CListBox>(Core::CreateControl("ListBox", xml.root()));
        for (const auto& item : items) list->AddItem(item);
        // Dropping whatever was recorded while building and filling lets each test count only the
        // messages it causes itself.
        recorder_->messages.clear();
        return list;
    }
    static std::vector<std::wstring> Numbers(int n) {
        std::vector<std::wstring> items;
        for (int i = 0; i < n; ++i) items.push_back(L"item" + std::to_wstring(i));
        return items;
    }
    // Reads the labels directly, whether or not a row is enabled, so texts that outlive their
    // items show up as well.
    static std::vector<std::wstring> RowTexts(const std::shared_ptr<CListBox>& list) {
        std::vector<std::wstring> texts;
        for (const auto& row : list->GetRowControls()) texts.push_back(row->GetLabel()->GetText());
        return texts;
    }
    // Collects each row's own flag, which is separate from the list's selected index; with a
    // suspended layout the two can disagree.
    static std::vector<bool> Selected(const std::shared_ptr<CListBox>& list) {
        std::vector<bool> selected;
        for (const auto& row : list->GetRowControls()) selected.push_back(row->IsSelected());
        return selected;
    }
    // A negative dy scrolls down, a positive one up. No position is passed: the list takes the
    // pointer from g_CursorPosition, so that has to be set first. Repeated calls are needed for
    // distance, because one call moves by one row at most.
    static void Wheel(const std::shared_ptr<CListBox>& list, float dy, int times = 1) {
        for (int i = 0; i < times; ++i) list->MouseWheel(0.0f, dy);
    }
};

// The steps form one sequence on a single list, each starting from the state the previous one
// left. Adding, removing or reordering a step therefore changes the expected items and selection
// of all that follow.
TEST_F(ListBoxTest, ItemOperationsAndTheSelectionTheyShift) {
    auto list = List(4, {L"Ann", L"Bob", L"Cid"});
    struct Step {
        const char* what;
        std::function<int()> run;  // the operation's result, or -2 when it has none
        // -2 can be told apart from both an index and the -1 that stands for no selection.
        int result;
        std::vector<std::wstring> items;
        int selected;
    };
    auto items = [&] {
        std::vector<std::wstring> all;
        for (int i = 0; i < list->GetItemCount(); ++i) all.push_back(list->GetItem(i));
        return all;
    };
    // An insertion at or before the selected index moves the index up so that the same item stays
    // selected: Bob goes from 1 to 2 when Zed enters at 0. Index 9 in a list of five appends
    // instead and returns the real position, 5.
    const Step steps[] = {
        {"select Bob",
         [&] {
             list->SetSelectedIndex(1);
             return -2;
         },
         -2,
         {L"Ann", L"Bob", L"Cid"},
         1},
        {"insert before the selection",
         [&] { return list->InsertItem(0, L"Zed"); },
         0,
         {L"Zed", L"Ann", L"Bob", L"Cid"},
         2},
        {"insert after it",
         [&] { return list->InsertItem(3, L"Dee"); },
         3,
         {L"Zed", L"Ann", L"Bob", L"Dee", L"Cid"},
         2},
        {"insert out of range appends",
         [&] { return list->InsertItem(9, L"Eve"); },
         5,
         {L"Zed", L"Ann", L"Bob", L"Dee", L"Cid", L"Eve"},
         2},
        {"append",
         [&] { return list->AddItemTemp("Flo"); },
         6,
         {L"Zed", L"Ann", L"Bob", L"Dee", L"Cid", L"Eve", L"Flo"},
         2},
        {"remove the selected: the one before",
         [&] {
             // Bob is selected at 2; removing him moves the selection to 1, Ann, rather than to
             // Dee, who takes over his index.
             list->RemoveSelectedItem();
             return -2;
         },
         -2,
         {L"Zed", L"Ann", L"Dee", L"Cid", L"Eve", L"Flo"},
         1},
        {"remove after it",
         [&] {
             list->RemoveItem(4);
             return -2;
         },
         -2,
         {L"Zed", L"Ann", L"Dee", L"Cid", L"Flo"},
         1},
        {"remove an invalid index",
         [&] {
             // With five items the valid indexes are 0 to 4, so 5 is the first one past the end
             // and must change nothing.
             list->RemoveItem(5);
             return -2;
         },
         -2,
         {L"Zed", L"Ann", L"Dee", L"Cid", L"Flo"},
         1},
        {"select by text, case-blind",
         [&] {
             list->SelectItem(L"cID");
             return -2;
         },
         -2,
         {L"Zed", L"Ann", L"Dee", L"Cid", L"Flo"},
         3},
        {"select a missing text",
         [&] {
             // A failed search keeps the current selection, here 3, instead of clearing it.
             list->SetSelectedTemp("nobody");
             return -2;
         },
         -2,
         {L"Zed", L"Ann", L"Dee", L"Cid", L"Flo"},
         3},
        {"select item 0",
         [&] {
             list->SetSelectedIndex(0);
             return -2;
         },
         -2,
         {L"Zed", L"Ann", L"Dee", L"Cid", L"Flo"},
         0},
        {"remove selected item 0: 0 stays",
         [&] {
             // Selecting the one before would give -1 here, so the index is held at 0 and now
             // names Ann.
             list->RemoveItem(0);
             return -2;
         },
         -2,
         {L"Ann", L"Dee", L"Cid", L"Flo"},
         0},
        {"clear",
         [&] {
             list->ClearItems();
             return -2;
         },
         -2,
         {},
         -1},
    };
    for (const Step& s : steps) {
        // The operation runs inside this check, so it has to come before the two that read the
        // resulting state.
        EXPECT_EQ(s.run(), s.result) << s.what;
        EXPECT_EQ(items(), s.items) << s.what;
        EXPECT_EQ(list->GetSelectedIndex(), s.selected) << s.what;
    }
    list->AddItem(L"Ann");
    // ContainsItem compares exactly, while FindItem ignores case, so the same text can be found by
    // one and denied by the other.
    EXPECT_TRUE(list->ContainsItem(L"Ann"));
    EXPECT_FALSE(list->ContainsItem(L"ann"));
    EXPECT_EQ(list->FindItem(L"aNN"), 0);
    EXPECT_EQ(list->GetItem(-1), L"");
    // Adding to the cleared list does not select the new item, so the selected text is still
    // empty.
    EXPECT_EQ(list->GetSelectedItem(), L"");
    EXPECT_TRUE(Clicks().empty()) << "item operations post nothing";
}

TEST(EqualsNoCaseWide, UsesTheGameUpperCaseTable) {
    EXPECT_TRUE(Core::EqualsNoCaseWide(L"Ann", L"aNN"));
    EXPECT_TRUE(Core::EqualsNoCaseWide(L"\u00e9l\u00e9onore", L"\u00c9L\u00c9ONORE"));  // beyond ASCII
    EXPECT_FALSE(Core::EqualsNoCaseWide(L"Ann", L"Anne"));
    EXPECT_FALSE(Core::EqualsNoCaseWide(L"A", L"B"));
    // Both strings hold one character, so the length cannot settle it. The value lies outside 16
    // bits; where wchar_t is that narrow the cast cuts it to 0xF600.
    EXPECT_FALSE(Core::EqualsNoCaseWide(std::wstring(1, static_cast<wchar_t>(0x1F600)), L"x"));
}

TEST_F(ListBoxTest, RowsShowTheItemsAndTheSliderOnlyWhenTheyOverflow) {
    auto few = List(5, {L"a", L"b", L"c"});
    ASSERT_EQ(few->GetRowControls().size(), 5u);
    EXPECT_EQ(few->GetListBoxItemsSize(), 5);
    EXPECT_EQ(RowTexts(few), (std::vector<std::wstring>{L"a", L"b", L"c", L"", L""}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(few->GetRowControls()[i]->GetEnable(), i < 3) << i;
        EXPECT_FLOAT_EQ(few->GetRowControls()[i]->GetOpacity(), i < 3 ? 1.0f : 0.0f) << i;
    }
    EXPECT_FALSE(few->GetSlider()->GetEnable());
    EXPECT_FLOAT_EQ(few->GetSlider()->GetOpacity(), 0.0f);
    // The pointer is put on a row so that the wheel is refused because all items fit, not because
    // the pointer is elsewhere.
    g_CursorPosition = {100, 100};
    Wheel(few, -1.0f);
    EXPECT_EQ(few->GetFirstVisible(), 0);

    // An empty list: every row disabled and transparent.
    auto empty = List(2);
    EXPECT_FALSE(empty->GetRowControls()[0]->GetEnable());
    EXPECT_FLOAT_EQ(empty->GetRowControls()[1]->GetOpacity(), 0.0f);

    auto many = List(4, Numbers(10));
    EXPECT_TRUE(many->GetSlider()->GetEnable());
    EXPECT_FLOAT_EQ(many->GetSlider()->GetOpacity(), 1.0f);
}

TEST_F(ListBoxTest, TheWheelScrollsOneRowPerStepWithinItsLimitsAndOnlyUnderThePointer) {
    auto list = List(4, Numbers(10));
    g_CursorPosition = {700, 700};
    Wheel(list, -1.0f);
    EXPECT_EQ(list->GetFirstVisible(), 0) << "the pointer is not over the list";
    g_CursorPosition = {100, 130};  // over row 1's glow
    // Ten items in four rows leave 10 - 4 = 6 as the highest first row, which six steps reach
    // exactly and which puts the slider at its full 100.
    Wheel(list, -1.0f, 6);
    EXPECT_EQ(list->GetFirstVisible(), 6);
    EXPECT_FLOAT_EQ(list->GetSlider()->GetValue(), 100.0f);
    EXPECT_EQ(RowTexts(list), (std::vector<std::wstring>{L"item6", L"item7", L"item8", L"item9"}));
    Wheel(list, -3.0f);
    EXPECT_EQ(list->GetFirstVisible(), 6);
    // Only the sign of dy counts: 2.0 still moves one row, from 6 to 5.
    Wheel(list, 2.0f);
    EXPECT_EQ(list->GetFirstVisible(), 5);
    // Five of the nine steps bring the list to 0; the other four must stop there.
    Wheel(list, 0.0f, 9);  // zero counts as up
    EXPECT_EQ(list->GetFirstVisible(), 0);
    EXPECT_FLOAT_EQ(list->GetSlider()->GetValue(), 0.0f);
    Wheel(list, -0.5f);  // truncated to 0: up
    EXPECT_EQ(list->GetFirstVisible(), 0);

    // Without a slider the wheel does nothing.
    auto bare = List(4, Numbers(10), false);
    // The pointer is still over row 1 from above, so the missing slider is the only reason left
    // for not scrolling.
    Wheel(bare, -1.0f);
    EXPECT_EQ(bare->GetFirstVisible(), 0);
}

TEST_F(ListBoxTest, DraggingTheSliderScrollsToTheNearestRow) {
    auto list = List(4, Numbers(10));
    // The knob is at (300, 100) for value 0; drag it to 60 % of its track.
    list->MouseMove({300, 100});
    // Everything below depends on the knob having been caught, so a refused press ends the test
    // here.
    ASSERT_TRUE(list->MouseDown({300, 100}, 0));
    list->MouseMove({300, 160});
    EXPECT_FLOAT_EQ(list->GetSlider()->GetValue(), 60.0f);
    EXPECT_EQ(list->GetFirstVisible(), 4);  // 60 x 6 / 100 = 3.6, nearest 4
    EXPECT_EQ(RowTexts(list).front(), L"item4");
    list->MouseUp({300, 160}, 0);
    // If the knob were still held, y = 110 would mean value 10, and 10 x 6 / 100 = 0.6 would
    // scroll to row 1.
    list->MouseMove({300, 110});
    EXPECT_EQ(list->GetFirstVisible(), 4) << "the drag has ended";
}

TEST_F(ListBoxTest, APressSelectsAtOnceAndTheClickPostsItsRow) {
    auto list = List(3, {L"Ann", L"Bob", L"Cid", L"Dee"});
    // The text set here becomes the prefix of each posted message, followed by the name of the
    // row, not by the item's text. The sender is the list, "players".
    list->ReceiveMessage(Message("SetCustomMessage", "pick:"));
    // A press on an unselected row selects it at once; its release posts the row, and so does a
    // second click on the row that is selected already.
    list->MouseMove({100, 130});
    EXPECT_TRUE(list->MouseDown({100, 130}, 0));
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(Selected(list), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(Clicks().empty()) << "the press alone posts nothing";
    list->MouseUp({100, 130}, 0);
    EXPECT_EQ(Clicks(), (MessageList{{"players", "pick:row1"}}));
    EXPECT_TRUE(list->MouseDown({100, 130}, 0));
    list->MouseUp({100, 130}, 0);
    EXPECT_EQ(Clicks(), (MessageList{{"players", "pick:row1"}, {"players", "pick:row1"}}));
    // A release whose press went elsewhere posts nothing.
    EXPECT_FALSE(list->MouseDown({500, 500}, 0));
    list->MouseUp({100, 130}, 0);
    EXPECT_EQ(Clicks().size(), 2u);
    recorder_->messages.clear();

    // Suspended after clearing, the rows keep the old texts and stay enabled; a click selects the
    // row at the release and posts it, while the selected index stays.
    list->SuspendLayout();
    list->ClearItems();
    EXPECT_EQ(RowTexts(list), (std::vector<std::wstring>{L"Ann", L"Bob", L"Cid"}));
    EXPECT_TRUE(list->GetRowControls()[2]->GetEnable());
    list->MouseMove({100, 160});
    EXPECT_TRUE(list->MouseDown({100, 160}, 0));
    list->MouseUp({100, 160}, 0);
    EXPECT_EQ(Clicks(), (MessageList{{"players", "pick:row2"}}));
    // There is no item left to select, so the index stays at -1 although the row itself is marked
    // as selected.
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_EQ(Selected(list), (std::vector<bool>{false, false, true}));
    // Resuming with true lays the rows out again: with no items they are disabled, but their
    // labels are not blanked.
    list->ResumeLayout(true);
    EXPECT_EQ(RowTexts(list), (std::vector<std::wstring>{L"Ann", L"Bob", L"Cid"}));  // labels keep their text
    EXPECT_FALSE(list->GetRowControls()[0]->GetEnable());

    // A disabled list takes nothing.
    list->AddItem(L"Eve");
    list->ReceiveMessage(Message("Disable", ""));
    list->MouseMove({100, 100});
    EXPECT_FALSE(list->MouseDown({100, 100}, 0));
}

TEST_F(ListBoxTest, ARowGlowsWhileThePointerIsOverIt) {
    auto list = List(2, {L"Ann", L"Bob"});
    const auto& row = list->GetRowControls()[0];
    list->MouseMove({100, 100});
    EXPECT_EQ(row->GetPointerState(), Core::CListBoxItem::Over);
    list->Update(0.1f);
    EXPECT_FLOAT_EQ(row->GetGlow()->GetOpacity(), 0.25f);
    // The glow gained 0.25 in the first 0.1; the same pace would now give 0.625, but it stands at
    // 0.5.
    list->Update(0.15f);
    EXPECT_FLOAT_EQ(row->GetGlow()->GetOpacity(), 0.5f);
    // This point is below both rows. The pointer state changes with the move itself, whereas the
    // glow's opacity follows only in Update.
    list->MouseMove({100, 300});
    EXPECT_EQ(row->GetPointerState(), Core::CListBoxItem::Normal);
    list->Update(0.25f);
    EXPECT_FLOAT_EQ(row->GetGlow()->GetOpacity(), 0.0f);
    // Labels are bright on the selected row only.
    list->SetSelectedIndex(1);
    EXPECT_FLOAT_EQ(list->GetRowControls()[0]->GetLabel()->GetOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(list->GetRowControls()[1]->GetLabel()->GetOpacity(), 1.0f);
    // "Hide" and "Show" are the rows' only commands.
    row->ReceiveMessage(Message("Hide", ""));
    EXPECT_FALSE(row->IsVisible());
    row->ReceiveMessage(Message("Show", ""));
    EXPECT_TRUE(row->IsVisible());
}

}  // namespace
