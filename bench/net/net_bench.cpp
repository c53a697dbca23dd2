// Many parallel loopback downloads to files through WebRequests against the `curl` command
// fetching the same files in parallel, measured in the same run: polled as fast as the
// transfers allow (a tool's loop), and polled once per 60 Hz frame (the application's loop).
// Goals: at most 1.25x curl, and 1.5x when polled per frame.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include "bench/support/Goals.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/WebRequests.h"
#include "tests/support/server/ContentServer.h"

namespace {

constexpr int kFiles = 32;
// 2,097,152 bytes, so one iteration moves 64 MiB over the 32 files.
constexpr std::size_t kFileBytes = 2u << 20;

struct Material {
    std::filesystem::path folder;
    std::unique_ptr<vireo::test::ContentServer> server;
    std::vector<std::string> urls;

    Material() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/vireo-net-bench-XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder / "www");
        std::filesystem::create_directories(folder / "out");
        std::string bytes(kFileBytes, '\0');
        // Keeps the low eight bits. 4096 * 131 is a multiple of 256, so each 4096-byte block
        // repeats the one before with every byte raised by one: byte 0 is 0, byte 4096 is 1.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 131 + i / 4096);
        for (int i = 0; i < kFiles; ++i) {
            std::ofstream(folder / "www" / ("f" + std::to_string(i)), std::ios::binary) << bytes;
        }
        server = std::make_unique<vireo::test::ContentServer>(
            vireo::test::ContentServer::Options{.root = folder / "www", .threads = kFiles * 2});
        for (int i = 0; i < kFiles; ++i) urls.push_back(server->Url("/f" + std::to_string(i)));
    }
    // The server is stopped before its root folder is deleted. Left to member destruction, it
    // would go only after this body had run.
    ~Material() {
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Both sides write to these same paths, so later iterations overwrite existing files.
    std::filesystem::path Out(int i) const { return folder / "out" / ("f" + std::to_string(i)); }
};

Material& Files() {
    static Material m;
    return m;
}

void BM_CurlCommand(benchmark::State& state) {
    const Material& m = Files();
    // With -f an HTTP error gives a non-zero exit status, which the loop checks. The limit of 64
    // is above kFiles, so it doesn't hold back any transfer.
    std::string command = "curl -s -f --no-progress-meter --parallel --parallel-max 64";
    for (int i = 0; i < kFiles; ++i)
        command += " -o " + m.Out(i).string() + " " + m.urls[static_cast<std::size_t>(i)];
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles * kFileBytes);
}
// curl works in a child process, whose CPU time isn't this process's, so wall time is measured. It
// also adds the "/real_time" that main uses in the names.
BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

// `frameSeconds` 0: poll whenever a transfer has something to do.
void Download(benchmark::State& state, double frameSeconds) {
    const Material& m = Files();
    // One object serves all iterations, whereas the curl side starts a new process for each.
    engine::WebRequests net;
    for (auto _ : state) {
        std::vector<std::unique_ptr<engine::WebRequest>> requests;
        for (int i = 0; i < kFiles; ++i)
            requests.push_back(net.GetToFile(m.urls[static_cast<std::size_t>(i)], m.Out(i)));
        auto next = std::chrono::steady_clock::now();
        while (net.PendingCount() > 0) {
            net.Poll();
            if (frameSeconds > 0) {
                // Steps from the previous deadline, not from now, so a slow poll shortens the next
                // sleep instead of shifting the schedule. The sleep also follows the last poll:
                // transfers that finish in the third poll are timed as about 50 ms.
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(frameSeconds));
                std::this_thread::sleep_until(next);
            } else {
                net.WaitForActivity(0.01);
            }
        }
        // The loop above ends when nothing is pending, which doesn't mean success, so each request
        // is checked.
        for (const auto& r : requests) {
            if (!r->Succeeded()) state.SkipWithError(r->Error().c_str());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles * kFileBytes);
}

void BM_WebRequests(benchmark::State& state) {
    Download(state, 0.0);
}
BENCHMARK(BM_WebRequests)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WebRequestsPolledPerFrame(benchmark::State& state) {
    Download(state, 1.0 / 60.0);
}
BENCHMARK(BM_WebRequestsPolledPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    goals.RatioAtMost("32 parallel loopback downloads of 2 MB: WebRequests / curl",
                      "BM_WebRequests/real_time", "BM_CurlCommand/real_time", 1.25);
    goals.RatioAtMost("the same polled once per 60 Hz frame / curl",
                      "BM_WebRequestsPolledPerFrame/real_time", "BM_CurlCommand/real_time", 1.5);
    return goals.Finish();
}
