// The X server going away under a running game (its picture-upload worker busy with the
// start's pictures): the game ends within seconds with its own line and status 1, neither
// crashing nor hanging, and the next start of the same player runs.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempFolder.h"

namespace {

// An X server of the test's own; its display name, or "" when it did not start.
std::string StartXServer(pid_t& pid) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1366x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

// The game, in the staged game folder, on `display`; its output (standard and error) comes
// through `out`.
pid_t StartGame(const std::string& display, const std::string& dataHome, int& out) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        if (chdir(STONEROW_GAME_DIR) != 0) _exit(99);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        const std::string binary = std::string(STONEROW_BINARY_DIR) + "/stonerow";
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(98);
    }
    close(fds[1]);
    out = fds[0];
    return pid;
}

// Reads the output until `text` came (true) or the output ended.
bool ReadUntil(int fd, const std::string& text, std::string& all) {
    char buffer[512];
    ssize_t n;
    while (all.find(text) == std::string::npos && (n = read(fd, buffer, sizeof buffer)) > 0)
        all.append(buffer, size_t(n));
    return all.find(text) != std::string::npos;
}

// The raw wait status once the process ended within `seconds`, else -1 (it is then killed).
int WaitOrKill(pid_t pid, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(DisplayLoss, TheGameEndsWhenItsXServerGoesAndTheNextStartRuns) {
    const std::string folder = TestPaths::MakeTempFolder("display").string();
    ASSERT_FALSE(folder.empty());
    pid_t server = -1;
    const std::string display = StartXServer(server);
    ASSERT_FALSE(display.empty()) << "no X server";

    int out = -1;
    const pid_t game = StartGame(display, folder, out);
    ASSERT_GT(game, 0);
    std::string said;
    ASSERT_TRUE(ReadUntil(out, "Vertex-processing", said)) << said;
    // The start's screens hand their pictures to the upload worker meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    const int status = WaitOrKill(game, 10);
    ReadUntil(out, "\x01", said);  // the rest, to its end
    close(out);
    // The game's own answer, not the X library's exit().
    EXPECT_NE(said.find("The display went away: the game ends"), std::string::npos)
        << said.substr(said.size() > 3000 ? said.size() - 3000 : 0);
    ASSERT_NE(status, -1) << "the game still ran 10 s after its display went away";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);

    // The next start of the same player opens its window and ends normally on a quit request.
    const std::string display2 = StartXServer(server);
    ASSERT_FALSE(display2.empty());
    const pid_t next = StartGame(display2, folder, out);
    ASSERT_GT(next, 0);
    said.clear();
    EXPECT_TRUE(ReadUntil(out, "Vertex-processing", said)) << "the next start did not run:\n" << said;
    kill(next, SIGTERM);
    const int nextStatus = WaitOrKill(next, 60);
    close(out);
    EXPECT_TRUE(WIFEXITED(nextStatus) && WEXITSTATUS(nextStatus) == 0) << nextStatus;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
