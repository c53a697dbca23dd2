// The content cache on disk: its layout and tokens, Base64 and shortened names, names from
// outside data confined under the root, atomic replacement, the per-frame listing behind
// IsCached and DeleteResource, and clearing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/content/BundleWriter.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/DataFolder.h"
#include "src/cache/CacheNames.h"
#include "src/cache/CustomCache.h"
#include "tests/support/TempDir.h"

namespace vireo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps line ends as stored. A file that cannot be opened reads as an empty string, so
// comparing with real content also shows that the file exists.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file and folder under `dir`, relative, sorted.
std::vector<std::string> Tree(const fs::path& dir) {
    std::vector<std::string> out;
    // The iterator does not follow folder links by default, so a link is listed as one entry
    // without its target's content.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out.push_back(e.path().lexically_relative(dir).string());
    // Directory iteration has no fixed order; sorting makes the list comparable.
    std::sort(out.begin(), out.end());
    return out;
}

class CustomCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data folder is one level below the temporary folder, so a file that escaped the
        // cache root would still land where the tests can see it.
        engine::DataFolder::Set(dir.Path() / "data");
        // Spelled out by hand instead of taken from FullPath, so the layout is checked against an
        // independent value.
        root = dir.Path() / "data" / "CustomCache";
    }

    // A failed store marks the test as failed but does not stop it, and the caller gets an empty
    // path.
    std::string Store(const std::string& name, const std::string& token, const std::string& folder,
                      const std::string& content = "content") {
        const Bytes bytes(content.begin(), content.end());
        engine::Result<std::string> path = CustomCache::CacheFile(name, token, folder, bytes);
        EXPECT_TRUE(path) << path.error();
        return path.value_or("");
    }
    // The token is "t" and the content three bytes, which later checks rely on: the token is read
    // back, and the bytes do not form a bundle.
    std::string StoreResource(const std::string& id, const std::string& folder) {
        const Bytes bytes{1, 2, 3};
        engine::Result<std::string> path = CustomCache::CacheResource(id, "t", folder, bytes);
        EXPECT_TRUE(path) << path.error();
        return path.value_or("");
    }

    test::TempDir dir;
    fs::path root;
};

// The content lies at root/folder/name and its token beside it at name + "_hash". Lookups name the
// exact folder and answer nullopt when there is nothing.
TEST_F(CustomCacheTest, FilesAndTokensFollowTheFolderLayout) {
    EXPECT_EQ(CustomCache::FullPath(), (dir.Path() / "data" / "CustomCache").string());
    // Nothing has been stored yet, so the root does not depend on a first store.
    EXPECT_TRUE(fs::is_directory(root));

    const std::string nested = Store("a.bin", "token-1", "One/Two");
    EXPECT_EQ(nested, root.string() + "/One/Two/a.bin");
    EXPECT_EQ(ReadText(root / "One" / "Two" / "a.bin"), "content");
    EXPECT_EQ(ReadText(root / "One" / "Two" / "a.bin_hash"), "token-1");
    EXPECT_EQ(CustomCache::GetHash("a.bin", "One/Two"), "token-1");
    EXPECT_EQ(CustomCache::GetPath("a.bin", "One/Two"), nested);
    // "One" contains the folder "Two" but not the file: GetPath does not search sub-folders,
    // unlike IsCached.
    EXPECT_EQ(CustomCache::GetPath("a.bin", "One"), std::nullopt);

    EXPECT_EQ(Store("manifest.bin", "", ""), root.string() + "/manifest.bin");
    // An empty token and a missing one differ: a stored file without a token gives "", an unknown
    // file gives nullopt.
    EXPECT_EQ(CustomCache::GetHash("manifest.bin", ""), "") << "no token: an empty hash file";
    EXPECT_FALSE(CustomCache::CacheFile("b", "t", "/x//", Bytes{1})) << "an absolute sub-folder";
    EXPECT_EQ(Store("b", "t", "x//y/"), root.string() + "/x/y/b") << "empty parts name no folder";

    EXPECT_EQ(CustomCache::GetHash("none", "One/Two"), std::nullopt);
    EXPECT_EQ(CustomCache::GetPath("none", "One/Two"), std::nullopt);
}

