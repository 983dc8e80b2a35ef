/*
 * Lets one process at a time own a save folder, through an exclusive flock on a file inside it.
 * TakeInstanceLock opens and checks the file, locks it without waiting, then writes its process id
 * there for a later copy to fetch with ReadHolder. The system drops the lock when the process
 * ends, even by a crash, so a leftover file does not block the next start.
 */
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

// The process id written in the lock file; 0 when there is none.
long ReadHolder(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && pid > 0 ? pid : 0;
}

void WriteHolder(int fd) {
    const std::string pid = std::to_string(long(::getpid())) + "\n";
    // A failed write is ignored, because the lock and not the text decides who owns the folder.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
}

}  // namespace

std::string InstanceLockPath(const std::string& saveFolder) { return saveFolder + "Stonerow"; }

InstanceLock TakeInstanceLock(const std::string& saveFolder, std::string* error, long* holder) {
    static int held = -1;  // the descriptor stays open until the process ends
    if (holder) *holder = 0;
    // A second open would get its own lock state and conflict with the first, so a repeated call
    // answers from the kept descriptor.
    if (held >= 0) return InstanceLock::Taken;
    const std::string path = InstanceLockPath(saveFolder);
    // Never follow a link planted under the name, and lock only a regular file of our own.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Fail(error, path, std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        ::close(fd);
        return Fail(error, path, "not a regular file of this user");
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved because ReadHolder and close may change errno.
        const int cause = errno;
        if (cause == EWOULDBLOCK && holder) *holder = ReadHolder(fd);
        ::close(fd);
        if (cause == EWOULDBLOCK) return InstanceLock::HeldByAnother;
        return Fail(error, path, std::strerror(cause));
    }
    WriteHolder(fd);
    held = fd;
    return InstanceLock::Taken;
}

}  // namespace Os
