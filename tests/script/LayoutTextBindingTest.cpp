// The list layout and the text label as scripts see them: the handle types "Layout1D" and
// "Text" with their casts and methods, and the label functions that fill a label from the
// text database.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ScriptTestSupport.h"
#include "media/TextDatabase.h"
#include "script/ScriptHost.h"
#include "ui/Layout1D.h"
#include "ui/Text.h"

namespace {

// Runs short script bodies against real layout and label objects, then checks both the script's
// answer and the C++ object it worked on. A test puts an object in g_Control, scripts fetch it
// through test_control() as a plain Control and cast it to the type they need, and the test keeps
// its own typed pointer to inspect the outcome. The label functions read a small text database
// that the fixture writes and loads before each test. g_Control has to be set before the script
// that fetches it runs.
std::shared_ptr<Core::CControl> g_Control;
std::shared_ptr<Core::CControl> TestControl() { return g_Control; }

class LayoutTextBindingTest : public scripttest::ScriptFixture {
protected:
    // The base set-up comes first because the registration needs its engine. Both XML streams are
    // temporaries, closed at the end of their statements, so the files are complete on disk before
    // the text list is loaded.
    void SetUp() override {
        ScriptFixture::SetUp();
        Core::RegisterGenericFunction<&TestControl>(engine, "Control test_control()");
        // Texts of the working folder's text database.
        std::filesystem::create_directories("data/texts");
        std::ofstream("data/textlist.xml")
            << "<FilesToLoadList><TextList><File>data/texts/labels.xml</File></TextList></FilesToLoadList>";
        std::ofstream("data/texts/labels.xml") << "<TextDocument><texts>"
                                                  "<Text ID=\"Options.Music\" Text=\"Music: {0}%\"/>"
                                                  "<Text ID=\"Greeting.Hello\" Text=\"Hello, {0}! {0}?\"/>"
                                                  "<Text ID=\"Names.Mira\" Text=\"Mira\"/>"
                                                  "</texts></TextDocument>";
        Core::LoadTextList("");
    }
    void TearDown() override {
        // Drops the global's reference so that no control carries over into the next test.
        g_Control.reset();
        ScriptFixture::TearDown();
    }
};

TEST_F(LayoutTextBindingTest, ALayoutHandleCountsItsElementsAndScrollsToAnId) {
    auto list = std::make_shared<Core::CLayout1D>();
    // A non-zero scroll time keeps the scroll running after SetFirstElementId(2): the first
    // element id already reads 2 while IsScrolling() is still true.
    list->SetScrollTime(0.5f);
    for (int i = 0; i < 3; ++i) list->AddElement(std::make_shared<Core::CControl>("e"), true);
    g_Control = list;
    // The name read through "back" is empty because the list was created without one; the read
    // itself shows that the converted handle reaches an object.
    EXPECT_TRUE(
        Eval("Layout1D l = Layout1D(test_control()); Control back = l;"
             " bool before = l.GetElementCount() == 3 && l.GetFirstElementId() == 0;"
             " l.SetFirstElementId(2); return before && l.GetFirstElementId() == 2 && back.name() == \"\";"));
    EXPECT_EQ(list->GetFirstElementId(), 2);
    EXPECT_TRUE(list->IsScrolling());

    // Another control casts to an empty list, whose methods raise the null-handle exception.
    g_Control = std::make_shared<Core::CText>();
    log.lines.clear();
    // The exception ends the script before its "return true", so Eval gives false.
    EXPECT_FALSE(Eval("Layout1D l = Layout1D(test_control()); l.GetElementCount(); return true;"));
    EXPECT_TRUE(log.Contains("[fault] Desc: Attempting to call member function of a null pointer"));
    // Casting and converting an empty list raise nothing; the emptiness just passes on to the
    // Control.
    EXPECT_TRUE(Eval("Layout1D l = Layout1D(test_control()); Control c = l; return checkNull(c);"));
}

TEST_F(LayoutTextBindingTest, SetTextShowsATextIdOrThePlainText) {
    auto label = std::make_shared<Core::CText>();
    g_Control = label;
    // The second row shows that ids are found whatever their case. Of the texts not in the
    // database, the one with a single dot is shown as a missing id, those with no dot or two dots
    // as plain text.
    const struct {
        const char* argument;
        const wchar_t* shown;
    } cases[] = {
        {"Names.Mira", L"Mira"},           {"names.mira", L"Mira"},
        {"Names.Nobody", L"NAMES.NOBODY"},  // a missing text shows its id in capitals
        {"Plain words", L"Plain words"},   {"a.b.c", L"a.b.c"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(
            Eval(std::string("Text t = Text(test_control()); t.set_text(\"") + c.argument + "\"); return true;"))
            << c.argument;
        EXPECT_EQ(label->GetText(), c.shown) << c.argument;
    }
    g_Control = std::make_shared<Core::CLayout1D>();
    log.lines.clear();
    EXPECT_FALSE(Eval("Text t = Text(test_control()); t.set_text(\"x\"); return true;"));
    EXPECT_TRUE(log.Contains("[fault] Desc: Attempting to call member function of a null pointer"));
}

TEST_F(LayoutTextBindingTest, LabelFunctionsFillTheirPlaceholderAndLeaveOtherControlsAlone) {
    auto label = std::make_shared<Core::CText>();
    g_Control = label;
    EXPECT_TRUE(Eval("setLabelTextWithData(test_control(), \"Options.Music\", 40); return true;"));
    EXPECT_EQ(label->GetText(), L"Music: 40%");
    EXPECT_TRUE(Eval("setLabelTextWithData(test_control(), \"Options.Music\", -3); return true;"));
    EXPECT_EQ(label->GetText(), L"Music: -3%");
    EXPECT_TRUE(Eval("setLabelTextWithOtherId(test_control(), \"Greeting.Hello\", \"Names.Mira\"); return true;"));
    // The text holds {0} twice and both places are filled.
    EXPECT_EQ(label->GetText(), L"Hello, Mira! Mira?");
    EXPECT_TRUE(Eval("setLabelTextWithOtherId(test_control(), \"Greeting.Hello\", \"Names.Nobody\"); return true;"));
    EXPECT_EQ(label->GetText(), L"Hello, NAMES.NOBODY! NAMES.NOBODY?");

    // Another control and an empty handle: nothing happens, no exception.
    auto other = std::make_shared<Core::CControl>("plain");
    g_Control = other;
    EXPECT_TRUE(Eval("setLabelTextWithData(test_control(), \"Options.Music\", 1); return true;"));
    EXPECT_TRUE(
        Eval("Control none; setLabelTextWithData(none, \"Options.Music\", 1);"
             " setLabelTextWithOtherId(none, \"Greeting.Hello\", \"Names.Mira\"); return true;"));
    // A text label reached as its own handle type passes as a Control.
    g_Control = label;
    // The Text handle is passed without a cast, relying on its implicit conversion to Control.
    EXPECT_TRUE(Eval("Text t = Text(test_control()); setLabelTextWithData(t, \"Options.Music\", 75); return true;"));
    EXPECT_EQ(label->GetText(), L"Music: 75%");
}

}  // namespace
