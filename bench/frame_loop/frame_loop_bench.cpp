// The frame loop's cost per component against a plain loop of virtual calls over the same
// number of objects, and the heap allocations of a steady-state frame (expected: none).
#include <benchmark/benchmark.h>

#include "bench/support/CountAllocations.h"
#include "bench/support/Ratios.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

// Update is public here so that the baseline can call it directly. Outside the anonymous
// namespace (and with speculative devirtualisation off) the baseline's calls stay virtual.
class Counter : public engine::Component {
public:
    long ticks = 0;
    void Update() override { benchmark::DoNotOptimize(++ticks); }
};

namespace {

constexpr int kObjects = 10000;

// The baseline: the same component objects, their Update called through a plain loop.
void BM_PlainVirtualLoop(benchmark::State& state) {
    engine::World world;
    std::vector<Counter*> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(world.CreateObject("o")->AddComponent<Counter>());
    for (auto _ : state) {
        for (Counter* c : objects) c->Update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainVirtualLoop);

void BM_WorldFrame(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < kObjects; ++i) world.CreateObject("o")->AddComponent<Counter>();
    world.RunFrames(2, 1 / 60.0);  // start callbacks and the first-frame work are done
    const long before = vireo::bench::Allocations();
    for (auto _ : state) world.RunFrame(1 / 60.0);
    const long allocated = vireo::bench::Allocations() - before;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocated) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WorldFrame);

}  // namespace

int main(int argc, char** argv) {
    vireo::bench::Results reporter = vireo::bench::RunAll(argc, argv);
    const double plain = reporter.times["BM_PlainVirtualLoop"];
    const double frame = reporter.times["BM_WorldFrame"];
    if (plain <= 0 || frame <= 0) return 0;  // filtered run
    const double ratio = frame / plain;
    std::printf(
        "frame loop over %d components: %.2fx a plain virtual loop (goal: at most 2x); "
        "%.2f allocations per steady frame (goal: 0)\n",
        kObjects, ratio, reporter.counters["BM_WorldFrame"]["allocs_per_frame"]);
    return ratio <= 2.0 && reporter.counters["BM_WorldFrame"]["allocs_per_frame"] == 0 ? 0 : 1;
}
