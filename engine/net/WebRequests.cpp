/*
 * Runs HTTP transfers on one libcurl multi handle per service and turns their outcomes into
 * finished requests. Start puts a new request in `running`, or in `startEnded` when it fails
 * before any transfer; Poll drives libcurl, Complete settles each ended request and queues it in
 * `delivering`, and the callbacks run last. These lists hold plain pointers while the caller owns
 * the request, so a destroyed or aborted request takes itself out through Drop. The settings and
 * the table of world services are shared by the whole process.
 */
#include "engine/net/WebRequests.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "engine/core/FrameOrder.h"
#include "engine/core/World.h"
#include "engine/net/CurlErrors.h"

namespace engine {

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

// Time between two polls beyond this (a hitch, a paused application) does not count towards
// a stall: a transfer only stalls while it is being driven.
constexpr double kMaxCountedPollGap = 5.0;
constexpr long kReceiveBufferBytes = 128 * 1024;

WebRequestSettings& CurrentSettings() {
    static WebRequestSettings settings;
    return settings;
}

// Main thread only; never destroyed, so worlds that outlive static destruction are safe.
std::unordered_map<World*, WebRequests*>& Services() {
    static auto* services = new std::unordered_map<World*, WebRequests*>();
    return *services;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != prefix[i]) return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Empty when `url` is an http or https address whose host may be looked up, with the address
// to send in `wire` (spaces and bytes beyond ASCII percent-encoded, as browsers do);
// otherwise the error it ends with. Names under ".invalid" never resolve (RFC 6761), so they
// fail without a lookup.
std::string CheckAddress(const std::string& url, std::string& wire) {
    CURLU* u = curl_url();
    if (!u) return std::string(web_error::kBadAddress);
    std::string result;
    char* scheme = nullptr;
    char* host = nullptr;
    char* full = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_ALLOW_SPACE | CURLU_URLENCODE) !=
            CURLUE_OK ||
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
        curl_url_get(u, CURLUPART_HOST, &host, 0) != CURLUE_OK ||
        curl_url_get(u, CURLUPART_URL, &full, 0) != CURLUE_OK) {
        result = web_error::kBadAddress;
    } else if (std::strcmp(scheme, "http") != 0 && std::strcmp(scheme, "https") != 0) {
        result = web_error::kBadAddress;
    } else {
        std::string name(host);
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        while (!name.empty() && name.back() == '.') name.pop_back();
        if (name == "invalid" || (name.size() > 8 && name.ends_with(".invalid"))) {
            result = web_error::kResolve;
        } else {
            wire = full;
        }
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(full);
    curl_url_cleanup(u);
    return result;
}

// The temporary file shares the target's folder, so the final rename stays within one folder. The
// process id and a counter keep simultaneous downloads of one target apart: in process 812,
// "a.bin" gives "a.bin.part-812-0" and the next one "a.bin.part-812-1".
std::filesystem::path TemporaryPathFor(const std::filesystem::path& file) {
    static std::atomic<std::uint64_t> sequence{0};
    std::filesystem::path temp = file;
    temp += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(sequence++);
    return temp;
}

}  // namespace

// The libcurl side of one running request.
struct WebTransfer {
    CURL* easy = nullptr;
    std::FILE* file = nullptr;
    std::filesystem::path tempPath;
    // libcurl reads this buffer without copying it, so it must stay unchanged until the easy
    // handle is gone.
    std::string postBody;
    WebRequests::BodyFilter filter;
    std::vector<std::uint8_t> scratch;  // filtered bytes on their way to the file
    std::string reason;                 // reason phrase of the last status line
    std::string failure;  // an error found before or outside libcurl (takes precedence)
    char errorBuffer[CURL_ERROR_SIZE] = {};
    double stallSeconds = 60.0;
    std::int64_t maxMemoryBytes = 0;
    double idleSeconds = 0.0;
    bool activity = false;

    // Drops a partly written file: the target stays as it was.
    void DiscardFile() {
        if (file) std::fclose(file);
        file = nullptr;
        if (!tempPath.empty()) {
            std::error_code ec;
            std::filesystem::remove(tempPath, ec);
        }
    }

