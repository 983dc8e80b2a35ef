// CPU time of one frame of the action engine with 10,000 running tweens on scene nodes.
// Each iteration is one frame: one UpdateActions pass with a 60 Hz time step. The tweens
// are long enough never to finish while measured.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/Action.h"
#include "core/Interpolation.h"
#include "core/MinigameComponent.h"
#include "core/Node.h"
#include "core/Tween.h"

namespace {

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLongDuration = 1.0e6f;

// Fly actions (position eased along a line, the three other channels written back) on
// plain nodes hung under one root, as game screens hold them.
void BM_FlyTweensPerFrame(benchmark::State& state) {
    auto root = Core::CreateNode();
    CActionWorker worker;
    for (int i = 0; i < kTweens; ++i) {
        auto node = Core::CreateNode();
        root->attach_node(node);
        const glm::vec2 from(static_cast<float>(i % 100), static_cast<float>(i / 100));
        worker.AddParallelAction(DoMove(node, kLongDuration, DoLineVec(from, from + glm::vec2(500, 300)), true));
    }
    for (auto _ : state) {
        worker.UpdateActions(kFrame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
    state.counters["tweens"] = kTweens;
}
BENCHMARK(BM_FlyTweensPerFrame)->Unit(benchmark::kMicrosecond);

// The fixed component tweens: a quarter each of move, scale, opacity and rotate.
void BM_ComponentTweensPerFrame(benchmark::State& state) {
    CActionWorker worker;
    std::vector<std::shared_ptr<CMinigameComponent>> components;
    components.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        auto component = std::make_shared<CMinigameComponent>();
        components.push_back(component);
        switch (i % 4) {
            case 0:
                worker.AddParallelAction(MakeMoveAction(component, kLongDuration, {0, 0}, {100, 50}));
                break;
            case 1:
                worker.AddParallelAction(MakeScaleAction(component, kLongDuration, {1, 1}, {2, 2}));
                break;
            case 2:
                worker.AddParallelAction(MakeOpacityAction(component, kLongDuration, 1.0f, 0.0f));
                break;
            default:
                worker.AddParallelAction(MakeRotateAction(component, kLongDuration, 0.0f, 3.14f));
                break;
        }
    }
    for (auto _ : state) {
        worker.UpdateActions(kFrame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
    state.counters["tweens"] = kTweens;
}
BENCHMARK(BM_ComponentTweensPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
