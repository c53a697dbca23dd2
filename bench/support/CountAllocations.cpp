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
std::atomic<long> driverAllocationCount{0};
std::atomic<bool> countDriver{false};

void Count() {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

long vireo::bench::Allocations() {
    return allocationCount.load(std::memory_order_relaxed);
}

void vireo::bench::CountDriverAllocations(bool on) {
    countDriver.store(on, std::memory_order_relaxed);
}

long vireo::bench::DriverAllocations() {
    return driverAllocationCount.load(std::memory_order_relaxed);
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

bool vireo::bench::CanTellDriverAllocations() {
    return false;
}

#else

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

// Whether a shared object belongs to the graphics stack, by its file name.
bool IsDriverObject(const char* path) {
    static constexpr const char* kParts[] = {"_dri.so", "libgallium",    "libGLES",
                                             "libEGL",  "libGLdispatch", "libglapi",
                                             "libLLVM", "libdrm",        "libexpat"};
    for (const char* part : kParts)
        if (std::strstr(path, part) != nullptr) return true;
    return false;
}

// Call sites seen, each with its answer: a lookup in the loader's tables is taken once per
// site (an overwritten slot is asked again).
struct Site {
    std::atomic<std::uintptr_t> address{0};
    std::atomic<bool> driver{false};
};
Site sites[4096];

bool CalledFromDriver(void* caller) {
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    Site& site = sites[(address >> 4) % (sizeof sites / sizeof sites[0])];
    if (site.address.load(std::memory_order_acquire) == address)
        return site.driver.load(std::memory_order_relaxed);
    Dl_info info{};
    const bool driver =
        dladdr(caller, &info) != 0 && info.dli_fname != nullptr && IsDriverObject(info.dli_fname);
    site.driver.store(driver, std::memory_order_relaxed);
    site.address.store(address, std::memory_order_release);
    return driver;
}

// Counts one allocation asked for at `caller` (the return address into malloc's caller).
inline void CountFrom(void* caller) {
    Count();
    if (!countDriver.load(std::memory_order_relaxed)) return;
    static thread_local bool asking = false;  // should the loader's lookup itself allocate
    if (asking) return;
    asking = true;
    if (CalledFromDriver(caller)) driverAllocationCount.fetch_add(1, std::memory_order_relaxed);
    asking = false;
}

}  // namespace

bool vireo::bench::CanTellDriverAllocations() {
    return true;
}

extern "C" {

void* __libc_malloc(std::size_t) noexcept;
void* __libc_calloc(std::size_t, std::size_t) noexcept;
void* __libc_realloc(void*, std::size_t) noexcept;
void* __libc_memalign(std::size_t, std::size_t) noexcept;
void __libc_free(void*) noexcept;

void* malloc(std::size_t n) noexcept {
    CountFrom(__builtin_return_address(0));
    return __libc_malloc(n);
}

void* calloc(std::size_t count, std::size_t n) noexcept {
    CountFrom(__builtin_return_address(0));
    return __libc_calloc(count, n);
}

void* realloc(void* p, std::size_t n) noexcept {
    if (p == nullptr || n != 0) CountFrom(__builtin_return_address(0));  // realloc(p, 0) only frees
    return __libc_realloc(p, n);
}

void* reallocarray(void* p, std::size_t count, std::size_t n) noexcept {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, n, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    if (p == nullptr || bytes != 0) CountFrom(__builtin_return_address(0));
    return __libc_realloc(p, bytes);
}

void free(void* p) noexcept {
    __libc_free(p);
}

void* memalign(std::size_t alignment, std::size_t n) noexcept {
    CountFrom(__builtin_return_address(0));
    return __libc_memalign(alignment, n);
}

void* aligned_alloc(std::size_t alignment, std::size_t n) noexcept {
    CountFrom(__builtin_return_address(0));
    return __libc_memalign(alignment, n);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t n) noexcept {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    CountFrom(__builtin_return_address(0));
    void* p = __libc_memalign(alignment, n);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(std::size_t n) noexcept {
    CountFrom(__builtin_return_address(0));
    return __libc_memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), n);
}

void* pvalloc(std::size_t n) noexcept {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    CountFrom(__builtin_return_address(0));
    return __libc_memalign(page, (n + page - 1) / page * page);
}

}  // extern "C"

#endif
