#include "platform/os/DisplayLoss.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>

namespace Os {
namespace {

void (*g_Save)() = nullptr;
std::thread::id g_MainThread;

// Xlib's handler type: int (*)(Display*), the display taken as an opaque pointer here.
int OnDisplayLost(void*) {
    static const char line[] = "The display went away: the game ends\n";
    (void)!::write(STDERR_FILENO, line, sizeof line - 1);
    if (g_Save && std::this_thread::get_id() == g_MainThread) g_Save();
    // Never exit(): static destructors would wait for threads blocked on the dead display.
    ::_exit(1);
}

}  // namespace

void CatchDisplayLoss(void (*save)()) {
    // The X library the video driver loaded; the game does not load one of its own.
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(::dlsym(x11, "XSetIOErrorHandler"));
    if (set) {
        g_Save = save;
        g_MainThread = std::this_thread::get_id();
        set(&OnDisplayLost);
    }
    ::dlclose(x11);  // the video driver keeps it loaded
}

}  // namespace Os
