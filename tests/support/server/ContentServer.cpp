/*
 * Runs a cpp-httplib server on a background thread and turns per-path rules into delays, error
 * statuses and throttled, cut, reset or hanging bodies. A request goes through Arrive, which
 * records it and copies its rule, then Prelude, which may answer at once, then Serve, whose
 * provider sends the body chunk by chunk. Test code and server threads share the maps in State
 * under one mutex, which also guards the stop flag that ends a Sleep. ClosedPort stands apart and
 * only holds a bound socket.
 */
#include "tests/support/server/ContentServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tests/support/TempDir.h"
#include "tests/support/server/SelfSignedCertificate.h"

namespace vireo::test {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// The -1 also covers descriptors that are not IPv4 sockets, so ResetConnection can probe every
// descriptor of the process without sorting them first.
int LocalPort(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0 || a.sin_family != AF_INET) {
        return -1;
    }
    return ntohs(a.sin_port);
}

// Gives -1 for a socket without a peer, such as the listening one, which has the server's local
// port too and must not be matched.
int PeerPort(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0 || a.sin_family != AF_INET) {
        return -1;
    }
    return ntohs(a.sin_port);
}

// Resets the server side of the connection from `peerPort`: the socket is found among this
// process's descriptors, set to linger 0 and replaced (dup2) by a fresh unconnected socket,
// which closes it with an RST while the descriptor number stays valid for cpp-httplib.
void ResetConnection(int serverPort, int peerPort) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        // Both ports are needed. Accepted connections share the server's port, and a client in
        // this process holds the same pair swapped: with server port 40000 and client port 51000,
        // the client's own socket has local port 51000 and is skipped.
        if (LocalPort(fd) != serverPort || PeerPort(fd) != peerPort) continue;
        // Linger on with zero seconds: the close drops unsent bytes, so a client may miss some of
        // what was written just before the reset.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        // A plain close would free the number, and cpp-httplib's own later close could then hit a
        // descriptor that another thread had just been given.
        const int dummy = ::socket(AF_INET, SOCK_STREAM, 0);
        if (dummy >= 0) {
            ::dup2(dummy, fd);
            ::close(dummy);
        }
        return;
    }
}

// "/a/b.bin" → root/a/b.bin; empty for a path with "." or ".." parts.
std::filesystem::path FileFor(const std::filesystem::path& root, const std::string& path) {
    std::filesystem::path out = root;
    std::size_t i = 0;
    // Empty parts are dropped, so "//a/b/" gives root/a/b and "/" gives the root itself. A part
    // with a backslash is refused like "..".
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        const std::string part = path.substr(i, j - i);
        if (part == "." || part == ".." || part.find('\\') != std::string::npos) return {};
        if (!part.empty()) out /= part;
        i = j + 1;
    }
    return out;
}

}  // namespace

// What the handlers and the public methods share. The mutex guards the maps, the default rule, the
// total and `stopping`; the options, certificate, server and port are set up before the listening
// thread starts and stay as they are.
struct ContentServer::State {
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    // Shared pointers, so a response being sent keeps its text when SetContent replaces the entry.
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> contents;
    std::map<std::string, ServeRule, std::less<>> rules;
    std::optional<ServeRule> defaultRule;
    std::map<std::string, std::pair<std::string, int>, std::less<>> redirects;
    std::map<std::string, int, std::less<>> counts;
    std::map<std::string, Received, std::less<>> last;
    int total = 0;

    Options options;
    std::unique_ptr<TempDir> certificateFolder;
    std::filesystem::path certificateFile;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int listenFd = -1;
    int port = 0;

