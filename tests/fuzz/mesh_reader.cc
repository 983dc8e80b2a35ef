// Mesh-animation files: any bytes as a mesh file, then a geometry built from what was read
// at a few times (every index must name a vertex of the built list).

#include <cstdlib>

#include "core/Geometry.h"
#include "core/MeshAnimation.h"
#include "ResourceFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Core::MeshAnimation anim;
    if (!anim.LoadFromMemory(data, size, "fuzz.bin")) return 0;
    Core::Geometry g;
    for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 100.0f}) {
        anim.BuildGeometry(&g, t, 2.0f, 3.0f, 0.0f, 0.0f, 1.0f, 1.0f, t > 0.5f);
        for (uint16_t i : g.ia())
            if (i >= g.va().size()) std::abort();
    }
    return 0;
}
