#pragma once
// Shared pieces of the script tests: a capture of SDL_Log lines and a fixture that runs
// each test with a fresh script engine in a working folder of its own (so that
// "data/scripts/..." paths resolve inside it).

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "frontend/GameHooks.h"
#include "script/ScriptBinding.h"
#include "script/ScriptHost.h"
#include "script/ScriptInterface.h"
#include "ui/ControlFactory.h"

namespace scripttest {

class LogCapture {
public:
    LogCapture() {
        SDL_LogGetOutputFunction(&previous_, &previousData_);
        SDL_LogSetOutputFunction(&LogCapture::Output, this);
    }
    ~LogCapture() { SDL_LogSetOutputFunction(previous_, previousData_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    bool ContainsPart(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> lines;

private:
    static void Output(void* self, int, SDL_LogPriority, const char* message) {
        static_cast<LogCapture*>(self)->lines.emplace_back(message);
    }
    SDL_LogOutputFunction previous_ = nullptr;
    void* previousData_ = nullptr;
};

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override {
        oldDir_ = std::filesystem::current_path();
        dir_ = TestPaths::MakeTempFolder("script");
        std::filesystem::create_directories(dir_ / "data" / "scripts");
        std::filesystem::current_path(dir_);
        ASSERT_TRUE(Core::RegisterScriptInterface());
        engine = Core::GetScriptEngine();
    }
    void TearDown() override {
        Core::ShutdownScriptEngine();
        std::filesystem::current_path(oldDir_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Writes data/scripts/<file> in the working folder.
    void WriteScript(const std::string& file, const std::string& text) {
        std::ofstream(dir_ / "data" / "scripts" / file, std::ios::binary) << text;
    }
    // Copies a script of the test data to data/scripts/<file>.
    void CopyScript(const std::string& dataFile, const std::string& file) {
        WriteScript(file, ReadText(std::filesystem::path(STONEROW_TEST_DATA) / "scripts" / dataFile));
    }
    // Writes the text as data/scripts/<module>.script and builds it as that module.
    Core::ScriptBuildResult Build(const std::string& module, const std::string& text) {
        WriteScript(module + ".script", text);
        return Core::BuildScriptModule(module, "data/scripts/" + module + ".script");
    }
    // Builds "bool test() { <body> }" as a module of its own and runs it; false when it did
    // not build or ended in an exception.
    bool Eval(const std::string& body) {
        const std::string module = "eval" + std::to_string(evalCounter_++);
        if (Build(module, "bool test() {\n" + body + "\n}\n") != Core::ScriptBuildResult::Built) {
            ADD_FAILURE() << "does not build: " << body;
            return false;
        }
        return Core::CallScriptFunctionBool(Core::FindScriptFunction(module, "test"));
    }
    // Runs a function of a module without arguments; the context that ran it.
    asIScriptContext* Run(const std::string& module, const char* function) {
        return Core::CallScriptFunction(Core::FindScriptFunction(module, function));
    }

    asIScriptEngine* engine = nullptr;
    LogCapture log;

private:
    int evalCounter_ = 0;
    std::filesystem::path oldDir_;
    std::filesystem::path dir_;
};

// The fixture with the game's own declarations registered too (the board's, the game's
// controls), as the game registers them at start-up.
class GameScriptFixture : public ScriptFixture {
protected:
    void SetUp() override {
        InstallGameHooks();
        ScriptFixture::SetUp();
    }
    void TearDown() override {
        ScriptFixture::TearDown();
        Core::SetGameScriptRegistrar(nullptr);
        Core::SetGameControlFactoryRegistrar(nullptr);
    }
};

}  // namespace scripttest
