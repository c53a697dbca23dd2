#pragma once
// A world with its web request service and a loopback content server serving a fresh
// folder, for transfer tests on real sockets.
//
//   TEST_F(NetTest, Downloads) {
//       Serve("a.txt", "hello");
//       auto r = net.Get(server.Url("/a.txt"));
//       ASSERT_TRUE(RunUntilDone(*r));
//   }
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/World.h"
#include "engine/net/WebRequests.h"
#include "tests/support/TempDir.h"
#include "tests/support/server/ContentServer.h"

namespace vireo::test {

class NetTest : public ::testing::Test {
protected:
    NetTest();

    // Runs frames, each followed by a short wait for network activity, until `done` holds or
    // `seconds` of real time have passed; true when it held.
    bool RunUntil(const std::function<bool()>& done, double seconds = 3.0) {
        return RunUntil(world, net, done, seconds);
    }
    static bool RunUntil(engine::World& w, engine::WebRequests& n,
                         const std::function<bool()>& done, double seconds = 3.0);
    template <class R>
    bool RunUntilDone(const R& request, double seconds = 3.0) {
        return RunUntil([&] { return request.IsDone(); }, seconds);
    }
    // Writes a file into the served folder.
    void Serve(const std::string& name, const std::string& bytes);
    // `bytes` bytes of a repeating pattern.
    static std::string Pattern(std::size_t bytes);
    // Names of the entries of a folder, sorted.
    static std::vector<std::string> Listing(const std::filesystem::path& folder);
    static std::string ReadFile(const std::filesystem::path& file);

    TempDir dir;
    std::filesystem::path www;  // served at "/"
    std::filesystem::path out;  // downloads go here
    ContentServer server;
    engine::World world;
    engine::WebRequests& net;
};

// Seconds on a steady clock.
double Now();

}  // namespace vireo::test
