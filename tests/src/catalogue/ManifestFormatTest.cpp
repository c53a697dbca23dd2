// The manifest's bytes: the primitive encodings, the record layouts, store builds, and
// byte-exact round trips through the reader and writer, in memory and on disk.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/GameObject.h"
#include "engine/scene/Template.h"
#include "src/catalogue/AppManifestInfo.h"
#include "tests/src/catalogue/CatalogueSamples.h"
#include "tests/support/TempDir.h"

namespace vireo {
namespace {

using Manifest = AppManifestInfo::ApplicationManifest;
using test::Bytes;
using test::Concat;
using test::Double;
using test::Int32;

Bytes Zeros(std::size_t n) {
    return Bytes(n, 0);
}

// Takes its arguments by value and moves them in. The items stay shared with the caller, so a test
// can change an item after it has been put in a category.
std::shared_ptr<ArCategory> Category(std::string name,
                                     std::vector<std::shared_ptr<ArCategoryItem>> items = {}) {
    auto c = std::make_shared<ArCategory>();
    c->name = std::move(name);
    c->items = std::move(items);
    return c;
}

// Binary mode keeps line-ending bytes as they are. A file that cannot be opened gives empty Bytes,
// so a comparison with the expected content fails instead of throwing.
Bytes ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(ManifestFormat, ZeroCategoriesAndAnEmptyCategoryHaveTheirExactBytes) {
    EXPECT_EQ(Manifest::WriteToBytes({}, false), (Bytes{0, 0, 0, 0}));
    auto empty = Manifest::ReadFromBytes(Bytes{0, 0, 0, 0});
    ASSERT_TRUE(empty) << empty.error;
    EXPECT_TRUE(empty.categories.empty());

    // Ten bytes: a category count of 1 in four bytes, the name as length 1 and 'A', then an item
    // count of 0 in four bytes.
    const Bytes a{0x01, 0, 0, 0, 0x01, 0x41, 0, 0, 0, 0};
    EXPECT_EQ(Manifest::WriteToBytes({Category("A")}, false), a);
    auto read = Manifest::ReadFromBytes(a);
    ASSERT_TRUE(read) << read.error;
    ASSERT_EQ(read.categories.size(), 1u);
    EXPECT_EQ(read.categories[0]->name, "A");
    EXPECT_TRUE(read.categories[0]->items.empty());
}

// The low seven bits come first, and the high bit of a byte says that another follows. 127 fits in
// 7f; 128 leaves a low group of 0, written 80, and then 01; 16383 is two full groups, ff 7f; 16384
// is two empty groups and a 1, 80 80 01. The cases sit on both sides of each step.
TEST(ManifestFormat, StringLengthsAreSevenBitGroupsOfTheByteCount) {
    struct Case {
        std::string text;
        Bytes prefix;
    };
    const std::string e10 = "èèèèèèèèèè";  // 10 characters, 20 bytes
    const Case cases[] = {
        {"", {0x00}},
        {std::string(127, 'x'), {0x7f}},
        {std::string(128, 'x'), {0x80, 0x01}},
        {e10, {0x14}},
        {std::string(16383, 'x'), {0xff, 0x7f}},
        {std::string(16384, 'x'), {0x80, 0x80, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        const Bytes bytes = Manifest::WriteToBytes({Category(c.text)}, false);
        // The four-byte counts around the name also show that the prefix has exactly the expected
        // length, since an extra byte would shift the item count.
        const Bytes expected =
            Concat({Int32(1), c.prefix, Bytes(c.text.begin(), c.text.end()), Int32(0)});
        EXPECT_EQ(bytes, expected);
        auto read = Manifest::ReadFromBytes(bytes);
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(read.categories[0]->name, c.text);
    }
}

TEST(ManifestFormat, AnItemRecordIsItsFieldsInOrderWithPositionsLatitudeFirst) {
    auto item = std::make_shared<ArCategoryItem>();
    item->gpsLocations = {{45.5, 7.25}, {-1.0, 2.0}};
    const Bytes bytes = Manifest::WriteToBytes({Category("", {item})}, false);
    // The whole file is spelled out for an item with only its positions set, so each other field
    // shows its empty form: one zero byte for a string and a zero Int32 for a list. Position pairs
    // follow their count without any separator.
    const Bytes expected = Concat({Int32(1),
                                   {0x00},
                                   Int32(1),  // one category "", one item
                                   Zeros(5),  // five empty strings
                                   Int32(2),
                                   Double(45.5),
                                   Double(7.25),
                                   Double(-1.0),
                                   Double(2.0),
                                   Int32(0),  // opening times
                                   Zeros(13),
                                   Zeros(1),  // social links, password
                                   Int32(0),
                                   {0x00},  // mode, extended tracking
                                   Int32(0),
                                   Int32(0)});  // tags, resources
    EXPECT_EQ(bytes, expected);

    // The record is now compared from its end, which avoids repeating the positions. Twelve empty
    // links come before LinkedIn, the last of the thirteen, followed by the empty password, mode 3
    // for Aryzon, the tracking flag, one tag and no resources.
    item->name = "N";
    item->arEnabledModes = ArEnabledModes::Aryzon;
    item->useExtendedTracking = true;
    item->socialInfo.LinkedIn = "L";
    item->tags = {"t"};
    const Bytes full = Manifest::WriteToBytes({Category("", {item})}, false);
    const Bytes tail =
        Concat({Zeros(12), {0x01, 'L'}, {0x00}, Int32(3), {0x01}, Int32(1), {0x01, 't'}, Int32(0)});
    // The size must be checked first: subtracting a longer tail from end() would move the iterator
    // before the start of the buffer.
    ASSERT_GT(full.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), full.end() - static_cast<long>(tail.size())));
}

TEST(ManifestFormat, ABundleRecordCarriesItsBundleNameAfterThePlainFields) {
    auto item = std::make_shared<ArCategoryItem>();
    item->resourceHandler.AddAssetBundleResource("B", "bn", "u", "h", 5);
    item->resourceHandler.AddResource("P", "u2", "h2", 7);
    const Bytes bytes = Manifest::WriteToBytes({Category("", {item})}, false);
    // Both records hold a name, an Int32 type, a URL, a hash and an eight-byte size. Type 1 adds
    // the bundle name after the size, and type 0 stops there, so the reader needs the type to know
    // where the next record starts. The block can be compared with the end of the file because
    // resources close the item, and this item is the last.
    const Bytes block = Concat({Int32(2),  //
                                {0x01, 'B'},
                                Int32(1),
                                {0x01, 'u'},
                                {0x01, 'h'},
                                {5, 0, 0, 0, 0, 0, 0, 0},
                                {0x02, 'b', 'n'},  //
                                {0x01, 'P'},
                                Int32(0),
                                {0x02, 'u', '2'},
                                {0x02, 'h', '2'},
                                {7, 0, 0, 0, 0, 0, 0, 0}});
    ASSERT_GT(bytes.size(), block.size());
    EXPECT_TRUE(
        std::equal(block.begin(), block.end(), bytes.end() - static_cast<long>(block.size())));

    auto read = Manifest::ReadFromBytes(bytes);
    ASSERT_TRUE(read) << read.error;
    const auto& registry = read.categories[0]->items[0]->resourceHandler;
    ASSERT_EQ(registry.Count(), 2u);
    // The type number decides which class the reader creates, so the cast fails if a bundle comes
    // back as a plain resource.
    const auto* bundle = dynamic_cast<const AssetBundleResourceDownloadInfo*>(registry.Find("B"));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->AssetBundleName, "bn");
    EXPECT_EQ(registry.Find("P")->ResourceType(), ResourceDownloadInfo::ResourceInfoType::standard);
}

TEST(ManifestFormat, AStoreBuildKeepsEveryCategoryButOnlyItsStoreItems) {
    auto item = [](std::string name, bool store) {
        auto i = std::make_shared<ArCategoryItem>();
        i->name = std::move(name);
        i->allowInStoreBuild = store;
        return i;
    };
    // In a store build "Mixed" keeps a and c, and "Hidden" is still written, with an item count of
    // 0. The count has to be that of the filtered list, or the reader would take the following
    // bytes for an item.
    CategoryList cats = {Category("Mixed", {item("a", true), item("b", false), item("c", true)}),
                         Category("Hidden", {item("d", false)})};
    for (bool store : {false, true}) {
        SCOPED_TRACE(store);
        auto read = Manifest::ReadFromBytes(Manifest::WriteToBytes(cats, store));
        ASSERT_TRUE(read) << read.error;
        ASSERT_EQ(read.categories.size(), 2u);
        std::vector<std::string> names;
        for (const auto& i : read.categories[0]->items) names.push_back(i->name);
        const std::vector<std::string> expected =
            store ? std::vector<std::string>{"a", "c"} : std::vector<std::string>{"a", "b", "c"};
        EXPECT_EQ(names, expected);
        EXPECT_EQ(read.categories[1]->items.size(), store ? 0u : 1u);
        // The store flag is not part of the record, so items that were read have the default false
        // even when they were written with true.
        for (const auto& i : read.categories[0]->items) EXPECT_FALSE(i->allowInStoreBuild);
    }
}

TEST(ManifestFormat, TheWriterStoresTheTemplatesNameWhenATemplateIsSet) {
    auto item = std::make_shared<ArCategoryItem>();
    item->handlerPrefabName = "FieldName";
    // A null object is enough here, because the writer takes only the template's name.
    item->handlerPrefab =
        std::make_shared<engine::TemplateAsset>("TemplateName", engine::Ref<engine::GameObject>());
    EXPECT_EQ(item->HandlerPrefabName(), "TemplateName");
    auto read = Manifest::ReadFromBytes(Manifest::WriteToBytes({Category("", {item})}, false));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.categories[0]->items[0]->handlerPrefabName, "TemplateName");
    // Only the name travels through the manifest; whoever reads it has to find the template again
    // by that name.
    EXPECT_EQ(read.categories[0]->items[0]->handlerPrefab, nullptr);

