// Extra resources of AR content: the target database's two files fetched into the content
// cache under their names (the description decoded), shared by address, released when the
// content is destroyed, and checked before AR starts.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/DataFolder.h"
#include "src/cache/CustomCache.h"
#include "src/catalogue/ArCategoryItem.h"
#include "src/download/DownloadRegister.h"
#include "src/download/ObjectDownloader.h"
#include "src/download/TargetDatabaseResourse.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/server/ContentServer.h"

namespace vireo {
namespace {

// Takes a content's extra resources from name to checked cache file, against a loopback server and
// a temporary data folder. One world holds a single ObjectDownloader, and one catalogue item maps
// two resource names to addresses, tokens and sizes. The calls have an order:
// InitializeDownloadInfo resolves the names against the item, DownloadResource starts the
// transfers, frames run until DownloadFinished, and CreateResource then looks up the file paths.
// Sharing and release are seen from outside, through the server's request counts and whether the
// downloader still knows an address.
struct ExtraResources : ::testing::Test {
    // Declared first and so destroyed last: the directory outlives the world whose downloads write
    // into it.
    test::TempDir data;
    std::unique_ptr<test::ContentServer> server = std::make_unique<test::ContentServer>();
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    ObjectDownloader* downloader = nullptr;
    ArCategoryItem item;
    const std::string description = "<QCARConfig><Tracking/></QCARConfig>";

    // The data folder is set before the cache folder is created, so that the cache lands in this
    // test's own directory.
    ExtraResources() {
        engine::DataFolder::Set(data.Path());
        CustomCache::CreateCacheFolder();
        downloader = world->CreateObject("Downloads")->AddComponent<ObjectDownloader>();
        item.name = "Lamp";
        server->SetContent("/db/targets.dat", "binary database");
        server->SetContent("/db/targets.xml", description);
        // Only the description goes out byte-shifted; the .dat file is served plain. The cached
        // copies therefore match only if decoding is applied to the one and not to the other.
        server->SetRule("/db/targets.xml", {.byteShift = FileDownload::ShenaniganOffset()});
        // Contents ask for these names, not for addresses: "targets" stands for targets.xml. The
        // size must match the body, here 15 for "binary database" and 36 for the description.
        item.resourceHandler.AddResource("targets.dat", server->Url("/db/targets.dat"), "d1", 15);
        item.resourceHandler.AddResource("targets", server->Url("/db/targets.xml"), "x1",
                                         static_cast<std::int64_t>(description.size()));
    }
    ~ExtraResources() override {
        world.reset();  // clients before the server
        server.reset();
    }

    // Each name starts with a null downloadInfo, which InitializeDownloadInfo fills in later. The
    // names are taken by value because they are moved from, so a caller's own list stays intact.
    TargetDatabaseResourse* Content(std::vector<std::string> names) {
        auto* db = world->CreateObject("Content")->AddComponent<TargetDatabaseResourse>();
        db->databaseName = "Lamp";
        for (std::string& n : names) db->resourceInfos.push_back({std::move(n), nullptr});
        return db;
    }
    bool Registered(const std::string& path) const {
        ObjectDownload* found = nullptr;
        return downloader->GetDownloaded(server->Url(path), found);
    }
    template <class F>
    bool RunUntil(F done, double seconds = 5.0) {
        return test::RunUntil(*world, done, seconds);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ExtraResources, TheDatabaseFilesLandInTheCacheUnderTheirNames) {
    engine::LogCapture log;
    TargetDatabaseResourse* db = Content({"targets.dat", "targets"});
    // With no downloads the answer is true, so DownloadFinished alone does not show that files
    // have arrived; it tells something only after DownloadResource.
    EXPECT_TRUE(db->DownloadFinished());  // nothing started yet
    db->CreateResource();                 // nothing to check yet
    db->InitializeDownloadInfo(item);
    ASSERT_NE(db->resourceInfos[1].downloadInfo, nullptr);
    db->DownloadResource();
    // The downloads follow the order of the names, so index 0 is targets.dat.
    ASSERT_EQ(db->GetDownloadObjects().size(), 2u);
    EXPECT_EQ(db->GetDownloadObjects()[0]->Url, server->Url("/db/targets.dat"));
    EXPECT_FALSE(db->DownloadFinished());
    db->CreateResource();  // downloads unfinished: nothing
    EXPECT_TRUE(db->DescriptionFilePath().empty());

    ASSERT_TRUE(RunUntil([&] { return db->DownloadFinished(); }));
    const std::string folder = CustomCache::kTargetDatabaseFolder;
    ASSERT_TRUE(CustomCache::GetPath("targets.xml", folder).has_value());
    EXPECT_EQ(Read(*CustomCache::GetPath("targets.xml", folder)), description);
    ASSERT_TRUE(CustomCache::GetPath("targets.dat", folder).has_value());
    EXPECT_EQ(Read(*CustomCache::GetPath("targets.dat", folder)), "binary database");

    db->CreateResource();
    EXPECT_EQ(db->DescriptionFilePath(), *CustomCache::GetPath("targets.xml", folder));
    EXPECT_EQ(db->DatabaseFilePath(), *CustomCache::GetPath("targets.dat", folder));
    // The capture has been open since the test began, so this also shows that the two early
    // CreateResource calls returned without logging an error.
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "no database path found"));

