/*
 * Builds catalogue trees for the manifest tests and compares two trees field by field.
 * SmallCatalogue uses fixed values, while GenerateCatalogue takes its varying values from one
 * generator seeded by the caller. The draws share that generator, so adding, removing or moving
 * one changes the values drawn after it. ExpectSameCatalogue then checks a tree that was read back
 * against the one that was written, position by position.
 */
#include "tests/src/catalogue/CatalogueSamples.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vireo::test {
namespace {

// Joins random pieces until the string holds at least n bytes, with n drawn from 0 to maxLength. A
// piece is never split, so the result can overshoot by up to three bytes: with n at 8 and 7 bytes
// held, a four-byte piece gives 11. The limit counts bytes, not characters.
std::string Word(std::mt19937& rng, std::size_t maxLength) {
    // The mix covers UTF-8 sequences of one to four bytes, so byte counts and character counts
    // differ in the generated strings.
    static const std::vector<std::string> pieces = {
        "a", "lamp", "è", "城", "_", " ", "Q", "9", "/", "?", "ß", "muse", "\xF0\x9F\x98\x80"};
    std::uniform_int_distribution<std::size_t> len(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string s;
    const std::size_t n = len(rng);
    while (s.size() < n) s += pieces[pick(rng)];
    return s;
}

}  // namespace

CategoryList SmallCatalogue() {
    auto cat = std::make_shared<ArCategory>();
    cat->name = "Museums";
    auto lamp = std::make_shared<ArCategoryItem>();
    lamp->name = "Lamp";
    lamp->categoryItemName = "item_lamp";
    lamp->handlerPrefabName = "LampHandler";
    lamp->categoryItemAddress = "Via Roma 1, Torino";
    lamp->categoryItemDescriptionKey = "desc_lamp";
    lamp->gpsLocations = {{45.07, 7.68}, {-33.9, 151.2}};
    lamp->openTimes = {"Mon-Fri 9-18", "Sat 10-14"};
    lamp->socialInfo.phoneNumber = "+39 011 123";
    lamp->socialInfo.LinkedIn = "https://linkedin.example/lamp";
    lamp->acessPassword = "secret";
    lamp->tags = {"light", "design"};
    lamp->arEnabledModes = ArEnabledModes::TrackerAndTrackerless;
    lamp->useExtendedTracking = true;
    lamp->resourceHandler.AddAssetBundleResource("LampHandler", "lamp_handler",
                                                 "https://cdn.example/lamp.bundle",
                                                 "0123456789abcdef0123456789abcdef", 123456);
    // The error-position test in ManifestHostileTest cuts the file inside this record and expects
    // it to be resource 1 of item 0, so its place and its length matter there.
    lamp->resourceHandler.AddResource("Lamp_Copertina", "https://cdn.example/lamp.png",
                                      "fedcba9876543210fedcba9876543210", 789);
    cat->items.push_back(lamp);
    auto bare = std::make_shared<ArCategoryItem>();
    bare->name = "Bare";
    cat->items.push_back(bare);
    return {cat};
}

CategoryList GenerateCatalogue(std::uint32_t seed, int categories, int itemsPerCategory) {
    // The standard fixes the output of mt19937 but not that of the distributions, so a seed
    // repeats its catalogue within one build but not necessarily with another standard library.
    std::mt19937 rng(seed);
    // One range of 0 to 3 serves as a short list length, as a one-in-four chance and as the number
    // of a mode.
    std::uniform_int_distribution<int> small(0, 3);
    std::uniform_real_distribution<double> coordinate(-180.0, 180.0);
    // Sizes reach 2^40, beyond 32 bits, so a size field cut to four bytes would show up in a round
    // trip.
    std::uniform_int_distribution<std::int64_t> size(0, std::int64_t{1} << 40);
    CategoryList list;
    for (int c = 0; c < categories; ++c) {
        auto cat = std::make_shared<ArCategory>();
        cat->name = "category" + std::to_string(c) + Word(rng, 8);
        for (int i = 0; i < itemsPerCategory; ++i) {
            auto item = std::make_shared<ArCategoryItem>();
            // The name is built from indexes, not drawn, so it is unique in the catalogue and the
            // resource names built on it are distinct within the item.
            item->name = "item" + std::to_string(c) + "_" + std::to_string(i);
            item->categoryItemName = Word(rng, 20);
            item->handlerPrefabName = item->name + "Handler";
            // Items 0, 17, 34 and so on may get up to 300 bytes, enough for a length that needs a
            // second prefix byte.
            item->categoryItemAddress = Word(rng, i % 17 == 0 ? 300 : 40);  // some > 128 bytes
            item->categoryItemDescriptionKey = "desc_" + item->name;
            for (int g = small(rng); g > 0; --g)
                item->gpsLocations.push_back({coordinate(rng), coordinate(rng)});
            for (int t = small(rng); t > 0; --t) item->openTimes.push_back(Word(rng, 30));
            // A link has one chance in four of being filled, and Word may still return an empty
            // string for it.
            for (const auto& f : Social::Fields())
                if (small(rng) == 0) item->socialInfo.*f.member = Word(rng, 60);
            item->acessPassword = small(rng) == 0 ? Word(rng, 10) : "";
            for (int t = small(rng); t > 0; --t) item->tags.push_back(Word(rng, 12));
            item->arEnabledModes = static_cast<ArEnabledModes>(small(rng));
            item->useExtendedTracking = small(rng) == 1;
            item->resourceHandler.AddAssetBundleResource(
                item->handlerPrefabName, item->name + "_bundle",
                "https://cdn.example/" + item->name + ".bundle", Word(rng, 32), size(rng));
            // Adds 0, 2, 4 or 6 plain resources after the bundle, so a registry holds 1, 3, 5 or 7
            // entries.
            for (int r = small(rng) * 2; r > 0; --r)
                item->resourceHandler.AddResource(item->name + "_r" + std::to_string(r),
                                                  "https://cdn.example/" + Word(rng, 50),
                                                  Word(rng, 32), size(rng));
            cat->items.push_back(item);
        }
        list.push_back(cat);
    }
    return list;
}

// The size checks are ASSERTs because the loops index both sides with one counter. An ASSERT
// leaves only this function, so the calling test goes on. allowInStoreBuild is not compared, since
// the manifest does not carry it.
void ExpectSameCatalogue(const CategoryList& expected, const CategoryList& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t c = 0; c < expected.size(); ++c) {
        const ArCategory& e = *expected[c];
        const ArCategory& a = *actual[c];
        EXPECT_EQ(e.name, a.name);
        ASSERT_EQ(e.items.size(), a.items.size()) << e.name;
        for (std::size_t i = 0; i < e.items.size(); ++i) {
            const ArCategoryItem& x = *e.items[i];
            const ArCategoryItem& y = *a.items[i];
            SCOPED_TRACE(x.name);
            EXPECT_EQ(x.name, y.name);
            EXPECT_EQ(x.categoryItemName, y.categoryItemName);
            // The left side goes through the accessor because the writer stores the template's
            // name when a template is set; the tree that was read has only the field.
            EXPECT_EQ(x.HandlerPrefabName(), y.handlerPrefabName);
            EXPECT_EQ(x.categoryItemAddress, y.categoryItemAddress);
            EXPECT_EQ(x.categoryItemDescriptionKey, y.categoryItemDescriptionKey);
            EXPECT_EQ(x.gpsLocations, y.gpsLocations);
            EXPECT_EQ(x.openTimes, y.openTimes);
            EXPECT_EQ(x.socialInfo, y.socialInfo);
            EXPECT_EQ(x.acessPassword, y.acessPassword);
            EXPECT_EQ(x.arEnabledModes, y.arEnabledModes);
            EXPECT_EQ(x.useExtendedTracking, y.useExtendedTracking);
            EXPECT_EQ(x.tags, y.tags);
            const auto& xe = x.resourceHandler.Entries();
            const auto& ye = y.resourceHandler.Entries();
            ASSERT_EQ(xe.size(), ye.size());
            // Entries are matched by index, so a change in the order of the resources counts as a
            // difference.
            for (std::size_t r = 0; r < xe.size(); ++r) {
                EXPECT_EQ(xe[r].name, ye[r].name);
                EXPECT_EQ(xe[r].info->ResourceType(), ye[r].info->ResourceType());
                EXPECT_TRUE(xe[r].info->HasSameStats(*ye[r].info));
                EXPECT_EQ(xe[r].info->CacheIdentity(), ye[r].info->CacheIdentity());
            }
        }
    }
}

}  // namespace vireo::test
