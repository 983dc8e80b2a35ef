/*
 * Maps path names onto what is on disk, and builds bounded reads, folder creation and crash-proof
 * writes on that mapping. Backslashes become slashes first; then, unless the exact path exists,
 * the components are looked up from left to right, each in the folder resolved so far.
 * StaysInsideFolder alone judges the text without asking the disk. WriteFileAtomic and
 * RemoveStaleTemporaries share one naming scheme, which is how the clean-up recognises what an
 * interrupted write left. Nothing is cached between calls.
 */
#include "platform/os/Path.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace Os {

namespace {

std::string Normalise(const std::string& path) {
    std::string p = path;
    for (char& c : p) {
        if (c == '\\') c = '/';
    }
    return p;
}

bool Exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Finds the entry of `dir` whose name equals `name` without regard to ASCII case.
bool FindNoCase(const std::string& dir, const std::string& name, std::string& found) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = ::readdir(d)) {
        // The first match in directory order wins, so with several names differing only in case
        // the choice depends on the file system.
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(d);
    return ok;
}

}  // namespace

std::string ResolvePath(const std::string& path) {
    const std::string p = Normalise(path);
    // An exact match wins over names in another case, and the folder scans below run only when it
    // fails.
    if (p.empty() || Exists(p)) return p;

    // Walk the components, keeping separators as given (a doubled '/' is harmless).
    std::string result;
    size_t pos = 0;
    if (p[0] == '/') {
        result = "/";
        pos = 1;
    }
    // The bound is inclusive so that a path ending in '/' gets a last, empty component; the step
    // past the final component makes pos size + 1 and ends the loop.
    while (pos <= p.size()) {
        size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        const std::string comp = p.substr(pos, next - pos);
        if (!comp.empty() && comp != "." && comp != "..") {
            const std::string exact = result + comp;
            std::string found;
            // For "Data/Dialogs.xml" with data/dialogs.xml on disk, result grows to "data",
            // "data/", then "data/dialogs.xml". Once a component has no match it is kept as given,
            // and the later ones are too, since their folder cannot be opened.
            if (!Exists(exact) && FindNoCase(result.empty() ? "." : result, comp, found)) {
                result += found;
            } else {
                result += comp;
            }
        } else {
            result += comp;
        }
        if (next < p.size()) result += '/';
        pos = next + 1;
    }
    return result;
}

bool PathExists(const std::string& path) { return Exists(ResolvePath(path)); }

ReadStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out) {
    out.clear();
    // Non-blocking, so that opening a named pipe does not wait for a writer.
    const int fd = ::open(ResolvePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ReadStatus::Missing;
    struct stat st;
    // Asking the open descriptor rather than the path ensures that the file checked is the one
    // read below.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return ReadStatus::Missing;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadStatus::NotRegular;
    }
    // The sign is tested before the cast, which would turn a negative size into a huge one.
    // Passing this check also limits the reserve below to maxBytes.
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return ReadStatus::TooLarge;
    }
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    ReadStatus status = ReadStatus::Ok;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            status = ReadStatus::Missing;
            break;
        }
        if (n == 0) break;
        // The size from fstat is only a snapshot, so the bound is checked again before each append
        // and out never exceeds maxBytes.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {  // it grew while read
            status = ReadStatus::TooLarge;
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // A failure midway drops the part already read, so callers never see a truncated file.
    if (status != ReadStatus::Ok) out.clear();
    return status;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    return ReadRegularFile(path, kMaxReadBytes, out) == ReadStatus::Ok;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool StaysInsideFolder(const std::string& path) {
    const std::string p = Normalise(path);
    if (!p.empty() && p[0] == '/') return false;
    // Depth counts the folders below the start: "art/../data/x" goes 1, 0, 1, 2 and stays, while
    // "a/../../x" goes 1, 0, -1 and is refused at once, whatever follows.
    int depth = 0;
    size_t pos = 0;
    while (pos <= p.size()) {
        size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        const std::string comp = p.substr(pos, next - pos);
        if (comp == "..") {
            if (--depth < 0) return false;
        } else if (!comp.empty() && comp != ".") {
            ++depth;
        }
        pos = next + 1;
    }
    return true;
}

bool MakeDirectories(const std::string& path) {
    const std::string p = ResolvePath(path);
    if (p.empty()) return false;
    std::string cur;
    size_t pos = 0;
    while (pos <= p.size()) {
        size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        // Each pass takes a longer prefix: "a/b/c" gives "a", "a/b", "a/b/c", so a parent exists
        // before its child is made. The empty prefix of an absolute path is skipped.
        cur = p.substr(0, next);
        if (!cur.empty() && !Exists(cur)) {
            // EEXIST is accepted because something else may create the folder between the check
            // and this call.
            if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        pos = next + 1;
    }
    // The loop accepts any existing entry, even a plain file; this last check is what requires a
    // folder.
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// Temporary files of an atomic write: "." + name + "." + six characters of mkstemp.
std::string TemporaryPrefix(const std::string& name) { return "." + name + "."; }
constexpr size_t kTemporarySuffixLength = 6;

// For "save.xml" the prefix ".save.xml." has 10 characters, so only entries of exactly 16 can
// match. WriteFileAtomic's template must keep this form, or its leftovers go unrecognised.
bool IsTemporaryOf(const std::string& entry, const std::string& name) {
    const std::string prefix = TemporaryPrefix(name);
    if (entry.size() != prefix.size() + kTemporarySuffixLength || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
    std::vector<std::string> removed;
    std::string dir = ResolvePath(Normalise(folder));
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    DIR* d = ::opendir(dir.c_str());
    if (!d) return removed;
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (!IsTemporaryOf(entry, name)) continue;
        const std::string path = dir + entry;
        struct stat st;
        // Only regular files: a folder or a link of that name is not ours.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) removed.push_back(path);
    }
    ::closedir(d);
    return removed;
}

bool WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    const std::string p = Normalise(path);
    const size_t slash = p.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : ResolvePath(p.substr(0, slash));
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    // Resolving again with the name finds an existing file in another case, so the rename replaces
    // it instead of adding a second one beside it.
    const std::string target = ResolvePath(dir + "/" + name);
    // The temporary file lies in the target's folder because rename cannot move a file across file
    // systems.
    std::string tmpl = dir + "/" + TemporaryPrefix(name) + "XXXXXX";
    // mkstemp writes the name it chose over the X's, so it needs a writable, null-terminated
    // buffer; the rename and the unlink then use that name.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const int fd = ::mkstemp(buf.data());
    if (fd < 0) return false;
    // mkstemp creates the file for its owner only; give it the permissions an ordinary
    // file of this user would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    bool ok = true;
    int error = 0;
    // One write may take fewer bytes than asked, so the loop goes on from done until all are
    // written.
    while (done < size) {
        const ssize_t w = ::write(fd, bytes + done, size - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            ok = false;
            error = errno;
            break;
        }
        done += static_cast<size_t>(w);
    }
    // Saves errno at the moment of failure, before later calls can change it.
    auto failed = [&] {
        ok = false;
        error = errno;
    };
    // The data is synced before the rename; otherwise a crash could leave the new name on content
    // that never reached the disk.
    if (ok && ::fsync(fd) != 0) failed();
    // The descriptor is closed even after a failure, but a close error counts only when no earlier
    // one is recorded.
    if (::close(fd) != 0 && ok) failed();
    if (ok && ::rename(buf.data(), target.c_str()) != 0) failed();
    if (!ok) {
        ::unlink(buf.data());
        // The unlink may have changed errno, so the first error is put back for the caller.
        errno = error;
        return false;
    }
    // Make the rename itself durable.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace Os