    // Destroying the content releases both downloads; the files stay for next time, and
    // unchanged tokens finish a new request without any transfer.
    world->Destroy(&db->GetGameObject());
    // A frame runs before the checks so that the destruction has taken effect; db must not be used
    // from here on.
    world->RunFrame(1 / 60.0);
    EXPECT_FALSE(Registered("/db/targets.dat"));
    EXPECT_FALSE(Registered("/db/targets.xml"));
    TargetDatabaseResourse* again = Content({"targets.dat", "targets"});
    again->InitializeDownloadInfo(item);
    again->DownloadResource();
    // No frame has run since the request, so the cache answered within the call itself. The counts
    // of 1 below are still those of the first round.
    EXPECT_TRUE(again->DownloadFinished());
    EXPECT_EQ(server->RequestCount("/db/targets.dat"), 1);
    EXPECT_EQ(server->RequestCount("/db/targets.xml"), 1);
}

TEST_F(ExtraResources, ContentsNamingOneDatabaseShareItsDownloads) {
    TargetDatabaseResourse* first = Content({"targets.dat", "targets"});
    TargetDatabaseResourse* second = Content({"targets.dat", "targets"});
    // Both contents ask before any frame runs, so the second request meets the first one's
    // downloads still in flight.
    for (TargetDatabaseResourse* db : {first, second}) {
        db->InitializeDownloadInfo(item);
        db->DownloadResource();
    }
    // Equal lists mean the same download objects, not just the same addresses, which is why
    // waiting on the first content is enough.
    EXPECT_EQ(first->GetDownloadObjects(), second->GetDownloadObjects());
    ASSERT_TRUE(RunUntil([&] { return first->DownloadFinished(); }));
    EXPECT_EQ(server->RequestCount("/db/targets.xml"), 1);

    world->Destroy(&first->GetGameObject());
    world->RunFrame(1 / 60.0);
    // The second content still owns the download, so destroying the first must not take it away.
    EXPECT_TRUE(Registered("/db/targets.xml"));
    EXPECT_TRUE(second->DownloadFinished());
    world->Destroy(&second->GetGameObject());
    world->RunFrame(1 / 60.0);
    EXPECT_FALSE(Registered("/db/targets.xml"));
}

TEST_F(ExtraResources, MissingResourcesAreLoggedAndTheDescriptionIsRequired) {
    struct Case {
        std::vector<std::string> names;
        // How many downloads should start, which is the number of names the item's handler knows.
        std::size_t started;
        const char* registryError;  // null: every name is registered
    };
    // The first case lacks the description, so it logs both the unknown name and the missing path.
    // The second lacks the .dat file but has the description, which is enough to avoid the path
    // error. The third has no unknown name and still fails for want of a description.
    const std::vector<Case> cases = {
        {{"targets.dat", "nothere"}, 1, "Resource - nothere - could not be found"},
        {{"gone", "targets"}, 1, "Resource - gone - could not be found"},
        {{"targets.dat"}, 1, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so a message logged by one case cannot satisfy or fail
        // the next.
        engine::LogCapture log;
        TargetDatabaseResourse* db = Content(c.names);
        db->InitializeDownloadInfo(item);
        if (c.registryError) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.registryError));
        }
        db->DownloadResource();
        // An unknown name is skipped and does not stop the other one from starting.
        EXPECT_EQ(db->GetDownloadObjects().size(), c.started) << c.names[0];
        ASSERT_TRUE(RunUntil([&] { return db->DownloadFinished(); })) << c.names[0];
        db->CreateResource();
        // The description stands at index 1 wherever a case has it; the size test guards the list
        // with a single name.
        const bool hasDescription = c.names.size() > 1 && c.names[1] == "targets";
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "no database path found"), !hasDescription)
            << c.names[0];
        EXPECT_EQ(db->DescriptionFilePath().empty(), !hasDescription);
        // Releases this case's downloads before the next one asks for the same addresses; the
        // checks after the loop rely on it.
        world->Destroy(&db->GetGameObject());
        world->RunFrame(1 / 60.0);
    }
    EXPECT_FALSE(Registered("/db/targets.dat"));
    EXPECT_FALSE(Registered("/db/targets.xml"));
}

