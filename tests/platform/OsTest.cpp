// The save folder rule and the single-instance lock (between two processes).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/SaveFolder.h"
#include "platform/os/SingleInstance.h"
#include "TempFolder.h"

namespace {

void SetOrUnset(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

TEST(SaveFolder, FollowsXdgThenHomeThenWorkingFolder) {
    struct Case { const char* dataHome; const char* home; const char* expected; };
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

TEST(SingleInstance, SecondProcessSeesTheFirst) {
    const std::string pattern = TestPaths::MakeTempFolder("lock").string();
    ASSERT_FALSE(pattern.empty());
    setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first copy: takes the lock, reports, and holds it until told to end.
        const char answer = Os::TakeInstanceLock() == Os::InstanceLock::HeldByAnother ? 'y' : 'n';
        (void)!write(toParent[1], &answer, 1);
        char go;
        (void)!read(toChild[0], &go, 1);
        _exit(0);
    }
    char first = 0;
    ASSERT_EQ(read(toParent[0], &first, 1), 1);
    EXPECT_EQ(first, 'n');
    EXPECT_EQ(Os::TakeInstanceLock(), Os::InstanceLock::HeldByAnother);
    (void)!write(toChild[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);
    // The lock ends with its process.
    EXPECT_EQ(Os::TakeInstanceLock(), Os::InstanceLock::Taken);
    EXPECT_EQ(Os::TakeInstanceLock(), Os::InstanceLock::Taken);  // and stays ours
    std::remove((std::string(pattern) + "/Stonerow").c_str());
    rmdir(pattern.c_str());
}

// Without a runtime folder each user has a lock of their own in the temp folder; a lock that
// cannot be taken is a failure with its reason, never "no other copy". Runs in a child
// process: the lock, once taken, is held until the process ends.
std::string CheckPerUserLock() {
    const std::string folder = TestPaths::MakeTempFolder("tmp").string();
    if (folder.empty()) return "no temp folder";
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", folder.c_str(), 1);
    const std::string own = folder + "/Stonerow-" + std::to_string(getuid());
    if (Os::InstanceLockPath() != own) return "path " + Os::InstanceLockPath();

    // A link planted under the user's name is not followed.
    if (symlink((folder + "/elsewhere").c_str(), own.c_str()) != 0) return "no link";
    std::string error;
    if (Os::TakeInstanceLock(&error) != Os::InstanceLock::Failed) return "a link was locked";
    if (error.find(own) == std::string::npos) return "error without the path: " + error;
    std::remove(own.c_str());

    // A runtime folder that does not exist.
    setenv("XDG_RUNTIME_DIR", (folder + "/gone").c_str(), 1);
    error.clear();
    if (Os::TakeInstanceLock(&error) != Os::InstanceLock::Failed) return "no runtime folder passed";
    if (error.find(folder + "/gone/Stonerow") == std::string::npos) return "error: " + error;

    // The temp folder's lock of this user is taken.
    unsetenv("XDG_RUNTIME_DIR");
    if (Os::TakeInstanceLock() != Os::InstanceLock::Taken) return "own lock not taken";
    struct stat info{};
    if (lstat(own.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 0777) != 0600)
        return "lock file not a private regular file";
    std::remove(own.c_str());
    rmdir(folder.c_str());
    return "";
}

TEST(SingleInstance, TheLockIsPerUserAndAFailureIsReported) {
    // A fresh copy of the program: a forked child would inherit a lock an earlier test took.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = CheckPerUserLock();
            std::fprintf(stderr, "%s\n", failure.c_str());
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
