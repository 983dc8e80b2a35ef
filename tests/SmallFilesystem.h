#pragma once
// A small filesystem of the test's own (a tmpfs of a few pages mounted over a folder), for
// the saves that meet a full disk. Mounting needs root; without it the test skips with the
// reason. Fill() writes a filler file until the filesystem is full; Free() removes it.

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class SmallFilesystem {
public:
    explicit SmallFilesystem(const std::string& folder, const char* size = "size=64k") : folder_(folder) {
        std::filesystem::create_directories(folder_);
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, size) == 0)
            mounted_ = true;
        else
            why_ = std::string("cannot mount a small filesystem over ") + folder_ + ": " + std::strerror(errno) +
                   " (needs root)";
    }
    ~SmallFilesystem() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& WhyNot() const { return why_; }

    // Writes the filler until a write finds no room: the filesystem is full then.
    void Fill() const {
        std::FILE* f = std::fopen((folder_ + "/filler").c_str(), "wb");
        if (!f) return;
        const std::vector<char> block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
        }
        // What a partial block left: byte by byte up to the very end.
        while (std::fputc('f', f) != EOF && std::fflush(f) == 0) {
        }
        std::fclose(f);
    }
    void Free() const { std::filesystem::remove(folder_ + "/filler"); }

private:
    std::string folder_;
    std::string why_;
    bool mounted_ = false;
};
