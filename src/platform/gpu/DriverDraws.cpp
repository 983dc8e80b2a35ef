#include "platform/gpu/DriverDraws.h"

namespace Gpu {

// Read by the device's draw path (Gpu.cpp).
extern bool g_DriverDrawsSkipped;

void SetDriverDrawsSkipped(bool skipped) { g_DriverDrawsSkipped = skipped; }

}  // namespace Gpu