TEST_F(ExtraResources, ContentFilesNameTheResourcesToFetch) {
    // The lookup by name below needs the component types registered first.
    RegisterDownloadComponents();
    const engine::TypeInfo* type = engine::TypeRegistry::Find("TargetDatabaseResourse");
    ASSERT_NE(type, nullptr);
    TargetDatabaseResourse* db = Content({});
    ASSERT_TRUE(type->FindField("databaseName")->set(*db, engine::Value(std::string("Lamp"))));
    const engine::Value names(engine::ValueList{engine::Value(std::string("targets.dat")),
                                                engine::Value(std::string("targets"))});
    // The field is written as a plain list of strings, one for each resource, and becomes entries
    // with a resourceName.
    const engine::Status set = type->FindField("resourceInfos")->set(*db, names);
    ASSERT_TRUE(set) << set.error();
    EXPECT_FALSE(type->FindField("resourceInfos")->set(*db, engine::Value(3)));
    // Element 0 is a valid name and element 1 is the number 3, so the error counts from zero. The
    // list set earlier must survive both refused values: setting is all or nothing.
    const engine::Status mixed =
        type->FindField("resourceInfos")
            ->set(*db, engine::Value(
                           engine::ValueList{engine::Value(std::string("x")), engine::Value(3)}));
    EXPECT_EQ(mixed.error(), "element 1: expected a resource name");
    ASSERT_EQ(db->resourceInfos.size(), 2u);
    EXPECT_EQ(db->resourceInfos[1].resourceName, "targets");
    EXPECT_EQ(db->DatabaseName(), "Lamp");
    // Reading the field gives the names back in the form in which they were set.
    const engine::Value back = type->FindField("resourceInfos")->get(*db);
    ASSERT_NE(back.As<engine::ValueList>(), nullptr);
    EXPECT_EQ(*(*back.As<engine::ValueList>())[0].As<std::string>(), "targets.dat");

    // Found by the store page through the contract, on the content and its children.
    auto* child = world->CreateObject("Targets", &db->GetGameObject().GetTransform());
    child->AddComponent<TargetDatabaseResourse>();
    // The content's own component and the child's make 2; the child counts although it names no
    // resources.
    EXPECT_EQ(ArDownloadableResource::InContent(db->GetGameObject()).size(), 2u);
}

}  // namespace
}  // namespace vireo