    // Once the template is gone the accessor falls back to the field, so the name that was just
    // set is the one returned.
    item->handlerPrefab.reset();
    item->SetHandlerPrefabName("Other");
    EXPECT_EQ(item->HandlerPrefabName(), "Other");
}

TEST(ManifestFormat, ALargeCatalogueRoundTripsByteForByte) {
    const CategoryList cats = test::GenerateCatalogue(11, 12, 400);
    const Bytes bytes = Manifest::WriteToBytes(cats, false);
    auto read = Manifest::ReadFromBytes(bytes);
    ASSERT_TRUE(read) << read.error;
    test::ExpectSameCatalogue(cats, read.categories);
    // Writing the tree again covers what the field comparison does not list: a manifest field that
    // was lost or changed in reading would alter these bytes.
    EXPECT_EQ(Manifest::WriteToBytes(read.categories, false), bytes);
}

TEST(ManifestFormat, StringBytesAreKeptAsTheyAreEvenWhenNotUtf8) {
    // The length is given because the literal holds a zero byte, where a plain C string would end
    // after two bytes. The c3 starts a two-byte UTF-8 sequence that '(' cannot complete.
    const std::string raw("\xff\xfe\x00\xc3(", 5);
    const Bytes bytes = Manifest::WriteToBytes({Category(raw)}, false);
    auto read = Manifest::ReadFromBytes(bytes);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.categories[0]->name, raw);
    EXPECT_EQ(Manifest::WriteToBytes(read.categories, false), bytes);
}

