// Cover downloads against the loopback content server: fetched while the row is visible,
// released when it scrolls away, shared between rows of one item, and the error paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Bundle.h"
#include "engine/content/BundleWriter.h"
#include "engine/content/Texture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/DataFolder.h"
#include "src/cache/CustomCache.h"
#include "src/catalogue/ArCategoryItem.h"
#include "src/download/CoverDownloadHandler.h"
#include "src/download/ObjectDownloader.h"
#include "tests/support/CoverBundle.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/server/ContentServer.h"

namespace vireo {
namespace {

// The handler keeps a pointer to the row, so tests declare the row first and it outlives the
// handler. Changing `visible` does nothing by itself: the handler notices at its next
// ProcessState.
struct Row : IUIVisibility {
    bool visible = true;
    bool IsVisible() const override { return visible; }
    std::string VisibilityItemName() const override { return "Lamp"; }
};

// Each test starts with an empty cache, a running server that offers one good cover, and a world
// with a download manager. The handlers are made by the tests themselves and go before the fixture
// does.
struct Covers : ::testing::Test {
    test::TempDir data;
    std::unique_ptr<test::ContentServer> server = std::make_unique<test::ContentServer>();
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    // The component belongs to its object in the world, so this pointer is valid only as long as
    // that object lives.
    ObjectDownloader* downloader = nullptr;
    ArCategoryItem item;
    std::string url;

    Covers() {
        // The data folder must be set before the cache folder is created, or the cache would not
        // land in this test's temporary folder.
        engine::DataFolder::Set(data.Path());
        CustomCache::CreateCacheFolder();
        downloader = world->CreateObject("Downloads")->AddComponent<ObjectDownloader>();
        item.name = "Lamp";
        url = server->Url("/lamp_cover.bundle");
        server->SetContent("/lamp_cover.bundle", test::CoverBundleBytes("lamp_cover", true));
        // The hash serves as a version token and is not compared with the body, so any value will
        // do. The length of 1000 is not the bundle's real size, which one test relies on to
        // provoke a warning.
        item.resourceHandler.AddResource("Lamp_Copertina", url, "00112233445566778899aabbccddeeff",
                                         1000);
    }
    ~Covers() override {
        world.reset();  // clients before the server
        server.reset();
    }

    // Tells whether the manager still has a download for this address. Tests use it to see when
    // the last hold on the cover is gone.
    bool Registered() const {
        ObjectDownload* found = nullptr;
        return downloader->GetDownloaded(url, found);
    }

