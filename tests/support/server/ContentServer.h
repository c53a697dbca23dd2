#pragma once
// A loopback HTTP content server for transfer tests: serves a folder (and texts set in
// code) on an ephemeral port of 127.0.0.1, with faults chosen per path or for every path, and
// counts requests per path. It runs on its own threads (cpp-httplib).
//
//   vireo::test::ContentServer server({.root = dir.Path()});
//   server.SetRule("/big.bin", {.bytesPerSecond = 64 * 1024});
//   server.SetRule("/cut.bin", {.truncateAfter = 100});       // Content-Length stays full
//   server.SetRule("/gone", {.status = 404});
//   server.SetContent("/hello.txt", "hello");
//   auto request = net.Get(server.Url("/hello.txt"));          // http://127.0.0.1:PORT/hello.txt
//   EXPECT_EQ(server.RequestCount("/hello.txt"), 1);
//
// GET serves the content of the path: texts set with SetContent first, then files under
// `root` (a path with a ".." part is refused with 403); 404 when there is none. POST records
// the request (LastRequest) and answers 200 with the received body. Rules apply to both.
// Destroying the server wakes every delayed or hanging response and stops; destroy clients
// first, so that their kept-alive connections close.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vireo::test {

// What the server does for a path. The body limits count body bytes; -1 is "no limit".
struct ServeRule {
    int status = 0;                   // answer this status with a short text body instead
    double delaySeconds = 0.0;        // wait this long before answering
    std::int64_t bytesPerSecond = 0;  // send the body at this rate (0: at once)
    std::int64_t truncateAfter = -1;  // then close the connection (Content-Length stays full)
    std::int64_t resetAfter = -1;     // then reset the connection (TCP RST)
    std::int64_t hangAfter = -1;      // then send nothing more until the server stops
    // Added to every body byte, modulo 256 (the encoding that clients undo by subtracting).
    int byteShift = 0;
};

class ContentServer {
public:
    struct Options {
        std::filesystem::path root;  // the folder served at "/"; empty: only SetContent
        int threads = 32;            // connections served at once
        bool tls = false;            // https, with a fresh self-signed certificate for 127.0.0.1
    };

    ContentServer() : ContentServer(Options{}) {}
    explicit ContentServer(Options options);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    int Port() const;
    std::string BaseUrl() const;                   // "http://127.0.0.1:PORT" (https with tls)
    std::string Url(std::string_view path) const;  // BaseUrl() + path
    // The certificate (PEM) to trust for a tls server; empty otherwise.
    const std::filesystem::path& CertificateFile() const;

    void SetContent(std::string path, std::string body);
    void SetRule(std::string path, ServeRule rule);
    void SetDefaultRule(ServeRule rule);  // for paths without a rule of their own
    void ClearRules();
    // Answers `from` with a redirect to `to` (a path or an address).
    void SetRedirect(std::string from, std::string to, int status = 302);

    int RequestCount(std::string_view path) const;
    int TotalRequestCount() const;

    struct Received {
        std::string method;
        std::string contentType;
        std::string body;
        std::vector<std::pair<std::string, std::string>> form;  // decoded urlencoded fields
    };
    // The last request received for the path.
    std::optional<Received> LastRequest(std::string_view path) const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// A port of 127.0.0.1 where nothing listens (bound, never listening, for as long as this
// object lives), so connecting to it is refused.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int Port() const { return port_; }
    std::string Url(std::string_view path = "/") const;

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace vireo::test
