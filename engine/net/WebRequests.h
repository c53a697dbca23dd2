#pragma once
// The web request service: HTTP GET to memory or to a file and POST of form fields, on
// libcurl's multi interface. No threads of its own and no blocking: Poll() moves every
// transfer as far as it can without waiting and delivers the ones that ended.
//
//   engine::WebRequests& net = engine::WebRequests::Of(world);   // polled every frame
//   auto manifest = net.GetToFile(url, cacheFolder / "manifest.bin");
//   auto reply = net.PostForm(relayUrl, {{"mailObject", subject}, {"mailBody", body}});
//
// A world's service (Of) is polled at FrameStep::DeliverCompletions, so completion callbacks
// run there, on the main thread, and it lives as long as the world. A service made directly
// is polled by its owner (tools, benchmarks). Destroying a service ends its unfinished
// requests with web_error::kAborted. TLS certificates are always verified; redirects are
// followed (WebRequestSettings::maxRedirects); only http and https addresses are accepted,
// and they are sent with spaces and bytes beyond ASCII percent-encoded. Hosts under
// ".invalid" fail at once with web_error::kResolve, without asking a resolver (RFC 6761).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/WebErrors.h"
#include "engine/net/WebRequest.h"

namespace engine {

class World;

struct WebRequestSettings {
    // A transfer that receives nothing (no header, no body byte) for this long ends with
    // web_error::kStalled; it counts from the start, so it covers connecting too, and only
    // while the service is polled (time beyond 5 seconds between two polls does not count).
    // 0 or less: no limit.
    double stallTimeoutSeconds = 60.0;
    int maxRedirects = 10;
    // Bodies kept in memory (Get, PostForm) stop with web_error::kTooLarge beyond this.
    std::int64_t maxMemoryBodyBytes = 256ll << 20;
    // Trusted certificates (a PEM file) instead of the system's; empty: the system's.
    std::string caFile;
};

class WebRequests {
public:
    using FormFields = std::vector<std::pair<std::string, std::string>>;
    // Rewrites received body bytes in place before they are kept (a decoding applied while
    // streaming); called for the body of a response with a status below 400 only.
    using BodyFilter = std::function<void(std::uint8_t* data, std::size_t size)>;

    WebRequests();
    ~WebRequests();
    WebRequests(const WebRequests&) = delete;
    WebRequests& operator=(const WebRequests&) = delete;

    // The service of a world, made on first use; the world polls it at
    // FrameStep::DeliverCompletions of every frame and destroys it with itself.
    static WebRequests& Of(World& world);

    // Settings for requests started from now on (process-wide).
    static void SetSettings(const WebRequestSettings& settings);
    static const WebRequestSettings& Settings();

    // GET with the body kept in memory.
    std::unique_ptr<WebRequest> Get(std::string url, BodyFilter filter = {});
    // GET with the body streamed to a temporary file next to `file` (its folders are made),
    // which replaces `file` only when complete; memory use stays bounded.
    std::unique_ptr<WebRequest> GetToFile(std::string url, std::filesystem::path file,
                                          BodyFilter filter = {});
    // POST of form fields as application/x-www-form-urlencoded (names and values
    // percent-encoded); the reply's body is kept in memory.
    std::unique_ptr<WebRequest> PostForm(std::string url, const FormFields& fields);

    // Moves the transfers on and delivers completions. Never waits; callbacks may start,
    // abort or destroy requests (nested calls of Poll do nothing).
    void Poll();
    // Waits up to `maxSeconds` until a transfer has something to do (never inside a frame:
    // for loops of tools and tests that poll without a world). False when nothing runs.
    bool WaitForActivity(double maxSeconds);
    // Requests started and not yet delivered.
    std::size_t PendingCount() const;

    // Percent-encodes form fields: "name=value&..." with every byte but A-Z a-z 0-9 - . _ ~
    // written as %XX.
    static std::string EncodeForm(const FormFields& fields);

private:
    friend class WebRequest;
    friend class BundleRequest;
    struct Impl;

    std::unique_ptr<WebRequest> Start(std::string url, WebRequest::Method method,
                                      std::filesystem::path file, std::string postBody,
                                      BodyFilter filter);
    // A request that ends successfully at the next Poll without any transfer (a cache hit).
    std::unique_ptr<WebRequest> Finished(std::string url);
    void Forget(WebRequest& request);  // the request is going away
    void Cancel(WebRequest& request);  // Abort()

    std::unique_ptr<Impl> impl_;
    World* world_ = nullptr;
};

}  // namespace engine