    // Runs real-time frames, advancing the handlers, until the condition holds.
    template <class F>
    bool RunUntil(std::vector<CoverDownloadHandler*> handlers, F done, double seconds = 5.0) {
        // The handlers are not components, so running the world does not advance them and each
        // must be stepped by hand. The result is false when the time runs out first, which is why
        // callers assert it.
        return test::RunUntil(*world, done, seconds, [&] {
            for (CoverDownloadHandler* h : handlers) h->ProcessState();
        });
    }
    // Game time moves on by 1/60 second per frame without any real waiting, so this suits checks
    // that nothing further happens. For a transfer to finish, use RunUntil. Each handler is
    // stepped after the frame and so sees its results.
    void Frames(std::vector<CoverDownloadHandler*> handlers, int n) {
        for (int i = 0; i < n; ++i) {
            world->RunFrame(1 / 60.0);
            for (CoverDownloadHandler* h : handlers) h->ProcessState();
        }
    }
};

TEST_F(Covers, FetchedWhileVisibleAndReleasedWhenTheRowScrollsAway) {
    Row row;
    row.visible = false;
    CoverDownloadHandler cover(item, &row);
    Frames({&cover}, 5);
    EXPECT_EQ(cover.currentState, &cover.hiddenState);
    EXPECT_EQ(server->TotalRequestCount(), 0);

    row.visible = true;
    ASSERT_TRUE(RunUntil({&cover}, [&] { return cover.IsShowingCover(); }));
    EXPECT_EQ(cover.CoverTexture->Width(), 1);
    EXPECT_EQ(cover.CoverTexture->Pixels()[0], 200);
    EXPECT_EQ(server->RequestCount("/lamp_cover.bundle"), 1);
    ASSERT_NE(cover.dlObj.Get(), nullptr);
    // The handler lets go of its download once the row is hidden, so the bundle is held here to
    // ask about it afterwards. Holding the pointer does not keep the bundle loaded.
    std::shared_ptr<engine::Bundle> bundle = cover.dlObj.Get()->Bundle();

    row.visible = false;
    // One step is enough to release everything, with no world frame in between.
    cover.ProcessState();
    EXPECT_EQ(cover.currentState, &cover.hiddenState);
    EXPECT_TRUE(cover.idleState.wasVisible);
    EXPECT_EQ(cover.CoverTexture, nullptr);
    EXPECT_FALSE(cover.IsShowingCover());
    EXPECT_FALSE(Registered());
    EXPECT_TRUE(bundle->IsUnloaded());

    // Back into view: served from the content cache, no new transfer.
    row.visible = true;
    ASSERT_TRUE(RunUntil({&cover}, [&] { return cover.IsShowingCover(); }));
    EXPECT_EQ(server->RequestCount("/lamp_cover.bundle"), 1);
}

TEST_F(Covers, WithoutAVisibilityElementTheCoverLoadsAtOnceAndIsKept) {
    // The handler is on the heap so that it can be destroyed in the middle of the test, while the
    // world and the manager live on.
    auto cover = std::make_unique<CoverDownloadHandler>(item, nullptr);
    cover->ProcessState();
    EXPECT_EQ(cover->currentState, &cover->downloadingState);  // asked in the first step
    ASSERT_TRUE(RunUntil({cover.get()}, [&] { return cover->IsShowingCover(); }));
    Frames({cover.get()}, 30);
    EXPECT_TRUE(cover->IsShowingCover());
    EXPECT_TRUE(Registered());
    cover.reset();  // destroying the handler releases its hold
    EXPECT_FALSE(Registered());

    // Released while the transfer runs: the machine starts over on its next step.
    server->SetRule("/lamp_cover.bundle", {.delaySeconds = 0.2});
    CoverDownloadHandler early(item, nullptr);
    early.ProcessState();
    ASSERT_EQ(early.currentState, &early.downloadingState);
    // Dispose does not end the handler's use: it drops the download and returns to the hidden
    // state, from which the next ProcessState begins again.
    early.Dispose();
    EXPECT_EQ(early.currentState, &early.hiddenState);
    EXPECT_TRUE(early.dlObj.IsEmpty());
    EXPECT_FALSE(Registered());
    ASSERT_TRUE(RunUntil({&early}, [&] { return early.IsShowingCover(); }));
}

TEST_F(Covers, RowsOfOneItemShareTheDownloadAndTheTexture) {
    Row rowA, rowB;
    CoverDownloadHandler a(item, &rowA), b(item, &rowB);
    ASSERT_TRUE(RunUntil({&a, &b}, [&] { return a.IsShowingCover() && b.IsShowingCover(); }));
    // Both rows ask for the same address, and the second joins the download of the first instead
    // of starting its own.
    EXPECT_EQ(server->RequestCount("/lamp_cover.bundle"), 1);
    EXPECT_EQ(a.dlObj, b.dlObj);
    EXPECT_EQ(a.CoverTexture, b.CoverTexture);

    // Row A gives up only its own hold. As B still has one, the download stays registered and the
    // bundle loaded, so the texture B shows remains valid.
    rowA.visible = false;
    Frames({&a, &b}, 2);
    EXPECT_EQ(a.currentState, &a.hiddenState);
    EXPECT_TRUE(b.IsShowingCover());
    ASSERT_TRUE(Registered());
    EXPECT_FALSE(b.dlObj.Get()->Bundle()->IsUnloaded());

    // This was the last hold, so now the download itself goes.
    b.Dispose();
    EXPECT_FALSE(Registered());
    EXPECT_EQ(b.currentState, &b.hiddenState);
}

TEST_F(Covers, AnUnrecoverableErrorLeavesTheRowEmptyUntilItComesBack) {
    engine::LogCapture log;
    server->SetRule("/lamp_cover.bundle", {.status = 404});
    Row row;
    CoverDownloadHandler cover(item, &row);
    // Idle is reached both with a cover and after a final error, so the state alone does not tell
    // them apart. The missing texture does.
    ASSERT_TRUE(RunUntil({&cover}, [&] { return cover.currentState == &cover.idleState; }));
    EXPECT_EQ(cover.CoverTexture, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "unrecoverable error found: HTTP/1.1 404 Not Found - - for ar "
                             "cover: Lamp"));
    EXPECT_FALSE(Registered());
    // The row is still visible during these frames, yet the request count stays at 1: a final
    // error is not retried by stepping alone.
    Frames({&cover}, 10);
    EXPECT_EQ(cover.currentState, &cover.idleState);
    EXPECT_EQ(server->RequestCount("/lamp_cover.bundle"), 1);

