// Mesa unloads its software driver when the X display closes (at SDL_Quit); allocations it
// keeps for the process then show up as leaks from an unknown module, which no suppression
// can name. Keeping the driver loaded lets tests/lsan.supp match it by name.
#include <dlfcn.h>

#include <initializer_list>

namespace {

struct GlDriverPin {
    GlDriverPin() {
        for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                 "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so"})
            if (dlopen(path, RTLD_LAZY | RTLD_NODELETE)) break;
    }
} g_Pin;

}  // namespace