    // Takes one header line per call. The return value must equal the length passed in, or libcurl
    // ends the transfer.
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto& r = *static_cast<WebRequest*>(user);
        WebTransfer& t = *r.transfer_;
        const std::size_t length = size * count;
        t.activity = true;
        const std::string_view line = Trim(std::string_view(data, length));
        if (line.starts_with("HTTP/")) {  // a new response (after a redirect or a 1xx)
            const std::size_t space = line.find(' ');
            long code = 0;
            // In "HTTP/1.1 404 Not Found" the space is at 8, the digits run from 9 to 11 and the
            // rest trims to "Not Found". Without a space the code stays 0 and the reason empty.
            std::size_t i = space == std::string_view::npos ? line.size() : space + 1;
            while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
                code = code * 10 + (line[i] - '0');
                ++i;
            }
            r.responseCode_ = code;
            t.reason = std::string(Trim(line.substr(std::min(i, line.size()))));
            // Nothing of the earlier response may carry over: the length is unknown until this one
            // announces it, and the body starts again.
            r.contentLength_ = -1;
            t.RestartBody(r);
        } else if (StartsWithNoCase(line, "content-length:")) {
            const std::string_view value = Trim(line.substr(15));
            std::int64_t n = 0;
            bool ok = !value.empty();
            for (char c : value) {
                // The test comes before the multiplication, so n * 10 + 9 still fits in 64 bits. A
                // sign, a list such as "5, 5" or a number too large leaves the length as it was.
                if (c < '0' || c > '9' || n > (INT64_MAX - 9) / 10) {
                    ok = false;
                    break;
                }
                n = n * 10 + (c - '0');
            }
            if (ok) r.contentLength_ = n;
        } else if (line.empty() && r.filePath_.empty() && r.contentLength_ > 0) {
            // The blank line ends the headers, so the body's space can be taken in one step; the
            // memory limit caps it, whatever length was announced.
            r.body_.reserve(static_cast<std::size_t>(std::min(r.contentLength_, t.maxMemoryBytes)));
        }
        return length;
    }

    // Returning less than `length` makes libcurl stop the transfer with a write error, so
    // `failure` is set first to let Finish name the real cause.
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto& r = *static_cast<WebRequest*>(user);
        WebTransfer& t = *r.transfer_;
        const std::size_t length = size * count;
        t.activity = true;
        r.bytesReceived_ += static_cast<std::int64_t>(length);
        const bool filtered = t.filter && r.responseCode_ < 400;
        if (t.file) {
            if (r.responseCode_ >= 400) return length;  // an error page never becomes the file
            if (filtered) {
                // The filter rewrites in place, and the received buffer belongs to libcurl, so it
                // works on a copy.
                t.scratch.assign(data, data + length);
                t.filter(t.scratch.data(), length);
                data = reinterpret_cast<char*>(t.scratch.data());
            }
            if (std::fwrite(data, 1, length, t.file) != length) {
                t.failure = std::string(web_error::kWriteFailedPrefix) + r.filePath_.string() +
                            ": " + std::strerror(errno);
                return 0;
            }
            return length;
        }
        // Tested before appending: with a limit of 100 and 90 bytes held, a piece of 10 fits and
        // one of 11 ends the transfer.
        if (static_cast<std::int64_t>(r.body_.size() + length) > t.maxMemoryBytes) {
            t.failure = web_error::kTooLarge;
            return 0;
        }
        const std::size_t at = r.body_.size();
        r.body_.insert(r.body_.end(), data, data + length);
        // Only the new piece is filtered, because the bytes before `at` have been through already.
        // Pieces come in order but in sizes the filter cannot choose.
        if (filtered) t.filter(r.body_.data() + at, length);
        return length;
    }

    void RestartBody(WebRequest& r) {
        r.bytesReceived_ = 0;
        r.body_.clear();
        if (file && std::ftell(file) > 0) {
            // Bytes still in the stdio buffer would otherwise be written after the cut. The rewind
            // then puts the next write at offset 0.
            std::fflush(file);
            if (::ftruncate(::fileno(file), 0) != 0) {
                failure = std::string(web_error::kWriteFailedPrefix) + r.filePath_.string() + ": " +
                          std::strerror(errno);
            }
            std::rewind(file);
        }
    }
};

struct WebRequests::Impl {
    CURLM* multi = nullptr;
    std::vector<WebRequest*> running;     // in the multi handle
    std::vector<WebRequest*> startEnded;  // ended before any transfer; delivered at next Poll
    std::vector<WebRequest*> delivering;  // ended in this Poll, callbacks pending
    SteadyTime lastPoll = std::chrono::steady_clock::now();
    bool polling = false;

