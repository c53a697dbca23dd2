/*
 * Runs the transfer behind one shared download and turns its outcome into a state that callers
 * poll. SendRequest() applies the back-off, then calls the subclass's SendRequestInternal(), which
 * starts a transfer; the two kinds kept in the content cache first look for a current copy there.
 * For those two, a completion callback stores the received file and only then marks the download
 * finished, while the third kind leaves storage to the engine's bundle cache. DownloadState()
 * remembers nothing: it derives the state from Error() and Downloaded() at each call, so every
 * subclass must keep these two consistent.
 */
#include "src/download/ObjectDownload.h"

#include <algorithm>
#include <filesystem>

#include "engine/content/Bundle.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/BundleCache.h"
#include "engine/net/BundleCheck.h"
#include "engine/net/BundleRequest.h"
#include "engine/net/WebRequests.h"
#include "src/cache/CacheIncoming.h"
#include "src/cache/CacheNames.h"
#include "src/cache/CustomCache.h"

namespace vireo {
namespace {

// The default byte offset of byte-shifted files, shared with the content server's encoder.
constexpr std::uint8_t kDefaultShenaniganOffset = 0x5A;
// One value for the whole process; each decoding transfer copies it when it starts.
std::uint8_t shenaniganOffset = kDefaultShenaniganOffset;

// A received size that differs from the one the manifest gives is worth a warning only:
// the file is checked by what it holds.
void WarnOnSizeMismatch(const std::string& url, const std::filesystem::path& received,
                        std::int64_t expected) {
    if (expected <= 0) return;
    std::error_code ec;
    const auto size = std::filesystem::file_size(received, ec);
    // When the size cannot be read there is nothing to compare, so no warning is given.
    if (ec || static_cast<std::int64_t>(size) == expected) return;
    engine::Log::Warning("{0} arrived with {1} bytes instead of the {2} the manifest gives", url,
                         size, expected);
}

// Drops a received file that is not kept.
void RemoveReceived(const std::filesystem::path& received) {
    // The error code overload does not throw, so a file that cannot be removed is left behind
    // silently.
    std::error_code ec;
    std::filesystem::remove(received, ec);
}

// Bundles get their own folder for the video clips they hold.
engine::BundleOptions OptionsFor(engine::World& world, const std::string& name) {
    engine::BundleOptions options;
    options.world = &world;
    options.fileFolder = std::filesystem::path(CustomCache::FullPath()) / ".bundle-files" /
                         CacheNames::ResourceFileName(name);
    return options;
}

}  // namespace

// ---- ObjectDownload ----------------------------------------------------------------------

ObjectDownload::ObjectDownload(engine::World& world, std::string url, std::int64_t downloadSize)
    : Url(std::move(url)), DownloadSize(downloadSize), world_(world) {}

ObjectDownload::~ObjectDownload() = default;

engine::WebRequests& ObjectDownload::Net() const {
    return engine::WebRequests::Of(world_);
}

bool ObjectDownload::IsRecoverable(const std::string& error) {
    // The whole text must match exactly; a prefix or other wording around it makes the error
    // unrecoverable.
    return error == "Cannot resolve destination host" || error == "Error: NameResolutionFailure";
}

// The error is read first because a request can be done and failed at once:
// AssetBundleDownload::Downloaded() looks only at whether its request is done, so the other order
// could report a failure as Finished.
ObjectDownload::DownloadStatus ObjectDownload::DownloadState() const {
    const std::string error = Error();
    if (error.empty()) return Downloaded() ? DownloadStatus::Finished : DownloadStatus::Downloading;
    return IsRecoverable(error) ? DownloadStatus::RecoverableError
                                : DownloadStatus::UnrecoverableError;
}

bool ObjectDownload::SendRequest() {
    const float now = static_cast<float>(world_.GetTime().RealtimeSinceStartup());
    // The flag lets the first request out at once. Without it, a download created in the first
    // second of the run would be refused, since lastRequestTime starts at 0 and timeOut at 1.
    if (firstRequestSent_ && now - lastRequestTime < timeOut) return false;
    firstRequestSent_ = true;
    SendRequestInternal();
    // Doubles after each send, so the value set here governs the next one: 1 becomes 2, then 4, 8,
    // and 16 is cut to 10.
    timeOut = std::clamp(timeOut * 2.f, 0.f, 10.f);
    // The clock is read again because SendRequestInternal() may do its work on the spot, such as
    // loading a cached bundle; that time does not count towards the wait.
    lastRequestTime = static_cast<float>(world_.GetTime().RealtimeSinceStartup());
    return true;
}

// ---- FileDownload ------------------------------------------------------------------------

void FileDownload::SetShenaniganOffset(std::uint8_t offset) {
    shenaniganOffset = offset;
}
std::uint8_t FileDownload::ShenaniganOffset() {
    return shenaniganOffset;
}

FileDownload::FileDownload(engine::World& world, std::string url, std::string hash,
                           std::string cachePath, std::string name, std::int64_t contentLength,
                           bool decode)
    : ObjectDownload(world, std::move(url), contentLength),
      fileHash(std::move(hash)),
      fileCachePath(std::move(cachePath)),
      fileName(std::move(name)),
      shenaniganDecode(decode) {}

FileDownload::~FileDownload() = default;

// A storing failure comes before the request's own error, because the transfer itself succeeded
// and its request reports none.
std::string FileDownload::Error() const {
    if (!storeError_.empty()) return storeError_;
    return downloadRequest ? downloadRequest->Error() : std::string();
}

std::int64_t FileDownload::DownloadedBytes() const {
    return downloadRequest ? downloadRequest->BytesReceived() : downloadLength;
}

void FileDownload::SendRequestInternal() {
    const bool named = !fileName.empty();
    const auto stored = named ? CustomCache::GetHash(fileName, fileCachePath)
                              : CustomCache::GetResourceHash(Url, fileCachePath);
    const auto path = named ? CustomCache::GetPath(fileName, fileCachePath)
                            : CustomCache::GetResourcePath(Url, fileCachePath);
    // An empty fileHash never counts as current, so a file without a hash is transferred on each
    // request.
    if (!fileHash.empty() && stored && !stored->empty() && *stored == fileHash && path) {
        DownloadedFilePath = *path;  // current in the cache: no transfer
        return;
    }
    storeError_.clear();
    engine::WebRequests::BodyFilter decode;
    if (shenaniganDecode) {
        // Copied into the filter, so a later SetShenaniganOffset() cannot change the decoding
        // halfway through a file. With the offset 0x5A, a received 0x10 wraps round to 0xB6.
        const std::uint8_t offset = shenaniganOffset;
        decode = [offset](std::uint8_t* data, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i)
                data[i] = static_cast<std::uint8_t>(data[i] - offset);
        };
    }
    downloadRequest = Net().GetToFile(Url, CacheIncoming::NewTransferPath(), std::move(decode));
    downloadRequest->OnComplete([this](engine::WebRequest&) { Completed(); });
}