TEST(ManifestFile, WritesReadsAndReplacesTheFileThroughABoundedBuffer) {
    test::TempDir dir;
    Manifest manifest(dir.Path() / "manifest.bin");
    EXPECT_FALSE(manifest.HasManifestFile());
    // An absent file has a status of its own, so a caller can tell a first run from a damaged
    // manifest.
    auto missing = manifest.ReadFromBinary();
    EXPECT_EQ(missing.status, ManifestReadStatus::NoFile);
    EXPECT_TRUE(missing.categories.empty());

    // Several times the reader's buffer, with strings that cross its edges and one longer
    // than the buffer itself.
    CategoryList cats = test::GenerateCatalogue(5, 6, 300);
    // 700 KiB is 716800 bytes, which takes a three-byte length prefix and has to be gathered from
    // several fills of the buffer.
    cats[2]->items[7]->categoryItemAddress = std::string(700 * 1024, 'z');
    ASSERT_EQ(manifest.WriteToBinary(cats, false).error(), "");
    EXPECT_TRUE(manifest.HasManifestFile());
    const Bytes onDisk = ReadFile(manifest.Path);
    // The file writer and the in-memory writer must give the same bytes; the other format tests
    // check only the latter.
    EXPECT_EQ(onDisk, Manifest::WriteToBytes(cats, false));
    EXPECT_GT(onDisk.size(), 1024u * 1024u);

    auto read = manifest.ReadFromBinary();
    ASSERT_TRUE(read) << read.error;
    test::ExpectSameCatalogue(cats, read.categories);

    // The new file is far shorter than the old one. Overwriting in place without cutting the rest
    // would leave old records after these ten bytes.
    ASSERT_EQ(manifest.WriteToBinary({Category("A")}, false).error(), "");
    EXPECT_EQ(ReadFile(manifest.Path), (Bytes{1, 0, 0, 0, 1, 'A', 0, 0, 0, 0}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
        << "no temporary file is left beside it";
}

TEST(ManifestFile, ATruncatedFileFailsWithTheFileNamedAndNothingKept) {
    test::TempDir dir;
    Manifest manifest(dir.Path() / "manifest.bin");
    const CategoryList cats = test::GenerateCatalogue(3, 4, 200);
    ASSERT_EQ(manifest.WriteToBinary(cats, false).error(), "");
    const Bytes whole = ReadFile(manifest.Path);
    for (std::size_t keep : {whole.size() - 1, whole.size() / 2, std::size_t{300 * 1024 + 3}}) {
        // A cut at or past the full length would remove nothing, and the intact file would read
        // without an error.
        if (keep >= whole.size()) continue;
        std::filesystem::resize_file(manifest.Path, keep);
        auto read = manifest.ReadFromBinary();
        EXPECT_FALSE(read) << keep;
        EXPECT_TRUE(read.categories.empty());
        EXPECT_NE(read.error.find(manifest.Path.string()), std::string::npos) << read.error;
    }
}

TEST(ManifestFile, AWriteThatCannotHappenIsReportedAndLeavesTheOldFile) {
    test::TempDir dir;
    Manifest manifest(dir.Path() / "manifest.bin");
    ASSERT_EQ(manifest.WriteToBinary({Category("A")}, false).error(), "");
    // A directory with the name the writer uses for its temporary file keeps that file from being
    // opened. The name has to follow the writer's: if they differed, the write would succeed and
    // the next check would fail.
    std::filesystem::create_directory(dir.Path() / "manifest.bin.writing");  // blocks the write
    const engine::Status blocked = manifest.WriteToBinary({Category("B")}, false);
    ASSERT_FALSE(blocked);
    EXPECT_NE(blocked.error().find("manifest.bin"), std::string::npos) << blocked.error();
    // The old content survives because the new bytes go to the temporary file first and the
    // manifest is replaced only after that.
    EXPECT_EQ(ReadFile(manifest.Path), (Bytes{1, 0, 0, 0, 1, 'A', 0, 0, 0, 0}));

    // The parent directory does not exist and the writer does not create it, so even an empty
    // catalogue cannot be written.
    Manifest nowhere(dir.Path() / "missing" / "manifest.bin");
    EXPECT_FALSE(nowhere.WriteToBinary({}, false));
}

}  // namespace
}  // namespace vireo
