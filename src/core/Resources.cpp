/*
 * Reads content files for the loaders and judges paths written inside content files.
 * ReadContentFile maps the platform's read status to three outcomes and logs refusals itself,
 * while a missing file is left to the caller to report; ReadFileToBuffer builds on it.
 * CheckContentPath is a separate step that neither reader performs.
 */
#include "core/Resources.h"

#include "core/Log.h"
#include "platform/os/Path.h"

namespace Core {

ContentRead ReadContentFile(const std::string& path, std::size_t maxBytes, std::string& out) {
    switch (Os::ReadRegularFile(path, maxBytes, out)) {
        case Os::ReadStatus::Ok:
            return ContentRead::Ok;
        case Os::ReadStatus::Missing:
            return ContentRead::Missing;
        case Os::ReadStatus::NotRegular:
            LogFault("Refused file %s : not a regular file\n", path.c_str());
            return ContentRead::Refused;
        case Os::ReadStatus::TooLarge:
            LogFault("Refused file %s : larger than %zu bytes\n", path.c_str(), maxBytes);
            return ContentRead::Refused;
    }
    return ContentRead::Missing;
}

bool ReadFileToBuffer(std::vector<char>& out, const std::string& path, std::size_t maxBytes) {
    std::string bytes;
    const ContentRead read = ReadContentFile(path, maxBytes, bytes);
    if (read != ContentRead::Ok) {
        if (read == ContentRead::Missing) LogFault("Failed to open file : %s \n", path.c_str());
        return false;
    }
    // The bytes go through a local string first, so a failed read leaves out untouched.
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.push_back('\0');
    return true;
}

bool CheckContentPath(const std::string& base, const std::string& written, const std::string& file) {
    const bool absoluteBase = !base.empty() && (base[0] == '/' || base[0] == '\\');
    const bool absoluteWritten = !written.empty() && (written[0] == '/' || written[0] == '\\');
    // The joined path is judged, not written alone: "../a.png" after the base "data/" only returns
    // to the starting folder, while "../../a.png" climbs above it.
    const bool inside = !absoluteWritten && (absoluteBase || Os::StaysInsideFolder(base + written));
    if (!inside) LogFault("Refused path %s in %s : outside the game folder\n", (base + written).c_str(), file.c_str());
    return inside;
}

}  // namespace Core
