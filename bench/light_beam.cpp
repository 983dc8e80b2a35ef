// One trace of the light cave's beam among 200 mirrors, the editor's full 20 by 10 grid of
// placement boxes (54 units apart from (170, 170)). The turns are fixed so that the beam
// bounces through the grid for many legs before it leaves: each leg sorts all 200 mirrors by
// distance and tests them nearest first.

#include <benchmark/benchmark.h>

#include <vector>

#include "minigames/lightcave/LightBeam.h"
#include "minigames/lightcave/LightPuzzleMirror.h"

namespace {

std::vector<LightMirrorShape> FullGrid() {
  std::vector<LightMirrorShape> mirrors;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 10; ++j)
      mirrors.push_back(CLightPuzzleMirror::ShapeAt(170.0f + 54.0f * float(i), 170.0f + 54.0f * float(j),
                                                    float((i * 3 + j * 5) % 4) * CLightPuzzleMirror::kQuarterTurn));
  return mirrors;
}

void BM_TraceAmongTheEditorsFullGrid(benchmark::State& state) {
  const std::vector<LightMirrorShape> mirrors = FullGrid();
  LightBeamTrace trace;
  for (auto _ : state) {
    TraceLightBeam({40.0f, 170.0f}, {1.0f, 0.0f}, mirrors, {1300.0f, 700.0f}, kPuzzleBeamRule, trace);
    benchmark::DoNotOptimize(trace.to.data());
  }
  state.counters["legs"] = double(trace.to.size());
}
BENCHMARK(BM_TraceAmongTheEditorsFullGrid)->Unit(benchmark::kMicrosecond);

}  // namespace
