// Texture list reader: any bytes as a texture list file.

#include "core/TextureRegistry.h"
#include "ResourceFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fuzz::NamesSystemFiles(data, size)) return 0;
    const std::string path = fuzz::ScratchDir() + "/textures.xml";
    if (!fuzz::WriteFile(path, data, size)) return 0;
    load_textures(path);
    return 0;
}