// Runs when the transfer ends, whether it succeeded or failed. The download becomes Finished only
// once the cache has accepted the file; a storing failure matches no recoverable text, so it ends
// as UnrecoverableError.
void FileDownload::Completed() {
    if (!downloadRequest || !downloadRequest->Error().empty()) return;  // the error stays visible
    const std::filesystem::path received = downloadRequest->FilePath();
    WarnOnSizeMismatch(Url, received, DownloadSize);
    engine::Result<std::string> stored =
        !fileName.empty() ? CustomCache::CacheFileFrom(fileName, fileHash, fileCachePath, received)
                          : CustomCache::CacheResourceFrom(Url, fileHash, fileCachePath, received);
    if (!stored) {
        // Not stored means not downloaded: report it rather than finish without a file.
        storeError_ = "Could not store the downloaded file: " + stored.error();
        RemoveReceived(received);
        return;
    }
    // A non-empty path is what Downloaded() tests, so it is set only after storing has succeeded.
    DownloadedFilePath = std::move(stored).value();
    downloadRequest.reset();
}

void FileDownload::Dispose(bool) {
    // A completed request is kept, and with it any error text it holds.
    if (downloadRequest && !downloadRequest->IsDone()) downloadRequest.reset();  // aborts it
}

// ---- AssetBundleDownload -----------------------------------------------------------------

AssetBundleDownload::AssetBundleDownload(engine::World& world, std::string url, std::string version,
                                         std::string fileName, std::int64_t downloadSize)
    : ObjectDownload(world, std::move(url), downloadSize),
      Version(std::move(version)),
      FileName(std::move(fileName)) {}

AssetBundleDownload::~AssetBundleDownload() = default;

std::string AssetBundleDownload::Error() const {
    return bundleRequest_ ? bundleRequest_->Error() : std::string();
}

// The request answers while it exists. Once Bundle() has taken the result and dropped the request,
// the held bundle answers instead.
bool AssetBundleDownload::Downloaded() const {
    return bundleRequest_ ? bundleRequest_->IsDone() : cachedBundle != nullptr;
}

std::int64_t AssetBundleDownload::DownloadedBytes() const {
    if (bundleRequest_) return bundleRequest_->BytesReceived();
    return cachedBundle ? DownloadSize : 0;
}