    // Ends a request: result set, libcurl handle gone, file in place or discarded.
    void Complete(WebRequest& r, std::string error) {
        WebTransfer& t = *r.transfer_;
        // The handle goes first: after that libcurl can no longer call OnBody or write to the
        // error buffer.
        if (t.easy) {
            curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.file) {
            // fclose writes out what stdio still holds, so a full disk may show only here, and
            // success cannot be decided earlier.
            const bool closed = std::fclose(t.file) == 0;
            t.file = nullptr;
            if (error.empty() && !closed) {
                error = std::string(web_error::kWriteFailedPrefix) + r.filePath_.string() + ": " +
                        std::strerror(errno);
            }
            if (error.empty()) {
                std::error_code ec;
                // The rename replaces an existing target in one step, so the old file stays until
                // the new one is complete. If it fails, DiscardFile removes the temporary file.
                std::filesystem::rename(t.tempPath, r.filePath_, ec);
                if (ec) {
                    error = std::string(web_error::kWriteFailedPrefix) + r.filePath_.string() +
                            ": " + ec.message();
                }
            }
            if (!error.empty()) t.DiscardFile();
        }
        r.error_ = std::move(error);
        r.done_ = true;
        r.transfer_.reset();
        std::erase(running, &r);
        // Only queued, because the caller is still walking libcurl's messages or its own lists;
        // Poll runs the callback at the end.
        delivering.push_back(&r);
    }

    // Chooses the error by rank: a status of 400 or more, then a failure noted by the callbacks,
    // then libcurl's own result. A 404 whose page outgrows the memory limit therefore reports the
    // 404.
    void Finish(WebRequest& r, CURLcode result) {
        WebTransfer& t = *r.transfer_;
        long osErrno = 0;
        curl_easy_getinfo(t.easy, CURLINFO_OS_ERRNO, &osErrno);
        std::string error;
        if (r.responseCode_ >= 400) {
            error = web_error::HttpStatusText(r.responseCode_, t.reason);
        } else if (!t.failure.empty()) {
            error = t.failure;
        } else if (result != CURLE_OK) {
            error =
                CurlErrorText(static_cast<int>(result), static_cast<int>(osErrno), t.errorBuffer);
        }
        Complete(r, std::move(error));
    }

    // Removes every trace of `r` from the lists and ends its transfer without a result.
    void Drop(WebRequest& r) {
        if (WebTransfer* t = r.transfer_.get()) {
            if (t->easy) {
                curl_multi_remove_handle(multi, t->easy);
                curl_easy_cleanup(t->easy);
                t->easy = nullptr;
            }
            t->DiscardFile();
        }
        r.transfer_.reset();
        std::erase(running, &r);
        // Set to null, not erased, because a callback may drop a request while Poll walks
        // `delivering` by index; the walks skip null entries.
        std::replace(startEnded.begin(), startEnded.end(), &r, static_cast<WebRequest*>(nullptr));
        std::replace(delivering.begin(), delivering.end(), &r, static_cast<WebRequest*>(nullptr));
        r.owner_ = nullptr;
    }
};

// ---- WebRequest -------------------------------------------------------------------------

WebRequest::WebRequest(WebRequests& owner, std::string url, Method method)
    : owner_(&owner), url_(std::move(url)), method_(method) {}

// `owner_` is null after delivery, after Abort and once the service is gone, so a request may
// outlive its service.
WebRequest::~WebRequest() {
    if (owner_) owner_->Forget(*this);
}

void WebRequest::Abort() {
    onComplete_ = nullptr;
    if (owner_) owner_->Cancel(*this);
}

// ---- WebRequests ------------------------------------------------------------------------

WebRequests::WebRequests() : impl_(std::make_unique<Impl>()) {
    InitCurlOnce();
    impl_->multi = curl_multi_init();
}

WebRequests::~WebRequests() {
    if (world_) Services().erase(world_);
    // The list is copied, since Drop changes the original during the loop.
    auto detach = [this](std::vector<WebRequest*> list) {
        for (WebRequest* r : list) {
            if (!r) continue;
            impl_->Drop(*r);
            if (!r->done_) {
                r->done_ = true;
                r->error_ = web_error::kAborted;
            }
            r->onComplete_ = nullptr;
        }
    };
    detach(impl_->running);
    detach(impl_->startEnded);
    detach(impl_->delivering);
    // Last, because Drop still takes easy handles out of it.
    curl_multi_cleanup(impl_->multi);
}

WebRequests& WebRequests::Of(World& world) {
    auto& services = Services();
    if (auto it = services.find(&world); it != services.end()) return *it->second;
    // The frame hook owns the service, so it lives exactly as long as the world's hooks.
    auto service = std::make_shared<WebRequests>();
    service->world_ = &world;
    services[&world] = service.get();
    world.AddFrameHook(FrameStep::DeliverCompletions, [service] { service->Poll(); });
    return *service;
}

void WebRequests::SetSettings(const WebRequestSettings& settings) {
    CurrentSettings() = settings;
}

