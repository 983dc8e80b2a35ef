// Font list reader: any bytes as a font list, with a font backend that only records.

#include <memory>

#include "core/FontList.h"
#include "ResourceFuzzSupport.h"

namespace {
// Each input is written to a scratch file, loaded as a font list, then queried for a few names,
// the empty one included. The backend installed once at start creates objects that hold one flag,
// and both load callbacks just set it.
struct FakeFont {
    bool loaded = false;
};
FakeFont& As(const Core::Font& f) { return const_cast<FakeFont&>(reinterpret_cast<const FakeFont&>(f)); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStdout();
    Core::FontBackend backend;
    backend.create = [](const std::string&, const std::string&) {
        auto f = std::make_shared<FakeFont>();
        // The aliasing constructor shares ownership with f, so the last owner destroys a FakeFont
        // although the pointer is typed as Core::Font; As casts it back before any access.
        return std::shared_ptr<Core::Font>(f, reinterpret_cast<Core::Font*>(f.get()));
    };
    backend.loadBitmap = [](Core::Font& f) { As(f).loaded = true; };
    backend.loadTrueType = [](Core::Font& f, int, int, int, int) { As(f).loaded = true; };
    backend.isLoaded = [](const Core::Font& f) { return As(f).loaded; };
    Core::SetFontBackend(backend);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fuzz::NamesSystemFiles(data, size)) return 0;
    const std::string path = fuzz::ScratchDir() + "/fonts.xml";
    if (!fuzz::WriteFile(path, data, size)) return 0;
    load_fonts(path);
    for (const char* name : {"", "Title", "Body", "Serif"}) get_font(name);
    return 0;
}