    server->ClearRules();
    row.visible = false;
    // This step is needed for the handler to notice the row as hidden. Setting `visible` to false
    // and back to true without a step between would leave it idle with no cover.
    cover.ProcessState();
    row.visible = true;
    ASSERT_TRUE(RunUntil({&cover}, [&] { return cover.IsShowingCover(); }));
    EXPECT_EQ(server->RequestCount("/lamp_cover.bundle"), 2);
}

TEST_F(Covers, NameResolutionFailuresRetryWhileVisibleAndStopWhenHidden) {
    engine::LogCapture log;
    ArCategoryItem offline;
    offline.name = "Lamp";
    // The .invalid top-level domain is reserved and never resolves, so the failure does not depend
    // on the network the test runs in.
    offline.resourceHandler.AddResource("Lamp_Copertina", "http://content.invalid/cover.bundle",
                                        "00112233445566778899aabbccddeeff", 1000);
    Row row;
    CoverDownloadHandler cover(offline, &row);
    const std::string warning =
        "recoverable error found: Cannot resolve destination host - - retry download for "
        "cover : Lamp";
    // A second warning proves that a retry took place. The limit is 15 seconds instead of the
    // usual 5 because two attempts have to fail in turn.
    ASSERT_TRUE(RunUntil(
        {&cover}, [&] { return log.Count(warning) >= 2; }, 15.0));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, warning));
    EXPECT_EQ(cover.currentState, &cover.downloadingState);

    row.visible = false;
    ASSERT_TRUE(RunUntil(
        {&cover}, [&] { return cover.currentState == &cover.hiddenState; }, 15.0));
    // The count is taken only once the hidden state is reached, since an attempt under way when
    // the row was hidden may still log its failure.
    const int logged = log.Count(warning);
    // These 720 frames of 1/60 second are 12 seconds of game time, in which a retry left pending
    // would show up as a further warning.
    Frames({&cover}, 60 * 12);
    EXPECT_EQ(log.Count(warning), logged);
    EXPECT_EQ(cover.currentState, &cover.hiddenState);
}

TEST_F(Covers, ACoverMissingFromTheRegistryIsNeverFetched) {
    engine::LogCapture log;
    ArCategoryItem bare;
    bare.name = "Bare";
    Row row;
    // The constructor looks the cover up under the item's name plus "_Copertina", so the error is
    // logged here, before any step. Later steps find no cover to ask for, and the visible row
    // stays in the hidden state.
    CoverDownloadHandler none(bare, &row);
    EXPECT_EQ(log.Count("Resource - Bare_Copertina - could not be found in CategoryItem "
                        "resources database"),
              1);
    Frames({&none}, 5);
    EXPECT_EQ(none.currentState, &none.hiddenState);
    none.Dispose();  // nothing to release
    EXPECT_EQ(server->TotalRequestCount(), 0);
}

// The bytes of `bundle` with one byte of its picture changed.
std::string WithAlteredPicture(std::string bundle) {
    // The search works because the picture's PNG header stands uncompressed in the bundle.
    const std::size_t at = bundle.find("IHDR");
    EXPECT_NE(at, std::string::npos);
    // The four bytes after "IHDR" are the picture's width, highest byte first, and this changes
    // the third. A width of 1, 00 00 00 01, becomes 00 00 40 01, or 16385. The length stays the
    // same, so the archive still opens and only the entry's checksum gives the change away.
    bundle[at + 6] = static_cast<char>(bundle[at + 6] ^ 0x40);
    return bundle;
}

// A folder that was never created counts as empty. If it exists but cannot be read, is_empty gives
// false, so the check fails instead of passing unnoticed.
bool IncomingIsEmpty() {
    const auto folder = std::filesystem::path(CustomCache::FullPath()) / ".incoming";
    std::error_code ec;
    return !std::filesystem::exists(folder) || std::filesystem::is_empty(folder, ec);
}

