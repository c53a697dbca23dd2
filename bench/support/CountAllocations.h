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

// Whether this build can tell the graphics driver's allocations from the program's (not
// under a sanitizer, whose allocator hooks do not see the caller).
bool CanTellDriverAllocations();
// From now on (true) or no longer, count separately the allocations the graphics driver
// makes itself (malloc called from Mesa, EGL, GLES, LLVM and their helper libraries), so a
// rendered frame's own allocations can be told from the driver's:
//
//   vireo::bench::CountDriverAllocations(true);
//   const long all = Allocations(), driver = DriverAllocations();
//   renderer->RenderNow(world);
//   long ours = (Allocations() - all) - (DriverAllocations() - driver);
void CountDriverAllocations(bool on);
// Allocations counted as the driver's while CountDriverAllocations was on.
long DriverAllocations();

}  // namespace vireo::bench
