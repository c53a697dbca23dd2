// The download manager against the loopback content server: sharing by address, owner
// counting, cache hits without transfers, the error rule, the back-off and the manifest
// routine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/BundleWriter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/DataFolder.h"
#include "src/cache/CustomCache.h"
#include "src/catalogue/ResourceDownloadInfo.h"
#include "src/download/AppManifestHandler.h"
#include "src/download/ObjectDownloader.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/server/ContentServer.h"

namespace vireo {
namespace {

using Status = ObjectDownload::DownloadStatus;

// Exercises ObjectDownloader, and the AppManifestHandler routine built on it, by running world
// frames against a local server whose rules cut, reset, slow, shift or refuse its answers. A test
// asks for an address on behalf of an owner, steps frames until the download leaves its
// Downloading state, and then checks the state, the stored file and the server's request count.
// That count is what tells a cache hit from a transfer. TryDispose with the same address and owner
// gives a claim back, and the download lives until its last owner has done so.
struct Downloads : ::testing::Test {
    test::TempDir data;
    std::unique_ptr<test::ContentServer> server = std::make_unique<test::ContentServer>();
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    ObjectDownloader* downloader = nullptr;
    // Stand-alone owner identities: the tests pass only their addresses, and the values play no
    // part.
    int ownerA = 0, ownerB = 0, ownerC = 0;

    // The data folder comes first, so that the cache folder and whatever the downloader stores
    // stay inside this test's directory.
    Downloads() {
        engine::DataFolder::Set(data.Path());
        CustomCache::CreateCacheFolder();
        downloader = world->CreateObject("Downloads")->AddComponent<ObjectDownloader>();
    }
    ~Downloads() override {
        world.reset();  // clients before the server
        server.reset();
    }

    template <class F>
    bool RunUntil(F done, double seconds = 5.0) {
        return test::RunUntil(*world, done, seconds);
    }
};

TEST_F(Downloads, OwnersShareOneTransferAndTheLastReleaseDisposes) {
    server->SetContent("/cover.png", "picture");
    const std::string url = server->Url("/cover.png");
    // No frame runs between the two requests, so the second finds the first still in flight. The
    // size 7 is the length of "picture".
    FileDownload* a = downloader->DownloadFile(url, "v1", "CategoryItemCovers", 7, &ownerA).Get();
    FileDownload* b = downloader->DownloadFile(url, "v1", "CategoryItemCovers", 7, &ownerB).Get();
    EXPECT_EQ(a, b);
    ASSERT_TRUE(RunUntil([&] { return a->DownloadState() != Status::Downloading; }));
    EXPECT_EQ(a->DownloadState(), Status::Finished) << a->Error();
    EXPECT_EQ(server->RequestCount("/cover.png"), 1);
    std::ifstream in(a->DownloadedFilePath);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "picture");
    EXPECT_EQ(a->DownloadedBytes(), 0);  // the request is released once the file is stored

    // One of two owners leaves, and the download must stay registered for the other.
    downloader->TryDispose(url, &ownerA, false);
    ObjectDownload* found = nullptr;
    EXPECT_TRUE(downloader->GetDownloaded(url, found));
    downloader->TryDispose(url, &ownerA, false);  // not an owner any more: no effect
    EXPECT_TRUE(downloader->GetDownloaded(url, found));
    // The last owner leaves, which removes the download; a and b must not be used after this.
    downloader->TryDispose(url, &ownerB, false);
    EXPECT_FALSE(downloader->GetDownloaded(url, found));

