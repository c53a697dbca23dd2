// The demo content server over real loopback HTTP: files of its folder and files in memory,
// names that would leave the folder, and starting and stopping.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

#include "tests/support/TempDir.h"
#include "tools/vireo/DemoServer.h"

namespace vireo {
namespace {

// Creates the missing parent folders first, since opening a stream does not. The temporary stream
// closes at the end of its statement, so the file is complete on return.
void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

struct DemoServerTest : ::testing::Test {
    // Members are built in this order and destroyed in reverse: served is derived from dir, and
    // the server goes before its folder is removed.
    test::TempDir dir;
    std::filesystem::path served = dir.Path() / "served";
    DemoServer server;

    DemoServerTest() {
        WriteFile(served / "catalogue.json", "{\"categories\":[]}");
        // The length is given because the bytes include a zero; without it the string would end
        // after "PK".
        WriteFile(served / "covers" / "Lamp_Copertina.bundle", std::string("PK\0\x03\xff", 5));
        // This file really exists one level above the served folder, so a 404 for it below is not
        // just due to a missing file.
        WriteFile(dir.Path() / "secret.txt", "outside the served folder");
        const engine::Status started = server.Start(served);
        EXPECT_TRUE(started) << started.error();
    }

    // Reads the port on each call, so it also works after the server has been restarted.
    httplib::Result Get(const std::string& path) {
        httplib::Client client("127.0.0.1", server.Port());
        client.set_url_encode(false);  // send the path exactly as written
        return client.Get(path.c_str());
    }
};

TEST_F(DemoServerTest, ServesFilesOfItsFolderAndFilesInMemory) {
    EXPECT_EQ(server.BaseUrl(), "http://127.0.0.1:" + std::to_string(server.Port()) + "/");
    EXPECT_GT(server.Port(), 0);

    auto cover = Get("/covers/Lamp_Copertina.bundle");
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->status, 200);
    EXPECT_EQ(cover->body, std::string("PK\0\x03\xff", 5));

    // Added while the server is running, and served without a restart.
    server.AddFile("manifest.bin", {0, 1, 0, 0, 0xff});
    auto manifest = Get("/manifest.bin");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->status, 200);
    EXPECT_EQ(manifest->body, std::string("\0\1\0\0\xff", 5));

    // A file in memory wins over the folder's file of that name; a second one replaces it.
    server.AddFile("catalogue.json", {'A'});
    server.AddFile("catalogue.json", {'B'});
    auto replaced = Get("/catalogue.json");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->body, "B");

    // Folders and the root are not listed. Asserting r first tells a 404 answer from a failed
    // connection.
    for (const char* missing : {"/nothing.bin", "/covers", "/", "/covers/"}) {
        auto r = Get(missing);
        ASSERT_TRUE(r) << missing;
        EXPECT_EQ(r->status, 404) << missing;
    }
}

TEST_F(DemoServerTest, NamesThatLeaveTheFolderAreNotFound) {
    std::error_code ec;
    // The link's own name stays inside the folder; only its target lies outside. Without the link
    // its 404 would prove nothing, hence the assertion on ec.
    std::filesystem::create_symlink(dir.Path() / "secret.txt", served / "link.txt", ec);
    ASSERT_FALSE(ec) << ec.message();
    // %2e and %2f are an escaped dot and slash, which arrive as written because Get turns encoding
    // off. With "//etc/passwd", dropping one slash leaves an absolute path, which would replace
    // the folder when joined to it.
    for (const char* path : {"/../secret.txt", "/covers/../../secret.txt", "/%2e%2e/secret.txt",
                             "/covers/..%2f..%2fsecret.txt", "/link.txt", "//etc/passwd",
                             "/covers/./../../secret.txt"}) {
        auto r = Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
        EXPECT_EQ(r->body.find("outside"), std::string::npos) << path;
    }
}

TEST_F(DemoServerTest, StartsOnceAndStops) {
    const engine::Status again = server.Start(served);
    EXPECT_FALSE(again);
    EXPECT_NE(again.error().find("runs already"), std::string::npos) << again.error();

    DemoServer other;
    const engine::Status missing = other.Start(dir.Path() / "missing");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error().find("missing"), std::string::npos) << missing.error();
    EXPECT_FALSE(other.Running());

    // Two servers get ports of their own.
    DemoServer second;
    const engine::Status secondStarted = second.Start(served);
    ASSERT_TRUE(secondStarted) << secondStarted.error();
    EXPECT_NE(second.Port(), server.Port());

    // Kept before stopping, because Port() is 0 afterwards.
    const int port = server.Port();
    server.Stop();
    EXPECT_FALSE(server.Running());
    EXPECT_EQ(server.Port(), 0);
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(1);
    EXPECT_FALSE(client.Get("/catalogue.json"));
    server.Stop();  // stopping again does nothing

    // The port may differ from the earlier one, so the request goes through Get and not through
    // client.
    const engine::Status restarted = server.Start(served);  // and it starts again
    ASSERT_TRUE(restarted) << restarted.error();
    auto r = Get("/catalogue.json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

}  // namespace
}  // namespace vireo
