// Reading a large manifest (100,000 items, 10 resources each) against reading the same
// file's bytes as `cat` does (read() into one fixed buffer; the reader streams through a
// buffer too); the reader's peak heap against the file's size; and IsCached over every
// resource of that catalogue in one frame against one directory listing plus a plain name
// look-up per call. Goals: a cold read at most 3x the raw read, a peak heap at most 3x the
// file, at most one listing per frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <new>
#include <unordered_set>
#include <vector>

#include "bench/support/Goals.h"
#include "engine/core/World.h"
#include "engine/storage/DataFolder.h"
#include "src/cache/CacheNames.h"
#include "src/cache/CustomCache.h"
#include "src/catalogue/AppManifestInfo.h"

namespace {

namespace fs = std::filesystem;
using Manifest = vireo::AppManifestInfo::ApplicationManifest;

// The heap is counted only while MeasureRead runs, so timed runs pay nothing for it.
std::atomic<bool> counting{false};
std::atomic<std::size_t> heapNow{0};
std::atomic<std::size_t> heapPeak{0};
std::atomic<std::size_t> heapAllocations{0};

constexpr int kCategories = 100;
constexpr int kItemsPerCategory = 1000;
constexpr int kResourcesPerItem = 10;
constexpr int kCachedEvery = 50;  // one resource in 50 has a file in the cache

fs::path selfPath;  // this program, run again for cold reads
fs::path workFolder;
fs::path manifestFile;
std::uintmax_t manifestBytes = 0;
std::vector<std::string> identities;  // every resource's cache identity, in catalogue order

std::string Hex32(std::uint64_t seed) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s(32, '0');
    for (int i = 0; i < 32; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        s[static_cast<std::size_t>(i)] = kHex[(seed >> 60) & 15];
    }
    return s;
}

// A catalogue shaped like a real one: an item has a content bundle, a cover bundle, image
// targets, videos and extra objects, with addresses on a content server.
vireo::CategoryList MakeCatalogue() {
    static const char* kKinds[] = {"Video", "Target", "Extra", "Audio"};
    vireo::CategoryList cats;
    for (int c = 0; c < kCategories; ++c) {
        auto cat = std::make_shared<vireo::ArCategory>();
        cat->name = "Category" + std::to_string(c);
        for (int i = 0; i < kItemsPerCategory; ++i) {
            auto item = std::make_shared<vireo::ArCategoryItem>();
            const std::string id = "Item" + std::to_string(c * kItemsPerCategory + i);
            item->name = id;
            item->categoryItemName = "itemName_" + id;
            item->handlerPrefabName = id + "Handler";
            item->categoryItemAddress = "Via Giuseppe Garibaldi " + std::to_string(i) + ", Torino";
            item->categoryItemDescriptionKey = "itemDescription_" + id;
            item->gpsLocations = {{45.0 + i * 1e-4, 7.6 + c * 1e-4}};
            item->openTimes = {"Mon-Fri 09:00-18:00", "Sat 10:00-13:00"};
            item->socialInfo.phoneNumber = "+39 011 555 " + std::to_string(1000 + i);
            item->socialInfo.WebSite = "https://www.example.com/" + id;
            item->tags = {"museum", "design", "torino"};
            item->arEnabledModes = static_cast<vireo::ArEnabledModes>(i % 3);
            const std::string base = "https://cdn.vireo.example/content/v3/" + id + "/";
            std::uint64_t seed = static_cast<std::uint64_t>(c * kItemsPerCategory + i) * 16;
            item->resourceHandler.AddAssetBundleResource(item->handlerPrefabName, id + "_handler",
                                                         base + id + "Handler.bundle",
                                                         Hex32(seed++), 4 << 20);
            item->resourceHandler.AddAssetBundleResource(id + "_Copertina", id + "_cover",
                                                         base + id + "_Copertina.bundle",
                                                         Hex32(seed++), 200 << 10);
            for (int r = 2; r < kResourcesPerItem; ++r) {
                const std::string name = id + kKinds[r % 4] + std::to_string(r);
                item->resourceHandler.AddResource(name, base + name + ".dat", Hex32(seed++),
                                                  1 << 20);
            }
            cat->items.push_back(item);
        }
        cats.push_back(cat);
    }
    return cats;
}

