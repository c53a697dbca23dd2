/*
 * Runs an HTTP server on the loopback address in a thread of its own. A request is answered from
 * the files held in memory first, then from the served folder, and otherwise with a 404. Start,
 * Stop and the request handler share one State, whose mutex guards only the in-memory map; the
 * folder is set before the listening thread begins.
 */
#include "tools/vireo/DemoServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "engine/content/SafePath.h"

namespace vireo {

struct DemoServer::State {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> files;
    std::filesystem::path folder;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;

    // Hands out a shared pointer, so the bytes stay valid after the lock is released even if
    // AddFile replaces the entry meanwhile.
    std::shared_ptr<const std::string> InMemory(const std::string& name) {
        std::lock_guard lock(mutex);
        auto it = files.find(name);
        return it == files.end() ? nullptr : it->second;
    }

    void Get(const httplib::Request& request, httplib::Response& response) {
        std::string name = request.path;  // already percent-decoded
        // Stored names have no leading slash: a request for "/manifest.bin" looks up
        // "manifest.bin".
        if (!name.empty() && name.front() == '/') name.erase(0, 1);
        if (auto bytes = InMemory(name)) {
            response.set_content(*bytes, "application/octet-stream");
            return;
        }
        if (!folder.empty() && ServeFile(name, response)) return;
        response.status = 404;
        response.set_content("404 not found\n", "text/plain");
    }

    bool ServeFile(const std::string& name, httplib::Response& response) {
        // A name that leads outside the folder is answered as a missing file.
        const engine::Result<std::filesystem::path> confined = engine::ConfinedPath(folder, name);
        if (!confined) return false;
        const std::filesystem::path& file = *confined;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return false;
        const auto size = std::filesystem::file_size(file, ec);
        if (ec) return false;
        auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
        if (!*in) return false;
        // The file is streamed in pieces instead of being loaded whole. The lambda's copy of the
        // shared pointer keeps the stream open until the response is finished with it. A file of
        // 150000 bytes goes out in reads of 65536, 65536 and 18928 bytes.
        response.set_content_provider(
            static_cast<std::size_t>(size), "application/octet-stream",
            [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                char buffer[64 * 1024];
                in->seekg(static_cast<std::streamoff>(offset));
                in->read(buffer, static_cast<std::streamsize>(std::min(length, sizeof buffer)));
                const std::streamsize got = in->gcount();
                // Returning false ends the transfer, which happens when the file yields no more
                // bytes or the client no longer accepts them.
                return got > 0 && sink.write(buffer, static_cast<std::size_t>(got));
            });
        return true;
    }
};

DemoServer::DemoServer() : state_(std::make_shared<State>()) {}

DemoServer::~DemoServer() {
    Stop();
}

// An empty folder is allowed and means that only files added in memory are served.
engine::Status DemoServer::Start(const std::filesystem::path& folder) {
    const auto fail = [](const std::string& reason) { return engine::Status::Error(reason); };
    State& s = *state_;
    if (s.server) return fail("the demo content server runs already");
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return fail("\"" + folder.string() + "\": no such folder");
    s.folder = folder;
    auto server = std::make_unique<httplib::Server>();
    // Stopping waits for the connections kept alive by clients: keep that wait short.
    server->set_keep_alive_timeout(1);
    State* raw = &s;
    server->Get(".*", [raw](const httplib::Request& request, httplib::Response& response) {
        raw->Get(request, response);
    });
    // Binding before the thread starts makes the port known here, and a failure can be returned
    // while s.server is still empty, so Start may be called again.
    const int port = server->bind_to_any_port("127.0.0.1");
    if (port <= 0) return fail("cannot listen on a port of 127.0.0.1");
    s.server = std::move(server);
    s.port = port;
    // The thread reads raw->server, so the server must already have been moved into the state.
    s.thread = std::thread([raw] { raw->server->listen_after_bind(); });
    // Waits in steps of 1 ms, up to 5000 of them, so that callers can connect as soon as Start
    // returns.
    for (int waited = 0; !s.server->is_running() && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!s.server->is_running()) {
        Stop();
        return fail("the demo content server did not start listening");
    }
    return {};
}

// The order matters: stop() makes the listening call return, join waits for the thread, and only
// then is the server it uses destroyed. Calling it again does nothing. Files added in memory stay
// and are served again after another Start.
void DemoServer::Stop() {
    State& s = *state_;
    if (!s.server) return;
    s.server->stop();
    if (s.thread.joinable()) s.thread.join();
    s.server.reset();
    s.port = 0;
}

bool DemoServer::Running() const {
    return state_->server != nullptr;
}

int DemoServer::Port() const {
    return state_->port;
}

// Meaningful only while the server runs; before Start and after Stop the port in it is 0.
std::string DemoServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(state_->port) + "/";
}

// May be called while requests are being served. A file of the same name is replaced, and it hides
// a file of that name in the folder. The copy is made before the lock is taken, which keeps the
// lock short.
void DemoServer::AddFile(const std::string& name, std::vector<std::uint8_t> bytes) {
    auto text = std::make_shared<const std::string>(bytes.begin(), bytes.end());
    std::lock_guard lock(state_->mutex);
    state_->files[name] = std::move(text);
}

}  // namespace vireo
