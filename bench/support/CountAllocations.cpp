// The allocation counter: the C allocation functions are defined here, counted, and
// forwarded to glibc's own entry points (__libc_malloc and the others), so every caller in
// the process (libstdc++'s operator new, C libraries) reaches them. Under a sanitizer the
// sanitizer owns the allocator; its allocation hook counts instead.
#include "bench/support/CountAllocations.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {

std::atomic<long> allocationCount{0};

void Count() {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

long vireo::bench::Allocations() {
    return allocationCount.load(std::memory_order_relaxed);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// From the sanitizer runtime's allocator interface (the header ships with clang only).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {

void CountHook(const volatile void*, std::size_t) {
    Count();
}
void FreeHook(const volatile void*) {}  // the runtime installs the two hooks together or none

[[maybe_unused]] const int installed =
    __sanitizer_install_malloc_and_free_hooks(CountHook, FreeHook);

}  // namespace

#else

#include <unistd.h>

extern "C" {

void* __libc_malloc(std::size_t) noexcept;
void* __libc_calloc(std::size_t, std::size_t) noexcept;
void* __libc_realloc(void*, std::size_t) noexcept;
void* __libc_memalign(std::size_t, std::size_t) noexcept;
void __libc_free(void*) noexcept;

void* malloc(std::size_t n) noexcept {
    Count();
    return __libc_malloc(n);
}

void* calloc(std::size_t count, std::size_t n) noexcept {
    Count();
    return __libc_calloc(count, n);
}

void* realloc(void* p, std::size_t n) noexcept {
    if (p == nullptr || n != 0) Count();  // realloc(p, 0) only frees
    return __libc_realloc(p, n);
}

void* reallocarray(void* p, std::size_t count, std::size_t n) noexcept {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, n, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(p, bytes);
}

void free(void* p) noexcept {
    __libc_free(p);
}

void* memalign(std::size_t alignment, std::size_t n) noexcept {
    Count();
    return __libc_memalign(alignment, n);
}

void* aligned_alloc(std::size_t alignment, std::size_t n) noexcept {
    return memalign(alignment, n);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t n) noexcept {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, n);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(std::size_t n) noexcept {
    return memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), n);
}

void* pvalloc(std::size_t n) noexcept {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return memalign(page, (n + page - 1) / page * page);
}

}  // extern "C"

#endif
