/*
 * Downloads an asset bundle from a loopback server through a disk cache keyed by address and
 * version. The fixture writes a one-entry bundle into the served folder, so each of its tests
 * begins with an empty cache and something to fetch. A test starts a request, runs frames to move
 * it along, then judges it by its error text, whether it came from the cache, the server's request
 * count and the files left in the cache folder. The last two tests need no server and check how
 * cache paths are formed and how versions are parsed.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/BundleWriter.h"
#include "engine/content/BytesAsset.h"
#include "engine/net/BundleRequest.h"
#include "tests/engine/net/NetFixture.h"
#include "tests/support/CoverBundle.h"

namespace vireo::test {
namespace {

using engine::BundleCache;
using engine::BundleRequest;
using engine::Hash128;
namespace web_error = engine::web_error;

// The served file is the same for both versions. Only the version given by the caller differs, so
// a second transfer shows that the version decides what counts as cached.
constexpr const char* kV1 = "0123456789abcdef0123456789abcdef";
constexpr const char* kV2 = "fedcba9876543210fedcba9876543210";

class BundleRequestTest : public NetTest {
protected:
    // The base class is built first, so `dir`, `www` and `server` are ready here. The cache folder
    // lies beside the served folder, not inside it.
    BundleRequestTest() : cache(dir.Path() / "BundleCache") {
        engine::BundleWriter writer("lamp");
        const std::string text = "lamp bytes";
        writer.Add("data", engine::AssetType::Bytes, "data.bin",
                   std::vector<std::uint8_t>(text.begin(), text.end()));
        // An empty error text means the write succeeded.
        EXPECT_EQ(writer.Write(www / "lamp.bundle").error(), "");
        url = server.Url("/lamp.bundle");
    }

    // Returns once the request has ended, whether it succeeded or failed; callers must look at
    // Error() themselves.
    std::unique_ptr<BundleRequest> Fetch(std::string_view version) {
        auto r = BundleRequest::Start(net, url, version, cache);
        EXPECT_TRUE(RunUntilDone(*r));
        return r;
    }

    // Returns a marker text when the bundle or the asset is absent, so a failed comparison shows
    // which step went wrong instead of crashing.
    static std::string DataOf(BundleRequest& r) {
        if (!r.GetBundle()) return "(no bundle)";
        auto asset = r.GetBundle()->LoadAsset<engine::BytesAsset>("data").value_or(nullptr);
        if (!asset) return "(no asset)";
        return std::string(asset->Bytes().begin(), asset->Bytes().end());
    }

    BundleCache cache;
    std::string url;
};

TEST_F(BundleRequestTest, DownloadsOnceThenServesTheSameVersionFromTheCache) {
    auto first = Fetch(kV1);
    EXPECT_EQ(first->Error(), "");
    EXPECT_FALSE(first->FromCache());
    EXPECT_EQ(first->ResponseCode(), 200);
    EXPECT_GT(first->BytesReceived(), 0);
    EXPECT_EQ(DataOf(*first), "lamp bytes");
    EXPECT_TRUE(cache.Contains(url, *Hash128::Parse(kV1)));
    EXPECT_EQ(first->FilePath(), cache.PathFor(url, *Hash128::Parse(kV1)));

    // The same version in either case of its digits: no transfer.
    auto again = Fetch("0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(again->Error(), "");
    EXPECT_TRUE(again->FromCache());
    EXPECT_EQ(again->BytesReceived(), 0);
    EXPECT_EQ(DataOf(*again), "lamp bytes");
    EXPECT_EQ(server.RequestCount("/lamp.bundle"), 1);

    // Another version is fetched and replaces the old one.
    auto next = Fetch(kV2);
    EXPECT_EQ(next->Error(), "");
    EXPECT_FALSE(next->FromCache());
    EXPECT_EQ(server.RequestCount("/lamp.bundle"), 2);
    EXPECT_TRUE(cache.Contains(url, *Hash128::Parse(kV2)));
    EXPECT_FALSE(cache.Contains(url, *Hash128::Parse(kV1)));
}

TEST_F(BundleRequestTest, ACacheHitCompletesAtTheNextDeliveryStep) {
    // Fills the cache. The returned request is dropped at once, but the cached file outlives it.
    Fetch(kV1);
    auto r = BundleRequest::Start(net, url, kV1, cache);
    int calls = 0;
    r->OnComplete([&](BundleRequest&) { ++calls; });
    // Even a hit is not done when Start returns, so a callback attached afterwards is not missed.
    // One frame is then enough to deliver it.
    EXPECT_FALSE(r->IsDone());
    world.RunFrame(1 / 60.0);
    EXPECT_TRUE(r->IsDone());
    EXPECT_TRUE(r->FromCache());
    EXPECT_EQ(calls, 1);
}

TEST_F(BundleRequestTest, InvalidVersionsFailWithoutARequest) {
    // Covers an empty string and lengths of 4, 31 and 33. The last three are 32 characters long,
    // so a length check alone would accept them: they hold a "g", a leading space and an "x".
    for (const char* version :
         {"", "0123", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0",
          "0123456789abcdef0123456789abcdeg", " 123456789abcdef0123456789abcdef",
          "0x23456789abcdef0123456789abcdef"}) {
        auto r = Fetch(version);
        EXPECT_EQ(r->Error(), web_error::kBadVersion) << version;
        EXPECT_EQ(r->GetBundle(), nullptr);
    }
    EXPECT_EQ(server.TotalRequestCount(), 0);
}

TEST_F(BundleRequestTest, FailedTransfersAndNonBundlesLeaveNothingCached) {
    server.SetRule("/lamp.bundle", {.status = 404});
    auto missing = Fetch(kV1);
    EXPECT_EQ(missing->Error(), "HTTP/1.1 404 Not Found");

    server.ClearRules();
    server.SetRule("/lamp.bundle", {.truncateAfter = 10});
    auto cut = Fetch(kV1);
    EXPECT_EQ(cut->Error(), web_error::kCutShort);

    server.ClearRules();
    std::string altered = CoverBundleBytes("lamp");  // its picture is stored as it is
    // IHDR names the PNG header chunk. Offset 6 skips its four letters and lands in the third byte
    // of the image width; flipping one bit there changes the data but no length.
    const std::size_t at = altered.find("IHDR");
    ASSERT_NE(at, std::string::npos);
    altered[at + 6] ^= 0x40;  // the archive and its index still open; the entry's checksum fails
    // Both bodies arrive whole with a good status, so the error has to come from opening the
    // bundle and not from the transfer.
    for (const std::string& body : {std::string("this is not a zip archive"), altered}) {
        Serve("lamp.bundle", body);
        auto garbage = Fetch(kV1);
        EXPECT_TRUE(garbage->Error().starts_with(web_error::kBundleLoadPrefix)) << garbage->Error();
        EXPECT_EQ(garbage->GetBundle(), nullptr);
    }

    EXPECT_FALSE(cache.Contains(url, *Hash128::Parse(kV1)));
    const auto folder = cache.PathFor(url, *Hash128::Parse(kV1)).parent_path();
    // The existence check must come first, because listing a folder that does not exist throws.
    EXPECT_TRUE(!std::filesystem::exists(folder) || Listing(folder).empty());
}

TEST_F(BundleRequestTest, ADamagedCacheEntryIsFetchedAgain) {
    // Plants a bad file at the very path a hit would use. Its folder is made first, since opening
    // a stream does not create directories.
    const auto file = cache.PathFor(url, *Hash128::Parse(kV1));
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "damaged";
    auto r = Fetch(kV1);
    EXPECT_EQ(r->Error(), "");
    EXPECT_FALSE(r->FromCache());
    EXPECT_EQ(DataOf(*r), "lamp bytes");
    EXPECT_EQ(server.RequestCount("/lamp.bundle"), 1);
}

TEST_F(BundleRequestTest, ClearEmptiesTheWholeCache) {
    Fetch(kV1);
    ASSERT_EQ(cache.Clear().error(), "");
    // Clear removes the contents but leaves the folder itself in place.
    EXPECT_TRUE(std::filesystem::is_directory(cache.Folder()));
    EXPECT_TRUE(Listing(cache.Folder()).empty());
    auto r = Fetch(kV1);
    EXPECT_FALSE(r->FromCache());
    EXPECT_EQ(server.RequestCount("/lamp.bundle"), 2);
}

TEST_F(BundleRequestTest, AbortLeavesNothingInTheCache) {
    // At 200 bytes a second the transfer is still running when the first bytes are seen, so Abort
    // hits it midway.
    server.SetRule("/lamp.bundle", {.bytesPerSecond = 200});
    auto r = BundleRequest::Start(net, url, kV1, cache);
    ASSERT_TRUE(RunUntil([&] { return r->BytesReceived() > 0; }));
    r->Abort();
    EXPECT_TRUE(r->IsDone());
    EXPECT_EQ(r->Error(), web_error::kAborted);
    const auto folder = cache.PathFor(url, *Hash128::Parse(kV1)).parent_path();
    // Listing throws on an absent folder, so this also needs the request to have created the
    // folder by now.
    EXPECT_TRUE(Listing(folder).empty());
}

TEST_F(BundleRequestTest, EndsAbortedWhenItsServiceGoesAway) {
    server.SetRule("/lamp.bundle", {.bytesPerSecond = 200});
    // Declared outside the block so that the request outlives the world and the service it was
    // started on.
    std::unique_ptr<BundleRequest> r;
    {
        engine::World other;
        r = BundleRequest::Start(engine::WebRequests::Of(other), url, kV1, cache);
        other.RunFrame(1 / 60.0);
    }
    EXPECT_TRUE(r->IsDone());
    EXPECT_EQ(r->Error(), web_error::kAborted);
    EXPECT_FALSE(cache.Contains(url, *Hash128::Parse(kV1)));
}

TEST(BundleCacheTest, FileNamesNeverComeFromTheAddress) {
    BundleCache cache("/data/BundleCache");
    const Hash128 v = *Hash128::Parse(kV1);
    // Parent steps, plain and percent-encoded, a query and bare dots. Each gives the cache folder,
    // then a 32-character name, then the version with ".bundle", so no part of the address shows
    // up as a path step.
    for (const char* url : {"http://h/../../../etc/passwd", "http://h/a?b=/../../x", "..", "/",
                            "http://h/%2e%2e/%2e%2e/x"}) {
        const auto path = cache.PathFor(url, v);
        EXPECT_EQ(path.parent_path().parent_path(), cache.Folder()) << url;
        EXPECT_EQ(path.filename(), std::string(kV1) + ".bundle");
        EXPECT_EQ(path.parent_path().filename().string().size(), 32u);
    }
    EXPECT_NE(cache.PathFor("http://h/a", v), cache.PathFor("http://h/b", v));
}

TEST(Hash128Test, ParsesExactly32HexDigits) {
    // Pairs of digits fill the bytes from the left: "99" is the tenth pair and so bytes[9]. Either
    // case is read, but ToString writes lower case.
    const auto h = Hash128::Parse("00112233445566778899AABBCCDDEEFF");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->bytes[0], 0x00);
    EXPECT_EQ(h->bytes[9], 0x99);
    EXPECT_EQ(h->bytes[15], 0xff);
    EXPECT_EQ(h->ToString(), "00112233445566778899aabbccddeeff");
    EXPECT_EQ(Hash128::Parse(h->ToString()), h);
}

}  // namespace
}  // namespace vireo::test