    // Asked again with the stored token: served from the cache at once, no transfer.
    FileDownload* again =
        downloader->DownloadFile(url, "v1", "CategoryItemCovers", 7, &ownerC).Get();
    // Checked without running a frame: a cache hit is already finished when DownloadFile returns.
    EXPECT_EQ(again->DownloadState(), Status::Finished);
    EXPECT_EQ(server->RequestCount("/cover.png"), 1);
    // Released before the next request, because asking for an address that is still held would
    // give back the existing download and start nothing.
    downloader->TryDispose(url, &ownerC, false);
    // Without a token it always transfers.
    FileDownload* fresh = downloader->DownloadFile(url, "", "CategoryItemCovers", 7, &ownerC).Get();
    ASSERT_TRUE(RunUntil([&] { return fresh->DownloadState() == Status::Finished; }));
    EXPECT_EQ(server->RequestCount("/cover.png"), 2);
}

TEST_F(Downloads, TransferErrorsFollowTheRecoverableRule) {
    test::ClosedPort closed;
    server->SetContent("/file.bin", std::string(4096, 'x'));
    // The bodies are 4096 bytes long, so a cut at 100 and a reset at 10 both end the transfer
    // before the whole file has arrived.
    server->SetRule("/cut.bin", {.truncateAfter = 100});
    server->SetContent("/cut.bin", std::string(4096, 'x'));
    server->SetRule("/reset.bin", {.resetAfter = 10});
    server->SetContent("/reset.bin", std::string(4096, 'x'));
    struct Case {
        std::string url;
        Status state;
        // Empty means that the exact text is not compared; the loop still requires some error
        // text.
        const char* error;
    };
    // Only the failed name lookup is recoverable. A refused connection, an HTTP error and a broken
    // body are all final. The .invalid domain is reserved and never resolves, so the last case
    // needs no network.
    const std::vector<Case> cases = {
        {server->Url("/missing.bin"), Status::UnrecoverableError, "HTTP/1.1 404 Not Found"},
        {server->Url("/cut.bin"), Status::UnrecoverableError, ""},
        {server->Url("/reset.bin"), Status::UnrecoverableError, ""},
        {closed.Url("/file.bin"), Status::UnrecoverableError, "Cannot connect to destination host"},
        {"http://content.invalid/file.bin", Status::RecoverableError,
         "Cannot resolve destination host"},
    };
    for (const Case& c : cases) {
        // The empty token rules out a cache hit, so every case really attempts its transfer.
        FileDownload* d = downloader->DownloadFile(c.url, "", "ARObjects", -1, &ownerA).Get();
        ASSERT_TRUE(RunUntil([&] { return d->DownloadState() != Status::Downloading; })) << c.url;
        EXPECT_EQ(d->DownloadState(), c.state) << c.url << ": " << d->Error();
        if (*c.error) {
            EXPECT_EQ(d->Error(), c.error);
        }
        EXPECT_FALSE(d->Error().empty());
        // A failed download leaves neither a file path nor a cache entry, so a partial body can
        // never be served later.
        EXPECT_TRUE(d->DownloadedFilePath.empty());
        EXPECT_FALSE(CustomCache::IsCached(c.url)) << c.url;
        downloader->TryDispose(c.url, &ownerA, false);
    }
    // The rule looks at the error text: the marker may stand inside a longer message, but the
    // match is case-sensitive, so the lower-case form of a recoverable message is refused.
    EXPECT_TRUE(ObjectDownload::IsRecoverable("Error: NameResolutionFailure"));
    EXPECT_FALSE(ObjectDownload::IsRecoverable("cannot resolve destination host"));
}

TEST_F(Downloads, ResendsFollowTheBackOff) {
    // A manual clock: frames of a quarter second, whatever the wall clock does.
    const std::string url = "http://content.invalid/manifest.bin";
    FileDownload* d =
        downloader->DownloadFile(url, "", "", "manifest.bin", -1, &ownerA, false).Get();
    std::vector<double> sent;
    // 160 frames of 0.25 seconds make 40 seconds of world time, enough for the last expected
    // resend at 34.
    for (int frame = 0; frame < 40 * 4; ++frame) {
        world->RunFrame(0.25);
        // SendRequest is tried on every frame spent in the recoverable state and returns true only
        // when the wait is over, so the list holds the resends that really went out. While a
        // request is running, the state test keeps it from being called.
        if (d->DownloadState() == Status::RecoverableError && d->SendRequest()) {
            sent.push_back(world->GetTime().RealtimeSinceStartup());
        }
    }
    // The waits between sends are 2, 4, 8, 10 and 10 seconds: doubled each time and capped at 10.
    // Added up they give 2, 6, 14, 24 and 34.
    const std::vector<double> expected = {2, 6, 14, 24, 34};
    ASSERT_GE(sent.size(), expected.size());
    // The tolerance is one frame of 0.25 seconds plus a little for rounding, since a resend can
    // only happen on a frame.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(sent[i], expected[i], 0.26) << i;
}

TEST_F(Downloads, ByteShiftedFilesAreDecoded) {
    server->SetContent("/targets.dat", "target database");
    server->SetRule("/targets.dat", {.byteShift = FileDownload::ShenaniganOffset()});
    const std::string url = server->Url("/targets.dat");
    // The last argument asks for decoding; the back-off test passes false there. Shifting bytes
    // keeps the length, so the size is still the 15 of "target database".
    FileDownload* d =
        downloader->DownloadFile(url, "t1", "TargetDatabase", "targets.dat", 15, &ownerA, true)
            .Get();
    ASSERT_TRUE(RunUntil([&] { return d->DownloadState() == Status::Finished; })) << d->Error();
    std::ifstream in(d->DownloadedFilePath, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "target database");
}

TEST_F(Downloads, CustomCacheBundlesLoadAndAreServedFromTheCacheNextTime) {
    test::TempDir src;
    engine::BundleWriter writer("menu");
    writer.Add("hello", engine::AssetType::Text, "hello.txt", {'h', 'i'});
    ASSERT_EQ(writer.Write(src.Path() / "menu.bundle").error(), "");
    std::ifstream in(src.Path() / "menu.bundle", std::ios::binary);
    // The bundle is built on disk, and the server then gets its bytes, so the client receives a
    // real bundle it can load.
    server->SetContent("/menu.bundle", std::string(std::istreambuf_iterator<char>(in), {}));

    AssetBundleResourceDownloadInfo info;
    info.Url = server->Url("/menu.bundle");
    info.Hash = "0123456789abcdef0123456789abcdef";
    info.AssetBundleName = "ItemMenu";
    AssetBundleDownload* d =
        downloader->DownloadAssetBundle(info, &ownerA, "CategoryItemARHandlers", true).Get();
    ASSERT_TRUE(RunUntil([&] { return d->DownloadState() != Status::Downloading; }));
    ASSERT_EQ(d->DownloadState(), Status::Finished) << d->Error();
    ASSERT_NE(d->Bundle(), nullptr);
    EXPECT_NE(d->Bundle()->FindInfo("hello"), nullptr);
    // Drops the only owner, so the next request has to create a new download and cannot simply
    // share this one.
    downloader->TryDispose(info.Url, &ownerA, true);

    AssetBundleDownload* again =
        downloader->DownloadAssetBundle(info, &ownerB, "CategoryItemARHandlers", true).Get();
    // No frame has run since the request: with an unchanged Hash, both the Finished state and the
    // loaded bundle are there when the call returns.
    EXPECT_EQ(again->DownloadState(), Status::Finished);
    EXPECT_NE(again->Bundle(), nullptr);
    EXPECT_EQ(server->RequestCount("/menu.bundle"), 1);
    // The other kind of download under the same address is refused (the owner still counts).
    EXPECT_TRUE(downloader->DownloadFile(info.Url, "", "", -1, &ownerC).IsEmpty());
}

TEST_F(Downloads, TheManifestRoutineRetriesEveryTwoSecondsUntilTheServerAnswers) {
    engine::LogCapture log;
    server->SetRule("/manifest.bin", {.status = 503});
    auto* handler = world->CreateObject("Manifest")->AddComponent<AppManifestHandler>();
    handler->appManifest.manifestUrl = server->Url("/manifest.bin");
    handler->DownloadManifest();
    // The second message can only come from a second attempt, so this proves a retry and not just
    // a first failure. Eight seconds leave ample room for the two-second pause between them.
    ASSERT_TRUE(RunUntil([&] { return log.Count("retrying in 2 seconds") >= 2; }, 8.0));
    EXPECT_FALSE(handler->IsDone);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Could not download manifest file - HTTP/1.1 503 Service Unavailable "
                             "retrying in 2 seconds"));
    // The 503 rule has to go as well; new content alone would not change the server's answer.
    server->ClearRules();
    server->SetContent("/manifest.bin", "bytes");
    ASSERT_TRUE(RunUntil([&] { return handler->IsDone; }, 6.0));
    ASSERT_NE(handler->ManifestData, nullptr);
    // Compares the files themselves, so a different spelling of the same path still matches. The
    // manifest is stored directly in the cache root, not in a subfolder.
    EXPECT_TRUE(std::filesystem::equivalent(
        handler->ManifestData->Path,
        std::filesystem::path(CustomCache::FullPath()) / "manifest.bin"));
    EXPECT_TRUE(std::filesystem::exists(handler->ManifestData->Path));
    // Two failed attempts and the successful one make 3; more are allowed because another retry
    // may have fallen before the rules were cleared.
    EXPECT_GE(server->RequestCount("/manifest.bin"), 3);
    ObjectDownload* left = nullptr;
    EXPECT_FALSE(downloader->GetDownloaded(handler->appManifest.manifestUrl, left));  // released
}

