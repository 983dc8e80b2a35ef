// Shared helpers of the content-tool tests: a private scratch folder per test, running a tool
// with its error output captured, and reading files whole.
#pragma once

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include "TempFolder.h"

namespace tooltest {

// A folder of its own for the running test, removed when the test ends.
class Scratch {
public:
    Scratch() {
        dir_ = TestPaths::MakeTempFolder("tools");
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~Scratch() { std::filesystem::remove_all(dir_); }
    const std::filesystem::path& Dir() const { return dir_; }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct RunResult {
    int exitCode = -1;
    std::string errors;
};

// Runs a tool with the given arguments; its error output is returned with the exit code.
inline RunResult RunTool(const std::string& tool, const std::vector<std::string>& args, const Scratch& scratch) {
    std::string cmd = Quote(tool);
    for (const std::string& a : args) cmd += " " + Quote(a);
    std::string err = scratch.Path("tool_errors.txt");
    cmd += " 2>" + Quote(err) + " >/dev/null";
    int status = std::system(cmd.c_str());
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    r.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A PNG read as R, G, B, A bytes (empty when it cannot be read).
struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* At(int x, int y) const { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
    unsigned char* At(int x, int y) { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

inline Image Load(const std::string& path) {
    Image img;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &img.w, &img.h, &n, 4);
    if (data) {
        img.rgba.assign(data, data + size_t(img.w) * size_t(img.h) * 4);
        stbi_image_free(data);
    }
    return img;
}

}  // namespace tooltest