void AssetBundleDownload::SendRequestInternal() {
    // Ends the previous request before the new one starts; the assignment alone would keep both
    // alive while Start() runs.
    bundleRequest_.reset();
    bundleRequest_ = engine::BundleRequest::Start(
        Net(), Url, Version, engine::BundleCache::Default(), OptionsFor(world_, FileName));
}

// The first call after a successful transfer moves the bundle out of the request; later calls
// return the same one. A failed request stays in place so that Error() can still report it.
std::shared_ptr<engine::Bundle> AssetBundleDownload::Bundle() {
    if (!cachedBundle && bundleRequest_ && bundleRequest_->IsDone() &&
        bundleRequest_->Error().empty()) {
        cachedBundle = bundleRequest_->TakeBundle();
        bundleRequest_.reset();
    }
    return cachedBundle;
}

void AssetBundleDownload::ReleaseBundle(bool unloadObject) {
    // Unload acts on the shared bundle itself, so anyone else still holding a pointer to it is
    // affected too.
    if (cachedBundle) cachedBundle->Unload(unloadObject);
    cachedBundle.reset();
}

void AssetBundleDownload::Dispose(bool unloadObject) {
    ReleaseBundle(unloadObject);
    bundleRequest_.reset();
}

// ---- AssetBundleCustomCacheDownload ------------------------------------------------------

AssetBundleCustomCacheDownload::AssetBundleCustomCacheDownload(engine::World& world,
                                                               std::string url, std::string version,
                                                               std::string fileName,
                                                               std::int64_t downloadSize,
                                                               std::string folder, bool fromMemory)
    : AssetBundleDownload(world, std::move(url), std::move(version), std::move(fileName),
                          downloadSize),
      cachePath(std::move(folder)),
      canLoadFromMemory(fromMemory) {}

AssetBundleCustomCacheDownload::~AssetBundleCustomCacheDownload() = default;

std::string AssetBundleCustomCacheDownload::Error() const {
    if (!storeError_.empty()) return storeError_;
    return request_ ? request_->Error() : std::string();
}

std::int64_t AssetBundleCustomCacheDownload::DownloadedBytes() const {
    if (request_) return request_->BytesReceived();
    return cachedBundle || isCached ? DownloadSize : 0;
}

// The cache entry is keyed by FileName and its token is Version, so a new version under the same
// name fails the comparison and is transferred. A current copy is opened here and kept, which
// finishes the download without a request.
void AssetBundleCustomCacheDownload::SendRequestInternal() {
    request_.reset();
    storeError_.clear();
    const auto stored = CustomCache::GetResourceHash(FileName, cachePath);
    if (stored && !stored->empty() && *stored == Version) {
        if (auto bundle =
                CustomCache::GetCachedBundle(FileName, cachePath, OptionsFor(world_, FileName))) {
            cachedBundle = std::move(bundle);
            isCached = true;
            return;
        }
        // A current token whose bundle does not load: download it again.
    }
    // Cleared before the transfer so that Downloaded() cannot report the earlier copy as finished
    // while the new one is under way.
    isCached = false;
    request_ = Net().GetToFile(Url, CacheIncoming::NewTransferPath());
    request_->OnComplete([this](engine::WebRequest&) { Completed(); });
}

// Checks the received file first and stores it second, so a damaged transfer never replaces the
// cached copy. Either failure leaves isCached false and sets storeError_, which the next request
// clears.
void AssetBundleCustomCacheDownload::Completed() {
    if (!request_ || !request_->Error().empty()) return;
    const std::filesystem::path received = request_->FilePath();
    WarnOnSizeMismatch(Url, received, DownloadSize);
    // Only a file that opens as a bundle becomes current; the old one stays otherwise, and
    // the next request transfers again.
    if (auto whole = engine::CheckReceivedBundle(received, engine::BundleOptions{}); !whole) {
        storeError_ = whole.error();
        RemoveReceived(received);
        return;
    }
    if (auto stored = CustomCache::CacheResourceFrom(FileName, Version, cachePath, received);
        !stored) {
        storeError_ = "Could not store the downloaded bundle: " + stored.error();
        RemoveReceived(received);
        return;
    }
    // From here DownloadedBytes() gives the expected DownloadSize instead of the request's count.
    request_.reset();
    isCached = true;
}

std::shared_ptr<engine::Bundle> AssetBundleCustomCacheDownload::Bundle() {
    // The received bytes were streamed to the cache file, so loading "from memory" and from
    // the cache read the same completed file.
    if (!cachedBundle && isCached) {
        cachedBundle =
            CustomCache::GetCachedBundle(FileName, cachePath, OptionsFor(world_, FileName));
    }
    return cachedBundle;
}

void AssetBundleCustomCacheDownload::Dispose(bool unloadObject) {
    test = true;
    ReleaseBundle(unloadObject);
    request_.reset();
}

}  // namespace vireo