// The download manager goes (its object destroyed) while the manifest transfers: the routine
// logs it once and stops, without touching the freed download or retrying.
TEST_F(Downloads, TheManifestRoutineStopsWhenTheDownloadManagerGoes) {
    engine::LogCapture log;
    server->SetContent("/manifest.bin", std::string(4096, 'm'));
    // 4096 bytes at 512 a second take about 8 seconds, so the transfer is still running when the
    // manager is destroyed.
    server->SetRule("/manifest.bin", {.bytesPerSecond = 512});
    auto* handler = world->CreateObject("Manifest")->AddComponent<AppManifestHandler>();
    handler->appManifest.manifestUrl = server->Url("/manifest.bin");
    handler->DownloadManifest();
    // Waits until the server has seen the request, so that the manager goes during the transfer
    // and not before it.
    ASSERT_TRUE(RunUntil([&] { return server->RequestCount("/manifest.bin") == 1; }));
    world->Destroy(&downloader->GetGameObject());
    // Cleared because the component goes with its object and the fixture's pointer would dangle.
    downloader = nullptr;
    ASSERT_TRUE(RunUntil([&] { return log.Count("the download manager is gone") > 0; }));
    // 180 frames of a twentieth of a second are 9 seconds of world time, several times the
    // two-second pause, so a retry still pending would show up in the counts below.
    for (int i = 0; i < 3 * 60; ++i) world->RunFrame(1 / 20.0);  // past the retry time
    EXPECT_EQ(log.Count("Could not download manifest file - the download manager is gone"), 1);
    EXPECT_EQ(log.Count("retrying in 2 seconds"), 0);
    EXPECT_FALSE(handler->IsDone);
    EXPECT_EQ(server->RequestCount("/manifest.bin"), 1);
}

}  // namespace
}  // namespace vireo