// The second content is shorter than the first, so bytes left over from an overwrite in place
// would show.
TEST_F(CustomCacheTest, StoringAgainReplacesContentAndTokenAndLeavesNoTemporaryFile) {
    Store("f", "v1", "Covers", "first version, longer");
    Store("f", "v2", "Covers", "second");
    EXPECT_EQ(ReadText(root / "Covers" / "f"), "second");
    EXPECT_EQ(CustomCache::GetHash("f", "Covers"), "v2");
    // The full listing proves that no ".part" file stays behind beside the content and its token.
    EXPECT_EQ(Tree(root), (std::vector<std::string>{"Covers", "Covers/f", "Covers/f_hash"}));
}

// The old token has to go before the content is replaced. If it stayed until the end, a store that
// broke off could leave content and token that do not belong together. Here the old content
// survives without a token, so a caller comparing tokens has nothing that matches.
TEST_F(CustomCacheTest, AFailedStoreLeavesNoFileUnderAnOldToken) {
    Store("f", "v1", "Covers", "complete first version");
    fs::create_directory(root / "Covers" / "f.part");  // the temporary file cannot be made
    const Bytes bytes{9, 9};
    const engine::Result<std::string> stored = CustomCache::CacheFile("f", "v2", "Covers", bytes);
    EXPECT_FALSE(stored);
    EXPECT_FALSE(stored.error().empty());
    EXPECT_EQ(CustomCache::GetHash("f", "Covers"), std::nullopt)
        << "the old token is gone, so the file is not taken as current";
    EXPECT_EQ(ReadText(root / "Covers" / "f"), "complete first version") << "never a partial file";
}

// GetHash reads only the token file and GetPath looks for the content itself, so a matching token
// alone does not prove that the content is there.
TEST_F(CustomCacheTest, ContentDeletedUnderItsTokenIsNotFound) {
    Store("f", "v1", "Covers");
    fs::remove(root / "Covers" / "f");
    EXPECT_EQ(CustomCache::GetPath("f", "Covers"), std::nullopt);
    EXPECT_EQ(CustomCache::GetHash("f", "Covers"), "v1");
}

TEST_F(CustomCacheTest, ResourcesAreStoredUnderTheirBase64Names) {
    const std::string url = "https://cdn.example/x.bundle?v=?\?\?";
    const std::string path = StoreResource(url, "CategoryItemARHandlers");
    const std::string name = CacheNames::Base64(url);
    ASSERT_NE(name.find('_'), std::string::npos) << "the address gives a \"/\" in standard Base64";
    EXPECT_EQ(path, root.string() + "/CategoryItemARHandlers/" + name);
    EXPECT_EQ(CustomCache::GetResourcePath(url, "CategoryItemARHandlers"), path);
    EXPECT_EQ(CustomCache::GetResourceHash(url, "CategoryItemARHandlers"), "t");
    // The resource functions are the plain ones with the name encoded first, so the encoded name
    // finds the same file.
    EXPECT_EQ(CustomCache::GetPath(name, "CategoryItemARHandlers"), path);
}

