// Two real copies of the game: the second exits with 0 at once while the first runs on;
// the first ends normally on a quit request.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include "TempFolder.h"

extern char** environ;

namespace {

pid_t Spawn(int stdoutFd) {
    const std::string binary = std::string(STONEROW_BINARY_DIR) + "/stonerow";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Waits up to `seconds` for the process to end; its exit status or -1.
int WaitFor(pid_t pid, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

TEST(AppSingleInstance, SecondCopyExitsAtOnceWhileTheFirstRuns) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    const std::string folder = TestPaths::MakeTempFolder("instance").string();
    ASSERT_FALSE(folder.empty());
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t first = Spawn(out[1]);
    close(out[1]);
    ASSERT_GT(first, 0);
    // The first copy has the lock once its window and device are open (it prints the driver).
    std::string text;
    char buffer[256];
    ssize_t n;
    while (text.find("Vertex-processing") == std::string::npos &&
           (n = read(out[0], buffer, sizeof(buffer))) > 0)
        text.append(buffer, size_t(n));
    ASSERT_NE(text.find("Vertex-processing"), std::string::npos) << text;

    const pid_t second = Spawn(-1);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitFor(second, 20), 0);
    int status = 0;
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first copy must still run";

    kill(first, SIGTERM);  // arrives as a quit request
    EXPECT_EQ(WaitFor(first, 60), 0);
    close(out[0]);
    std::remove((std::string(folder) + "/Stonerow").c_str());
    rmdir(folder.c_str());
}

}  // namespace
