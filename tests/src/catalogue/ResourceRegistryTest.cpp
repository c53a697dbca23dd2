// An item's resource registry: insertion order, the two conflict rules, look-ups, and the
// item's questions to the content cache.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "src/cache/CacheNames.h"
#include "src/cache/CustomCache.h"
#include "src/catalogue/ArCategoryItem.h"
#include "src/catalogue/ResourceInfo.h"
#include "tests/support/TempDir.h"

namespace vireo {
namespace {

// The text has to match the registry's log message to the letter, since the tests search for it
// and count it.
std::string Conflict(const std::string& name) {
    return "Resource - " + name + " - is already present in category and stats are different";
}

// The names come out in the registry's own order, which is what the order checks compare.
std::vector<std::string> Names(const CategoryItemResourceHandler& r) {
    std::vector<std::string> out;
    for (const auto& e : r.Entries()) out.push_back(e.name);
    return out;
}

TEST(ResourceRegistry, ASecondRegistrationKeepsAPlainResourceAndReplacesABundle) {
    for (int extra : {0, 30}) {  // a small registry and one with a sorted index
        SCOPED_TRACE(extra);
        CategoryItemResourceHandler r;
        for (int i = 0; i < extra; ++i) r.AddResource("r" + std::to_string(i), "u", "h", i);
        // The capture starts after the filler entries, so the empty-log check below speaks only of
        // "cover".
        engine::LogCapture log;
        r.AddResource("cover", "u1", "h1", 10);
        r.AddResource("cover", "u1", "h1", 10);
        EXPECT_TRUE(log.Records().empty()) << "the same values again are no conflict";
        // Only the hash differs from the first registration, and that alone counts as a conflict.
        r.AddResource("cover", "u1", "h2", 10);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, Conflict("cover")));
        EXPECT_EQ(r.GetResource("cover")->Hash, "h1") << "a plain resource keeps the first";

        r.AddAssetBundleResource("content", "b1", "u", "h1", 5);
        // This entry follows "content" so that a move can be seen: if the bundle were replaced in
        // place, "after" would still be the last name.
        r.AddResource("after", "u", "h", 1);
        // The log already holds the conflict over "cover", which would spoil the check for an
        // empty log.
        log.Clear();
        // Only the bundle name differs, so nothing is logged and nothing is replaced. The entry
        // keeps "b1", and the new name is dropped without notice.
        r.AddAssetBundleResource("content", "other-name", "u", "h1", 5);
        EXPECT_TRUE(log.Records().empty()) << "a bundle's name is not compared";
        // The downcast is valid because "content" was registered through AddAssetBundleResource.
        EXPECT_EQ(static_cast<const AssetBundleResourceDownloadInfo&>(*r.GetResource("content"))
                      .AssetBundleName,
                  "b1");
        r.AddAssetBundleResource("content", "b2", "u", "h2", 5);
        EXPECT_EQ(log.Count(Conflict("content")), 1);
        auto replaced = r.GetResource("content");
        EXPECT_EQ(replaced->Hash, "h2") << "a bundle is replaced by the new one";
        EXPECT_EQ(replaced->CacheIdentity(), "b2");
        const auto names = Names(r);
        EXPECT_EQ(names.back(), "content") << "the new entry comes last";
        EXPECT_EQ(std::count(names.begin(), names.end(), "content"), 1);
        // The three are cover, content and after, giving 3 or 33 entries. A replacement that left
        // the old bundle behind would give one more.
        EXPECT_EQ(r.Count(), static_cast<std::size_t>(extra) + 3);
    }
}

TEST(ResourceRegistry, KeepsInsertionOrderAndFindsEveryNameAtAnySize) {
    CategoryItemResourceHandler r;
    std::vector<std::string> inserted;
    for (int i = 0; i < 40; ++i) {
        // As 17 and 40 share no factor, the names run through 0 to 39 once each but out of order:
        // 0, 17, 34, 11 and so on. A registry that returned its entries sorted would fail the
        // order check.
        const std::string name = "res" + std::to_string((i * 17) % 40);
        inserted.push_back(name);
        if (i % 2)
            r.AddResource(name, "u" + name, "h", i);
        else
            r.AddAssetBundleResource(name, "b" + name, "u" + name, "h", i);
        // All names so far are looked up again after each insertion, 820 look-ups in all, so a
        // change of search method at any size up to 40 is covered.
        for (const std::string& n : inserted) ASSERT_NE(r.Find(n), nullptr) << n;
    }
    EXPECT_EQ(Names(r), inserted);
    std::vector<std::int64_t> sizes;
    for (const auto& info : r.ResourcesEnumerator()) sizes.push_back(info->ContentLength);
    // Each length is the loop's index, so 0 first and 39 last show that the enumerator also
    // follows insertion order.
    EXPECT_EQ(sizes.front(), 0);
    EXPECT_EQ(sizes.back(), 39);
    EXPECT_EQ(r.Find("missing"), nullptr);
}