TEST_F(Covers, ABodyThatIsNoBundleIsNotKeptAndTheNextRequestFetchesItAgain) {
    const std::string good = test::CoverBundleBytes("lamp_cover", true);
    struct Case {
        const char* what;
        std::string body;
        const char* reason;
    };
    // A zip archive has its directory at the end, so the first half of one is as little an archive
    // as the HTML page. The altered picture gets past that stage and fails only when its entry is
    // read.
    const std::vector<Case> cases = {
        {"an error page answered with 200", "<html>gateway error</html>", "as a zip archive"},
        {"a picture with one byte changed", WithAlteredPicture(good), "CRC error"},
        {"the first half of the bundle", good.substr(0, good.size() / 2), "as a zip archive"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        // A path of its own gives each case a request count starting at 0 and a cache entry that
        // no other case has touched.
        const std::string path = "/cover" + std::to_string(i) + ".bundle";
        ArCategoryItem lamp;
        lamp.name = "Lamp";
        const std::string coverUrl = server->Url(path);
        lamp.resourceHandler.AddResource("Lamp_Copertina", coverUrl,
                                         "00112233445566778899aabbccddeeff", 1000);
        server->SetContent(path, c.body);
        Row row;
        CoverDownloadHandler cover(lamp, &row);
        ASSERT_TRUE(RunUntil({&cover}, [&] { return cover.currentState == &cover.idleState; }));
        EXPECT_EQ(cover.CoverTexture, nullptr);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cannot load bundle: "));
        // The transfer itself succeeded, but the body must not reach the cache, or the next
        // request would be served the same bad bytes without asking the server.
        EXPECT_FALSE(CustomCache::IsCached(coverUrl));
        EXPECT_TRUE(IncomingIsEmpty());

        // Mended: the next request (the row back in view) transfers again and shows it.
        server->SetContent(path, good);
        row.visible = false;
        cover.ProcessState();
        row.visible = true;
        ASSERT_TRUE(RunUntil({&cover}, [&] { return cover.IsShowingCover(); }));
        // One transfer brought the bad body and one the good, and only the good one is cached.
        EXPECT_EQ(server->RequestCount(path), 2);
        EXPECT_TRUE(CustomCache::IsCached(coverUrl));
    }
}

TEST_F(Covers, AWrongBodyForANewVersionLeavesTheOldCoverCurrent) {
    const std::string oldToken = "00112233445566778899aabbccddeeff";
    {
        // The inner block destroys this handler and so releases its download. Were it still alive,
        // the second handler would join that download at the same address and never ask for the
        // new version.
        CoverDownloadHandler cover(item, nullptr);
        ASSERT_TRUE(RunUntil({&cover}, [&] { return cover.IsShowingCover(); }));
    }
    ArCategoryItem updated;
    updated.name = "Lamp";
    // The address is the same and only the token differs. That makes the cached copy out of date,
    // so the server is asked a second time.
    updated.resourceHandler.AddResource("Lamp_Copertina", url, "ffeeddccbbaa99887766554433221100",
                                        1000);
    server->SetContent("/lamp_cover.bundle", "<html>maintenance</html>");
    CoverDownloadHandler cover(updated, nullptr);
    ASSERT_TRUE(RunUntil({&cover}, [&] { return cover.currentState == &cover.idleState; }));
    EXPECT_EQ(cover.CoverTexture, nullptr);
    EXPECT_EQ(server->RequestCount("/lamp_cover.bundle"), 2);
    // The rejected body replaced neither the token nor the bundle. With the old token kept, the
    // copy still counts as the old version and not as the new one.
    EXPECT_EQ(CustomCache::GetResourceHash(url, CustomCache::kCoversFolder), oldToken);
    EXPECT_NE(CustomCache::GetCachedBundle(url, CustomCache::kCoversFolder), nullptr);
}

TEST_F(Covers, SizesThatDifferFromTheManifestAreWarnedAbout) {
    engine::LogCapture log;
    CoverDownloadHandler cover(item, nullptr);
    ASSERT_TRUE(RunUntil({&cover}, [&] { return cover.IsShowingCover(); }));
    // The size is worked out from the same bytes the server sends, so the test holds if the sample
    // bundle changes. The difference only causes a warning, and the cover is shown all the same.
    const std::string size = std::to_string(test::CoverBundleBytes("lamp_cover", true).size());
    EXPECT_TRUE(log.Contains(
        engine::LogLevel::Warning,
        url + " arrived with " + size + " bytes instead of the 1000 the manifest gives"));
}

// The download manager goes (its object destroyed) while the cover transfers: the handler
// stops, logs it once and never touches the freed download.
TEST_F(Covers, TheDownloadManagerGoingMidTransferStopsTheCover) {
    engine::LogCapture log;
    // At 200 bytes a second the transfer is still running when the manager is destroyed below.
    server->SetRule("/lamp_cover.bundle", {.bytesPerSecond = 200});
    Row row;
    CoverDownloadHandler cover(item, &row);
    // Waiting until the server has seen the request makes sure that the transfer has begun and is
    // not merely queued.
    ASSERT_TRUE(
        RunUntil({&cover}, [&] { return server->RequestCount("/lamp_cover.bundle") == 1; }));
    ASSERT_EQ(cover.currentState, &cover.downloadingState);
    world->Destroy(&downloader->GetGameObject());
    // The component goes with its object, so the pointer is cleared. Registered() would use it and
    // must not be called from here on.
    downloader = nullptr;
    Frames({&cover}, 10);
    // The handler ends in its error state, not in idle as after a failed download, and stays there
    // while being stepped.
    EXPECT_EQ(cover.currentState, &cover.errorState);
    EXPECT_EQ(cover.CoverTexture, nullptr);
    EXPECT_EQ(log.Count("cover download failed: the download manager is gone, for ar cover: Lamp"),
              1);
    // Releasing must also work when the manager that held the download no longer exists.
    cover.Dispose();
}

}  // namespace
}  // namespace vireo
