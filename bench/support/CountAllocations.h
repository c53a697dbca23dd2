#pragma once
// Counts the program's heap allocations at the allocator itself: malloc, calloc, realloc,
// aligned_alloc, posix_memalign, memalign, valloc and pvalloc, and so every operator new
// (plain, array and aligned), strdup and the allocations of C libraries (curl, SQLite,
// libzip, ICU) made through them. Link the `vireo_count_allocations` object library into
// the program; sanitizer builds count through the sanitizer's allocator hooks instead.
//
//   const long before = vireo::bench::Allocations();
//   ... steady-state work ...
//   state.counters["allocs_per_frame"] = double(vireo::bench::Allocations() - before) / n;
namespace vireo::bench {

// Allocations made so far by every thread of the process.
long Allocations();

}  // namespace vireo::bench