// In Base64 1000 bytes become 334 groups of four, 1336 characters, more than common file systems
// allow in one name. Storing, finding and deleting must all shorten the name alike, or the file
// could not be found again.
TEST_F(CustomCacheTest, AThousandCharacterAddressCachesLikeAShortOne) {
    std::string url = "https://cdn.example/signed/content.bundle?Expires=1700000000&Signature=";
    while (url.size() < 1000) url += "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_";
    url.resize(1000);
    const std::string path = StoreResource(url, "ARObjects");
    EXPECT_LE(fs::path(path).filename().string().size(), CacheNames::kMaxNameBytes);
    EXPECT_EQ(CustomCache::GetResourcePath(url, "ARObjects"), path);
    EXPECT_EQ(CustomCache::GetResourceHash(url, "ARObjects"), "t");
    EXPECT_TRUE(CustomCache::IsCached(url));
    std::string other = url;
    // Only the last character changes, far behind the kept prefix, so the digest alone must keep
    // the two addresses apart.
    other.back() = other.back() == 'x' ? 'y' : 'x';
    EXPECT_FALSE(CustomCache::IsCached(other));
    CustomCache::DeleteResource(url);
    EXPECT_FALSE(CustomCache::IsCached(url));
    EXPECT_EQ(CustomCache::GetResourcePath(url, "ARObjects"), std::nullopt);
}

// Names must be a single plain component, and folders must be relative paths that stay under the
// root even after links are resolved. Refusal comes before any folder is made, and lookups follow
// the same rule as stores.
TEST_F(CustomCacheTest, HostileNamesAndFoldersAreRefusedAndNothingIsWritten) {
    ASSERT_TRUE(CustomCache::CreateCacheFolder());
    fs::create_directories(dir.Path() / "outside");
    fs::create_directory_symlink(dir.Path() / "outside", root / "link");
    struct Case {
        std::string name;
        std::string folder;
    };
    // Strings with a NUL inside are built with an explicit length; from a bare literal,
    // std::string would stop at the NUL and the case would test a harmless shorter name.
    const Case cases[] = {
        {"..", "TargetDatabase"},
        {".", "TargetDatabase"},
        {"", "TargetDatabase"},
        {"../escape", "TargetDatabase"},
        {"sub/name", "TargetDatabase"},
        {"/etc/passwd", ""},
        {std::string("db\0.xml", 7), "TargetDatabase"},
        {std::string(250, 'n') + std::string("\0", 1), "TargetDatabase"},  // NUL past the kept part
        {"new\nline", "TargetDatabase"},
        {"db.xml", "../TargetDatabase"},
        {"db.xml", "TargetDatabase/../../up"},
        {"db.xml", "/tmp"},
        {"db.xml", "a/./b"},
        {"db.xml", std::string("Target\0Database", 15)},
        {"db.xml", "link"},                 // a link inside the root that leads outside it
        {"db.xml_hash", "TargetDatabase"},  // the cache's own companion name
        {"db.xml.part", "TargetDatabase"},
    };
    engine::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " in " + c.folder);
        const Bytes bytes{1};
        const engine::Result<std::string> stored =
            CustomCache::CacheFile(c.name, "t", c.folder, bytes);
        EXPECT_FALSE(stored);
        // The wording matters: a path such as "/etc/passwd" could also fail for lack of
        // permission, which would not show that the name was rejected.
        EXPECT_NE(stored.error().find("refused"), std::string::npos) << stored.error();
        EXPECT_EQ(CustomCache::GetPath(c.name, c.folder), std::nullopt);
        EXPECT_EQ(CustomCache::GetHash(c.name, c.folder), std::nullopt);
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "refused"));
    // Not even "TargetDatabase" exists, although most cases name it.
    EXPECT_EQ(Tree(root), std::vector<std::string>{"link"});
    EXPECT_TRUE(fs::is_empty(dir.Path() / "outside"));
    // The whole temporary folder is compared, because "../TargetDatabase" and
    // "TargetDatabase/../../up" would both land in "data", beside the root.
    EXPECT_EQ(Tree(dir.Path()), (std::vector<std::string>{"data", "data/CustomCache",
                                                          "data/CustomCache/link", "outside"}));
}

