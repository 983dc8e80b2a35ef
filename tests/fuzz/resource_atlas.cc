// Atlas reader: any bytes as an atlas XML, parsed from memory and through the file reader.

#include <vector>

#include "core/Atlas.h"
#include "ResourceFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> buffer(data, data + size);
    if (auto atlas = Core::ParseAtlas("art/ui/atlas.xml", buffer)) {
        for (const auto& part : atlas->parts)
            if (atlas->get_part(part->name) == nullptr) __builtin_trap();  // every part is found by its name
    }
    // The registering reader, under one path: the first input registers, later ones warn.
    const std::string path = fuzz::ScratchDir() + "/atlas.xml";
    if (fuzz::WriteFile(path, data, size)) load_atlas(path);
    return 0;
}
