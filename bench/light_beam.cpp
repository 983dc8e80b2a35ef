// One trace of the light cave's beam among 200 mirrors, the editor's full 20 by 10 grid of
// placement boxes (54 units apart from (170, 170)), in the worst case: the four mirrors of the
// top left corner are turned into a loop, so the beam runs the trace's whole 64 legs, and
// each leg sorts all 200 mirrors by distance and tests them nearest first.

#include <benchmark/benchmark.h>

#include <vector>

#include "minigames/lightcave/LightBeam.h"
#include "minigames/lightcave/LightPuzzleMirror.h"

namespace {

std::vector<LightMirrorShape> FullGrid() {
    std::vector<LightMirrorShape> mirrors;
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 10; ++j) {
            // The loop: (1, 0) down, (1, 1) left, (0, 1) up, (0, 0) right; the rest mixed.
            int quarters = (i * 3 + j * 5) % 4;
            if (i < 2 && j < 2) quarters = (i == 1 ? (j == 0 ? 2 : 3) : (j == 1 ? 0 : 1));
            mirrors.push_back(CLightPuzzleMirror::ShapeAt(170.0f + 54.0f * float(i), 170.0f + 54.0f * float(j),
                                                          float(quarters) * CLightPuzzleMirror::kQuarterTurn));
        }
    }
    return mirrors;
}

void BM_TraceAmongTheEditorsFullGrid(benchmark::State& state) {
    const std::vector<LightMirrorShape> mirrors = FullGrid();
    LightBeamTrace trace;
    for (auto _ : state) {
        TraceLightBeam({197.0f, 170.0f}, {1.0f, 0.0f}, mirrors, {1300.0f, 700.0f}, kPuzzleBeamRule, trace);
        benchmark::DoNotOptimize(trace.to.data());
    }
    state.counters["legs"] = double(trace.to.size());
}
BENCHMARK(BM_TraceAmongTheEditorsFullGrid)->Unit(benchmark::kMicrosecond);

}  // namespace