// The raw read: the file's bytes through one fixed 128 KiB buffer, as `cat` reads them.
// The bytes read, or -1 on an error.
std::int64_t ReadThroughBuffer(const char* file) {
    static char buffer[128 << 10];
    const int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::int64_t total = 0;
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0) total = -1;
        if (got <= 0) break;
        total += got;
        benchmark::DoNotOptimize(buffer);
    }
    close(fd);
    return total;
}

void BM_ReadFileBytes(benchmark::State& state) {
    for (auto _ : state) {
        if (ReadThroughBuffer(manifestFile.c_str()) != static_cast<std::int64_t>(manifestBytes))
            state.SkipWithError("short read");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * manifestBytes));
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ReadManifest(benchmark::State& state) {
    Manifest manifest(manifestFile);
    for (auto _ : state) {
        auto read = manifest.ReadFromBinary();
        if (!read) state.SkipWithError(read.error.c_str());
        benchmark::DoNotOptimize(read.categories.data());
        state.PauseTiming();  // tearing the tree down is not part of reading it...
        read = {};
        std::free(std::malloc(4 << 20));  // ...nor is the allocator's deferred work for it
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * manifestBytes));
}
BENCHMARK(BM_ReadManifest)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A cold read, as at the application's start: a fresh process (this program, run again)
// reads once and reports its time and its peak resident memory.
struct ColdRun {
    double ms = 0;
    double maxRssKb = 0;
};

// ms is -1 when the child failed (its exit status, or no figures printed).
ColdRun RunColdRead(const char* what) {
    const std::string command = "'" + selfPath.string() + "' --time-one-read " + std::string(what) +
                                " '" + manifestFile.string() + "'";
    ColdRun run;
    run.ms = -1;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        const bool figures = std::fscanf(p, "%lf %lf", &run.ms, &run.maxRssKb) == 2;
        const int status = pclose(p);
        if (!figures || status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) run.ms = -1;
    }
    return run;
}

std::map<std::string, double> coldMaxRssKb;

void ColdRead(benchmark::State& state, const char* what) {
    for (auto _ : state) {
        const ColdRun run = RunColdRead(what);
        if (run.ms < 0) state.SkipWithError("the child run failed");
        state.SetIterationTime(run.ms / 1000.0);
        coldMaxRssKb[what] = std::max(coldMaxRssKb[what], run.maxRssKb);
    }
}
void BM_ColdReadFileBytes(benchmark::State& state) {
    ColdRead(state, "raw");
}
void BM_ColdReadManifest(benchmark::State& state) {
    ColdRead(state, "manifest");
}
BENCHMARK(BM_ColdReadFileBytes)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdReadManifest)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// One frame's listing of the cache, with a single look-up.
void BM_CacheListingOneCall(benchmark::State& state) {
    engine::World world;
    for (auto _ : state) {
        world.RunFrame(1 / 60.0);
        benchmark::DoNotOptimize(vireo::CustomCache::IsCached(identities.front()));
    }
}
BENCHMARK(BM_CacheListingOneCall)->Unit(benchmark::kMillisecond);

// Every resource of the catalogue in one frame.
void BM_IsCachedEveryResource(benchmark::State& state) {
    engine::World world;
    std::uint64_t listings = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        world.RunFrame(1 / 60.0);
        const auto before = vireo::CustomCache::ListingCount();
        for (const std::string& id : identities) found += vireo::CustomCache::IsCached(id);
        listings += vireo::CustomCache::ListingCount() - before;
    }
    state.counters["listings_per_frame"] =
        static_cast<double>(listings) / static_cast<double>(state.iterations());
    state.counters["cached_per_frame"] =
        static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IsCachedEveryResource)->Unit(benchmark::kMillisecond);

