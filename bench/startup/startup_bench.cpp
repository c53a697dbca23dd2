// Start-up of the application's main scene against a 10,000-item catalogue on the loopback
// content server, until the lists are filled and the download panel has closed, as a ratio
// against downloading and reading the same manifest alone in the same process. Frames run
// back to back on a simulated 1/60 s clock, so the start-up's fixed waits (the AR camera's
// delay, the splash) cost frames, not seconds. Each item has its cover bundle on the server,
// as in a real catalogue; the rows on screen download theirs. Goal: at most 30x.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "arsdk/session/ArSession.h"
#include "bench/support/Goals.h"
#include "engine/content/BundleWriter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scenemanager/SceneManager.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SettingsStore.h"
#include "src/app/AppRegister.h"
#include "src/app/MainAppHandler.h"
#include "src/cache/CustomCache.h"
#include "src/catalogue/AppManifestInfo.h"
#include "src/download/AppManifestHandler.h"
#include "src/download/ObjectDownloader.h"
#include "src/ui/MessagePanel.h"
#include "tests/support/TempDir.h"
#include "tests/support/server/ContentServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCategories = 20;
constexpr int kItemsPerCategory = 500;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data),
                static_cast<std::uint8_t*>(data) + size);
}

// A cover bundle: one 16x16 picture as texture "cover". Empty on an error.
std::string CoverBundle(const vireo::test::TempDir& scratch) {
    std::vector<std::uint8_t> rgba(16 * 16 * 4, 200), png;
    stbi_write_png_to_func(Append, &png, 16, 16, 4, rgba.data(), 16 * 4);
    engine::BundleWriter writer("cover");
    writer.Add("cover", engine::AssetType::Texture, "cover.png", std::move(png));
    if (engine::Status written = writer.Write(scratch.Path() / "cover.bundle"); !written) {
        std::fprintf(stderr, "cover bundle: %s\n", written.error().c_str());
        return {};
    }
    std::ifstream in(scratch.Path() / "cover.bundle", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every item's cover is the same bundle at `coverUrl`, cached under the item's own name.
std::string Catalogue(const std::string& coverUrl, std::int64_t coverBytes) {
    vireo::CategoryList categories;
    for (int c = 0; c < kCategories; ++c) {
        auto category = std::make_shared<vireo::ArCategory>();
        category->name = "category" + std::to_string(c);
        for (int i = 0; i < kItemsPerCategory; ++i) {
            auto item = std::make_shared<vireo::ArCategoryItem>();
            item->name = category->name + "_item" + std::to_string(i);
            item->categoryItemAddress = "Via Roma " + std::to_string(i) + ", Bergamo";
            item->tags = {"art", "food", "park"};
            if (i % 2 == 0) item->gpsLocations = {{45.69 + i * 1e-4, 9.66 + c * 1e-3}};
            const std::string cover = item->name + "_Copertina";
            item->resourceHandler.AddAssetBundleResource(
                cover, cover, coverUrl, "0123456789abcdef0123456789abcdef", coverBytes);
            category->items.push_back(item);
        }
        categories.push_back(category);
    }
    const auto bytes = vireo::AppManifestInfo::ApplicationManifest::WriteToBytes(categories, false);
    return std::string(bytes.begin(), bytes.end());
}

constexpr double kGiveUpSeconds = 60;  // a run that takes longer has failed

// Download and read the manifest alone, through the same download manager; -1 on a failure.
double ManifestAlone(const std::string& url) {
    engine::World world;
    auto* objects = world.CreateObject("Downloads");
    objects->AddComponent<vireo::ObjectDownloader>();
    auto* handler = objects->AddComponent<vireo::AppManifestHandler>();
    handler->appManifest.manifestUrl = url;
    const auto start = Clock::now();
    handler->DownloadManifest();
    while (!handler->IsDone && Seconds(start) < kGiveUpSeconds) world.RunFrame(1 / 60.0);
    if (!handler->IsDone || !handler->ManifestData) return -1;
    auto read = handler->ManifestData->ReadFromBinary();
    const double s = Seconds(start);
    if (!read) {
        std::fprintf(stderr, "manifest: %s\n", read.error.c_str());
        return -1;
    }
    return s;
}

// The main scene from its load until the lists are filled and the panel has closed; the
// scene's teardown afterwards is timed into `teardown`. -1 on a failure.
double FullStartup(int* frames, double* teardown) {
    arsdk::ArSession::Reset();
    auto world_ = std::make_unique<engine::World>();
    engine::World& world = *world_;
    const auto start = Clock::now();
    if (engine::Status loaded = engine::SceneManager::LoadScene(world, 1); !loaded) {
        std::fprintf(stderr, "scene: %s\n", loaded.error().c_str());
        return -1;
    }
    auto started = [] {
        const vireo::MainAppHandler* app = vireo::MainAppHandler::Instance.Get();
        return app && app->categories && !app->manifestDownloadPanel->IsOpen();
    };
    for (*frames = 0; !started(); ++*frames) {
        if (Seconds(start) > kGiveUpSeconds) return -1;
        world.RunFrame(1 / 60.0);
    }
    const double s = Seconds(start);
    const auto end = Clock::now();
    world_.reset();
    *teardown = Seconds(end);
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    vireo::RegisterApplication();
    vireo::test::TempDir data;
    engine::DataFolder::Set(data.Path());
    auto settings = engine::SettingsStore::InMemory();
    engine::Settings::Use(settings.get());
    vireo::CustomCache::CreateCacheFolder();
    engine::SceneManager::SetBuildScenes({"Scenes/Initialization", "Scenes/Main"});

    vireo::test::ContentServer server;
    const std::string cover = CoverBundle(data);
    server.SetContent("/cover.bundle", cover);
    server.SetContent("/manifest.bin", Catalogue(server.Url("/cover.bundle"),
                                                 static_cast<std::int64_t>(cover.size())));
    const std::string url = server.Url("/manifest.bin");
    vireo::AppManifestHandler::SetManifestUrlOverride(url);

    std::vector<double> alone, full, teardown;
    int frames = 0;
    for (int run = 0; run < 3; ++run) {
        alone.push_back(ManifestAlone(url));
        double t = 0;
        full.push_back(FullStartup(&frames, &t));
        teardown.push_back(t);
    }
    const double a = Median(alone), f = Median(full);
    std::printf(
        "start-up to lists filled: %d items, %d frames; closing the main scene "
        "afterwards: %.3f s\n",
        kCategories * kItemsPerCategory, frames, Median(teardown));
    vireo::bench::Goals goals;
    if (cover.empty()) goals.Fail("the catalogue's cover bundle", "not made");
    if (*std::min_element(alone.begin(), alone.end()) < 0)
        goals.Fail("the manifest's download and read alone", "a run failed");
    if (*std::min_element(full.begin(), full.end()) < 0)
        goals.Fail("start-up to lists filled", "a run failed or did not finish");
    goals.RatioAtMost("start-up to lists filled / the manifest's download and read alone", f, a,
                      30.0, "s");
    engine::Settings::Use(nullptr);
    return goals.Finish();
}
