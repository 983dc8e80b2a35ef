// A compiler warning marks script code that builds but does not do what it says; it is a
// fault line like an error, so the shipped-scripts test and every session that builds the
// script fail on it.

#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "core/Log.h"

namespace script_warnings {

using ScriptWarnings = scripttest::ScriptFixture;

TEST_F(ScriptWarnings, AWarningIsAFaultLineNamingItsPlace) {
    const struct {
        const char* what;
        const char* statement;
        bool warns;
    } cases[] = {
        {"a float stored in an int", "int rubber = 0.3f;", true},
        {"a negative number stored in a uint", "uint count = -1;", true},
        {"a whole number stored in an int", "int whole = 3;", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string module = "warn" + std::to_string(n++);
        log.lines.clear();
        // A warning does not stop the build: the script runs, with the value changed.
        EXPECT_EQ(Build(module, std::string("int f()\n{\n    ") + c.statement + "\n    return 0;\n}\n"),
                  Core::ScriptBuildResult::Built);
        int faults = 0;
        for (const std::string& line : log.lines) {
            if (line.rfind(Core::kFaultMark, 0) != 0) continue;
            ++faults;
            EXPECT_EQ(line.rfind(std::string(Core::kFaultMark) + "data/scripts/" + module + ".script (3, ", 0), 0u)
                << line;
            EXPECT_NE(line.find(" : WARN : "), std::string::npos) << line;
        }
        EXPECT_EQ(faults > 0, c.warns);
    }
}

}  // namespace script_warnings
