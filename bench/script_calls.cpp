// Cost of the per-frame script call of a layer: "update" with the elapsed time, found
// through the layer's entry-point cache and run on a pooled context (nanoseconds per
// frame). For comparison, the same call with the function looked up by name every
// frame, and a layer whose script has no "update" (a lookup per frame, no call).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/Layer.h"
#include "script/ScriptHost.h"

namespace {

// One engine and two layer modules for the whole run, in a working folder of its own.
struct ScriptBench {
    ScriptBench() {
        dir = std::filesystem::temp_directory_path() / ("stonerow_bench_script_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "data" / "scripts");
        std::filesystem::current_path(dir);
        std::ofstream("data/scripts/update.script")
            << "float total = 0;\nvoid update(float dt)\n{\n    total += dt;\n}\n";
        std::ofstream("data/scripts/idle.script") << "void onShow()\n{\n}\n";
        Core::RegisterScriptInterface();
        layer = std::make_shared<Core::CLayer>("bench_layer", "bench", 0);
        layer->SetScript("update.script");
        layer->InitScript();
        idle = std::make_shared<Core::CLayer>("idle_layer", "bench", 0);
        idle->SetScript("idle.script");
        idle->InitScript();
    }
    ~ScriptBench() {
        layer.reset();
        idle.reset();
        Core::ShutdownScriptEngine();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    std::shared_ptr<Core::CLayer> layer;
    std::shared_ptr<Core::CLayer> idle;
};

ScriptBench& Bench() {
    static ScriptBench bench;
    return bench;
}

// The layer's frame: its (empty) controls, then "update" through the cache.
void BM_LayerUpdateWithCache(benchmark::State& state) {
    auto& layer = *Bench().layer;
    for (auto _ : state) layer.Update(1.0f / 60.0f);
}
BENCHMARK(BM_LayerUpdateWithCache);

// The entry-point call alone: cache hit, prepare, set the float, execute.
void BM_CachedEntryPointCall(benchmark::State& state) {
    Bench();
    Core::ScriptFunctionCache cache("bench_layer");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Core::CallScriptFunction(cache.Find("update"), {Core::ScriptArg::Float(1.0f / 60.0f)}));
    }
}
BENCHMARK(BM_CachedEntryPointCall);

// The same call with the module and function looked up by name every frame.
void BM_EntryPointCallWithoutCache(benchmark::State& state) {
    Bench();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Core::CallScriptFunction(Core::FindScriptFunction("bench_layer", "update"),
                                                          {Core::ScriptArg::Float(1.0f / 60.0f)}));
    }
}
BENCHMARK(BM_EntryPointCallWithoutCache);

// A layer whose script defines no "update": one lookup per frame, nothing called.
void BM_LayerUpdateWithoutEntryPoint(benchmark::State& state) {
    auto& idle = *Bench().idle;
    for (auto _ : state) idle.Update(1.0f / 60.0f);
}
BENCHMARK(BM_LayerUpdateWithoutEntryPoint);

}  // namespace
