#pragma once
// Shared set-up of the resource registry tests: the list files in tests/data/resources
// name their files relative to that folder, so each test runs from there.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

class ResourceFilesTest : public testing::Test {
protected:
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        oldDir_ = buf;
        ASSERT_EQ(chdir((std::string(STONEROW_TEST_DATA) + "/resources").c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(oldDir_.c_str()), 0); }

    static void BeginOutput() { testing::internal::CaptureStdout(); }
    static std::string EndOutput() { return testing::internal::GetCapturedStdout(); }

private:
    std::string oldDir_;
};
