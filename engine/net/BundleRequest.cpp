/*
 * Runs one bundle fetch from cache lookup to completion callback. Start picks a cache hit, a
 * download or an immediate failure, and all three finish through a WebRequest's completion.
 * Transferred then loads the file and End publishes the result. A cached file that fails to load
 * goes back through Download.
 */
#include "engine/net/BundleRequest.h"

#include <system_error>

#include "engine/net/BundleCheck.h"

namespace engine {

// hash_ is parsed from the member version_, as the parameter has already been moved from; version_
// must stay declared before hash_.
BundleRequest::BundleRequest(WebRequests& net, std::string url, std::string version,
                             BundleCache cache, BundleOptions options)
    : net_(&net),
      url_(std::move(url)),
      version_(std::move(version)),
      hash_(Hash128::Parse(version_)),
      cache_(std::move(cache)),
      options_(std::move(options)) {}

std::unique_ptr<BundleRequest> BundleRequest::Start(WebRequests& net, std::string url,
                                                    std::string_view version, BundleCache cache,
                                                    BundleOptions options) {
    std::unique_ptr<BundleRequest> self(new BundleRequest(net, std::move(url), std::string(version),
                                                          std::move(cache), std::move(options)));
    BundleRequest& b = *self;
    if (!b.hash_) {
        // A finished request delivers the error through the usual completion, so the caller can
        // still set OnComplete after Start returns.
        b.request_ = net.Finished(b.url_);
        b.request_->OnComplete([&b](WebRequest&) { b.End(std::string(web_error::kBadVersion)); });
        return self;
    }
    b.filePath_ = b.cache_.PathFor(b.url_, *b.hash_);
    if (b.cache_.Contains(b.url_, *b.hash_)) {
        b.fromCache_ = true;
        b.request_ = net.Finished(b.url_);
        b.request_->OnComplete([&b](WebRequest& r) { b.Transferred(r); });
    } else {
        b.Download();
    }
    return self;
}

void BundleRequest::Download() {
    // Clearing the flag also prevents a retry loop: if the refetched file is bad too, Transferred
    // takes the fresh-transfer branch and ends with an error.
    fromCache_ = false;
    request_ = net_->GetToFile(url_, filePath_);
    request_->OnComplete([this](WebRequest& r) { Transferred(r); });
}

void BundleRequest::Transferred(WebRequest& request) {
    if (!request.Error().empty()) return End(request.Error());
    // A fresh transfer is checked whole before it counts as cached; a cache hit only has to
    // open (it passed the check when it arrived).
    if (!fromCache_) {
        Result<std::shared_ptr<Bundle>> whole = CheckReceivedBundle(filePath_, options_);
        if (!whole) {
            std::error_code ec;
            // Left in place, the bad file would count as a cache hit next time, since Contains
            // only looks for a regular file.
            std::filesystem::remove(filePath_, ec);
            return End(whole.error());
        }
        bundle_ = std::move(whole).value();
        // Older versions go only after the new one has passed its check, so a failed download does
        // not cost them.
        cache_.RemoveOtherVersions(url_, *hash_);
        return End({});
    }
    Result<std::shared_ptr<Bundle>> bundle = Bundle::LoadFromFile(filePath_, options_);
    if (!bundle) {
        std::error_code ec;
        std::filesystem::remove(filePath_, ec);
        // A damaged cache entry is fetched again (this replaces `request`, which is allowed
        // inside its own completion).
        return Download();
    }
    bundle_ = std::move(bundle).value();
    End({});
}

// The result is stored before the callback runs, so the callback sees a finished request. It is
// moved to a local because it may destroy this object; no member may be touched after the call,
// and callers return straight after End.
void BundleRequest::End(std::string error) {
    error_ = std::move(error);
    done_ = true;
    auto callback = std::move(onComplete_);
    onComplete_ = nullptr;
    if (callback) callback(*this);
}

// The transfer's failure counts at once, also when its completion never comes (its service
// was destroyed).
bool BundleRequest::TransferFailed() const {
    // Once done_ is set, the stored error_ takes precedence over the transfer's.
    return !done_ && request_ && request_->IsDone() && !request_->Error().empty();
}

bool BundleRequest::IsDone() const {
    return done_ || TransferFailed();
}

const std::string& BundleRequest::Error() const {
    return TransferFailed() ? request_->Error() : error_;
}

void BundleRequest::Abort() {
    // Dropped even when already done; a finished request otherwise keeps its error and bundle.
    onComplete_ = nullptr;
    if (done_) return;
    if (request_) request_->Abort();
    done_ = true;
    error_ = web_error::kAborted;
}

}  // namespace engine
