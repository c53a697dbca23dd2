// Runs killed (SIGKILL) while covers stream in leave partial transfer files behind; the next
// download manager removes those whose process is gone, keeps those of a live instance on
// the same data folder, and a clean run ends with only complete, current files.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/storage/DataFolder.h"
#include "src/cache/CacheIncoming.h"
#include "src/cache/CustomCache.h"
#include "src/catalogue/ResourceDownloadInfo.h"
#include "src/download/ObjectDownloader.h"
#include "tests/support/CoverBundle.h"
#include "tests/support/Process.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/server/ContentServer.h"

namespace vireo {
namespace {

namespace fs = std::filesystem;
using Status = ObjectDownload::DownloadStatus;

constexpr const char* kToken = "00112233445566778899aabbccddeeff";

std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    return names;
}

struct InterruptedTransfers : ::testing::Test {
    test::TempDir data;
    std::unique_ptr<test::ContentServer> server = std::make_unique<test::ContentServer>();
    std::vector<std::string> urls;

    InterruptedTransfers() {
        engine::DataFolder::Set(data.Path());
        CustomCache::CreateCacheFolder();
        for (const char* name : {"lamp", "chair", "table", "shelf"}) {
            const std::string path = std::string("/") + name + "_cover.bundle";
            server->SetContent(path, test::CoverBundleBytes(std::string(name) + "_cover"));
            urls.push_back(server->Url(path));
        }
        // Slow enough that a run is always killed mid-body.
        server->SetDefaultRule({.bytesPerSecond = 64});
    }
    ~InterruptedTransfers() override {
        server.reset();
        engine::DataFolder::Reset();
    }

    // A run of the download manager in its own process, once its bodies are arriving.
    std::unique_ptr<test::Process> StartReceivingRun() {
        std::vector<std::string> argv = {VIREO_TRANSFER_CHILD, data.Path().string(), kToken};
        argv.insert(argv.end(), urls.begin(), urls.end());
        auto run = std::make_unique<test::Process>(argv);
        EXPECT_TRUE(run->WaitForOutput("receiving")) << run->Output();
        return run;
    }
    static void Kill(test::Process& run) {
        run.Signal(SIGKILL);
        EXPECT_EQ(run.Wait(), 128 + SIGKILL);
    }
    std::set<long> IncomingOwners() const {
        std::set<long> owners;
        for (const std::string& name : FileNames(CacheIncoming::Folder())) {
            owners.insert(CacheIncoming::OwnerOf(name).value_or(-1));
        }
        return owners;
    }
};

TEST_F(InterruptedTransfers, PartsOfKilledRunsAreRemovedAndACleanRunKeepsOnlyCurrentFiles) {
    for (int round = 0; round < 3; ++round) {
        auto run = StartReceivingRun();
        Kill(*run);
        EXPECT_FALSE(FileNames(CacheIncoming::Folder()).empty()) << "round " << round;
    }

    // Another instance is transferring into the same data folder: a manager that comes up
    // now removes what the killed runs left, and none of the live instance's files.
    auto live = StartReceivingRun();
    const std::string liveOutput = live->Output();
    {
        engine::World world;
        world.CreateObject("Downloads")->AddComponent<ObjectDownloader>();
        const std::set<long> owners = IncomingOwners();
        ASSERT_EQ(owners.size(), 1u);
        const long liveOwner = *owners.begin();
        EXPECT_NE(liveOwner, -1);
        EXPECT_EQ(::kill(static_cast<pid_t>(liveOwner), 0), 0) << "a live process owns them";
    }
    Kill(*live);
    ASSERT_FALSE(FileNames(CacheIncoming::Folder()).empty());

    // A clean run: every cover arrives, and nothing but complete, current files is left.
    server->ClearRules();
    {
        engine::World world;
        auto* downloader = world.CreateObject("Downloads")->AddComponent<ObjectDownloader>();
        int owner = 0;
        std::vector<DownloadHandle<AssetBundleDownload>> downloads;
        for (const std::string& url : urls) {
            downloads.push_back(downloader->DownloadAssetBundle(
                ResourceDownloadInfo(url, kToken, -1), &owner, CustomCache::kCoversFolder, true));
        }
        ASSERT_TRUE(test::RunUntil(world, [&] {
            for (const auto& d : downloads) {
                if (d.Get()->DownloadState() == Status::Downloading) return false;
            }
            return true;
        }));
        for (const auto& d : downloads) {
            EXPECT_EQ(d.Get()->DownloadState(), Status::Finished) << d.Get()->Error();
        }
    }
    EXPECT_TRUE(FileNames(CacheIncoming::Folder()).empty());
    const fs::path covers = fs::path(CustomCache::FullPath()) / CustomCache::kCoversFolder;
    EXPECT_EQ(FileNames(covers).size(), 2 * urls.size()) << "a file and its token for each";
    for (const std::string& url : urls) {
        EXPECT_EQ(CustomCache::GetResourceHash(url, CustomCache::kCoversFolder), kToken) << url;
        EXPECT_NE(CustomCache::GetCachedBundle(url, CustomCache::kCoversFolder), nullptr) << url;
    }
}

}  // namespace
}  // namespace vireo
