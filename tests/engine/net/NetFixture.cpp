/*
 * Sets up the folders, server and world for the network tests and drives requests to their end.
 * Completions are delivered only while frames run, so waiting means alternating frames with short
 * pauses. The remaining helpers write, generate, list and read files.
 */
#include "tests/engine/net/NetFixture.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace vireo::test {

namespace {

// Returns the path it creates, so a member can be initialised with a folder that already exists.
std::filesystem::path MakeFolder(const std::filesystem::path& p) {
    std::filesystem::create_directories(p);
    return p;
}

}  // namespace

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Members are initialised in the header's order, and each uses ones declared before it; reordering
// them there would break this.
NetTest::NetTest()
    : www(MakeFolder(dir.Path() / "www")),
      out(MakeFolder(dir.Path() / "out")),
      server({.root = www}),
      net(engine::WebRequests::Of(world)) {}

bool NetTest::RunUntil(engine::World& w, engine::WebRequests& n, const std::function<bool()>& done,
                       double seconds) {
    const double end = Now() + seconds;
    // The condition is tested first, so one that already holds runs no frame.
    while (!done()) {
        if (Now() > end) return false;
        w.RunFrame(1.0 / 60.0);
        // The extra millisecond keeps the loop from spinning if the wait returns false at once.
        if (!n.WaitForActivity(0.005)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void NetTest::Serve(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories((www / name).parent_path());
    std::ofstream(www / name, std::ios::binary) << bytes;
}

std::string NetTest::Pattern(std::size_t bytes) {
    std::string s(bytes, '\0');
    // The i / 256 term makes neighbouring 256-byte blocks differ: byte 0 is 0 but byte 256 is 1,
    // so a repeated or misplaced block shows up.
    for (std::size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 255);
    return s;
}

std::vector<std::string> NetTest::Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    // Directory iteration has no set order, so sorting makes results comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string NetTest::ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vireo::test
