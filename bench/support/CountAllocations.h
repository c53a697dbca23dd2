#pragma once
// Counts the program's heap allocations by replacing the global allocation functions (malloc
// and free underneath). Include in exactly one source file of a benchmark program.
//
//   const long before = vireo::bench::Allocations();
//   ... steady-state work ...
//   state.counters["allocs_per_frame"] = double(vireo::bench::Allocations() - before) / n;
#include <atomic>
#include <cstdlib>
#include <new>

namespace vireo::bench {

inline std::atomic<long> allocationCount{0};
inline long Allocations() {
    return allocationCount.load(std::memory_order_relaxed);
}

}  // namespace vireo::bench

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    vireo::bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