    // Waits, waking early when the server stops; false when it stops.
    bool Sleep(double seconds) {
        // Waiting releases the mutex, so a sleeping response does not block other requests. The
        // predicate keeps spurious wake-ups from ending the wait early, and a call made after the
        // stop returns false at once.
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, std::chrono::duration<double>(seconds),
                              [this] { return stopping; });
    }

    // The caller holds the mutex. A path's rule replaces the default rule whole, with no merging:
    // if the default has status 500 and the path's rule sets only a delay, the path is delayed and
    // then served normally.
    ServeRule RuleFor(const std::string& path) const {
        if (auto it = rules.find(path); it != rules.end()) return it->second;
        return defaultRule.value_or(ServeRule{});
    }

    // Counts and records the request; returns its rule.
    ServeRule Arrive(const httplib::Request& req) {
        // Recording happens before any delay or body, so a test can see the count rise while the
        // response still hangs. The rule is returned as a copy, so changing it affects only later
        // requests.
        std::lock_guard lock(mutex);
        ++counts[req.path];
        ++total;
        Received& r = last[req.path];
        r.method = req.method;
        r.contentType = req.get_header_value("Content-Type");
        r.body = req.body;
        // The entry is reused for later requests to the path, so the fields of an earlier form
        // would otherwise pile up.
        r.form.clear();
        if (r.contentType.starts_with("application/x-www-form-urlencoded")) {
            for (const auto& [k, v] : req.params) r.form.emplace_back(k, v);
        }
        return RuleFor(req.path);
    }

    // Answers with the rule's status or delay; true when the request is fully answered.
    bool Prelude(const ServeRule& rule, httplib::Response& res) {
        // The delay comes first, so a rule with both a delay and a status waits and then answers
        // the status. A stop during the wait gives 503, which lets the worker thread finish.
        if (rule.delaySeconds > 0 && !Sleep(rule.delaySeconds)) {
            res.status = 503;
            return true;
        }
        if (rule.status != 0) {
            res.status = rule.status;
            res.set_content(std::to_string(rule.status) + "\n", "text/plain");
            return true;
        }
        return false;
    }

    // The source of one response, either a text or an open file. It is shared because the provider
    // is copied into the response: the descriptor must be closed once, when the last copy goes,
    // however the response ends.
    struct Body {
        std::shared_ptr<const std::string> text;
        int fd = -1;
        std::int64_t size = 0;
        ~Body() {
            if (fd >= 0) ::close(fd);
        }
    };

    void Serve(const httplib::Request& req, httplib::Response& res, std::shared_ptr<Body> body,
               const ServeRule& rule) {
        const int peer = req.remote_port;
        // Called repeatedly with the offset reached and the bytes still wanted. Each call sends at
        // most one chunk, and returning false abandons the response.
        auto provider = [this, body, rule, peer](std::size_t offset, std::size_t length,
                                                 httplib::DataSink& sink) {
            const auto at = static_cast<std::int64_t>(offset);
            // Limits are offsets in the body, not counts of bytes sent, so a range request that
            // starts at or beyond one meets it at once. At equal offsets truncation wins over
            // reset, and reset over hanging.
            if (rule.truncateAfter >= 0 && at >= rule.truncateAfter) return false;
            if (rule.resetAfter >= 0 && at >= rule.resetAfter) {
                ResetConnection(port, peer);
                return false;
            }
            if (rule.hangAfter >= 0 && at >= rule.hangAfter) {
                // Sleep returns true after each full hour, so only the server's stop ends this
                // loop.
                while (Sleep(3600)) {
                }
                return false;
            }
            std::int64_t n = static_cast<std::int64_t>(std::min(length, kChunkBytes));
            // Ends the chunk exactly at the nearest limit, so the next call starts there and takes
            // a branch above. With truncateAfter 100 and a large body, the first call sends 100
            // bytes and the second, at offset 100, returns false.
            for (std::int64_t cut : {rule.truncateAfter, rule.resetAfter, rule.hangAfter}) {
                if (cut >= 0) n = std::min(n, cut - at);
            }
            // About twenty chunks a second: a rate of 65536 gives chunks of at most 3276 bytes,
            // each followed by a pause of about 0.05 s. The minimum of 1 keeps rates below 20 from
            // giving empty chunks that make no progress.
            if (rule.bytesPerSecond > 0) {
                n = std::min(n, std::max<std::int64_t>(1, rule.bytesPerSecond / 20));
            }
            std::string chunk;
            if (body->text) {
                chunk = body->text->substr(offset, static_cast<std::size_t>(n));
            } else {
                chunk.resize(static_cast<std::size_t>(n));
                // A short read is fine, as the next call goes on from the new offset. Zero bytes
                // means the file has shrunk since its size was taken, so the announced length
                // cannot be met.
                const ssize_t got = ::pread(body->fd, chunk.data(), chunk.size(), at);
                if (got <= 0) return false;
                chunk.resize(static_cast<std::size_t>(got));
            }
            if (rule.byteShift != 0) {
                for (char& c : chunk) {
                    // The sum is made in int and narrowed to one byte: 250 with a shift of 10
                    // becomes 4.
                    c = static_cast<char>(static_cast<unsigned char>(c) + rule.byteShift);
                }
            }
            if (!sink.write(chunk.data(), chunk.size())) return false;
            if (rule.bytesPerSecond > 0) {
                return Sleep(static_cast<double>(chunk.size()) /
                             static_cast<double>(rule.bytesPerSecond));
            }
            return true;
        };
        res.set_content_provider(static_cast<std::size_t>(body->size), "application/octet-stream",
                                 provider);
    }

    // The rule's status wins over a redirect, a redirect over a set text, and a text over a file.
    // Redirect and text are looked up before Prelude waits, so a change made during the delay
    // applies only to later requests.
    void HandleGet(const httplib::Request& req, httplib::Response& res) {
        const ServeRule rule = Arrive(req);
        std::optional<std::pair<std::string, int>> redirect;
        auto body = std::make_shared<Body>();
        {
            std::lock_guard lock(mutex);
            if (auto it = redirects.find(req.path); it != redirects.end()) redirect = it->second;
            if (auto it = contents.find(req.path); it != contents.end()) body->text = it->second;
        }
        if (Prelude(rule, res)) return;
        if (redirect) {
            res.set_redirect(redirect->first, redirect->second);
            return;
        }
        if (body->text) {
            body->size = static_cast<std::int64_t>(body->text->size());
        } else {
            if (options.root.empty()) return NotFound(res);
            const std::filesystem::path file = FileFor(options.root, req.path);
            if (file.empty()) {
                res.status = 403;
                res.set_content("403\n", "text/plain");
                return;
            }
            body->fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            // A folder can be opened for reading too, so the file type check is what gives 404 for
            // "/". Body closes the descriptor on this return.
            if (body->fd < 0 || ::fstat(body->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                return NotFound(res);
            }
            body->size = st.st_size;
        }
        Serve(req, res, std::move(body), rule);
    }

    // Echoing through Serve makes the body limits, the rate and the byte shift apply to POST as
    // well. Redirects are not consulted here.
    void HandlePost(const httplib::Request& req, httplib::Response& res) {
        const ServeRule rule = Arrive(req);
        if (Prelude(rule, res)) return;
        auto body = std::make_shared<Body>();
        body->text = std::make_shared<const std::string>(req.body);
        body->size = static_cast<std::int64_t>(req.body.size());
        Serve(req, res, std::move(body), rule);
    }

    static void NotFound(httplib::Response& res) {
        res.status = 404;
        res.set_content("404\n", "text/plain");
    }
};

