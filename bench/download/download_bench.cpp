// Transfers and digests at scale, each as a ratio against a standard tool measured in the
// same run: 64 files of 4 MB through the download manager against `curl --parallel`; one
// 1 GB file and the memory growth while it downloads; MD5 and SHA-512 over 1 GB against
// `openssl dgst`. Files live in a scratch folder that is removed afterwards. Goals: at most
// 1.25x curl, under 64 MB of growth, digests at most 1.1x openssl.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/Goals.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/hash/Digest.h"
#include "engine/storage/DataFolder.h"
#include "src/cache/CustomCache.h"
#include "src/download/ObjectDownloader.h"
#include "tests/support/server/ContentServer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Resident memory of this process from Linux's /proc. In a line such as "VmRSS:   12345 kB" the
// six characters of the label are skipped, and atol passes the blanks and stops at the unit. Gives
// 0 when the file or the line does not exist.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// The generator is seeded by the caller, so the same seed and size produce the same file in every
// run.
void WriteRandom(const fs::path& path, std::size_t bytes, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
    std::ofstream out(path, std::ios::binary);
    for (std::size_t written = 0; written < bytes; written += block.size() * 8) {
        for (auto& v : block) v = rng();
        // The last write is cut to what is left: 1.5 MiB goes out as one full block and then half
        // a block.
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(std::min(bytes - written, block.size() * 8)));
    }
}

// The command's seconds, or -1 when it fails.
double TimeCommand(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "command failed: %s\n", command.c_str());
        return -1;
    }
    return Seconds(start);
}

// One world with one downloader in it. The world must stay declared first, because the
// downloader's initialiser creates its object there.
struct Run {
    engine::World world;
    vireo::ObjectDownloader* downloader =
        world.CreateObject("Downloads")->AddComponent<vireo::ObjectDownloader>();
    // Frames back to back until every download has left Downloading; -1 when one failed.
    double Download(const std::vector<std::string>& urls, std::int64_t size, long* peakGrowthKiB) {
        // Taken before any download is requested, so the growth includes whatever the requests
        // themselves allocate.
        const long base = ResidentKiB();
        long peak = base;
        const auto start = Clock::now();
        std::vector<vireo::DownloadHandle<vireo::FileDownload>> downloads;
        // Only the address matters: it identifies the requester, and the same pointer must be
        // given to DownloadFile and to TryDispose.
        int owner = 0;
        for (const auto& u : urls)
            downloads.push_back(downloader->DownloadFile(u, "", "bench", size, &owner));
        for (bool busy = true; busy;) {
            // The 1/60 is the time step told to the world, not a wait; frames follow each other
            // without sleeping. Memory is sampled once after each frame.
            world.RunFrame(1 / 60.0);
            busy = false;
            for (const auto& d : downloads)
                busy |=
                    d.Get()->DownloadState() == vireo::ObjectDownload::DownloadStatus::Downloading;
            peak = std::max(peak, ResidentKiB());
        }
        // Read before the results are checked and disposed of, so neither adds to the time.
        double took = Seconds(start);
        for (const auto& h : downloads) {
            const vireo::FileDownload* d = h.Get();
            if (d->DownloadState() != vireo::ObjectDownload::DownloadStatus::Finished) {
                std::fprintf(stderr, "download failed: %s\n", d->Error().c_str());
                took = -1;
            }
        }
        for (const auto& u : urls) downloader->TryDispose(u, &owner, false);
        if (peakGrowthKiB) *peakGrowthKiB = peak - base;
        return took;
    }
};

}  // namespace

int main() {
    const fs::path scratch =
        fs::temp_directory_path() / ("vireo-download-bench-" + std::to_string(getpid()));
    fs::create_directories(scratch / "served");
    fs::create_directories(scratch / "curl");
    // Pointed into the scratch folder before the cache folder is created, and reset at the end
    // before that folder is deleted.
    engine::DataFolder::Set(scratch / "data");
    vireo::CustomCache::CreateCacheFolder();
    constexpr int kFiles = 64;
    // 4 << 20 is 4,194,304 bytes and 1 << 30 is 1,073,741,824; both sizes are also passed to
    // Download as the expected length.
    constexpr std::size_t kFileBytes = 4u << 20;
    constexpr std::size_t kBigBytes = 1u << 30;
    // Seeds 0 to 63 here and 99 for the big file, so each file gets its own random sequence.
    for (int i = 0; i < kFiles; ++i)
        WriteRandom(scratch / "served" / ("f" + std::to_string(i)), kFileBytes, i);
    WriteRandom(scratch / "served" / "big", kBigBytes, 99);

    vireo::bench::Goals goals;
    {
        // Lives to the end of this block, serving curl and both of our runs, and is gone before
        // the digests are timed. It has more threads than the 64 transfers curl may run at once.
        vireo::test::ContentServer server({.root = scratch / "served", .threads = 80});
        std::vector<std::string> urls;
        // --parallel draws a progress meter on the terminal even when silent: discard it.
        std::string curl = "curl --silent --fail --parallel --parallel-max 64";
        for (int i = 0; i < kFiles; ++i) {
            urls.push_back(server.Url("/f" + std::to_string(i)));
            curl += " -o " + (scratch / "curl" / ("f" + std::to_string(i))).string() + " " +
                    urls.back();
        }
        curl += " 2>/dev/null";
        const double curlTime = TimeCommand(curl);
        double ours = 0;
        {
            // Each Run has its own scope, so the 64-file world is destroyed before the 1 GB
            // download takes its memory baseline.
            Run run;
            ours = run.Download(urls, kFileBytes, nullptr);
        }
        goals.RatioAtMost("64 x 4 MB: download manager / curl --parallel", ours, curlTime, 1.25,
                          "s");

        long growth = 0;
        {
            Run run;
            const double took = run.Download({server.Url("/big")}, kBigBytes, &growth);
            if (took < 0) goals.Fail("1 GB download", "the download failed");
            std::printf("1 GB download: %.2f s\n", took);
        }
        // Growth is in KiB, so 65,536 becomes 64, exactly the limit.
        goals.AtMost("peak memory growth during a 1 GB download", growth / 1024.0, 64, "MB");
    }

    const fs::path big = scratch / "served" / "big";
    // The name doubles as openssl's option, giving -md5 and -sha512, so it must be spelled as
    // openssl expects.
    for (auto [kind, name] : {std::pair{engine::DigestKind::Md5, "md5"},
                              std::pair{engine::DigestKind::Sha512, "sha512"}}) {
        const double tool =
            TimeCommand("openssl dgst -" + std::string(name) + " " + big.string() + " > /dev/null");
        const auto start = Clock::now();
        const auto hex = engine::DigestHexOfFile(kind, big);
        const double ours = Seconds(start);
        if (!hex) goals.Fail(std::string(name) + " over 1 GB", "the digest failed");
        goals.RatioAtMost(std::string(name) + " over 1 GB / openssl dgst", ours, tool, 1.1, "s");
    }
    engine::DataFolder::Reset();
    fs::remove_all(scratch);
    return goals.Finish();
}
