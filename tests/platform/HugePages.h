#pragma once
// What the system says of the memory at an address: whether transparent huge pages may back
// it (the "THPeligible" line of the mapping holding it in /proc/self/smaps).

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace hugepages {

// Whether the system gives huge pages to the memory that asks for them, and only to it
// (transparent huge pages on "madvise"): the advice then shows in the mappings.
inline bool GivenOnRequestOnly() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    return std::getline(in, line) && line.find("[madvise]") != std::string::npos;
}

// 1 or 0 from the mapping that holds `p`; -1 when no mapping holds it or the line is missing.
inline int EligibleAt(const void* p) {
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream in("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        std::uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> begin >> dash >> end && dash == '-') {
            inside = address >= begin && address < end;
            continue;
        }
        if (inside && line.rfind("THPeligible:", 0) == 0) return std::stoi(line.substr(12));
    }
    return -1;
}

// The first address on a 2 MB boundary at or after `p`.
inline const void* NextStretch(const void* p) {
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    return reinterpret_cast<const void*>((reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1));
}

}  // namespace hugepages