// A name counts as cached if a file anywhere under the root bears it as given or in its Base64
// form, so callers need not know the folder or how it was stored.
TEST_F(CustomCacheTest, IsCachedFindsPlainAndBase64NamesInAnySubFolder) {
    Store("manifest.bin", "t", "");
    StoreResource("lamp_handler", "CategoryItemARHandlers");
    StoreResource("https://cdn.example/cover.png", "Deep/Er/Folder");
    EXPECT_TRUE(CustomCache::IsCached("manifest.bin"));
    EXPECT_TRUE(CustomCache::IsCached("lamp_handler"));
    EXPECT_TRUE(CustomCache::IsCached("https://cdn.example/cover.png"));
    EXPECT_TRUE(CustomCache::IsCached(CacheNames::Base64("lamp_handler")));
    EXPECT_FALSE(CustomCache::IsCached("manifest.bin_hash")) << "companion files do not count";
    EXPECT_FALSE(CustomCache::IsCached("other"));
    EXPECT_FALSE(CustomCache::IsCached(""));
}

// The listing is made on the first query in a frame and kept until the next one. Within the frame
// it may disagree with the disk in both directions: a deleted file still counts as cached, and a
// new one does not yet.
TEST_F(CustomCacheTest, OneListingServesAFrameAndDeletionsShowFromTheNextFrame) {
    engine::World world;
    world.RunFrame(1 / 60.0);
    StoreResource("a", "X");
    StoreResource("b", "Y/Z");

    // Taken as a starting value, since only the difference counts; what was listed before this
    // point does not matter.
    const auto before = CustomCache::ListingCount();
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(CustomCache::IsCached(i % 2 ? "a" : "b"));
    // A thousand queries over two folders cost one walk through the cache.
    EXPECT_EQ(CustomCache::ListingCount(), before + 1);

    CustomCache::DeleteResource("a");
    // DeleteResource finds its file through the same listing instead of making another.
    EXPECT_EQ(CustomCache::ListingCount(), before + 1);
    EXPECT_FALSE(fs::exists(root / "X" / CacheNames::Base64("a")));
    EXPECT_TRUE(fs::exists(root / "X" / (CacheNames::Base64("a") + "_hash"))) << "the token stays";
    EXPECT_TRUE(CustomCache::IsCached("a")) << "the frame's listing still has it";
    StoreResource("c", "X");
    EXPECT_FALSE(CustomCache::IsCached("c")) << "nor does it see a file stored in this frame";

    world.RunFrame(1 / 60.0);
    EXPECT_FALSE(CustomCache::IsCached("a"));
    EXPECT_TRUE(CustomCache::IsCached("c"));
    EXPECT_TRUE(CustomCache::IsCached("b"));
    // The three queries of the new frame share a single new listing.
    EXPECT_EQ(CustomCache::ListingCount(), before + 2);
}

// With no world there is no frame to tie a listing to, so none is kept and a deletion shows at
// once.
TEST_F(CustomCacheTest, WithoutAWorldEveryCallListsAgain) {
    ASSERT_EQ(engine::World::Current(), nullptr);
    StoreResource("a", "X");
    EXPECT_TRUE(CustomCache::IsCached("a"));
    CustomCache::DeleteResource("a");
    EXPECT_FALSE(CustomCache::IsCached("a"));
}

// Both worlds are asked at frame 3. If the listing were recognised by its frame number alone, the
// one made for the first world would be reused and still show "a".
TEST_F(CustomCacheTest, ANewWorldIsNotTakenForAnEarlierOneAtTheSameFrame) {
    StoreResource("a", "X");
    {
        engine::World first;
        first.RunFrames(3, 1 / 60.0);
        EXPECT_TRUE(CustomCache::IsCached("a"));
    }
    CustomCache::DeleteResource("a");  // no world: lists and deletes at once
    engine::World second;
    second.RunFrames(3, 1 / 60.0);
    EXPECT_FALSE(CustomCache::IsCached("a"));
}

