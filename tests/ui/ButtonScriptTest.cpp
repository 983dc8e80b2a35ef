// Scripts reach a button through the "Button" handle: an explicit conversion from Control
// (empty for other controls), an implicit one back, and "set_position".

#include <filesystem>
#include <fstream>
#include <memory>

#include "ButtonTestSupport.h"
#include "TempFolder.h"
#include "UiTestSupport.h"
#include "script/ScriptHost.h"
#include "ui/Button.h"

namespace {

// Compiles a one-function script from a temporary folder and calls it twice, once with a button
// and once with a plain control. Both are held as pointers to the base class, so the script's own
// conversion has to tell them apart. The button ends at (5, 6) and the call returns true; for the
// plain control the handle is null, so the script returns false before the move and the position
// stays (0, 0).
TEST(ButtonScriptTest, ControlsConvertToButtonsAndMoveThem) {
    // Registers the image ids first, so that "bt_normal" can be found when the button below is
    // built.
    uitest::ButtonImages::Get();
    ASSERT_TRUE(Core::RegisterScriptInterface());
    const std::string pattern = TestPaths::MakeTempFolder("bscript").string();
    ASSERT_FALSE(pattern.empty());
    const std::string path = std::string(pattern) + "/button.script";
    std::ofstream(path) << "bool move(Control c) { Button b = Button(c); if (checkNull(b)) return false;\n"
                           "  b.set_position(vec2(5, 6)); return true; }\n";
    ASSERT_EQ(Core::BuildScriptModule("button_test", path), Core::ScriptBuildResult::Built);
    asIScriptFunction* move = Core::FindScriptFunction("button_test", "move");

    uitest::Xml xml(R"(<Button name="b"><states normal="bt_normal"/></Button>)");
    std::shared_ptr<Core::CControl> button = std::make_shared<Core::CButton>("b", xml.root());
    std::shared_ptr<Core::CControl> plain = std::make_shared<Core::CControl>("p");
    EXPECT_TRUE(Core::CallScriptFunctionBool(move, {Core::ScriptArg::Object(&button)}));
    EXPECT_EQ(button->GetPosition(), glm::vec2(5, 6));
    EXPECT_FALSE(Core::CallScriptFunctionBool(move, {Core::ScriptArg::Object(&plain)}));
    EXPECT_EQ(plain->GetPosition(), glm::vec2(0, 0));
    // One owner left means the script's handles c and b gave back their references when the call
    // ended.
    EXPECT_EQ(button.use_count(), 1);

    Core::ShutdownScriptEngine();
    std::filesystem::remove_all(pattern);
}

}  // namespace
