#pragma once
// The demo's content server: plain HTTP on a free port of 127.0.0.1, answering GET with the
// files below one folder and with files held in memory (which win over a file of the same
// name). It listens on a thread of its own until stopped.
//
//   vireo::DemoServer server;
//   if (auto started = server.Start("build/default/content/demo/served"); !started)
//       fail(started.error());
//   server.AddFile("manifest.bin", bytes);
//   fetch(server.BaseUrl() + "covers/Lamp_Copertina.bundle");   // http://127.0.0.1:PORT/...
//   server.Stop();                                               // also done on destruction
//
// A name that would leave the folder ("../x", "a/../../x", an absolute path, a link that
// points outside) is answered 404, like a name that is not there.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Status.h"

namespace vireo {

class DemoServer {
public:
    DemoServer();
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Starts serving `folder` (empty: only the files in memory). Fails when the folder is
    // missing, no port can be bound, or the server runs already.
    engine::Status Start(const std::filesystem::path& folder);
    // Stops listening and waits for the thread; a server that does not run is left as it is.
    void Stop();

    bool Running() const;
    int Port() const;             // 0 unless running
    std::string BaseUrl() const;  // "http://127.0.0.1:PORT/"

    // Serves `bytes` under `name` ("manifest.bin" at BaseUrl() + "manifest.bin"), before or
    // after Start; a second call with the same name replaces the bytes.
    void AddFile(const std::string& name, std::vector<std::uint8_t> bytes);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace vireo
