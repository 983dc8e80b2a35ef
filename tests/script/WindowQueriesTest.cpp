// The window and debug queries as scripts see them: the debug mode is on from the start and
// follows its code; the window counts as fullscreen only when it is.
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "app/DebugMode.h"

namespace {

using scripttest::ScriptFixture;

class WindowQueriesTest : public ScriptFixture {
protected:
    bool Eval(const std::string& module, const std::string& expression) {
        EXPECT_EQ(Build(module, "bool test() { return " + expression + "; }\n"), Core::ScriptBuildResult::Built);
        asIScriptContext* ctx = Run(module, "test");
        EXPECT_TRUE(ctx && ctx->GetState() == asEXECUTION_FINISHED);
        return ctx && ctx->GetReturnByte() != 0;
    }
};

TEST_F(WindowQueriesTest, ScriptsReadTheDebugModeAndTheWindowMode) {
    EXPECT_TRUE(Eval("at_start", "is_cheat_enabled()"));
    for (char c : std::string("qoren")) GetDebugMode().OnKey(c);
    EXPECT_FALSE(Eval("after_code", "is_cheat_enabled()"));
    GetDebugMode() = DebugMode();
    // No window is open here.
    EXPECT_FALSE(Eval("no_window", "get_fullscreen()"));
}

}  // namespace
