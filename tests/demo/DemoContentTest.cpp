// The demo catalogue on the demo content server: a small catalogue shows how addresses are
// resolved and how failures are reported; the catalogue packed by the build is checked for
// what the demo relies on, and its covers are downloaded as the item rows download them.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/content/Texture.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/hash/Digest.h"
#include "engine/storage/DataFolder.h"
#include "src/cache/CustomCache.h"
#include "src/catalogue/AppManifestInfo.h"
#include "src/download/CoverDownloadHandler.h"
#include "src/download/ObjectDownloader.h"
#include "src/localisation/LanguageTable.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TempDir.h"
#include "tools/vireo/DemoContent.h"
#include "tools/vireo/DemoServer.h"

namespace vireo {
namespace {

using Manifest = AppManifestInfo::ApplicationManifest;

// The manifest as the application downloads it.
ManifestReadResult FetchManifest(const std::string& url) {
    // The port is cut out of the address, since the server reports its own. With port 40123 the
    // search for the slash starts behind the prefix, so stoi gets "40123" and the rest, from the
    // slash on, is the path to ask for. The address must therefore start with exactly this prefix.
    const std::string prefix = "http://127.0.0.1:";
    const auto slash = url.find('/', prefix.size());
    httplib::Client client("127.0.0.1", std::stoi(url.substr(prefix.size(), slash)));
    auto r = client.Get(url.substr(slash).c_str());
    // No answer at all and any status but 200 give the same result, so a caller can only tell that
    // the manifest was not served.
    if (!r || r->status != 200) return {ManifestReadStatus::NoFile, "not served", {}};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(r->body.data());
    // The manifest is binary and may hold zero bytes, so its length comes from the body's size.
    return Manifest::ReadFromBytes({bytes, r->body.size()});
}

// One resource has a relative address and one an absolute address, so a single catalogue shows
// both cases.
TEST(DemoContent, ResolvesRelativeAddressesAgainstTheServer) {
    test::TempDir dir;
    // The stream is a temporary that closes at the end of this statement, so the catalogue is
    // complete on disk before PrepareDemoContent reads it.
    std::ofstream(dir.Path() / "catalogue.json") << R"({"categories":[{"name":"shops","items":[
        {"name":"Lamp","resources":[
          {"name":"Lamp_Copertina","type":1,"Url":"covers/Lamp_Copertina.bundle",
           "Hash":"00112233445566778899aabbccddeeff","ContentLength":12,
           "AssetBundleName":"Lamp_Copertina"},
          {"name":"LampVideo","type":0,"Url":"https://cdn.example/lamp.mp4","Hash":"1",
           "ContentLength":3}]}]}]})";
    // The server has to run before the content is prepared: relative addresses are completed with
    // its base address, which holds the port.
    DemoServer server;
    const engine::Status started = server.Start(dir.Path());
    ASSERT_TRUE(started) << started.error();
    const auto prepared = PrepareDemoContent(dir.Path(), server);
    ASSERT_TRUE(prepared) << prepared.error();
    const std::string url = *prepared;
    EXPECT_EQ(url, server.BaseUrl() + "manifest.bin");

    const ManifestReadResult read = FetchManifest(url);
    ASSERT_TRUE(read) << read.error;
    // These sizes are asserted, not just expected, because the lines below index into both lists.
    ASSERT_EQ(read.categories.size(), 1u);
    ASSERT_EQ(read.categories[0]->items.size(), 1u);
    const auto& registry = read.categories[0]->items[0]->resourceHandler;
    auto cover = registry.GetResource("Lamp_Copertina");
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->Url, server.BaseUrl() + "covers/Lamp_Copertina.bundle");
    // No covers folder exists here, so the hash and the length can only have come from the
    // catalogue's own text.
    EXPECT_EQ(cover->Hash, "00112233445566778899aabbccddeeff");
    EXPECT_EQ(cover->ContentLength, 12);
    auto video = registry.GetResource("LampVideo");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Url, "https://cdn.example/lamp.mp4");  // an absolute address stays
}

// The three failures come in the order in which preparation can get further: no running server, no
// catalogue, then a catalogue with a field it does not know.
TEST(DemoContent, FailuresAddNoManifest) {
    test::TempDir dir;
    DemoServer server;
    const auto notRunning = PrepareDemoContent(dir.Path(), server);
    EXPECT_FALSE(notRunning);
    EXPECT_NE(notRunning.error().find("does not run"), std::string::npos) << notRunning.error();

    const engine::Status started = server.Start(dir.Path());
    ASSERT_TRUE(started) << started.error();
    const auto noCatalogue = PrepareDemoContent(dir.Path(), server);
    EXPECT_FALSE(noCatalogue);
    EXPECT_NE(noCatalogue.error().find("catalogue.json"), std::string::npos) << noCatalogue.error();

    // This is well-formed JSON, so the error has to come from checking the fields; it names the
    // place with an index from zero, categories[0].
    std::ofstream(dir.Path() / "catalogue.json") << R"({"categories":[{"name":"a","colour":1}]})";
    const auto badCatalogue = PrepareDemoContent(dir.Path(), server);
    EXPECT_FALSE(badCatalogue);
    EXPECT_NE(badCatalogue.error().find("categories[0].colour: unknown field"), std::string::npos)
        << badCatalogue.error();
    // The server has been running since the second case, so this shows that nothing readable is
    // served under the name a successful preparation would have used.
    EXPECT_FALSE(FetchManifest(server.BaseUrl() + "manifest.bin"));
}

