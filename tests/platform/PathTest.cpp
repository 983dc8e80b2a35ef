#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/os/Path.h"

namespace fs = std::filesystem;

class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/stonerow_path_XXXXXX";
    root_ = ::mkdtemp(tmpl);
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
