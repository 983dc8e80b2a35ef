#include "platform/os/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Os {
namespace {

InstanceLock Fail(std::string* error, const std::string& path, const char* what) {
    if (error) *error = "Can't take the single-instance lock " + path + ": " + what;
    return InstanceLock::Failed;
}

}  // namespace

std::string InstanceLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/Stonerow";
    const char* temp = std::getenv("TMPDIR");
    const std::string folder = (temp && *temp) ? temp : "/tmp";
    return folder + "/Stonerow-" + std::to_string(unsigned(::getuid()));
}

InstanceLock TakeInstanceLock(std::string* error) {
    static int held = -1;  // the descriptor stays open until the process ends
    if (held >= 0) return InstanceLock::Taken;
    const std::string path = InstanceLockPath();
    // A shared temp folder may hold a link or another user's file under this name: never
    // follow a link, and lock only a regular file of our own.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Fail(error, path, std::strerror(errno));
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        ::close(fd);
        return Fail(error, path, "not a regular file of this user");
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int cause = errno;
        ::close(fd);
        if (cause == EWOULDBLOCK) return InstanceLock::HeldByAnother;
        return Fail(error, path, std::strerror(cause));
    }
    held = fd;
    return InstanceLock::Taken;
}

}  // namespace Os