const WebRequestSettings& WebRequests::Settings() {
    return CurrentSettings();
}

std::unique_ptr<WebRequest> WebRequests::Get(std::string url, BodyFilter filter) {
    return Start(std::move(url), WebRequest::Method::Get, {}, {}, std::move(filter));
}

std::unique_ptr<WebRequest> WebRequests::GetToFile(std::string url, std::filesystem::path file,
                                                   BodyFilter filter) {
    // An empty path is how the rest of the code recognises a request to memory.
    if (file.empty()) file = "download";  // never a request to memory by accident
    return Start(std::move(url), WebRequest::Method::Get, std::move(file), {}, std::move(filter));
}

std::unique_ptr<WebRequest> WebRequests::PostForm(std::string url, const FormFields& fields) {
    return Start(std::move(url), WebRequest::Method::Post, {}, EncodeForm(fields), {});
}

// Order and duplicates are kept: {"a b", "1&2"} and {"c", ""} give "a%20b=1%262&c=". No fields
// give an empty text.
std::string WebRequests::EncodeForm(const FormFields& fields) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    auto encode = [&out](std::string_view text) {
        // As a signed char, a byte beyond ASCII would be negative and index outside kHex.
        for (unsigned char c : text) {
            const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                               (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                               c == '~';
            if (plain) {
                out.push_back(static_cast<char>(c));
            } else {
                out.push_back('%');
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 15]);
            }
        }
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out.push_back('&');
        encode(fields[i].first);
        out.push_back('=');
        encode(fields[i].second);
    }
    return out;
}

// Does not return null: an early failure is stored and ends the request at the next Poll, which
// leaves the caller time to set OnComplete. The caller's pointer is the only owner, so dropping it
// aborts at once.
std::unique_ptr<WebRequest> WebRequests::Start(std::string url, WebRequest::Method method,
                                               std::filesystem::path file, std::string postBody,
                                               BodyFilter filter) {
    auto request = std::unique_ptr<WebRequest>(new WebRequest(*this, std::move(url), method));
    WebRequest& r = *request;
    r.filePath_ = std::move(file);
    r.transfer_ = std::make_unique<WebTransfer>();
    WebTransfer& t = *r.transfer_;
    const WebRequestSettings& settings = Settings();
    t.stallSeconds = settings.stallTimeoutSeconds;
    t.maxMemoryBytes = settings.maxMemoryBodyBytes;
    t.postBody = std::move(postBody);
    t.filter = std::move(filter);

    std::string wireUrl;
    t.failure = CheckAddress(r.url_, wireUrl);
    if (t.failure.empty() && !r.filePath_.empty()) {
        std::error_code ec;
        if (r.filePath_.has_parent_path()) {
            std::filesystem::create_directories(r.filePath_.parent_path(), ec);
        }
        t.tempPath = TemporaryPathFor(r.filePath_);
        t.file = std::fopen(t.tempPath.c_str(), "wbx");
        if (!t.file) {
            t.failure = std::string(web_error::kWriteFailedPrefix) + r.filePath_.string() + ": " +
                        std::strerror(errno);
            // The name may belong to a file that "x" refused to open, so DiscardFile must not
            // remove it.
            t.tempPath.clear();
        }
    }
    if (t.failure.empty()) {
        CURL* e = curl_easy_init();
        if (!e) {
            t.failure = std::string(web_error::kNetworkPrefix) + "cannot start a transfer";
        } else {
            t.easy = e;
            curl_easy_setopt(e, CURLOPT_URL, wireUrl.c_str());  // copied by libcurl
            // The request sits on the heap and cannot be copied or moved, so its address stays
            // valid for the callbacks; Poll reads it back from here to find the request of an
            // ended handle.
            curl_easy_setopt(e, CURLOPT_PRIVATE, static_cast<void*>(&r));
            curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
            // Redirects are held to the same schemes, which CheckAddress can only test for the
            // first address.
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(settings.maxRedirects));
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!settings.caFile.empty())
                curl_easy_setopt(e, CURLOPT_CAINFO, settings.caFile.c_str());
            curl_easy_setopt(e, CURLOPT_USERAGENT, "Vireo");
            curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
            curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &WebTransfer::OnHeader);
            curl_easy_setopt(e, CURLOPT_HEADERDATA, static_cast<void*>(&r));
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebTransfer::OnBody);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, static_cast<void*>(&r));
            if (method == WebRequest::Method::Post) {
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(t.postBody.size()));
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.postBody.c_str());
            }
            if (curl_multi_add_handle(impl_->multi, e) != CURLM_OK) {
                t.failure = std::string(web_error::kNetworkPrefix) + "cannot start a transfer";
            }
        }
    }
    if (t.failure.empty()) {
        impl_->running.push_back(&r);
    } else {
        if (t.easy) {
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        t.DiscardFile();
        impl_->startEnded.push_back(&r);
    }
    return request;
}

