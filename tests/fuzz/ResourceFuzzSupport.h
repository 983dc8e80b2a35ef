#pragma once
// Helpers of the list-file fuzz targets: the readers take file paths, so each input is
// written to a scratch file first; the readers' messages go to /dev/null.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "../TempFolder.h"
#include "ui/ControlFactory.h"

namespace fuzz {

// A factory creator that builds a plain control of the element's name, so the readers'
// control building runs without the real control classes.
inline std::shared_ptr<Core::CControl> MakePlainControl(Core::XmlNode* xml) {
    std::string name;
    if (!Core::ReadControlName(xml, name)) return {};
    return std::make_shared<Core::CControl>(name);
}

inline void QuietStdout() { std::freopen("/dev/null", "w", stdout); }

inline const std::string& ScratchDir();

// Removes the scratch folder with what it holds.
inline void RemoveScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(ScratchDir(), ignored);
}

// A scratch folder of this process, made by the tests' temporary folder helper: its part
// without GoogleTest (these programs are built without it), under the system's temporary
// folder ($TMPDIR) and unique to the process; removed with what it holds when the process
// exits. A folder that cannot be made stops the run: every input would be tried against
// nothing.
inline const std::string& ScratchDir() {
    static const std::string dir = [] {
        std::string error;
        const std::filesystem::path made =
            TestPaths::MakeUniqueFolder("stonerow_fuzz_" + std::to_string(::getpid()), error);
        if (made.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        return made.string();
    }();
    static const int removal = std::atexit(RemoveScratchDir);
    (void)removal;
    return dir;
}

inline bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// The list readers open the files an input names. Device and system folders are kept out
// of reach, so that an input cannot make a reader wait on or read without end from
// something like a terminal or /dev/zero.
inline bool NamesSystemFiles(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* bad : {"dev", "proc", "sys", "run"})
        if (text.find(bad) != std::string::npos) return true;
    return false;
}

}  // namespace fuzz
