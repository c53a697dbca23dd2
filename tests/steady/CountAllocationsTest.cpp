// The allocation counter sees every way a program reaches the heap: operator new in its
// forms, the C allocation functions, and allocations made inside the C library, on any
// thread; and it counts nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <thread>

#include "bench/support/CountAllocations.h"

namespace {

// Keeps the compiler from removing an allocation it can see through.
void* volatile sink;
// Returns the pointer it was given, with its type kept, so a table row can wrap an allocation and
// pass the result straight to delete or free.
template <class T>
T* Keep(T* p) {
    // A write to a volatile object must really happen, so the pointer has to exist and the new and
    // delete pair cannot be folded away.
    sink = p;
    return p;
}

// An alignment of 64 is above what plain operator new promises on common platforms, so new
// Aligned() goes to the overload that takes an alignment.
struct alignas(64) Aligned {
    char bytes[64];
};

struct Case {
    const char* name;
    std::function<void()> allocateAndFree;
    long allocations;  // -1: at least one
};

TEST(CountAllocations, CountsEveryRouteToTheHeap) {
    // The table, with its std::function objects, is complete before the first count is read, so
    // building it falls into no row's difference.
    const Case cases[] = {
        {"operator new", [] { delete Keep(new int(1)); }, 1},
        {"operator new[]", [] { delete[] Keep(new char[100]); }, 1},
        {"aligned operator new", [] { delete Keep(new Aligned()); }, 1},
        {"malloc", [] { std::free(Keep(std::malloc(24))); }, 1},
        {"calloc", [] { std::free(Keep(std::calloc(3, 8))); }, 1},
        {"realloc of null", [] { std::free(Keep(std::realloc(nullptr, 24))); }, 1},
        {"aligned_alloc", [] { std::free(Keep(std::aligned_alloc(64, 128))); }, 1},
        {"posix_memalign",
         [] {
             void* p = nullptr;
             // A failed ASSERT_EQ returns from this lambda only, and the loop below still compares
             // the count.
             ASSERT_EQ(posix_memalign(&p, 64, 128), 0);
             std::free(Keep(p));
         },
         1},
        {"strdup, inside the C library", [] { std::free(Keep(strdup("vireo"))); }, 1},
        {"fopen, inside the C library",
         [] {
             std::FILE* f = std::fopen("/dev/null", "r");
             ASSERT_NE(f, nullptr);
             std::fclose(f);
         },
         -1},
        {"another thread", [] { std::thread([] { std::free(Keep(std::malloc(8))); }).join(); }, -1},
        {"arithmetic and free(nullptr)",
         [] {
             // Volatile makes the loop run for real, so the zero row measures executed work.
             volatile long sum = 0;
             for (int i = 0; i < 1000; ++i) sum = sum + i;
             std::free(nullptr);
         },
         0},
    };
    for (const Case& c : cases) {
        // Only the difference matters, whatever was allocated earlier. The malloc row goes from n
        // to n + 1: its free adds nothing.
        const long before = vireo::bench::Allocations();
        c.allocateAndFree();
        const long counted = vireo::bench::Allocations() - before;
        // How often fopen or std::thread allocates is up to the library, so those rows only set a
        // lower bound.
        if (c.allocations < 0)
            EXPECT_GE(counted, 1) << c.name;
        else
            EXPECT_EQ(counted, c.allocations) << c.name;
    }
}

TEST(CountAllocations, AllocationsStayUsableAndAligned) {
    auto* a = new Aligned();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 64, 0u);
    std::memset(a->bytes, 7, sizeof a->bytes);
    delete a;
    void* p = std::aligned_alloc(4096, 4096);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 4096, 0u);
    // Growing from 8 bytes to 1 << 20 (1048576) makes realloc deliver a far larger block; the
    // write to index 1048575 below touches its last byte.
    auto* grown = static_cast<char*>(std::realloc(std::malloc(8), 1 << 20));
    ASSERT_NE(grown, nullptr);
    grown[(1 << 20) - 1] = 1;
    std::free(grown);
    std::free(p);
}

}  // namespace
