// Every script the game ships compiles against the interface the game registers: a script
// that does not build leaves its layer without its handlers, which no screen shows at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "core/Log.h"

namespace {

using ShippedScripts = scripttest::GameScriptFixture;

TEST_F(ShippedScripts, EveryScriptOfTheGameFolderBuildsWithoutAnError) {
    const std::filesystem::path folder = std::filesystem::path(STONEROW_GAME_DIR) / "data" / "scripts";
    std::vector<std::filesystem::path> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".script") scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    ASSERT_FALSE(scripts.empty()) << "no script in " << folder;
    for (const std::filesystem::path& script : scripts) {
        const std::string file = script.filename().string();
        WriteScript(file, scripttest::ReadText(script));
        log.lines.clear();
        const std::string module = script.stem().string();
        EXPECT_EQ(Core::BuildScriptModule(module, "data/scripts/" + file), Core::ScriptBuildResult::Built) << file;
        // The error lines name the file, its line and column: "<section> (row, col) : ERR  : text".
        for (const std::string& line : log.lines)
            if (line.find(Core::kFaultMark) != std::string::npos) ADD_FAILURE() << line;
    }
}

}  // namespace
