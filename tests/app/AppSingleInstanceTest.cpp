// Two real copies of the game: the second exits with 0 at once while the first runs on, and
// says which process holds the saves, whatever runtime folder each start was given; the first
// ends normally on a quit request. A start without any save folder ends with a message. Each
// message that ends a start is also shown in a window where a display exists, and the copy
// ends once the player has closed it.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include "PrivateXServer.h"
#include "StartMessageWindow.h"
#include "TempFolder.h"

extern char** environ;

namespace {

pid_t Spawn(int stdoutFd, int stderrFd = -1) {
    const std::string binary = std::string(STONEROW_BINARY_DIR) + "/stonerow";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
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

// Runs the game in `folder` with `dataHome` as its XDG_DATA_HOME until it ends (killed after
// `seconds`): its exit status (-1 when it had to be killed) and its error output in `said`.
// With `window`, the start's message window is waited for (whether it came goes there) and
// closed as the player would. The game then runs on an X server of the test's own: the whole
// and shuffled runs of this program start games at the same time, and on one shared display
// each would find the other's window by its title; the server's end also ends a game whose
// window was never closed.
int RunToEnd(const std::string& folder, const std::string& dataHome, int seconds, std::string& said,
             bool* window = nullptr) {
    std::unique_ptr<PrivateXServer> server;
    if (window) server = std::make_unique<PrivateXServer>(1024, 768);
    int err[2];
    if (pipe(err) != 0) return -2;
    const pid_t pid = fork();
    if (pid < 0) return -2;
    if (pid == 0) {
        dup2(err[1], STDERR_FILENO);
        if (chdir(folder.c_str()) != 0) _exit(99);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        const std::string binary = std::string(STONEROW_BINARY_DIR) + "/stonerow";
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(98);
    }
    close(err[1]);
    if (window) *window = startmessage::CloseStartMessageWindow(seconds);
    const int rc = WaitFor(pid, seconds);
    if (rc == -1) {
        kill(pid, SIGKILL);  // a game that started anyway
        waitpid(pid, nullptr, 0);
    }
    char buffer[256];
    ssize_t n;
    while ((n = read(err[0], buffer, sizeof(buffer))) > 0) said.append(buffer, size_t(n));
    close(err[0]);
    return rc;
}

TEST(AppSingleInstance, SecondCopyExitsAtOnceWhileTheFirstRuns) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    const std::string folder = TestPaths::MakeTempFolder("instance").string();
    ASSERT_FALSE(folder.empty());
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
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
    while (text.find("Vertex-processing") == std::string::npos && (n = read(out[0], buffer, sizeof(buffer))) > 0)
        text.append(buffer, size_t(n));
    ASSERT_NE(text.find("Vertex-processing"), std::string::npos) << text;

    // The second start has no runtime folder: the lock lives with the saves all the same.
    unsetenv("XDG_RUNTIME_DIR");
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    const pid_t second = Spawn(-1, err[1]);
    close(err[1]);
    ASSERT_GT(second, 0);
    // Told in a window too, which waits for the player to close it.
    EXPECT_TRUE(startmessage::CloseStartMessageWindow(20)) << "no message window came";
    EXPECT_EQ(WaitFor(second, 20), 0);
    std::string said;
    while ((n = read(err[0], buffer, sizeof(buffer))) > 0) said.append(buffer, size_t(n));
    close(err[0]);
    EXPECT_NE(said.find("already running"), std::string::npos) << said;
    EXPECT_NE(said.find("process " + std::to_string(first) + " "), std::string::npos) << said;
    int status = 0;
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first copy must still run";

    kill(first, SIGTERM);  // arrives as a quit request
    EXPECT_EQ(WaitFor(first, 60), 0);
    close(out[0]);
    std::filesystem::remove_all(folder);
    unsetenv("XDG_DATA_HOME");
}

TEST(AppSingleInstance, AStartWithoutAnySaveFolderEndsWithAMessage) {
    const std::string folder = TestPaths::MakeTempFolder("nosave").string();
    ASSERT_FALSE(folder.empty());
    const std::string root = folder;
    // The data home is a file, and so is ./Save in the working folder.
    std::ofstream(root + "/file") << "x";
    std::ofstream(root + "/Save") << "x";
    std::string said;
    bool window = false;
    const bool display = std::getenv("DISPLAY") != nullptr;
    const int rc = RunToEnd(root, root + "/file", 20, said, display ? &window : nullptr);
    EXPECT_EQ(rc, 1) << said;
    EXPECT_EQ(window, display) << "a display, but no message window came";
    EXPECT_NE(said.find("No save folder"), std::string::npos) << said;
    EXPECT_NE(said.find((std::filesystem::path(root) / "file" / "Stonerow").string() + "/"), std::string::npos) << said;
    EXPECT_NE(said.find("./Save/"), std::string::npos) << said;
    // Nothing was written into the working folder in the save folder's place.
    EXPECT_FALSE(std::filesystem::exists(root + "/Setting"));
    EXPECT_FALSE(std::filesystem::exists(root + "/Stonerow"));
    std::filesystem::remove_all(root);
}

// A game folder whose game database is cut in half: the start ends with status 1 and a line
// naming the file, instead of a village without its people.
TEST(AppSingleInstance, ADamagedGameDatabaseEndsTheStartWithAMessage) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    const std::string folder = TestPaths::MakeTempFolder("gamedata").string();
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path root = folder, game = std::filesystem::absolute(STONEROW_GAME_DIR);
    for (const auto& entry : std::filesystem::directory_iterator(game))
        if (entry.path().filename() != "gamedata.bin")
            std::filesystem::create_symlink(entry.path(), root / entry.path().filename());
    std::ifstream in(game / "gamedata.bin", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 100u);
    std::ofstream(root / "gamedata.bin", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::filesystem::create_directories(root / "home");
    std::string said;
    bool window = false;
    const int rc = RunToEnd(root.string(), (root / "home").string(), 30, said, &window);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(window) << "no message window came";
    EXPECT_NE(said.find("game database gamedata.bin is damaged"), std::string::npos) << said;
    std::filesystem::remove_all(root);
}

}  // namespace