#ifdef VIREO_DEMO_SERVED

// A file that cannot be opened gives an empty string, because the stream iterator then equals the
// end iterator at once.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// ASSERT macros only work in functions returning void, so a table that cannot be read is recorded
// as a failure and replaced by an empty one, in which every later lookup misses.
LanguageTable Table(const std::string& language) {
    auto table = ReadLanguageTable(
        ReadFile(std::filesystem::path(VIREO_LANGUAGES) / (language + ".xml")), language);
    EXPECT_TRUE(table) << table.error();
    return std::move(table).value_or(LanguageTable{});
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 have where char is signed.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// What `vireo demo` serves by default is what this build packed.
struct PackedDemo : ::testing::Test {
    const std::filesystem::path served = DefaultDemoContentFolder();
    DemoServer server;
    CategoryList categories;

    // ASSERT macros cannot be used in a constructor, so the steps here only record their failures.
    // Their order is fixed: start the server, prepare the content with its address, then fetch the
    // manifest from it.
    PackedDemo() {
        EXPECT_EQ(served, std::filesystem::path(VIREO_DEMO_SERVED));
        const engine::Status started = server.Start(served);
        EXPECT_TRUE(started) << started.error();
        const auto url = PrepareDemoContent(served, server);
        EXPECT_TRUE(url) << url.error();
        ManifestReadResult read = FetchManifest(url.value_or(""));
        EXPECT_TRUE(read) << read.error;
        categories = std::move(read.categories);
    }

    // Joins the items of all categories in catalogue order. The pointers are shared with the
    // categories, so no item is copied.
    std::vector<std::shared_ptr<ArCategoryItem>> Items() const {
        std::vector<std::shared_ptr<ArCategoryItem>> items;
        for (const auto& c : categories)
            items.insert(items.end(), c->items.begin(), c->items.end());
        return items;
    }
};

TEST_F(PackedDemo, CatalogueHoldsWhatTheDemoShows) {
    const auto items = Items();
    EXPECT_GE(categories.size(), 4u);
    EXPECT_GE(items.size(), 12u);
    const auto count = [&](auto pred) { return std::count_if(items.begin(), items.end(), pred); };
    // Together these two counts say that exactly one item has a password and that it is "vireo";
    // the first alone would allow further items with other passwords.
    EXPECT_EQ(count([](const auto& i) { return i->acessPassword == "vireo"; }), 1);
    EXPECT_EQ(count([](const auto& i) { return !i->acessPassword.empty(); }), 1);
    EXPECT_EQ(count([](const auto& i) { return i->arEnabledModes == ArEnabledModes::Trackerless; }),
              1);
    // Lower bounds let the catalogue grow, while the exact counts around them pin down the cases
    // that must stay single.
    EXPECT_GE(count([](const auto& i) { return i->gpsLocations.empty(); }), 2);
    EXPECT_GE(count([](const auto& i) { return i->gpsLocations.size() == 2; }), 1);
    EXPECT_GE(count([](const auto& i) { return !i->openTimes.empty(); }), 10);
    EXPECT_GE(count([](const auto& i) { return i->socialInfo.HasSocialInfo(); }), 10);
    EXPECT_EQ(std::count_if(categories.begin(), categories.end(),
                            [](const auto& c) { return c->items.size() == 1; }),
              1);

    std::set<std::string> names;
    for (const auto& item : items) {
        // insert reports false for a name already in the set. Names must differ because each cover
        // file is named after its item.
        EXPECT_TRUE(names.insert(item->name).second) << item->name << " twice";
        for (const auto& p : item->gpsLocations) {  // around Bergamo
            // x is the latitude and y the longitude; a latitude from 45.65 to 45.75 passes.
            EXPECT_NEAR(p.x, 45.70, 0.05) << item->name;
            EXPECT_NEAR(p.y, 9.67, 0.05) << item->name;
        }
        for (const auto& tag : item->tags)
            EXPECT_EQ(tag.find(' '), std::string::npos) << item->name << ": \"" << tag << "\"";
    }

    // Every text the catalogue names is there in both languages.
    for (const std::string language : {"English", "Italian"}) {
        const LanguageTable table = Table(language);
        // An entry with an empty text counts as missing.
        const auto has = [&](const std::string& key) {
            auto it = table.find(key);
            return it != table.end() && !it->second.empty();
        };
        // A category's key is built from its name, so "shops" needs categoryName_shops, while an
        // item carries its complete keys itself.
        for (const auto& c : categories)
            EXPECT_TRUE(has("categoryName_" + c->name)) << language << ": " << c->name;
        for (const auto& item : items) {
            EXPECT_TRUE(has(item->categoryItemName)) << language << ": " << item->name;
            EXPECT_TRUE(has(item->categoryItemDescriptionKey)) << language << ": " << item->name;
        }
    }

    // Searching "red car" finds one item by its English name and another only by its tags.
    const LanguageTable english = Table("English");
    // Without an entry in the table the key itself serves as the name. Lower case makes "Red Car"
    // match "red car".
    const auto nameOf = [&](const ArCategoryItem& i) {
        auto it = english.find(i.categoryItemName);
        return Lower(it == english.end() ? i.categoryItemName : it->second);
    };
    // Compares whole tags and minds their case, so "Red" would not count as "red".
    const auto tagged = [](const ArCategoryItem& i, const std::string& word) {
        return std::find(i.tags.begin(), i.tags.end(), word) != i.tags.end();
    };
    EXPECT_GE(count([&](const auto& i) { return nameOf(*i).find("red car") != std::string::npos; }),
              1);
    // This item's name holds "car" but not the phrase, and both words are tags of their own:
    // "Sports Car" tagged red and car counts, "Red Car Diner" does not.
    EXPECT_GE(count([&](const auto& i) {
                  return nameOf(*i).find("red car") == std::string::npos &&
                         nameOf(*i).find("car") != std::string::npos && tagged(*i, "red") &&
                         tagged(*i, "car");
              }),
              1);
}

TEST_F(PackedDemo, EveryItemHasAPackedCoverOnTheServer) {
    for (const auto& item : Items()) {
        auto cover = item->resourceHandler.GetResource(item->CategoryCoverId());
        ASSERT_NE(cover, nullptr) << item->name;
        EXPECT_EQ(cover->ResourceType(), ResourceDownloadInfo::ResourceInfoType::assetbundle)
            << item->name;
        const std::string file = "covers/" + item->name + "_Copertina.bundle";
        EXPECT_EQ(cover->Url, server.BaseUrl() + file);
        const auto hash = engine::Md5HexOfFile(served / file);
        // If the file cannot be read, the error text stands in for the hash, so the comparison
        // fails and prints the reason.
        EXPECT_EQ(cover->Hash, hash.value_or(hash.error()));
        EXPECT_EQ(cover->ContentLength,
                  static_cast<std::int64_t>(std::filesystem::file_size(served / file)));
    }
}

TEST_F(PackedDemo, CoversDownloadWithATextureEach) {
    // Declared outside the block below, so the folder is removed only after the world and the
    // handlers are gone.
    test::TempDir data;
    engine::DataFolder::Set(data.Path());
    ASSERT_TRUE(CustomCache::CreateCacheFolder());
    {
        engine::World world;
        world.CreateObject("Downloads")->AddComponent<ObjectDownloader>();
        // Kept in a variable declared before the handlers, so the items they are built from
        // outlive them.
        const auto items = Items();
        std::vector<std::unique_ptr<CoverDownloadHandler>> covers;
        for (const auto& item : items)
            covers.push_back(std::make_unique<CoverDownloadHandler>(*item, nullptr));
        // all_of is true for an empty list, so a catalogue without items would pass here;
        // CatalogueHoldsWhatTheDemoShows checks the number of items.
        const auto allShown = [&] {
            return std::all_of(covers.begin(), covers.end(),
                               [](const auto& c) { return c->IsShowingCover(); });
        };
        // The handlers do not advance by themselves: the last argument calls ProcessState on each
        // of them while RunUntil waits for allShown.
        ASSERT_TRUE(test::RunUntil(world, allShown, 20.0, [&] {
            for (auto& c : covers) c->ProcessState();
        }));
        std::set<std::vector<std::uint8_t>> pictures;
        for (std::size_t i = 0; i < covers.size(); ++i) {
            // The texture is used without a null check because every handler was just asserted to
            // show its cover. Handler i belongs to item i, as they were created in that order.
            const engine::Texture& texture = *covers[i]->CoverTexture;
            EXPECT_EQ(texture.Width(), 256) << items[i]->name;
            EXPECT_EQ(texture.Height(), 256) << items[i]->name;
            EXPECT_TRUE(pictures.insert(texture.Pixels()).second)
                << items[i]->name << ": the same picture as another item's";
        }
        // The handlers are destroyed here, while the world and its downloader still exist.
        covers.clear();
    }
}

#endif

}  // namespace
}  // namespace vireo