// The new transfer has no handle and no failure, so Complete ends it with an empty error, which
// means success. Going through Poll keeps the callback out of this call; the response code stays
// 0.
std::unique_ptr<WebRequest> WebRequests::Finished(std::string url) {
    auto request =
        std::unique_ptr<WebRequest>(new WebRequest(*this, std::move(url), WebRequest::Method::Get));
    request->transfer_ = std::make_unique<WebTransfer>();
    impl_->startEnded.push_back(request.get());
    return request;
}

void WebRequests::Forget(WebRequest& request) {
    impl_->Drop(request);
}

// A request that already has its result keeps it and only loses its delivery; otherwise it ends
// here as aborted.
void WebRequests::Cancel(WebRequest& request) {
    const bool wasDone = request.done_;
    impl_->Drop(request);
    if (!wasDone) {
        request.done_ = true;
        request.error_ = web_error::kAborted;
    }
}

void WebRequests::Poll() {
    Impl& s = *impl_;
    if (s.polling) return;
    s.polling = true;
    const SteadyTime now = std::chrono::steady_clock::now();
    // After a pause of 40 seconds a silent transfer gains 5 idle seconds, so it does not stall for
    // the pause alone under the default limit of 60.
    const double gap =
        std::min(std::chrono::duration<double>(now - s.lastPoll).count(), kMaxCountedPollGap);
    s.lastPoll = now;

    // Requests that ended before any transfer (and cache hits) end now.
    std::vector<WebRequest*> ended;
    ended.swap(s.startEnded);
    for (WebRequest* r : ended) {
        // The text is copied into the argument, as Complete destroys the transfer holding it.
        if (r) s.Complete(*r, r->transfer_->failure);
    }

    if (!s.running.empty()) {
        int stillRunning = 0;
        curl_multi_perform(s.multi, &stillRunning);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(s.multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            void* r = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &r);
            // The message becomes invalid when its handle leaves the multi handle, so its result
            // is read before Finish is entered and `m` is not used afterwards.
            if (r) s.Finish(*static_cast<WebRequest*>(r), m->data.result);
        }
        // Collected first, because Complete erases from `running`. Transfers that ended above have
        // left that list, so none of them can count as stalled.
        std::vector<WebRequest*> stalled;
        for (WebRequest* r : s.running) {
            WebTransfer& t = *r->transfer_;
            t.idleSeconds = t.activity ? 0.0 : t.idleSeconds + gap;
            t.activity = false;
            if (t.stallSeconds > 0 && t.idleSeconds >= t.stallSeconds) stalled.push_back(r);
        }
        for (WebRequest* r : stalled) s.Complete(*r, std::string(web_error::kStalled));
    }

    // Callbacks may start, abort or destroy requests, including ones not yet delivered.
    for (std::size_t i = 0; i < s.delivering.size(); ++i) {
        WebRequest* r = s.delivering[i];
        if (!r) continue;
        s.delivering[i] = nullptr;
        // Detached before the callback, so if that destroys the request its destructor does not
        // come back into the lists.
        r->owner_ = nullptr;
        // A local keeps the function alive if it destroys the request it came from; `r` must not
        // be touched after the call.
        auto callback = std::move(r->onComplete_);
        r->onComplete_ = nullptr;
        if (callback) callback(*r);
    }
    s.delivering.clear();
    s.polling = false;
}

// True also when the time runs out with nothing received, so it means only that polling is
// worthwhile. Ended requests awaiting Poll return at once, and a negative time counts as 0.
bool WebRequests::WaitForActivity(double maxSeconds) {
    Impl& s = *impl_;
    if (!s.startEnded.empty() || !s.delivering.empty()) return true;
    if (s.running.empty()) return false;
    const int ms = static_cast<int>(std::max(0.0, maxSeconds) * 1000.0);
    int ready = 0;
    curl_multi_poll(s.multi, nullptr, 0, ms, &ready);
    return true;
}

std::size_t WebRequests::PendingCount() const {
    const Impl& s = *impl_;
    // Null entries are dropped requests. `running` needs no such count, because Drop erases from
    // it.
    auto live = [](const std::vector<WebRequest*>& v) {
        return static_cast<std::size_t>(
            std::count_if(v.begin(), v.end(), [](auto* r) { return r; }));
    };
    return s.running.size() + live(s.startEnded) + live(s.delivering);
}

}  // namespace engine
