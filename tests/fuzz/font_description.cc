// Bitmap-font descriptions: any bytes as a font's XML, then the glyph lookups, kerning and
// text widths that a label asks for (the page images are absent, so the kerning scan reads
// empty pages; the sizes read from the description must still stay bounded).

#include <stdexcept>
#include <string>

#include "core/Font.h"
#include "ResourceFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fuzz::NamesSystemFiles(data, size)) return 0;
    const std::string path = fuzz::ScratchDir() + "/font.xml";
    if (!fuzz::WriteFile(path, data, size)) return 0;
    Core::Font font("fuzz", path);
    try {
        font.LoadBitmapFont();
    } catch (const std::runtime_error&) {
        return 0;
    }
    const Core::FontMetrics m = font.GetMetrics();
    (void)m;
    for (unsigned left : {0u, 32u, 65u, 66u}) {
        font.GetGlyph(left);
        for (unsigned right : {32u, 65u, 66u}) font.GetKerning(left, right);
    }
    font.GetTextWidth(L"AB A\nBA");
    return 0;
}
