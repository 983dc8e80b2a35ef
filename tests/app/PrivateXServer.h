#pragma once
// A virtual X server of the test's own with a screen of a chosen size (the shared one of the
// test run is 16:9, which shows no letterbox), and a window manager on it: desktop
// fullscreen is the window manager's work, and without one the window keeps its size. The
// server picks a free display number and reports it; the test points DISPLAY at it while
// the object lives.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

class PrivateXServer {
public:
    PrivateXServer(int width, int height) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        char c = 0;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        if (const char* old = std::getenv("DISPLAY")) oldDisplay_ = old;
        hadDisplay_ = std::getenv("DISPLAY") != nullptr;
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        wmPid_ = fork();
        if (wmPid_ == 0) {
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The window manager announces itself on the root window once it runs.
        for (int i = 0; i < 100 && !managed_; ++i) {
            if (FILE* p = popen("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null", "r")) {
                char line[256] = {};
                managed_ = fgets(line, sizeof line, p) && std::string(line).find("window id") != std::string::npos;
                pclose(p);
            }
            if (!managed_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~PrivateXServer() {
        if (!display_.empty()) {
            if (hadDisplay_)
                setenv("DISPLAY", oldDisplay_.c_str(), 1);
            else
                unsetenv("DISPLAY");
        }
        if (wmPid_ > 0) {
            kill(wmPid_, SIGTERM);
            waitpid(wmPid_, nullptr, 0);
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // False when the server or its window manager did not start.
    bool Running() const { return !display_.empty() && managed_; }

private:
    pid_t pid_ = -1;
    pid_t wmPid_ = -1;
    bool managed_ = false;
    std::string display_;
    std::string oldDisplay_;
    bool hadDisplay_ = false;
};
