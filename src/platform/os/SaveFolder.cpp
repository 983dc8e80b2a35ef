/*
 * Finds a folder for the saves from the environment and proves it usable by creating it and
 * checking access. GetSaveFolder only builds a path; MakeSaveFolder tests that path through
 * Refusal and turns to the fallback when it is refused.
 */
#include "platform/os/SaveFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/os/Path.h"

namespace Os {
namespace {

constexpr const char* kLastFallback = "./Save/";

// Why a folder cannot hold the saves (made now if need be); empty when it can.
std::string Refusal(const std::string& folder) {
    // Cleared first, so a failure that sets no errno reads as "not a folder" instead of repeating
    // a stale error.
    errno = 0;
    if (!MakeDirectories(folder)) return errno ? std::strerror(errno) : "not a folder";
    if (::access(ResolvePath(folder).c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return std::string();
}

}  // namespace

std::string GetSaveFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) return std::string(dataHome) + "/Stonerow/";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/Stonerow/";
    return kLastFallback;
}

std::string MakeSaveFolder(std::string* problems) {
    if (problems) problems->clear();
    const std::string preferred = GetSaveFolder();
    std::string why = Refusal(preferred);
    if (why.empty()) return preferred;
    std::string refused = preferred + " (" + why + ")";
    std::string chosen;
    // With neither variable set, the preferred folder already is the fallback, so it is not tried
    // and listed twice.
    if (preferred != kLastFallback) {
        why = Refusal(kLastFallback);
        if (why.empty())
            chosen = kLastFallback;
        else
            refused += std::string(", ") + kLastFallback + " (" + why + ")";
    }
    if (problems) *problems = refused;
    return chosen;
}

}  // namespace Os
