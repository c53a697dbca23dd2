#pragma once
// Utilities around downloads: totals over a set of download objects, the transfers a set of
// content handlers waits for, MD5 and SHA-512 digests as lowercase hex, a digest computed on
// a worker thread, and a download-speed meter over a sliding window.
//
//   auto total = RuntimeAppUtils::GetTotalDownloadSize(handles);   // -1 + sum of sizes
//   RuntimeAppUtils::ThreadedHash hash(path);                     // poll hash.Done()
//   RuntimeAppUtils::DownloadSpeed speed(2.f, world.GetTime());
//   double bytesPerSecond = speed.GetCurrentSpeed(received);
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/BackgroundTask.h"

namespace engine {
class Time;
}

namespace vireo {

class ObjectDownload;

class RuntimeAppUtils {
public:
    static std::int64_t GetTotalDownloadSize(const std::vector<ObjectDownload*>& dlHandles);
    static std::int64_t GetDownloaded(const std::vector<ObjectDownload*>& dlHandles);

    // Each handler's active downloads (GetActiveDownloads()), in order, without nulls and
    // without repeats.
    template <class Handler>
    static std::vector<ObjectDownload*> GetUniqueActiveDownloadHandles(
        const std::vector<Handler*>& handlers) {
        std::vector<ObjectDownload*> out;
        for (Handler* h : handlers) {
            if (!h) continue;
            for (ObjectDownload* d : h->GetActiveDownloads()) {
                if (d && std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
            }
        }
        return out;
    }

    // SHA-512 of the text's ASCII encoding (other characters become "?"): 128 hex digits.
    static std::string GetSHA512Hash(const std::string& text);
    static std::string GetSHA512Hash(std::span<const std::uint8_t> data);
    // MD5 as 32 hex digits; the empty string for empty data or a missing file. A read
    // failure is logged as an error and gives the empty string.
    static std::string GetMd5Hash(std::span<const std::uint8_t> data);
    static std::string GetMd5HashOfFile(const std::string& path);

    // The MD5 of a file, computed on its own thread. Hashtring() is set before Done() turns
    // true, so a caller that saw Done() reads the finished digest.
    class ThreadedHash {
    public:
        explicit ThreadedHash(std::string filePath)
            : hashThread([path = std::move(filePath)] { return GetMd5HashOfFile(path); }) {}
        bool Done() const { return hashThread.Done(); }
        // Valid once Done() is true.
        const std::string& Hashtring() const { return hashThread.Result(); }

    private:
        engine::BackgroundTask<std::string> hashThread;
    };

    // Bytes per second over a sliding window of real time. Samples live in a ring buffer
    // that keeps its capacity, so a running meter allocates nothing in steady use.
    class DownloadSpeed {
    public:
        struct DownloadValueData {
            std::int64_t downloadedAmount = 0;
            double timeStamp = 0;
        };
        DownloadSpeed(float interval, const engine::Time& time);
        double GetCurrentSpeed(std::int64_t newDownloadValue);
        void Reset();
        void Dispose();
        float smoothingInterval;

    private:
        void Push(DownloadValueData d);
        const engine::Time& time_;
        std::vector<DownloadValueData> ring_;
        std::size_t head_ = 0, count_ = 0;
        bool disposedValue = false;
    };
};

}  // namespace vireo
