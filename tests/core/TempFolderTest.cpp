// The tests' temporary folders (tests/TempFolder.h): under $TMPDIR, one of their own for each
// call, named after the process and the test, and removed by a TempFolder at its end; the
// part without GoogleTest that the fuzz harnesses use says why it made none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempFolder.h"

namespace {

TEST(TempFolder, EachCallMakesAFolderOfItsOwnUnderTmpdirNamedAfterTheProcessAndTheTest) {
    const TestPaths::TempFolder base("base");
    ASSERT_TRUE(std::filesystem::is_directory(base.Path()));
    const char* before = std::getenv("TMPDIR");
    const std::string kept = before ? before : "";
    setenv("TMPDIR", base.String().c_str(), 1);
    const std::filesystem::path first = TestPaths::MakeTempFolder("same");
    const std::filesystem::path second = TestPaths::MakeTempFolder("same");
    std::filesystem::path removed;
    {
        const TestPaths::TempFolder scoped("scoped");
        removed = scoped.Path();
        std::ofstream(scoped / "file") << "x";
        EXPECT_TRUE(std::filesystem::is_regular_file(removed / "file"));
    }
    if (before)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");

    EXPECT_NE(first, second);
    for (const auto& folder : {first, second}) {
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
        EXPECT_EQ(folder.parent_path(), base.Path());
        const std::string name = folder.filename().string();
        EXPECT_NE(name.find("_" + std::to_string(::getpid()) + "_"), std::string::npos) << name;
        EXPECT_NE(name.find("TempFolder.EachCallMakesAFolderOfItsOwn"), std::string::npos) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(removed));
}

TEST(TempFolder, TheFolderWithoutGoogleTestIsUniqueUnderTmpdirOrSaysWhyNot) {
    const TestPaths::TempFolder base("base");
    const char* before = std::getenv("TMPDIR");
    const std::string kept = before ? before : "";
    std::string error;
    setenv("TMPDIR", base.String().c_str(), 1);
    const std::filesystem::path first = TestPaths::MakeUniqueFolder("fuzz_1", error);
    const std::filesystem::path second = TestPaths::MakeUniqueFolder("fuzz_1", error);
    EXPECT_EQ(error, "");
    // A TMPDIR that is no folder: nothing is made, and the error says so.
    setenv("TMPDIR", (base / "missing").c_str(), 1);
    const std::filesystem::path none = TestPaths::MakeUniqueFolder("fuzz_1", error);
    if (before)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");

    EXPECT_NE(first, second);
    for (const auto& folder : {first, second}) {
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
        EXPECT_EQ(folder.parent_path(), base.Path());
        EXPECT_EQ(folder.filename().string().rfind("fuzz_1_", 0), 0u) << folder;
    }
    EXPECT_TRUE(none.empty());
    EXPECT_NE(error, "");
    EXPECT_FALSE(std::filesystem::exists(base / "missing"));
}

}  // namespace
