#pragma once
// A benchmark's heap allocations per iteration, recorded as counters: "allocs_per_frame" (all)
// and "own_allocs_per_frame" (all but the graphics driver's own, when the build can tell them
// apart: see CountAllocations.h; call CountDriverAllocations(true) first).
//
//   const vireo::bench::AllocationMark mark;
//   for (auto _ : state) renderer->RenderNow(world).IgnoreError();
//   vireo::bench::RecordAllocations(state, mark);
#include <benchmark/benchmark.h>

#include "bench/support/CountAllocations.h"

namespace vireo::bench {

struct AllocationMark {
    long all = Allocations();
    long driver = DriverAllocations();
};

inline void RecordAllocations(benchmark::State& state, const AllocationMark& mark) {
    const auto perIteration = [&](long count) {
        return static_cast<double>(count) / static_cast<double>(state.iterations());
    };
    const long all = Allocations() - mark.all;
    state.counters["allocs_per_frame"] = perIteration(all);
    state.counters["own_allocs_per_frame"] =
        perIteration(all - (DriverAllocations() - mark.driver));
}

}  // namespace vireo::bench
