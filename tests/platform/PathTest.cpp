#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "TempFolder.h"
#include "platform/os/Path.h"

namespace fs = std::filesystem;

class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = TestPaths::MakeTempFolder("path").string();
        fs::create_directories(root_ + "/data/Scripts");
        std::ofstream(root_ + "/data/Scripts/Main.script") << "void f(){}";
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string root_;
};

TEST_F(PathTest, ResolvesEveryComponentWithoutCaseAndBackslashes) {
    const std::string want = root_ + "/data/Scripts/Main.script";
    EXPECT_EQ(Os::ResolvePath(root_ + "/DATA/scripts/main.SCRIPT"), want);
    EXPECT_EQ(Os::ResolvePath(root_ + "\\Data\\scripts\\main.script"), want);
    std::string text;
    EXPECT_TRUE(Os::ReadWholeFile(root_ + "/Data//SCRIPTS/main.script", text));
    EXPECT_EQ(text, "void f(){}");
}

TEST_F(PathTest, MissingPathComesBackNormalisedAndUnreadable) {
    EXPECT_EQ(Os::ResolvePath(root_ + "\\nope\\x.xml"), root_ + "/nope/x.xml");
    std::string text = "stale";
    EXPECT_FALSE(Os::ReadWholeFile(root_ + "/nope/x.xml", text));
    EXPECT_TRUE(text.empty());
}

TEST_F(PathTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    ASSERT_TRUE(Os::MakeDirectories(root_ + "/Save/Deep"));
    const std::string file = root_ + "/save/deep/Setting";  // folder found without case
    ASSERT_TRUE(Os::WriteFileAtomic(file, "first", 5));
    ASSERT_TRUE(Os::WriteFileAtomic(file, "2nd", 3));
    std::string text;
    ASSERT_TRUE(Os::ReadWholeFile(file, text));
    EXPECT_EQ(text, "2nd");
    int entries = 0;
    for (auto& e : fs::directory_iterator(root_ + "/Save/Deep")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    EXPECT_FALSE(Os::WriteFileAtomic(root_ + "/missing-folder/x", "a", 1));
}

TEST_F(PathTest, ReadsOnlyRegularFilesWithinTheirBound) {
    const std::string file = root_ + "/data/Scripts/Main.script";  // 10 bytes
    std::string text = "stale";
    EXPECT_EQ(Os::ReadRegularFile(file, 10, text), Os::ReadStatus::Ok);
    EXPECT_EQ(text, "void f(){}");
    EXPECT_EQ(Os::ReadRegularFile(file, 9, text), Os::ReadStatus::TooLarge);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(Os::ReadRegularFile(root_ + "/nope", 100, text), Os::ReadStatus::Missing);
    // A device would be read forever, a pipe would wait for a writer, a folder is no file.
    const std::string fifo = root_ + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& p : {std::string("/dev/zero"), fifo, root_ + "/data"}) {
        EXPECT_EQ(Os::ReadRegularFile(p, Os::kMaxReadBytes, text), Os::ReadStatus::NotRegular) << p;
        EXPECT_FALSE(Os::ReadWholeFile(p, text)) << p;
        EXPECT_FALSE(Os::IsRegularFile(p)) << p;
    }
    EXPECT_TRUE(Os::IsRegularFile(file));
}

TEST(ContentPaths, StayInsideTheFolderTheyStartFrom) {
    const struct {
        const char* path;
        bool inside;
    } cases[] = {
        {"data/layers.xml", true},
        {"art/../data/x.png", true},
        {"./a/./b", true},
        {"a\\..\\b", true},
        {"", true},
        {"../x", false},
        {"a/../../x", false},
        {"a\\..\\..\\x", false},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"data/../..", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Os::StaysInsideFolder(c.path), c.inside) << c.path;
}