TEST_F(CustomCacheTest, ClearCacheLeavesAnEmptyRootAndForgetsTheFramesListing) {
    engine::World world;
    world.RunFrame(1 / 60.0);
    StoreResource("a", "X/Y");
    Store("manifest.bin", "t", "");
    // The next frame makes sure that the listing queried below includes the files just stored.
    world.RunFrame(1 / 60.0);
    EXPECT_TRUE(CustomCache::IsCached("a"));
    ASSERT_EQ(CustomCache::ClearCache().error(), "");
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_TRUE(fs::is_empty(root));
    // Still the same frame as the query that found "a": ClearCache drops the listing, while
    // DeleteResource leaves it in use.
    EXPECT_FALSE(CustomCache::IsCached("a"));

    fs::remove_all(root);
    ASSERT_EQ(CustomCache::ClearCache().error(), "");
    EXPECT_TRUE(fs::is_directory(root)) << "a missing root is made again";
}

TEST_F(CustomCacheTest, ARootThatWasRemovedIsMadeAgainWhenStoring) {
    fs::remove_all(root);
    // A missing root counts as an empty cache, not as an error.
    EXPECT_FALSE(CustomCache::IsCached("a"));
    StoreResource("a", "X");
    EXPECT_TRUE(fs::exists(root / "X" / CacheNames::Base64("a")));
}

// The root is worked out from the data folder on each call, so a change takes effect at once and
// what lies under the old root is no longer found.
TEST_F(CustomCacheTest, TheRootFollowsTheDataFolder) {
    StoreResource("a", "X");
    engine::DataFolder::Set(dir.Path() / "other");
    EXPECT_EQ(CustomCache::FullPath(), (dir.Path() / "other" / "CustomCache").string());
    EXPECT_FALSE(CustomCache::IsCached("a"));
    EXPECT_TRUE(CustomCache::CreateCacheFolder());
    EXPECT_TRUE(fs::is_directory(dir.Path() / "other" / "CustomCache"));
}

TEST_F(CustomCacheTest, AFinishedFileIsMovedIntoPlace) {
    const fs::path download = dir.Path() / "download.tmp";
    std::ofstream(download) << "downloaded";
    const engine::Result<std::string> path =
        CustomCache::CacheResourceFrom("https://x/y", "tok", "Covers", download);
    ASSERT_TRUE(path) << path.error();
    // The source is moved, not copied, so the caller must not expect to find the download
    // afterwards.
    EXPECT_FALSE(fs::exists(download));
    EXPECT_EQ(ReadText(*path), "downloaded");
    EXPECT_EQ(CustomCache::GetResourceHash("https://x/y", "Covers"), "tok");
    // The source is gone by now, so this store fails with a message in the result.
    const engine::Result<std::string> again =
        CustomCache::CacheFileFrom("f", "t", "Covers", download);
    EXPECT_FALSE(again);
    EXPECT_FALSE(again.error().empty());
}

// Null covers both a resource that was never stored and one that does not load, so callers have
// one case to handle.
TEST_F(CustomCacheTest, CachedBundlesLoadAndDamagedOnesGiveNull) {
    EXPECT_EQ(CustomCache::GetCachedBundle("lamp", "CategoryItemARHandlers"), nullptr);

    engine::BundleWriter writer("lamp");
    const std::string text = "hello";
    writer.Add("greeting", engine::AssetType::Text, "greeting.txt",
               Bytes(text.begin(), text.end()));
    const fs::path built = dir.Path() / "lamp.bundle";
    ASSERT_EQ(writer.Write(built).error(), "");
    // This moves the built file into the cache; the bundle is loaded from there under its encoded
    // name.
    ASSERT_EQ(CustomCache::CacheResourceFrom("lamp", "t", "CategoryItemARHandlers", built).error(),
              "");
    auto bundle = CustomCache::GetCachedBundle("lamp", "CategoryItemARHandlers");
    ASSERT_NE(bundle, nullptr);
    EXPECT_NE(bundle->FindInfo("greeting"), nullptr);

    // These three bytes are no bundle: the file is found but fails to load, which leaves a warning
    // in the log.
    StoreResource("broken", "CategoryItemARHandlers");
    engine::LogCapture log;
    EXPECT_EQ(CustomCache::GetCachedBundle("broken", "CategoryItemARHandlers"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "cannot be loaded"));
}

}  // namespace
}  // namespace vireo
