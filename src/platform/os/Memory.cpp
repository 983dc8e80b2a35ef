#include "platform/os/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Os {

void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace Os
