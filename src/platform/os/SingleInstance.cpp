#include "platform/os/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Os {
namespace {

std::string LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return runtime;
    const char* temp = std::getenv("TMPDIR");
    if (temp && *temp) return temp;
    return "/tmp";
}

}  // namespace

bool IsAnotherInstanceRunning() {
    static int held = -1;  // the descriptor stays open until the process ends
    if (held >= 0) return false;
    const std::string path = LockFolder() + "/Stonerow";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy;
    }
    held = fd;
    return false;
}

}  // namespace Os
