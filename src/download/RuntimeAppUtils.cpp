#include "src/download/RuntimeAppUtils.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/hash/Digest.h"
#include "src/download/ObjectDownload.h"

namespace vireo {

std::int64_t RuntimeAppUtils::GetTotalDownloadSize(const std::vector<ObjectDownload*>& dlHandles) {
    std::int64_t total = -1;
    for (const ObjectDownload* d : dlHandles) total += d->DownloadSize;
    return total;
}

std::int64_t RuntimeAppUtils::GetDownloaded(const std::vector<ObjectDownload*>& dlHandles) {
    std::int64_t total = -1;
    for (const ObjectDownload* d : dlHandles) total += d->DownloadedBytes();
    return total;
}

std::string RuntimeAppUtils::GetSHA512Hash(const std::string& text) {
    // ASCII encoding of the text's UTF-16 units: each one outside ASCII becomes '?', so a
    // character beyond the basic plane (a surrogate pair, a 4-byte UTF-8 sequence) gives two.
    std::string ascii;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            ascii.push_back(ch);
        } else if (c >= 0xF0) {
            ascii += "??";
        } else if (c >= 0xC0) {
            ascii.push_back('?');
        }  // continuation bytes belong to the character already counted
    }
    return GetSHA512Hash(
        std::span(reinterpret_cast<const std::uint8_t*>(ascii.data()), ascii.size()));
}

std::string RuntimeAppUtils::GetSHA512Hash(std::span<const std::uint8_t> data) {
    return engine::Sha512Hex(data);
}

std::string RuntimeAppUtils::GetMd5Hash(std::span<const std::uint8_t> data) {
    return data.empty() ? std::string() : engine::Md5Hex(data);
}

std::string RuntimeAppUtils::GetMd5HashOfFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    auto hex = engine::Md5HexOfFile(path);
    if (!hex) {
        engine::Log::Error("{0}", hex.error());
        return {};
    }
    return std::move(hex).value();
}

RuntimeAppUtils::DownloadSpeed::DownloadSpeed(float interval, const engine::Time& time)
    : smoothingInterval(interval), time_(time) {
    ring_.resize(64);
    Reset();
}

void RuntimeAppUtils::DownloadSpeed::Push(DownloadValueData d) {
    if (count_ == ring_.size()) {  // full: grow, keeping order (rare; capacity is kept)
        std::vector<DownloadValueData> bigger(ring_.size() * 2);
        for (std::size_t i = 0; i < count_; ++i) bigger[i] = ring_[(head_ + i) % ring_.size()];
        ring_ = std::move(bigger);
        head_ = 0;
    }
    ring_[(head_ + count_) % ring_.size()] = d;
    ++count_;
}

void RuntimeAppUtils::DownloadSpeed::Reset() {
    head_ = count_ = 0;
    Push({0, time_.RealtimeSinceStartup()});
}

void RuntimeAppUtils::DownloadSpeed::Dispose() {
    if (disposedValue) return;
    head_ = count_ = 0;
    disposedValue = true;
}

double RuntimeAppUtils::DownloadSpeed::GetCurrentSpeed(std::int64_t newDownloadValue) {
    const double now = time_.RealtimeSinceStartup();
    Push({newDownloadValue, now});
    const DownloadValueData oldest = ring_[head_];
    // Drop the samples that are at least a window old.
    while (count_ > 0 &&
           time_.RealtimeSinceStartup() - ring_[head_].timeStamp >= smoothingInterval) {
        head_ = (head_ + 1) % ring_.size();
        --count_;
    }
    const double elapsed = now - oldest.timeStamp;
    // No time since the oldest sample (the first call of a frame after Reset): no speed yet.
    if (elapsed <= 0) return 0.0;
    return static_cast<double>(newDownloadValue - oldest.downloadedAmount) / elapsed;
}

}  // namespace vireo