TEST(ResourceRegistry, AMissingNameIsLoggedAndGivesNull) {
    CategoryItemResourceHandler r;
    engine::LogCapture log;
    EXPECT_EQ(r.GetResource("LampHandler"), nullptr);
    EXPECT_TRUE(log.Contains(
        engine::LogLevel::Error,
        "Resource - LampHandler - could not be found in CategoryItem resources database"));

    r.AddResource("glow", "u", "h", 3);
    ResourceInfo extra{"glow", nullptr};
    extra.downloadInfo = r.GetResource(extra.resourceName);
    ASSERT_NE(extra.downloadInfo, nullptr);
    EXPECT_EQ(extra.downloadInfo.get(), r.Find("glow")) << "entries are shared, not copied";
}

// Each test gets a new fixture with its own folder, and SetUp points the data folder there before
// the cache is used, so no test sees files cached by another.
class CachedResources : public ::testing::Test {
protected:
    void SetUp() override { engine::DataFolder::Set(dir.Path()); }
    // The ASSERT ends only this helper. On failure the calling test is marked as failed but
    // carries on with its next statement.
    void Store(const std::string& resourceId, const char* folder) {
        const std::vector<std::uint8_t> bytes{1, 2, 3};
        ASSERT_EQ(CustomCache::CacheResource(resourceId, "h", folder, bytes).error(), "");
    }
    test::TempDir dir;
};

TEST_F(CachedResources, AnItemIsCachedWhenAFileIsNamedAfterAnAddressOrABundle) {
    ArCategoryItem empty;
    EXPECT_FALSE(empty.HasCachedResources());

    ArCategoryItem item;
    item.resourceHandler.AddAssetBundleResource("LampHandler", "lamp_handler",
                                                "https://cdn.example/lamp.bundle", "h", 1);
    item.resourceHandler.AddResource("Lamp_Copertina", "https://cdn.example/lamp.png?v=2", "h", 1);
    item.resourceHandler.AddResource("LampTargets", "https://cdn.example/targets.xml", "h", 1);
    EXPECT_FALSE(item.HasCachedResources());

    // A target database stored under its own file name is not found by its address.
    const std::vector<std::uint8_t> bytes{1};
    // The file is called LampTargets.xml, while the resource is LampTargets at an address ending
    // in targets.xml. The question goes by address or bundle name, so this file does not count.
    ASSERT_EQ(
        CustomCache::CacheFile("LampTargets.xml", "h", CustomCache::kTargetDatabaseFolder, bytes)
            .error(),
        "");
    EXPECT_FALSE(item.HasCachedResources());

    Store("https://cdn.example/lamp.png?v=2", CustomCache::kCoversFolder);  // by address
    EXPECT_TRUE(item.HasCachedResources());
    Store("lamp_handler", CustomCache::kItemHandlersFolder);  // a bundle by its name
    EXPECT_TRUE(item.HasCachedResources());

    // Both stored files go, the cover found by its address and the bundle found by its name.
    item.DeleteCachedElements();
    EXPECT_FALSE(item.HasCachedResources());
    EXPECT_TRUE(CustomCache::GetPath("LampTargets.xml", CustomCache::kTargetDatabaseFolder))
        << "files not named after a resource stay";
    // The token can still be read after its content has gone, so a token alone does not prove that
    // a resource is cached.
    EXPECT_TRUE(CustomCache::GetResourceHash("lamp_handler", CustomCache::kItemHandlersFolder))
        << "the token files stay";
}

TEST_F(CachedResources, ABundleNameStoredAsItIsCountsToo) {
    ArCategoryItem item;
    item.resourceHandler.AddAssetBundleResource("C", "plain_bundle", "https://x/c", "h", 1);
    const std::vector<std::uint8_t> bytes{1};
    // CacheFile stores under the bundle's plain name, while the Store helper goes through
    // CacheResource. The item has to recognise files stored either way.
    ASSERT_EQ(CustomCache::CacheFile("plain_bundle", "h", "ARObjects", bytes).error(), "");
    EXPECT_TRUE(item.HasCachedResources());
}

}  // namespace
}  // namespace vireo
