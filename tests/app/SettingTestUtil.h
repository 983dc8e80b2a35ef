#pragma once
// Shared fixture for the persistence tests: a clean settings object and game database, and a
// private temporary folder.

#include <gtest/gtest.h>

#include <malloc.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TempFolder.h"
#include "app/GameDatabase.h"
#include "app/Setting.h"

// Bytes the allocator holds now: the sanitizer's count in a sanitizer build, else glibc's.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
inline size_t AllocatedBytes() {
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
    return mallinfo2().uordblks;
}

class PersistTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TestPaths::MakeTempFolder("persist").string();
        Setting& s = g_Setting();
        s.Profiles.clear();
        s.CurrentUserName.clear();
        s.CurrentTutorials.clear();
        s.LevelInProgress = false;
        s.TestLevelName.clear();
        s.Hooks() = SettingHooks{};
        g_GameDatabase().Clear();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir_;
};
