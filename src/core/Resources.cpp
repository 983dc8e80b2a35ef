#include "core/Resources.h"

#include "core/Log.h"
#include "platform/os/Path.h"

namespace Core {

bool ReadFileToBuffer(std::vector<char>& out, const std::string& path) {
    std::string bytes;
    if (!Os::ReadWholeFile(path, bytes)) {
        LogPrint("Failed to open file : %s \n", path.c_str());
        return false;
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.push_back('\0');
    return true;
}

}  // namespace Core
