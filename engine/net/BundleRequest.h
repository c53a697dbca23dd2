#pragma once
// A content bundle fetched by address and 128-bit version through the bundle cache
// (BundleCache.h): served from the cache without a transfer when it holds that version,
// otherwise downloaded (streamed to the cache file) and then loaded.
//
//   auto request = engine::BundleRequest::Start(net, url, info.Hash,
//   engine::BundleCache::Default()); while (!request->IsDone()) co_await NextFrame(); // in a
//   routine if (!request->Error().empty()) { Log::Error("{0}", request->Error()); co_return; }
//   std::shared_ptr<engine::Bundle> bundle = request->TakeBundle();
//
// Like WebRequest: it ends inside WebRequests::Poll (a cache hit too, at the next one), the
// owner's dropping it aborts it, and Abort() ends it at once. Errors: those of WebRequest,
// web_error::kBadVersion for a version that is not 32 hexadecimal digits (no transfer), and
// web_error::kBundleLoadPrefix + the reason when the received file is not a whole bundle
// (CheckReceivedBundle: nothing is then kept in the cache). A cached file that no longer loads is
// fetched again.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/content/Bundle.h"
#include "engine/net/BundleCache.h"
#include "engine/net/Hash128.h"
#include "engine/net/WebRequests.h"

namespace engine {

class BundleRequest {
public:
    // `net` must outlive the request's delivery (a world's service does).
    static std::unique_ptr<BundleRequest> Start(WebRequests& net, std::string url,
                                                std::string_view version, BundleCache cache,
                                                BundleOptions options = {});
    ~BundleRequest() = default;
    BundleRequest(const BundleRequest&) = delete;
    BundleRequest& operator=(const BundleRequest&) = delete;

    const std::string& Url() const { return url_; }
    const std::string& Version() const { return version_; }

    bool IsDone() const;
    const std::string& Error() const;
    bool Succeeded() const { return IsDone() && Error().empty(); }
    // Of the transfer; 0 when served from the cache.
    long ResponseCode() const { return request_ ? request_->ResponseCode() : 0; }
    // Bytes transferred so far; 0 when served from the cache.
    std::int64_t BytesReceived() const { return request_ ? request_->BytesReceived() : 0; }
    std::int64_t ContentLength() const { return request_ ? request_->ContentLength() : -1; }
    // True when the bundle came from the cache without a transfer.
    bool FromCache() const { return fromCache_; }
    // The cache file of this address and version (empty for an invalid version).
    const std::filesystem::path& FilePath() const { return filePath_; }

    // Ends the request now with web_error::kAborted (nothing when done); no callback runs.
    void Abort();

    // The loaded bundle once the request succeeded; null before and on failure.
    const std::shared_ptr<engine::Bundle>& GetBundle() const { return bundle_; }
    std::shared_ptr<engine::Bundle> TakeBundle() { return std::move(bundle_); }

    // Called once when the request ends (not after Abort), inside WebRequests::Poll. The
    // callback may destroy this request.
    void OnComplete(std::function<void(BundleRequest&)> callback) {
        onComplete_ = std::move(callback);
    }

private:
    BundleRequest(WebRequests& net, std::string url, std::string version, BundleCache cache,
                  BundleOptions options);
    void Download();
    void Transferred(WebRequest& request);
    void End(std::string error);
    bool TransferFailed() const;  // the transfer ended with an error not yet taken over

    WebRequests* net_;
    std::string url_;
    std::string version_;
    std::optional<Hash128> hash_;
    BundleCache cache_;
    BundleOptions options_;
    std::filesystem::path filePath_;
    std::unique_ptr<WebRequest> request_;
    bool fromCache_ = false;
    bool done_ = false;
    std::string error_;
    std::shared_ptr<engine::Bundle> bundle_;
    std::function<void(BundleRequest&)> onComplete_;
};

}  // namespace engine
