// The save folder rule and the single-instance lock (between two processes).
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
    char pattern[] = "/tmp/stonerow-lock-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    setenv("XDG_RUNTIME_DIR", pattern, 1);
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first copy: takes the lock, reports, and holds it until told to end.
        const char answer = Os::IsAnotherInstanceRunning() ? 'y' : 'n';
        (void)!write(toParent[1], &answer, 1);
        char go;
        (void)!read(toChild[0], &go, 1);
        _exit(0);
    }
    char first = 0;
    ASSERT_EQ(read(toParent[0], &first, 1), 1);
    EXPECT_EQ(first, 'n');
    EXPECT_TRUE(Os::IsAnotherInstanceRunning());
    (void)!write(toChild[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);
    // The lock ends with its process.
    EXPECT_FALSE(Os::IsAnotherInstanceRunning());
    EXPECT_FALSE(Os::IsAnotherInstanceRunning());  // and stays ours
    std::remove((std::string(pattern) + "/Stonerow").c_str());
    rmdir(pattern);
}

}  // namespace
