// Scripts reach a label through the "Label" handle: an explicit conversion from Control
// (empty for other controls), "set_text" with the text as it is (never taken for an id),
// and "GetTextById" (a miss gives the id in capitals).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "TempFolder.h"
#include "UiTestSupport.h"
#include "script/ScriptHost.h"
#include "ui/Text.h"

namespace {

TEST(LabelScriptTest, ControlsConvertToLabelsWhoseTextScriptsSet) {
    ASSERT_TRUE(Core::RegisterScriptInterface());
    const std::string pattern = TestPaths::MakeTempFolder("lscript").string();
    ASSERT_FALSE(pattern.empty());
    const std::string path = std::string(pattern) + "/label.script";
    std::ofstream(path) << "bool put(Control c) { Label l = Label(c); if (checkNull(l)) return false;\n"
                           "  l.set_text(GetTextById(\"UI.NoSuchText\") + \" / Gr\\xC3\\xBC\\xC3\\x9F"
                           "e. Fin\");\n"
                           "  return true; }\n";
    ASSERT_EQ(Core::BuildScriptModule("label_test", path), Core::ScriptBuildResult::Built);
    asIScriptFunction* put = Core::FindScriptFunction("label_test", "put");

    auto text = std::make_shared<Core::CText>();
    std::shared_ptr<Core::CControl> label = text;
    std::shared_ptr<Core::CControl> plain = std::make_shared<Core::CControl>("p");
    EXPECT_TRUE(Core::CallScriptFunctionBool(put, {Core::ScriptArg::Object(&label)}));
    EXPECT_EQ(text->GetText(), L"UI.NOSUCHTEXT / Gr\u00FC\u00DFe. Fin");
    EXPECT_FALSE(Core::CallScriptFunctionBool(put, {Core::ScriptArg::Object(&plain)}));
    EXPECT_EQ(text.use_count(), 2);

    Core::ShutdownScriptEngine();
    std::filesystem::remove_all(pattern);
}

}  // namespace
