/*
 * Checks how paths written in any case and with either separator are matched to the real entries
 * on disk, how files are read within a bound and replaced whole, and which paths stay inside their
 * starting folder. The fixture gives each test a small tree in a temporary folder, and the tests
 * reach it by full paths, leaving the working folder alone. The last test needs no tree and only
 * judges path texts.
 */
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
        // Must come first: In() builds every path from root_.
        root_ = TestPaths::MakeTempFolder("path").string();
        fs::create_directories(In("data/Scripts"));
        // The 10 bytes written here are what the size bound test counts on.
        std::ofstream(In("data/Scripts/Main.script")) << "void f(){}";
    }
    void TearDown() override { fs::remove_all(root_); }
    // The path of `relative` (written as the game writes it, any case, any separators) in the
    // test's folder.
    std::string In(const std::string& relative) const { return root_ + '/' + relative; }
    std::string root_;
};

TEST_F(PathTest, ResolvesEveryComponentWithoutCaseAndBackslashes) {
    const std::string want = In("data/Scripts/Main.script");
    EXPECT_EQ(Os::ResolvePath(In("DATA/scripts/main.SCRIPT")), want);
    // The separators after the root are backslashes here; the result must still have the disk's
    // own spelling.
    EXPECT_EQ(Os::ResolvePath(root_ + "\\Data\\scripts\\main.script"), want);
    std::string text;
    EXPECT_TRUE(Os::ReadWholeFile(In("Data//SCRIPTS/main.script"), text));
    EXPECT_EQ(text, "void f(){}");
}

TEST_F(PathTest, MissingPathComesBackNormalisedAndUnreadable) {
    EXPECT_EQ(Os::ResolvePath(root_ + "\\nope\\x.xml"), In("nope/x.xml"));
    // Filled beforehand, so that an empty string afterwards proves the failed read cleared it.
    std::string text = "stale";
    EXPECT_FALSE(Os::ReadWholeFile(In("nope/x.xml"), text));
    EXPECT_TRUE(text.empty());
}

TEST_F(PathTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    ASSERT_TRUE(Os::MakeDirectories(In("Save/Deep")));
    const std::string file = In("save/deep/Setting");  // folder found without case
    ASSERT_TRUE(Os::WriteFileAtomic(file, "first", 5));
    // Shorter than the first content on purpose: writing over the old bytes without cutting the
    // file would leave "2ndst".
    ASSERT_TRUE(Os::WriteFileAtomic(file, "2nd", 3));
    std::string text;
    ASSERT_TRUE(Os::ReadWholeFile(file, text));
    EXPECT_EQ(text, "2nd");
    int entries = 0;
    for (auto& e : fs::directory_iterator(In("Save/Deep"))) {
        (void)e;
        ++entries;
    }
    // A single entry shows two things: no temporary file stayed behind, and the second write
    // replaced the first file instead of adding another.
    EXPECT_EQ(entries, 1);
    // The write does not create missing folders; MakeDirectories has to come first.
    EXPECT_FALSE(Os::WriteFileAtomic(In("missing-folder/x"), "a", 1));
}

TEST_F(PathTest, ReadsOnlyRegularFilesWithinTheirBound) {
    const std::string file = In("data/Scripts/Main.script");  // 10 bytes
    std::string text = "stale";
    // The bound is inclusive: 10 bytes pass a limit of 10, while a limit of 9 refuses the file and
    // empties the text instead of returning a part.
    EXPECT_EQ(Os::ReadRegularFile(file, 10, text), Os::ReadStatus::Ok);
    EXPECT_EQ(text, "void f(){}");
    EXPECT_EQ(Os::ReadRegularFile(file, 9, text), Os::ReadStatus::TooLarge);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(Os::ReadRegularFile(In("nope"), 100, text), Os::ReadStatus::Missing);
    // A device would be read forever, a pipe would wait for a writer, a folder is no file.
    const std::string fifo = In("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& p : {std::string("/dev/zero"), fifo, In("data")}) {
        // The largest bound is given, so the refusal must come from the kind of entry, not its
        // size. It must also come without waiting on the pipe, which has no writer here.
        EXPECT_EQ(Os::ReadRegularFile(p, Os::kMaxReadBytes, text), Os::ReadStatus::NotRegular) << p;
        EXPECT_FALSE(Os::ReadWholeFile(p, text)) << p;
        EXPECT_FALSE(Os::IsRegularFile(p)) << p;
    }
    EXPECT_TRUE(Os::IsRegularFile(file));
}

// What counts is the depth along the way: "art/../data/x.png" goes 1, 0, 1, 2 and stays inside,
// while "a/../../x" goes 1, 0, -1 and leaves. An empty path is the folder itself; a leading
// separator of either kind is outside.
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
