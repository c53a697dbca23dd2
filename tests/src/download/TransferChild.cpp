// A run of the download manager for tests that kill it mid-transfer: fetches every address
// as a cover bundle with the version TOKEN into the content cache of DATA_DIR, printing
// "receiving" once bytes arrive, then "finished" (exit 0) or "failed" (exit 1) when every
// download has ended.
//
//   vireo_transfer_child DATA_DIR TOKEN URL...
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/storage/DataFolder.h"
#include "src/cache/CustomCache.h"
#include "src/catalogue/ResourceDownloadInfo.h"
#include "src/download/ObjectDownloader.h"

int main(int argc, char** argv) {
    using vireo::ObjectDownload;
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s DATA_DIR TOKEN URL...\n", argv[0]);
        return 2;
    }
    engine::DataFolder::Set(argv[1]);
    vireo::CustomCache::CreateCacheFolder();
    engine::World world;
    auto* downloader = world.CreateObject("Downloads")->AddComponent<vireo::ObjectDownloader>();
    const int owner = 0;
    std::vector<vireo::DownloadHandle<vireo::AssetBundleDownload>> downloads;
    for (int i = 3; i < argc; ++i) {
        downloads.push_back(
            downloader->DownloadAssetBundle(vireo::ResourceDownloadInfo(argv[i], argv[2], -1),
                                            &owner, vireo::CustomCache::kCoversFolder, true));
    }
    bool told = false;
    for (;;) {
        world.RunFrame(1 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bool busy = false, failed = false;
        std::int64_t received = 0;
        for (const auto& handle : downloads) {
            const vireo::AssetBundleDownload* d = handle.Get();
            const auto state =
                d ? d->DownloadState() : ObjectDownload::DownloadStatus::UnrecoverableError;
            busy |= state == ObjectDownload::DownloadStatus::Downloading;
            failed |= state != ObjectDownload::DownloadStatus::Finished;
            if (d) received += d->DownloadedBytes();
        }
        if (!told && received > 0) {
            std::printf("receiving\n");
            std::fflush(stdout);
            told = true;
        }
        if (!busy) {
            std::printf(failed ? "failed\n" : "finished\n");
            return failed ? 1 : 0;
        }
    }
}
