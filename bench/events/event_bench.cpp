// Raising an event to component subscribers (held by handle, resolved at each call) against a
// plain loop of member-function calls on the same components, and the heap allocations of a
// steady-state raise (expected: none).
#include <benchmark/benchmark.h>

#include "bench/support/CountAllocations.h"
#include "bench/support/Goals.h"

#include <cstdio>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

class Listener : public engine::Component {
public:
    long sum = 0;
    void On(int v) { benchmark::DoNotOptimize(sum += v); }
};

namespace {

constexpr int kSubscribers = 1000;

std::vector<Listener*> MakeListeners(engine::World& world) {
    std::vector<Listener*> out;
    for (int i = 0; i < kSubscribers; ++i)
        out.push_back(world.CreateObject("o")->AddComponent<Listener>());
    return out;
}

// The baseline: the same components, called through a member-function pointer in a loop.
void BM_PlainMemberCalls(benchmark::State& state) {
    engine::World world;
    const std::vector<Listener*> listeners = MakeListeners(world);
    void (Listener::*method)(int) = &Listener::On;
    benchmark::DoNotOptimize(method);
    for (auto _ : state) {
        for (Listener* l : listeners) (l->*method)(1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainMemberCalls);

void BM_EventRaise(benchmark::State& state) {
    engine::World world;
    engine::Event<int> event;
    for (Listener* l : MakeListeners(world)) event.Add(l, &Listener::On);
    event.Raise(1);
    const long before = vireo::bench::Allocations();
    for (auto _ : state) {
        event.Raise(1);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_raise"] = static_cast<double>(vireo::bench::Allocations() - before) /
                                         static_cast<double>(state.iterations());
}
BENCHMARK(BM_EventRaise);

}  // namespace

int main(int argc, char** argv) {
    vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    goals.RatioAtMost("event raise to component subscribers / plain member calls", "BM_EventRaise",
                      "BM_PlainMemberCalls", 3.0);
    goals.CounterAtMost("allocations per raise", "BM_EventRaise", "allocs_per_raise", 0);
    return goals.Finish();
}
