// Image files: any bytes as a picture file loaded as a texture, the way texture lists,
// layers and fonts load theirs: the size check before decoding, then the decoder. There
// is no render device here, so a picture that passes the check is decoded but makes no
// texture.

#include <string>

#include "core/Texture.h"
#include "ResourceFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchDir() + "/picture.png";
    if (!fuzz::WriteFile(path, data, size)) return 0;
    if (Texture* texture = Core::LoadTextureFile(path)) Core::DestroyTexture(texture);
    return 0;
}
