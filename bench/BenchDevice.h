#pragma once
// Opens the render device for a benchmark: a 1366 x 768 window without vertical sync and the
// frame's 1920 x 1080 layout projection. Needs a display (xvfb-run, or SDL_VIDEODRIVER=offscreen);
// without one the benchmark is skipped with an error. The C library's allocator is set up as the
// game runs it after its start (Os::TuneAllocator, then Os::EndStartupAllocation): without it
// the heap's top is trimmed after every frame and the driver's per-frame memory is faulted in
// again each frame, which the game never pays.

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "core/PartialRedraw.h"
#include "core/RenderDevice.h"
#include "platform/os/Memory.h"

namespace bench {

inline bool OpenLayoutDevice(benchmark::State& state) {
    Os::TuneAllocator();
    Core::RenderDeviceParams params;
    params.title = "bench";
    params.width = 1366;
    params.height = 768;
    params.vsync = false;
    if (!Core::InitRenderDevice(params)) {
        state.SkipWithError("no render device");
        return false;
    }
    Os::EndStartupAllocation();
    Core::SetProjectionTransform(glm::ortho(0.0f, 1920.0f, 1080.0f, 0.0f, -100.0f, 100.0f));
    Core::SetPartialRedraw(false);  // every frame drawn whole: the drawing is measured
    return true;
}

}  // namespace bench