// The same look-ups against a plain set of the cached files' names (both names of each
// identity, as IsCached tries them), with no listing.
void BM_PlainNameLookups(benchmark::State& state) {
    std::unordered_set<std::string> names;
    for (std::size_t i = 0; i < identities.size(); i += kCachedEvery)
        names.insert(vireo::CacheNames::ResourceFileName(identities[i]));
    std::string scratch;
    for (auto _ : state) {
        std::size_t found = 0;
        for (const std::string& id : identities) {
            if (names.count(id)) {
                ++found;
                continue;
            }
            vireo::CacheNames::Base64Into(id, scratch);
            found += names.count(scratch);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainNameLookups)->Unit(benchmark::kMillisecond);

// A run's time in milliseconds, by the start of its name (its suffixes vary); 0 when absent.
double Ms(const vireo::bench::Results& r, const std::string& prefix) {
    for (const auto& [name, seconds] : r.seconds)
        if (name.rfind(prefix, 0) == 0) return seconds * 1e3;
    return 0;
}

struct HeapFigures {
    std::size_t peak = 0;      // largest heap in use above the starting level during the read
    std::size_t retained = 0;  // heap the catalogue keeps once read
    std::size_t mallinfoRetained = 0;  // the same, as the allocator counts it (with overhead)
    std::size_t allocations = 0;
};

HeapFigures MeasureRead() {
    HeapFigures f;
    counting = true;
    const std::size_t start = heapNow.load();
    const std::size_t allocationsStart = heapAllocations.load();
    const std::size_t mallocStart = mallinfo2().uordblks + mallinfo2().hblkhd;
    heapPeak = start;
    auto read = Manifest(manifestFile).ReadFromBinary();
    f.peak = heapPeak.load() - start;
    f.retained = heapNow.load() - start;
    f.allocations = heapAllocations.load() - allocationsStart;
    f.mallinfoRetained = mallinfo2().uordblks + mallinfo2().hblkhd - mallocStart;
    counting = false;  // the catalogue is freed uncounted: figures are taken by then
    identities.clear();
    identities.reserve(static_cast<std::size_t>(kCategories) * kItemsPerCategory *
                       kResourcesPerItem);
    for (const auto& c : read.categories)
        for (const auto& item : c->items)
            for (const auto& info : item->resourceHandler.ResourcesEnumerator())
                identities.push_back(info->CacheIdentity());
    return f;
}

// Files for one resource in kCachedEvery, spread over the application's sub-folders, as
// the cache lays them out.
void FillCache() {
    const char* folders[] = {
        vireo::CustomCache::kItemHandlersFolder, vireo::CustomCache::kCoversFolder,
        vireo::CustomCache::kArObjectsFolder, vireo::CustomCache::kTargetDatabaseFolder};
    const fs::path root = vireo::CustomCache::FullPath();
    for (const char* f : folders) fs::create_directories(root / f);
    for (std::size_t i = 0; i < identities.size(); i += kCachedEvery) {
        const fs::path file =
            root / folders[i % 4] / vireo::CacheNames::ResourceFileName(identities[i]);
        std::ofstream(file) << "x";
        std::ofstream(file.string() + "_hash") << "token";
    }
}

}  // namespace

// Counting replacements of the global allocation functions: heap in use and its peak, by
// the allocator's usable sizes.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static void* CountedAllocate(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (!counting.load(std::memory_order_relaxed)) return p;
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t now = heapNow.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
static void CountedFree(void* p) {
    if (!p) return;
    if (counting.load(std::memory_order_relaxed)) heapNow.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
void* operator new(std::size_t n) {
    return CountedAllocate(n);
}
void* operator new[](std::size_t n) {
    return CountedAllocate(n);
}
void operator delete(void* p) noexcept {
    CountedFree(p);
}
void operator delete[](void* p) noexcept {
    CountedFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    CountedFree(p);
}

// `manifest_bench --time-one-read raw|manifest FILE`: one read in this fresh process;
// prints its milliseconds and the process's peak resident memory in kilobytes.
static int TimeOneRead(const std::string& what, const char* file) {
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    if (what == "raw") {
        ok = ReadThroughBuffer(file) == static_cast<std::int64_t>(fs::file_size(file));
    } else {
        auto read = Manifest(file).ReadFromBinary();
        ok = static_cast<bool>(read);
        benchmark::DoNotOptimize(read.categories.data());
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%f %ld\n", ms, usage.ru_maxrss);
        std::fflush(stdout);
        _exit(ok ? 0 : 1);  // the tree's teardown is not part of the read
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%f %ld\n", ms, usage.ru_maxrss);
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--time-one-read")
        return TimeOneRead(argv[2], argv[3]);
    selfPath = fs::read_symlink("/proc/self/exe");
    workFolder = fs::temp_directory_path() / ("vireo-manifest-bench-" + std::to_string(getpid()));
    fs::create_directories(workFolder);
    engine::DataFolder::Set(workFolder / "data");
    manifestFile = workFolder / "manifest.bin";
    {
        if (engine::Status written = Manifest(manifestFile).WriteToBinary(MakeCatalogue(), false);
            !written) {
            std::fprintf(stderr, "%s\n", written.error().c_str());
            return 1;
        }
    }
    manifestBytes = fs::file_size(manifestFile);
    const HeapFigures heap = MeasureRead();
    FillCache();

    const vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    const double mb = 1024.0 * 1024.0;
    const double calls = static_cast<double>(identities.size());
    std::printf("\nmanifest: %d items, %zu resources, %.1f MB\n", kCategories * kItemsPerCategory,
                identities.size(), static_cast<double>(manifestBytes) / mb);
    const double raw = Ms(r, "BM_ReadFileBytes"), read = Ms(r, "BM_ReadManifest");
    if (raw > 0 && read > 0)
        std::printf(
            "warm read (repeated in one process) / raw read: %.2fx; %.1f ms against %.1f ms\n",
            read / raw, read, raw);
    const double coldRaw = Ms(r, "BM_ColdReadFileBytes"), coldRead = Ms(r, "BM_ColdReadManifest");
    if (!r.filtered || (coldRaw > 0 && coldRead > 0))
        goals.RatioAtMost("cold read (a fresh process, as at start-up) / raw read", coldRead,
                          coldRaw, 3.0, "ms");
    if (coldMaxRssKb["raw"] > 0)
        std::printf("peak resident memory of the cold read / of the raw read: %.2fx\n",
                    coldMaxRssKb["manifest"] / coldMaxRssKb["raw"]);
    goals.RatioAtMost("peak heap while reading / file size", static_cast<double>(heap.peak) / mb,
                      static_cast<double>(manifestBytes) / mb, 3.0, "MB");
    std::printf("kept once read / file size: %.2fx (allocator's count with overhead: %.2fx)\n",
                static_cast<double>(heap.retained) / static_cast<double>(manifestBytes),
                static_cast<double>(heap.mallinfoRetained) / static_cast<double>(manifestBytes));
    std::printf("heap allocations while reading: %zu (%.1f per resource)\n", heap.allocations,
                static_cast<double>(heap.allocations) / calls);
    const double listing = Ms(r, "BM_CacheListingOneCall"), all = Ms(r, "BM_IsCachedEveryResource");
    const double plain = Ms(r, "BM_PlainNameLookups");
    if (listing > 0 && all > 0)
        std::printf(
            "IsCached, every resource in one frame: %.1f ms = listing %.1f ms + %.0f ns a "
            "call\n",
            all, listing, (all - listing) * 1e6 / calls);
    goals.CounterAtMost("directory listings per frame, IsCached over every resource",
                        "BM_IsCachedEveryResource", "listings_per_frame", 1);
    if (plain > 0 && all > 0)
        std::printf("IsCached per call (after the listing) / plain name look-up: %.2fx\n",
                    (all - listing) / plain);
    std::error_code ec;
    fs::remove_all(workFolder, ec);
    return goals.Finish();
}