ContentServer::ContentServer(Options options) : state_(std::make_shared<State>()) {
    State& s = *state_;
    s.options = std::move(options);
    if (s.options.tls) {
        s.certificateFolder = std::make_unique<TempDir>();
        SelfSignedCertificate certificate("127.0.0.1");
        s.certificateFile = s.certificateFolder->Path() / "server.pem";
        certificate.WritePem(s.certificateFile);
        s.server =
            std::make_unique<httplib::SSLServer>(certificate.Certificate(), certificate.Key());
    } else {
        s.server = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *s.server;
    // A connection occupies a worker, and a hanging one does so until the server stops, so a test
    // with many hanging responses needs more threads than that to get others answered.
    const int threads = std::max(1, s.options.threads);
    server.new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<std::size_t>(threads));
    };
    // An idle kept-alive connection also holds a worker, so it is let go after a second.
    server.set_keep_alive_timeout(1);
    server.set_tcp_nodelay(true);
    // Runs while the port is being bound, and is where the listening descriptor becomes known for
    // the second listen call below.
    server.set_socket_options([&s](int fd) {
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        s.listenFd = fd;
    });
    // A raw pointer, because State owns the server that owns these handlers: a shared pointer here
    // would form a cycle and State would never be freed.
    State* raw = state_.get();
    server.Get(".*", [raw](const httplib::Request& req, httplib::Response& res) {
        raw->HandleGet(req, res);
    });
    server.Post(".*", [raw](const httplib::Request& req, httplib::Response& res) {
        raw->HandlePost(req, res);
    });
    // Binding here rather than on the thread makes the port known, and a failure throw, before the
    // constructor returns.
    s.port = server.bind_to_any_port("127.0.0.1");
    if (s.port <= 0) throw std::runtime_error("ContentServer: cannot bind a port on 127.0.0.1");
    if (s.listenFd >= 0) ::listen(s.listenFd, 1024);  // a deeper queue than cpp-httplib's
    s.thread = std::thread([raw] { raw->server->listen_after_bind(); });
    // Waits some five seconds at most for the accept loop, so that a server destroyed right after
    // construction has a running loop for stop to end.
    for (int i = 0; i < 5000 && !server.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The order matters. Workers in a delay or hang return only once `stopping` is set, and the
// listening thread waits for its workers before it ends, so joining first would block. Setting the
// flag under the mutex keeps a waiter from missing the wake-up between its check and its sleep.
ContentServer::~ContentServer() {
    State& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_all();
    s.server->stop();
    if (s.thread.joinable()) s.thread.join();
}

int ContentServer::Port() const {
    return state_->port;
}

std::string ContentServer::BaseUrl() const {
    return std::string(state_->options.tls ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(state_->port);
}

// The path is appended as given, so it needs its leading slash.
std::string ContentServer::Url(std::string_view path) const {
    return BaseUrl() + std::string(path);
}

const std::filesystem::path& ContentServer::CertificateFile() const {
    return state_->certificateFile;
}

void ContentServer::SetContent(std::string path, std::string body) {
    std::lock_guard lock(state_->mutex);
    state_->contents[std::move(path)] = std::make_shared<const std::string>(std::move(body));
}

void ContentServer::SetRule(std::string path, ServeRule rule) {
    std::lock_guard lock(state_->mutex);
    state_->rules[std::move(path)] = rule;
}

void ContentServer::SetDefaultRule(ServeRule rule) {
    std::lock_guard lock(state_->mutex);
    state_->defaultRule = rule;
}

// Brings back normal serving; texts, redirects and counts stay.
void ContentServer::ClearRules() {
    std::lock_guard lock(state_->mutex);
    state_->rules.clear();
    state_->defaultRule.reset();
}

void ContentServer::SetRedirect(std::string from, std::string to, int status) {
    std::lock_guard lock(state_->mutex);
    state_->redirects[std::move(from)] = {std::move(to), status};
}

// Keys are cpp-httplib's request paths, which carry no query: "/a?x=1" counts under "/a".
int ContentServer::RequestCount(std::string_view path) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->counts.find(path);
    return it == state_->counts.end() ? 0 : it->second;
}

int ContentServer::TotalRequestCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->total;
}

std::optional<ContentServer::Received> ContentServer::LastRequest(std::string_view path) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->last.find(path);
    if (it == state_->last.end()) return std::nullopt;
    return it->second;
}

// ---- ClosedPort -------------------------------------------------------------------------

ClosedPort::ClosedPort() {
    // Staying bound keeps the system from giving the port to another program while a test expects
    // refusal.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Zero asks the system for a free port, which LocalPort reads back below.
    a.sin_port = 0;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        throw std::runtime_error("ClosedPort: cannot bind a port on 127.0.0.1");
    }
    port_ = LocalPort(fd_);
}

ClosedPort::~ClosedPort() {
    if (fd_ >= 0) ::close(fd_);
}

std::string ClosedPort::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace vireo::test
