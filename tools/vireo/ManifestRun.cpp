/*
 * Puts the download manager, the manifest handler and a watcher on one object of the world and
 * starts the download. From then on the watcher polls the handler on each update, and once the
 * handler is done it reads the manifest and logs its counts or the read error.
 */
#include "tools/vireo/ManifestRun.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "src/download/AppManifestHandler.h"
#include "src/download/CustomCache.h"
#include "src/download/ObjectDownloader.h"

namespace vireo {
namespace {

// Logs the manifest once it has arrived.
class ManifestWatcher : public engine::Component {
public:
    engine::Ref<AppManifestHandler> handler;

protected:
    void Update() override {
        if (!handler || !handler->IsDone || reported_) return;
        // Set before the read, so a manifest that cannot be read is logged once and not again at
        // each later update.
        reported_ = true;
        auto read = handler->ManifestData->ReadFromBinary();
        if (!read) {
            engine::Log::Error("The downloaded manifest cannot be read: {0}", read.error);
            return;
        }
        std::size_t items = 0;
        for (const auto& c : read.categories) items += c->items.size();
        engine::Log::Info("Manifest arrived: {0} categories, {1} items", read.categories.size(),
                          items);
    }

private:
    bool reported_ = false;
};

}  // namespace

void StartManifestDownload(engine::World& world, const std::string& manifestUrl) {
    CustomCache::CreateCacheFolder();
    engine::GameObject* downloads = world.CreateObject("Downloads");
    downloads->AddComponent<ObjectDownloader>();
    auto* handler = downloads->AddComponent<AppManifestHandler>();
    // The address has to be in place before DownloadManifest is called below.
    handler->appManifest.manifestUrl = manifestUrl;
    downloads->AddComponent<ManifestWatcher>()->handler = handler;
    engine::Log::Info("Downloading the manifest from {0}", manifestUrl);
    handler->DownloadManifest();
}

}  // namespace vireo
