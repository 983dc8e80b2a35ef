// The save folder rule, the single-instance lock (between two processes) and the advice
// for huge pages.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HugePages.h"
#include "TempFolder.h"
#include "platform/os/Memory.h"
#include "platform/os/SaveFolder.h"
#include "platform/os/SingleInstance.h"

namespace {

void SetOrUnset(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

TEST(SaveFolder, FollowsXdgThenHomeThenWorkingFolder) {
    struct Case {
        const char* dataHome;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data", "/home/u", "/data/Stonerow/"},
        {"", "/home/u", "/home/u/.local/share/Stonerow/"},
        {nullptr, "/home/u", "/home/u/.local/share/Stonerow/"},
        {nullptr, nullptr, "./Save/"},
    };
    for (const Case& c : cases) {
        SetOrUnset("XDG_DATA_HOME", c.dataHome);
        SetOrUnset("HOME", c.home);
        EXPECT_EQ(Os::GetSaveFolder(), c.expected);
    }
}

// Makes a save folder, where the save folder rule puts it for `dataHome`.
std::string SaveFolderIn(const std::string& dataHome) {
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    return Os::MakeSaveFolder();
}

TEST(SingleInstance, SecondProcessSeesTheFirstAndItsProcess) {
    const std::string pattern = TestPaths::MakeTempFolder("lock").string();
    ASSERT_FALSE(pattern.empty());
    const std::string folder = SaveFolderIn(pattern);
    ASSERT_EQ(folder, std::string(pattern) + "/Stonerow/");
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first copy: takes the lock, reports, and holds it until told to end.
        const char answer = Os::TakeInstanceLock(folder) == Os::InstanceLock::HeldByAnother ? 'y' : 'n';
        (void)!write(toParent[1], &answer, 1);
        char go;
        (void)!read(toChild[0], &go, 1);
        _exit(0);
    }
    char first = 0;
    ASSERT_EQ(read(toParent[0], &first, 1), 1);
    EXPECT_EQ(first, 'n');
    // A start whose runtime folder differs meets the same lock: it lives with the saves.
    setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    long holder = 0;
    EXPECT_EQ(Os::TakeInstanceLock(folder, nullptr, &holder), Os::InstanceLock::HeldByAnother);
    EXPECT_EQ(holder, long(child));
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(Os::TakeInstanceLock(folder), Os::InstanceLock::HeldByAnother);
    (void)!write(toChild[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);
    // The lock ends with its process.
    EXPECT_EQ(Os::TakeInstanceLock(folder), Os::InstanceLock::Taken);
    EXPECT_EQ(Os::TakeInstanceLock(folder), Os::InstanceLock::Taken);  // and stays ours
    std::remove(Os::InstanceLockPath(folder).c_str());
    rmdir(folder.c_str());
    rmdir(pattern.c_str());
    unsetenv("XDG_DATA_HOME");
}

// A lock that cannot be taken is a failure with its reason, never "no other copy". Runs in a
// child process: the lock, once taken, is held until the process ends.
std::string CheckLockFailures() {
    const std::string pattern = TestPaths::MakeTempFolder("tmp").string();
    if (pattern.empty()) return "no temp folder";
    const std::string folder = std::string(pattern) + "/";
    const std::string own = folder + "Stonerow";
    if (Os::InstanceLockPath(folder) != own) return "path " + Os::InstanceLockPath(folder);

    // A link planted under the name is not followed.
    if (symlink((folder + "elsewhere").c_str(), own.c_str()) != 0) return "no link";
    std::string error;
    if (Os::TakeInstanceLock(folder, &error) != Os::InstanceLock::Failed) return "a link was locked";
    if (error.find(own) == std::string::npos) return "error without the path: " + error;
    std::remove(own.c_str());

    // A save folder that does not exist.
    error.clear();
    if (Os::TakeInstanceLock(folder + "gone/", &error) != Os::InstanceLock::Failed) return "no folder passed";
    if (error.find(folder + "gone/Stonerow") == std::string::npos) return "error: " + error;

    if (Os::TakeInstanceLock(folder) != Os::InstanceLock::Taken) return "own lock not taken";
    struct stat info {};
    if (lstat(own.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 0777) != 0600)
        return "lock file not a private regular file";
    std::remove(own.c_str());
    rmdir(folder.c_str());
    return "";
}

TEST(SingleInstance, AFailureIsReported) {
    // A fresh copy of the program: a forked child would inherit a lock an earlier test took.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = CheckLockFailures();
            std::fprintf(stderr, "%s\n", failure.c_str());
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A save folder that cannot be made or written falls back to ./Save/ under the working folder,
// and to nothing when that fails too: never to the working folder itself. In a child process
// (it changes the working folder).
std::string CheckSaveFolderFallback() {
    const std::string pattern = TestPaths::MakeTempFolder("save").string();
    if (pattern.empty()) return "no temp folder";
    const std::string root = pattern;
    if (chdir(pattern.c_str()) != 0) return "no chdir";
    if (FILE* f = std::fopen("file", "w")) std::fclose(f);
    // A folder nobody may write in, root included (/proc takes no new folders).
    const std::string unwritable = geteuid() == 0 ? std::string("/proc") : root + "/locked";
    if (geteuid() != 0 && (mkdir(unwritable.c_str(), 0500) != 0)) return "no locked folder";
    for (const std::string& dataHome : {root + "/file", unwritable}) {
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        std::string problems;
        const std::string folder = Os::MakeSaveFolder(&problems);
        if (folder != "./Save/") return dataHome + ": folder " + folder;
        if (problems.find(dataHome + "/Stonerow/") == std::string::npos) return "not named: " + problems;
        struct stat info {};
        if (stat("Save", &info) != 0 || !S_ISDIR(info.st_mode)) return "./Save/ not made";
        rmdir("Save");
    }
    // ./Save/ cannot be made either: no folder, both named.
    if (FILE* f = std::fopen("Save", "w")) std::fclose(f);
    setenv("XDG_DATA_HOME", (root + "/file").c_str(), 1);
    std::string problems;
    if (!Os::MakeSaveFolder(&problems).empty()) return "a folder over a file";
    if (problems.find("./Save/") == std::string::npos || problems.find(root + "/file") == std::string::npos)
        return "not named: " + problems;
    std::remove("Save");
    std::remove("file");
    rmdir(unwritable.c_str());
    rmdir(pattern.c_str());
    return "";
}

TEST(SaveFolder, AFolderThatCannotBeMadeFallsBackToSaveThenToNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = CheckSaveFolderFallback();
            std::fprintf(stderr, "%s\n", failure.c_str());
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(HugePages, OnlyTheWholeStretchesOfAnAdvisedBlockAskForThemUntilTheFreedMemoryIsHandedBack) {
    if (!hugepages::GivenOnRequestOnly()) GTEST_SKIP() << "huge pages are not given on request here";
    constexpr std::size_t kMb = std::size_t(1) << 20;
    // Mapped on its own by any allocator: 8 MB hold three whole 2 MB stretches at least.
    const std::unique_ptr<char[]> block(new char[8 * kMb]);
    const std::unique_ptr<char[]> other(new char[8 * kMb]);
    const char* inside = static_cast<const char*>(hugepages::NextStretch(block.get()));
    Os::AdviseHugePages(block.get(), 8 * kMb);
    EXPECT_EQ(hugepages::EligibleAt(inside), 1);
    EXPECT_EQ(hugepages::EligibleAt(inside + 2 * kMb + 5), 1);
    EXPECT_EQ(hugepages::EligibleAt(hugepages::NextStretch(other.get())), 0) << "a block that did not ask";
    // A block holding no whole stretch asks for nothing (and nothing around it changes).
    const char* small = static_cast<const char*>(hugepages::NextStretch(other.get())) + 100;
    Os::AdviseHugePages(const_cast<char*>(small), kMb);
    EXPECT_EQ(hugepages::EligibleAt(small), 0);
    Os::AdviseHugePages(nullptr, 8 * kMb);
    // Once the freed memory is handed back, the advice is gone: what is put there later
    // faults in page by page.
    Os::ReleaseFreedMemory();
    EXPECT_EQ(hugepages::EligibleAt(inside), 0);
}

}  // namespace
