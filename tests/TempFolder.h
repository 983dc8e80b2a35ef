#pragma once
// The one way a test makes a temporary folder: under the system's temporary folder ($TMPDIR,
// else /tmp), named after the test program's process, the running test and a word of the
// caller's, with a random tail that mkdtemp makes unique. Two processes, two tests or two
// folders of one test never share a folder, whatever order or program runs them.

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace TestPaths {

// The part that needs no GoogleTest, for the programs built without it (the fuzz
// harnesses): a new empty folder under the system's temporary folder, named `name` and a
// random tail that mkdtemp makes unique. An empty path, with `error` saying why, when it
// cannot be made.
inline std::filesystem::path MakeUniqueFolder(const std::string& name, std::string& error) {
    std::error_code code;
    const std::filesystem::path base = std::filesystem::temp_directory_path(code);
    if (code) {
        error = "no temporary folder: " + code.message();
        return {};
    }
    std::string pattern = (base / (name + "_XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a temporary folder " + pattern + ": " + std::strerror(errno);
        return {};
    }
    return pattern;
}

// Makes a new empty folder and returns its path; a failure to make it fails the test and
// returns an empty path. The caller removes it (or lets a TempFolder do it).
std::filesystem::path MakeTempFolder(const std::string& word = "test");

// A temporary folder made at construction and removed with all it holds at destruction.
class TempFolder {
public:
    explicit TempFolder(const std::string& word = "test") : path_(MakeTempFolder(word)) {}
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string String() const { return path_.string(); }
    // A path inside the folder.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace TestPaths
