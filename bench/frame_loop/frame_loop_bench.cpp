// The frame loop's cost per component against a plain loop of virtual calls over the same
// number of objects, and the heap allocations of a steady-state frame (expected: none).
#include <benchmark/benchmark.h>

#include "bench/support/CountAllocations.h"
#include "bench/support/Goals.h"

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
    vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    goals.RatioAtMost("frame loop over 10000 components / plain virtual loop", "BM_WorldFrame",
                      "BM_PlainVirtualLoop", 2.0);
    goals.CounterAtMost("allocations per steady frame", "BM_WorldFrame", "allocs_per_frame", 0);
    return goals.Finish();
}
